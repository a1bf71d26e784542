/*
 * Puts two settings actions in front of ProgressArchive: it proposes a dated file name and folder,
 * then writes or reads the file the reader picked. Both exportTo and importFrom first require a
 * local url and set services, then make one direct call and turn its Result into a message text.
 * The object holds only a guarded pointer to the services, so neither call depends on the other
 * having run.
 */
#include "progress_file_model.h"

#include "platform/app_context.h"
#include "platform/logging.h"
#include "progress/progress_archive.h"

#include <QDir>
#include <QStandardPaths>

namespace pw {

void ProgressFileModel::setServices(Services *services)
{
    if (m_services == services)
        return;
    m_services = services;
    Q_EMIT servicesChanged();
}

QString ProgressFileModel::suggestedName() const
{
    // The date follows the app's own clock when the context has one, and the system date
    // otherwise. ISO format keeps the name free of locale separators, so 15 December gives "12-15"
    // after the year.
    const Clock *clock = m_services ? m_services->context()->clock.get() : nullptr;
    const QDate today = clock ? clock->toLocal(clock->nowMs()).date() : QDate::currentDate();
    return QStringLiteral("pathwend-阅读记录-%1.json").arg(today.toString(Qt::ISODate));
}

QUrl ProgressFileModel::suggestedFile() const
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The empty test has to come first: QDir("") means the current directory, which exists, so
    // exists() alone would let an unknown documents location through.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    return QUrl::fromLocalFile(QDir(folder).filePath(suggestedName()));
}

QString ProgressFileModel::exportedMessage(int sections)
{
    return QStringLiteral("阅读记录已导出（%1 里）").arg(sections);
}
QString ProgressFileModel::exportFailedMessage() { return QStringLiteral("阅读记录未能导出，请换一个位置再试"); }
QString ProgressFileModel::importedMessage(int sectionsAdded)
{
    return QStringLiteral("阅读记录已导入，新增 %1 里").arg(sectionsAdded);
}
QString ProgressFileModel::notOursMessage() { return QStringLiteral("这不是本应用导出的阅读记录文件，什么也没有改动"); }
QString ProgressFileModel::importFailedMessage() { return QStringLiteral("阅读记录未能导入，什么也没有改动"); }

void ProgressFileModel::exportTo(const QUrl &file)
{
    if (!file.isLocalFile() || !m_services) {
        Q_EMIT message(exportFailedMessage());
        return;
    }
    const Result<int> done = ProgressArchive::exportToFile(*m_services->context(), file.toLocalFile());
    if (!done) {
        qCWarning(lcApp).noquote() << "Progress not exported:" << done.error();
        Q_EMIT message(exportFailedMessage());
        return;
    }
    Q_EMIT message(exportedMessage(done.value()));
}

void ProgressFileModel::importFrom(const QUrl &file)
{
    if (!file.isLocalFile() || !m_services) {
        Q_EMIT message(importFailedMessage());
        return;
    }
    const Result<ImportReport> done = ProgressArchive::importFromFile(*m_services->context(), file.toLocalFile());
    if (!done) {
        // A file that the archive does not recognise gets its own wording, so the reader knows to
        // pick another file; other errors share the general text.
        Q_EMIT message(ProgressArchive::isNotOurs(done.error()) ? notOursMessage() : importFailedMessage());
        return;
    }
    Q_EMIT message(importedMessage(done.value().sectionsAdded));
    Q_EMIT imported(done.value().sectionsAdded);
}

} // namespace pw
