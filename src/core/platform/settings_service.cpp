/*
 * Keeps the dark theme choice as the text "true" or "false" under one key of the current
 * AppContext's secure store. Loading and saving are coroutines that wait for the store, and
 * loading turns the stored text back into a flag.
 */
#include "settings_service.h"

#include "platform/app_context.h"
#include "platform/logging.h"

namespace pw {

bool SettingsService::darkFlagFromStored(const std::optional<QString> &stored)
{
    // The match is exact: "True" or "1" counts as light.
    return stored && *stored == QLatin1String("true");
}

QCoro::Task<bool> SettingsService::loadDarkMode()
{
    // A read that fails is the light theme for this run, as an absent choice is.
    const auto stored = co_await AppContext::current().secure->read(darkModeKey());
    co_return darkFlagFromStored(stored ? stored.value() : std::nullopt);
}

QCoro::Task<Status> SettingsService::saveDarkMode(bool dark)
{
    const auto written = co_await AppContext::current().secure->write(darkModeKey(), dark ? QStringLiteral("true")
                                                                                          : QStringLiteral("false"));
    if (!written) {
        qCWarning(lcPlatform).noquote() << "Could not store the theme choice";
        co_return Status::failure(QStringLiteral("the secure store refused the write"));
    }
    co_return Status::success();
}

} // namespace pw
