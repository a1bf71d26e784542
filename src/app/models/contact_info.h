#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace pw {

// `ContactInfo` in QML: how readers reach the operator. The e-mail address
// is a build setting (PATHWEND_SUPPORT_EMAIL) so each operator ships their own.
class ContactInfo : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString supportEmail READ supportEmail CONSTANT)
    Q_PROPERTY(QString publicAccount READ publicAccount CONSTANT)
  public:
    using QObject::QObject;
    static QString supportEmail() { return QStringLiteral(PATHWEND_SUPPORT_EMAIL); }
    static QString publicAccount() { return QStringLiteral("Pathwend"); }
};

} // namespace pw
