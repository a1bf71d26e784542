#pragma once

#include "shell/services.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace pw {

// The two settings rows that copy the reader's progress to a file and bring
// it back ("导出阅读记录", "导入阅读记录"). Each says how it went in one
// message for the snack bar.
class ProgressFileModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The state owners (`services: Services` in QML, setServices in a C++ test).
    Q_PROPERTY(pw::Services *services READ services WRITE setServices NOTIFY servicesChanged)
    // The name offered in the save dialog: "pathwend-阅读记录-2026-12-15.json".
    Q_PROPERTY(QString suggestedName READ suggestedName NOTIFY servicesChanged)
    // That name in the reader's documents folder (home when there is none).
    Q_PROPERTY(QUrl suggestedFile READ suggestedFile NOTIFY servicesChanged)
  public:
    using QObject::QObject;

    Services *services() const { return m_services; }
    void setServices(Services *services);

    QString suggestedName() const;
    QUrl suggestedFile() const;

    // Local files only; the url comes from the system's file dialog.
    Q_INVOKABLE void exportTo(const QUrl &file);
    Q_INVOKABLE void importFrom(const QUrl &file);

    static QString exportedMessage(int sections);
    static QString exportFailedMessage();
    static QString importedMessage(int sectionsAdded);
    static QString notOursMessage();
    static QString importFailedMessage();

  Q_SIGNALS:
    void servicesChanged();
    void message(const QString &text);
    // After an import that changed something: screens showing progress reload.
    void imported(int sectionsAdded);

  private:
    QPointer<Services> m_services;
};

} // namespace pw
