#pragma once

#include "platform/result.h"
#include "update/update_info.h"

#include <QByteArray>
#include <QString>
#include <QCoro/QCoroTask>

namespace pw {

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
// move to a new address. Every operation reaches the platform through
// AppContext::current().
class UpdateChecker
{
  public:
    static constexpr const char *platform = "windows";
    // This build's number (CMake's PATHWEND_VERSION_CODE, beside the project version).
    static const int versionCode;

    // Offline: Offline, nothing written. Not due by the schedule (never when
    // forced): NotDue. Otherwise the time of the attempt is stored first, then
    // the server is asked. An offer whose version code is not above this
    // build's is no update, and so is an offer that came over plain http to a
    // build without a signing key (anyone on the path could have chosen both
    // the package and its digest). Never throws.
    static QCoro::Task<UpdateCheck> checkForUpdate(bool force = false);

    // A download URL of the answer made absolute against the base URL.
    [[nodiscard]] static QString _absoluteUrl(const QString &url, const QString &base);

    // Whether the server may move the reader from `current` to `proposed`:
    // an absolute http(s) address, and never from https down to http.
    [[nodiscard]] static bool acceptableServerMove(const QString &current, const QString &proposed);

  private:
    // Steps after the timestamp: the request and the reading of the answer.
    static QCoro::Task<Result<UpdateInfo>> _ask(QString base);
    [[nodiscard]] static Result<UpdateInfo> _readAnswer(const QByteArray &body, const QString &base);
};

} // namespace pw
