#include "app_root_model.h"

#include "platform/settings_service.h"
#include "shell/theme_mode.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

namespace pw {

namespace {

QColor argb(quint32 v) { return QColor::fromRgba(v); }

} // namespace

AppRootModel::AppRootModel(QObject *parent) : QObject(parent) { }

void AppRootModel::setInitialDarkMode(bool dark)
{
    if (m_initialised)
        return;
    m_initialised = true;
    ThemeMode::instance()->set(dark, false);
    if (m_isDarkMode != dark) {
        m_isDarkMode = dark;
        Q_EMIT darkModeChanged();
    }
}

bool AppRootModel::darkFlagFromStored(const QString *stored)
{
    return SettingsService::darkFlagFromStored(stored ? std::optional<QString>(*stored) : std::nullopt);
}

QVariantMap AppRootModel::lightTheme()
{
    return {
        {QStringLiteral("dark"), false},
        {QStringLiteral("primary"), argb(0xFFD4A574)},
        {QStringLiteral("secondary"), argb(0xFF8B9A6D)},
        {QStringLiteral("surface"), argb(0xFFFDF8F3)},
        {QStringLiteral("background"), argb(0xFFFDF8F3)},
        {QStringLiteral("appBar"), argb(0xFFD4A574)},
        {QStringLiteral("appBarText"), argb(0xFFFFFFFF)},
        {QStringLiteral("card"), argb(0xFFFFFFFF)},
        {QStringLiteral("cardElevation"), 2},
        {QStringLiteral("cardRadius"), 12},
        {QStringLiteral("button"), argb(0xFFD4A574)},
        {QStringLiteral("buttonText"), argb(0xFFFFFFFF)},
        {QStringLiteral("buttonRadius"), 8},
        // Light theme keeps the toolkit's default body text colours.
        {QStringLiteral("textLarge"), argb(0xDE000000)},
        {QStringLiteral("textMedium"), argb(0xDE000000)},
        {QStringLiteral("textSmall"), argb(0x99000000)},
        {QStringLiteral("fontFamily"), QStringLiteral("SimHei")},
    };
}

QVariantMap AppRootModel::darkTheme()
{
    return {
        {QStringLiteral("dark"), true},
        {QStringLiteral("primary"), argb(0xFFD4A574)},
        {QStringLiteral("secondary"), argb(0xFF8B9A6D)},
        {QStringLiteral("surface"), argb(0xFF2D2D2D)},
        {QStringLiteral("background"), argb(0xFF1A1A1A)},
        {QStringLiteral("appBar"), argb(0xFF2D2D2D)},
        {QStringLiteral("appBarText"), argb(0xFFFFFFFF)},
        {QStringLiteral("card"), argb(0xFF2D2D2D)},
        {QStringLiteral("cardElevation"), 2},
        {QStringLiteral("cardRadius"), 12},
        {QStringLiteral("button"), argb(0xFFD4A574)},
        {QStringLiteral("buttonText"), argb(0xFFFFFFFF)},
        {QStringLiteral("buttonRadius"), 8},
        {QStringLiteral("textLarge"), argb(0xFFFFFFFF)},
        {QStringLiteral("textMedium"), QColor(255, 255, 255, qRound(0.70 * 255))},
        {QStringLiteral("textSmall"), QColor(255, 255, 255, qRound(0.60 * 255))},
        {QStringLiteral("fontFamily"), QStringLiteral("SimHei")},
    };
}

void AppRootModel::toggleDarkMode(bool value)
{
    // The theme switches only once the choice is stored.
    QCoro::connect(SettingsService::saveDarkMode(value), this, [this, value](const Status &stored) {
        if (stored && m_isDarkMode != value) {
            ThemeMode::instance()->set(value, true);
            m_isDarkMode = value;
            Q_EMIT darkModeChanged();
        }
        Q_EMIT toggleFinished(stored.ok());
    });
}

QObject *PathwendAppLookup::of(QObject *item) const
{
    QQuickWindow *window = nullptr;
    if (auto *qi = qobject_cast<QQuickItem *>(item))
        window = qi->window();
    else
        window = qobject_cast<QQuickWindow *>(item);
    if (!window)
        return nullptr;
    return window->property("appRoot").value<QObject *>();
}

} // namespace pw
