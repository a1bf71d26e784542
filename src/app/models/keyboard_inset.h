#pragma once

#include <QGuiApplication>
#include <QInputMethod>
#include <QObject>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

namespace pw {

// How much of the window the on-screen keyboard covers, for sheets that must
// keep their fields above it. 0 on desktops without one.
class KeyboardInset : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(qreal height READ height NOTIFY heightChanged)
  public:
    explicit KeyboardInset(QObject *parent = nullptr) : QObject(parent)
    {
        if (QInputMethod *im = QGuiApplication::inputMethod())
            connect(im, &QInputMethod::keyboardRectangleChanged, this, &KeyboardInset::heightChanged);
    }
    qreal height() const
    {
        const QInputMethod *im = QGuiApplication::inputMethod();
        return im && im->isVisible() ? im->keyboardRectangle().height() : 0;
    }

  Q_SIGNALS:
    void heightChanged();
};

} // namespace pw
