#pragma once

#include "platform/result.h"
#include "update/update_info.h"

#include "settings/settings.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QCoro/QCoroTask>
#include <memory>

namespace pw {

struct AppContext;

// How an update check ended. The settings screen tells the reader which one;
// the scheduled check of the main screen only cares about Available.
enum class UpdateCheckOutcome
{
    Available, // the server offers a newer build (info() holds it)
    NoUpdate,  // the server answered: nothing newer for this build
    NotDue,    // the schedule said no; nothing was asked
    Offline,   // no server address; nothing was asked
    Failed,    // no usable answer: transport error, time-out, status, body
};

class UpdateCheck
{
  public:
    UpdateCheck() = default;
    UpdateCheck(UpdateCheckOutcome outcome, UpdateInfo info = {}) : m_outcome(outcome), m_info(std::move(info)) {}

    UpdateCheckOutcome outcome() const { return m_outcome; }
    // The offered build; the no-update value for every outcome but Available.
    const UpdateInfo &info() const { return m_info; }
    bool available() const { return m_outcome == UpdateCheckOutcome::Available; }

  private:
    UpdateCheckOutcome m_outcome = UpdateCheckOutcome::NoUpdate;
    UpdateInfo m_info;
};

// Asks the server whether a newer build is offered, and follows the server's
// move to a new address. Made by `main` (each test makes its own) over one
// platform context and the reader's Settings (the schedule); says when a
// check starts and ends (`checking`) and what it found (`offered`).
class UpdateChecker : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool checking READ checking NOTIFY checkingChanged)
  public:
    UpdateChecker(std::shared_ptr<AppContext> context, Settings *settings, QObject *parent = nullptr);
    ~UpdateChecker() override;

    static constexpr const char *platform = "windows";
    // This build's number (CMake's PATHWEND_VERSION_CODE, beside the project version).
    static const int versionCode;

    // Offline: Offline, nothing written. Not due by the schedule (never when
    // forced): NotDue. Otherwise the time of the attempt is stored first, then
    // the server is asked. An offer whose version code is not above this
    // build's is no update, and so is an offer that came over plain http to a
    // build without a signing key (anyone on the path could have chosen both
    // the package and its digest). Never throws.
    QCoro::Task<UpdateCheck> checkForUpdate(bool force = false);

    // Whether a check this owner started has not ended yet.
    bool checking() const { return m_running > 0; }

    // A download URL of the answer made absolute against the base URL.
    [[nodiscard]] static QString _absoluteUrl(const QString &url, const QString &base);

    // Whether the server may move the reader from `current` to `proposed`:
    // an absolute http(s) address, and never from https down to http.
    [[nodiscard]] static bool acceptableServerMove(const QString &current, const QString &proposed);

  Q_SIGNALS:
    void checkingChanged();
    // A check found a newer build (Available).
    void offered(const pw::UpdateInfo &info);

  private:
    static QCoro::Task<UpdateCheck> check(std::shared_ptr<AppContext> ctx, QPointer<Settings> settings, bool force);
    // Steps after the timestamp: the request and the reading of the answer.
    static QCoro::Task<Result<UpdateInfo>> _ask(std::shared_ptr<AppContext> ctx, QString base);
    [[nodiscard]] static Result<UpdateInfo> _readAnswer(AppContext &ctx, const QByteArray &body, const QString &base);

    std::shared_ptr<AppContext> m_ctx;
    QPointer<Settings> m_settings;
    int m_running = 0;
};

} // namespace pw
