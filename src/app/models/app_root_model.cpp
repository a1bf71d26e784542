#include "app_root_model.h"

#include "platform/app_context.h"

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
    if (m_isDarkMode != dark) {
        m_isDarkMode = dark;
        Q_EMIT darkModeChanged();
    }
}

bool AppRootModel::darkFlagFromStored(const QString *stored)
{
    return stored && *stored == QLatin1String("true");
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
    QPointer<AppRootModel> self(this);
    [](QPointer<AppRootModel> self, bool value) -> QCoro::Task<void> {
        auto secure = AppContext::current().secure;
        const bool stored = (co_await secure->write(QStringLiteral("dark_mode"),
                                                    value ? QStringLiteral("true") : QStringLiteral("false"))).ok();
        if (!self)
            co_return;
        if (stored && self->m_isDarkMode != value) {
            self->m_isDarkMode = value;
            Q_EMIT self->darkModeChanged();
        }
        Q_EMIT self->toggleFinished(stored);
    }(self, value);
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
