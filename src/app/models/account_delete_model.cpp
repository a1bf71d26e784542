/*
 * Carries an account deletion from the confirmed button to leaving the screen. _doDelete starts
 * the session's task, its result opens the dialog, and acknowledge closes that and asks to leave.
 * The flags share one signal, stateChanged, sent after they are set.
 */
#include "account_delete_model.h"

#include "platform/logging.h"
#include "progress/account_service.h"

#include <QCoro/QCoroTask>

namespace pw {

void AccountDeleteModel::setServices(Services *services)
{
    if (m_services == services)
        return;
    m_services = services;
    Q_EMIT servicesChanged();
}

void AccountDeleteModel::setConfirmed(bool on)
{
    if (m_confirmed == on)
        return;
    m_confirmed = on;
    Q_EMIT stateChanged();
}

QString AccountDeleteModel::dialogText() const
{
    QString text = QStringLiteral("您的本地数据已清除。\n如需重新使用，请重新打开 App。");
    if (m_unconfirmed)
        text += QStringLiteral("\n服务器暂未确认注销，请稍后联系我们。");
    return text;
}

void AccountDeleteModel::_doDelete()
{
    if (!canDelete() || !m_services)
        return;
    // Set before the task starts, so a second call stops at canDelete(); nothing here sets it
    // back.
    m_deleting = true;
    Q_EMIT stateChanged();
    // Dropped when the screen (and this model) is gone before it finishes.
    QCoro::connect(m_services->session()->deleteAccount(), this, [this](const Result<AccountService::ServerAnswer> &r) {
        if (!r) {
            // The store could not be cleared: no dialog, the button stays busy.
            qCDebug(lcApp).noquote() << "Account deletion failed:" << r.error();
            return;
        }
        // Set before the signal, so dialogText() already has its extra line when the dialog
        // appears.
        m_unconfirmed = r.value() == AccountService::ServerAnswer::NotConfirmed;
        m_dialog = true;
        Q_EMIT stateChanged();
    });
}

void AccountDeleteModel::acknowledge()
{
    if (!m_dialog)
        return;
    // Cleared first, so a repeated call returns above and leaveToFirstScreen goes out once per
    // dialog.
    m_dialog = false;
    Q_EMIT stateChanged();
    Q_EMIT leaveToFirstScreen();
}

} // namespace pw
