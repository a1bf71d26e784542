/*
 * Builds the state owners over one shared context, publishes the object to an engine as a dynamic
 * property, and reads it back from there for QML. Construction and reset share one build step, so
 * both leave the same set of owners; the theme object alone outlives a reset and is pointed at the
 * new settings.
 */
#include "services.h"

#include "platform/app_context.h"
#include "shell/theme_mode.h"

#include <QJSEngine>
#include <QQmlEngine>

namespace pw {

namespace {
const char kEngineProperty[] = "_pathwendServices";
} // namespace

Services::Services(std::shared_ptr<AppContext> context, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_theme(new ThemeMode(this))
{
    makeOwners();
}

Services::~Services() = default;

void Services::makeOwners()
{
    m_settings = new Settings(m_context, this);
    m_progress = new ReadingProgress(m_context, this);
    m_devotional = new DevotionalProgress(m_context, this);
    m_prayers = new PrayerList(m_context, this);
    m_session = new Session(m_context, this);
    m_sync = new SyncService(m_context, this);
    // Takes the settings made above, so it must come after them.
    m_updateChecker = new UpdateChecker(m_context, m_settings, this);
    m_updates = new UpdateService(m_context, this);
    m_content = std::make_unique<ContentService>(m_context);
    m_theme->follow(m_settings);
}

void Services::reset(std::shared_ptr<AppContext> context)
{
    // These go through deleteLater, so a slot still running on an old owner can finish. The
    // content loader is freed at once, when makeOwners() assigns its successor.
    for (QObject *owner : std::initializer_list<QObject *>{m_settings, m_progress, m_devotional, m_prayers, m_session,
                                                           m_sync, m_updateChecker, m_updates}) {
        if (owner)
            owner->deleteLater();
    }
    m_context = std::move(context);
    makeOwners();
    Q_EMIT ownersChanged();
}

void Services::registerWith(QQmlEngine *engine, Services *services)
{
    engine->setProperty(kEngineProperty, QVariant::fromValue(static_cast<QObject *>(services)));
}

Services *Services::of(QQmlEngine *engine)
{
    return engine ? qobject_cast<Services *>(engine->property(kEngineProperty).value<QObject *>()) : nullptr;
}

Services *Services::create(QQmlEngine *engine, QJSEngine *)
{
    Services *services = of(engine);
    Q_ASSERT_X(services, "Services::create", "no services registered with this engine");
    // Without this the engine would take ownership of what a singleton factory returns and delete
    // it.
    QJSEngine::setObjectOwnership(services, QJSEngine::CppOwnership);
    return services;
}

} // namespace pw
