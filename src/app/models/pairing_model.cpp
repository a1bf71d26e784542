/*
 * Links two installations through the session and sync owners reached by Services. requestCode and
 * link each mark the model busy, wait for the server's answer, store the outcome and emit
 * stateChanged; failures of both become a message in fail. Setting the services reads nothing by
 * itself, so they have to be set before start or checkServer is called.
 */
#include "pairing_model.h"

#include "platform/app_context.h"
#include "platform/logging.h"
#include "progress/pairing_service.h"

#include <QCoro/QCoroTask>

namespace pw {

void PairingModel::setServices(Services *services)
{
    if (m_services == services)
        return;
    m_services = services;
    Q_EMIT servicesChanged();
}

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
    // Missing services count as offline, like an empty address. When an address is found, an
    // earlier message is left as it was.
    m_available = m_services && !m_services->session()->apiBase().isEmpty();
    if (!m_available)
        setMessage(offlineText(), true);
    Q_EMIT stateChanged();
}

void PairingModel::start()
{
    checkServer();
    if (!m_services)
        return;
    QCoro::connect(m_services->session()->deviceId(), this, [this](const Result<QString> &id) {
        // A failed read shows as an empty id, with no message.
        m_deviceId = id ? id.value() : QString();
        Q_EMIT stateChanged();
    });
}

// `outcome` is a PairingService::Outcome that the callers cast to int. Only Offline also withdraws
// m_available. The callers emit stateChanged afterwards, so nothing is signalled here.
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
        // A status such as 503 is named in the message; 200, or no positive status, means that the
        // answer itself could not be used.
        setMessage(status > 0 && status != 200 ? QStringLiteral("服务器拒绝了请求（%1），请稍后重试").arg(status)
                                               : QStringLiteral("服务器的回答无法识别，请稍后重试"),
                   true);
        break;
    }
}

void PairingModel::requestCode()
{
    if (m_busy || !m_services)
        return;
    // requestCode and link share this flag, so one request runs at a time. The callback clears it
    // on success and failure alike.
    m_busy = true;
    Q_EMIT stateChanged();
    QCoro::connect(m_services->session()->requestPairingCode(), this, [this](const PairingService::CodeResult &r) {
        m_busy = false;
        if (r.outcome == PairingService::Outcome::Done) {
            m_code = r.code;
            // Rounded up to whole minutes: 61 seconds give (61 + 59) / 60 = 2, and 600 give 10.
            const qint64 minutes = (r.validSeconds + 59) / 60;
            const Clock &clock = *m_services->context()->clock;
            // The end is counted from this device's clock when the answer arrives; seconds become
            // milliseconds to match nowMs.
            const QDateTime until = clock.toLocal(clock.nowMs() + r.validSeconds * 1000);
            m_codeValidity = QStringLiteral("%1 分钟内有效（%2 前），只能使用一次")
                                 .arg(minutes)
                                 .arg(until.toString(QStringLiteral("HH:mm")));
            setMessage(QStringLiteral("请在另一台设备的“关联其他设备”中输入此关联码"), false);
        } else {
            // A failed request also drops an earlier code, so no old code stands beside the error.
            m_code.clear();
            m_codeValidity.clear();
            fail(int(r.outcome), r.status);
        }
        Q_EMIT stateChanged();
    });
}

void PairingModel::link(const QString &code)
{
    if (m_busy || !m_services)
        return;
    m_busy = true;
    Q_EMIT stateChanged();
    QCoro::connect(m_services->session()->redeemPairingCode(code), this, [this](const PairingService::LinkResult &r) {
        m_busy = false;
        if (r.outcome == PairingService::Outcome::Done) {
            // Nothing resets this flag, so it stays true for the life of the model.
            m_linked = true;
            setMessage(linkedText(), false);
            // The sync the program runs at start: the server now holds one
            // record for both installations and sends it back merged.
            if (m_services)
                QCoro::connect(m_services->sync()->runStartupSequence(), this, [this] { Q_EMIT syncFinished(); });
        } else {
            fail(int(r.outcome), r.status);
        }
        Q_EMIT stateChanged();
    });
}

} // namespace pw
