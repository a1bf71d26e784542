#include "pairing_model.h"

#include "platform/app_context.h"
#include "platform/logging.h"
#include "progress/access_service.h"
#include "progress/pairing_service.h"
#include "sync/sync_service.h"

#include <QCoro/QCoroTask>

namespace pw {

QString PairingModel::rowSubtitle() const
{
    return m_available ? QStringLiteral("与另一台设备合并阅读记录") : offlineText();
}

void PairingModel::setMessage(const QString &text, bool error)
{
    m_message = text;
    m_messageIsError = error;
}

void PairingModel::checkServer()
{
    QCoro::connect(AccessService::getApiBase(), this, [this](const QString &base) {
        m_available = !base.isEmpty();
        if (!m_available)
            setMessage(offlineText(), true);
        Q_EMIT stateChanged();
    });
}

void PairingModel::start()
{
    checkServer();
    QCoro::connect(AccessService::getDeviceId(), this, [this](const Result<QString> &id) {
        m_deviceId = id ? id.value() : QString();
        Q_EMIT stateChanged();
    });
}

void PairingModel::fail(int outcome, int status)
{
    using O = PairingService::Outcome;
    switch (O(outcome)) {
    case O::Offline:
        m_available = false;
        setMessage(offlineText(), true);
        break;
    case O::NoSession:
        setMessage(QStringLiteral("无法登录服务器，请检查网络后重试"), true);
        break;
    case O::Unreachable:
        setMessage(QStringLiteral("无法连接服务器，请检查网络后重试"), true);
        break;
    case O::WrongOrExpired:
        setMessage(QStringLiteral("关联码错误或已过期，请在另一台设备上重新获取"), true);
        break;
    case O::Refused:
    case O::Done:
        setMessage(status > 0 && status != 200 ? QStringLiteral("服务器拒绝了请求（%1），请稍后重试").arg(status)
                                               : QStringLiteral("服务器的回答无法识别，请稍后重试"),
                   true);
        break;
    }
}

void PairingModel::requestCode()
{
    if (m_busy)
        return;
    m_busy = true;
    Q_EMIT stateChanged();
    QCoro::connect(PairingService::requestCode(), this, [this](const PairingService::CodeResult &r) {
        m_busy = false;
        if (r.outcome == PairingService::Outcome::Done) {
            m_code = r.code;
            const qint64 minutes = (r.validSeconds + 59) / 60;
            const QDateTime until =
                AppContext::current().clock->toLocal(AppContext::current().clock->nowMs() + r.validSeconds * 1000);
            m_codeValidity = QStringLiteral("%1 分钟内有效（%2 前），只能使用一次")
                                 .arg(minutes)
                                 .arg(until.toString(QStringLiteral("HH:mm")));
            setMessage(QStringLiteral("请在另一台设备的“关联其他设备”中输入此关联码"), false);
        } else {
            m_code.clear();
            m_codeValidity.clear();
            fail(int(r.outcome), r.status);
        }
        Q_EMIT stateChanged();
    });
}

void PairingModel::link(const QString &code)
{
    if (m_busy)
        return;
    m_busy = true;
    Q_EMIT stateChanged();
    QCoro::connect(PairingService::redeemCode(code), this, [this](const PairingService::LinkResult &r) {
        m_busy = false;
        if (r.outcome == PairingService::Outcome::Done) {
            m_linked = true;
            setMessage(linkedText(), false);
            // The sync the program runs at start: the server now holds one
            // record for both installations and sends it back merged.
            QCoro::connect(SyncService::instance().runStartupSequence(), this, [this] { Q_EMIT syncFinished(); });
        } else {
            fail(int(r.outcome), r.status);
        }
        Q_EMIT stateChanged();
    });
}

} // namespace pw
