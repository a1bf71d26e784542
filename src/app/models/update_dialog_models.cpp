#include "update_dialog_models.h"

#include "platform/logging.h"
#include "update/update_service.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QTimer>
#include <cmath>

namespace pw {

// ---- the offer ----

void UpdateOfferModel::setInfo(const UpdateInfo &info)
{
    m_info = info;
    Q_EMIT infoChanged();
}

QString UpdateOfferModel::titleEmoji() const { return m_info.force() ? QStringLiteral("⚠️ ") : QString(); }

QString UpdateOfferModel::titleText() const
{
    return (m_info.force() ? QStringLiteral("必须更新到 v") : QStringLiteral("发现新版本 v")) + m_info.versionName();
}

QString UpdateOfferModel::notesHeading() { return QStringLiteral("更新内容："); }

QString UpdateOfferModel::body() const
{
    return hasNotes() ? m_info.releaseNotes() : QStringLiteral("有新版本可用，建议尽快更新。");
}

QString UpdateOfferModel::forceNote() { return QStringLiteral("此版本为强制更新"); }
QString UpdateOfferModel::laterText() { return QStringLiteral("以后再说"); }
QString UpdateOfferModel::updateText() { return QStringLiteral("立即更新"); }

// ---- the progress ----

QString UpdateProgressModel::title() { return QStringLiteral("更新"); }

QString UpdateProgressModel::buttonText() const
{
    if (!m_finished)
        return {};
    return m_succeeded ? QStringLiteral("关闭") : QStringLiteral("重试");
}

QString UpdateProgressModel::note() const
{
    return m_finished && m_succeeded ? QStringLiteral("程序将自动关闭，更新完成后会重新打开。") : QString();
}

QString UpdateProgressModel::progressMessage(double p)
{
    return QStringLiteral("下载中 ") + QString::number(qRound(p * 100)) + QLatin1Char('%');
}

void UpdateProgressModel::setServices(Services *services)
{
    if (m_services == services)
        return;
    m_services = services;
    Q_EMIT servicesChanged();
}

void UpdateProgressModel::start(const UpdateInfo &info)
{
    if (m_started)
        return;
    m_started = true;
    m_message = QStringLiteral("正在下载...");
    Q_EMIT changed();

    // The dialog may close (and this model go) while the download runs:
    // everything after a wait goes through the guard.
    QPointer<UpdateProgressModel> self(this);
    QPointer<UpdateService> updates = m_services ? m_services->updates() : nullptr;
    [](QPointer<UpdateProgressModel> self, QPointer<UpdateService> updates, UpdateInfo info) -> QCoro::Task<void> {
        // A named callback: g++ 12 destroys a lambda temporary written inside
        // a co_await expression twice, which breaks the guard it holds.
        UpdateService::ProgressCallback onProgress = [self](double p) {
            if (!self)
                return;
            self->m_progress = p;
            self->m_message = progressMessage(p);
            Q_EMIT self->changed();
        };
        UpdateAttempt r{false, QString::fromUtf8(UpdateMessages::downloadFailed)};
        if (updates)
            r = co_await updates->performUpdate(info, onProgress);
        if (!self)
            co_return;
        self->m_finished = true;
        self->m_succeeded = r.success;
        self->m_message = r.message;
        if (r.success)
            self->m_progress = 1.0;
        Q_EMIT self->changed();
        if (!r.success)
            co_return;
        // The installer waits for this program to end before it replaces
        // its files; the dialog says so and the window closes shortly, also
        // when the reader closes the dialog first.
        const bool quit = self->m_quitOnSuccess;
        QTimer::singleShot(self->m_quitDelayMs, QCoreApplication::instance(), [self, quit] {
            if (self)
                Q_EMIT self->quitRequested();
            if (quit) {
                qCDebug(lcUpdate) << "Ending the program for the installer";
                QCoreApplication::quit();
            }
        });
    }(self, updates, info);
}

} // namespace pw
