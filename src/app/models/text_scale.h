#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace pw {

// `TextScale` in QML: the factor on the reading text (0.85-1.6 in steps of
// 0.1), kept under "settings_text_scale" and followed when the key changes
// (a sync may bring the reader's choice from another installation).
class TextScale : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double scale READ scale WRITE setScale NOTIFY scaleChanged)
    Q_PROPERTY(bool canGrow READ canGrow NOTIFY scaleChanged)
    Q_PROPERTY(bool canShrink READ canShrink NOTIFY scaleChanged)
    // A message when the choice could not be saved (it still holds this run).
    Q_PROPERTY(QString problem READ problem NOTIFY scaleChanged)
  public:
    static TextScale *instance();
    static TextScale *create(QQmlEngine *, QJSEngine *);

    double scale() const { return m_scale; }
    void setScale(double scale);
    bool canGrow() const;
    bool canShrink() const;
    QString problem() const { return m_problem; }

    Q_INVOKABLE void grow();
    Q_INVOKABLE void shrink();
    Q_INVOKABLE void reset();
    // Reads the stored factor again (a new context in tests).
    Q_INVOKABLE void reload();

  Q_SIGNALS:
    void scaleChanged();

  private:
    TextScale();
    void follow();
    double m_scale = 1.0;
    QString m_problem;
    QObject *m_followed = nullptr;
};

} // namespace pw
