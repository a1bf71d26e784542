#pragma once

#include "content/content_service.h"
#include "devotional/devotional_progress.h"
#include "prayer/prayer_list.h"
#include "progress/reading_progress.h"
#include "progress/session.h"
#include "settings/settings.h"
#include "sync/sync_service.h"
#include "update/update_checker.h"
#include "update/update_service.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>
#include <QVariantMap>
#include <functional>
#include <memory>

class QQmlEngine;
class QJSEngine;

namespace pw {

struct AppContext;
class ThemeMode;

// The core's state owners as QML sees them (uncreatable there: `main` and
// each test make them).
struct SettingsForeign
{
    Q_GADGET
    QML_FOREIGN(pw::Settings)
    QML_NAMED_ELEMENT(Settings)
    QML_UNCREATABLE("made by main with the app's state owners")
};
struct ReadingProgressForeign
{
    Q_GADGET
    QML_FOREIGN(pw::ReadingProgress)
    QML_NAMED_ELEMENT(ReadingProgress)
    QML_UNCREATABLE("made by main with the app's state owners")
};
struct DevotionalProgressForeign
{
    Q_GADGET
    QML_FOREIGN(pw::DevotionalProgress)
    QML_NAMED_ELEMENT(DevotionalProgress)
    QML_UNCREATABLE("made by main with the app's state owners")
};
struct PrayerListForeign
{
    Q_GADGET
    QML_FOREIGN(pw::PrayerList)
    QML_NAMED_ELEMENT(PrayerList)
    QML_UNCREATABLE("made by main with the app's state owners")
};
struct SessionForeign
{
    Q_GADGET
    QML_FOREIGN(pw::Session)
    QML_NAMED_ELEMENT(Session)
    QML_UNCREATABLE("made by main with the app's state owners")
};
struct SyncServiceForeign
{
    Q_GADGET
    QML_FOREIGN(pw::SyncService)
    QML_NAMED_ELEMENT(SyncService)
    QML_UNCREATABLE("made by main with the app's state owners")
};
struct UpdateCheckerForeign
{
    Q_GADGET
    QML_FOREIGN(pw::UpdateChecker)
    QML_NAMED_ELEMENT(UpdateChecker)
    QML_UNCREATABLE("made by main with the app's state owners")
};
struct UpdateServiceForeign
{
    Q_GADGET
    QML_FOREIGN(pw::UpdateService)
    QML_NAMED_ELEMENT(UpdateService)
    QML_UNCREATABLE("made by main with the app's state owners")
};

// `Services` in QML: the app's state owners, made once by `main` (each test
// makes its own) over one platform context and handed to the view models,
// which take them as their typed `services` property (`services: Services`
// in the screen that makes the model; `setServices` in a C++ test). Each
// owner announces what it changes, so screens follow changes as they happen.
//
// QML reaches the instance `main` made for its engine: `registerWith` hands
// it to the engine before the first file is loaded, and the singleton's
// factory answers it.
class Services : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(pw::Settings *settings READ settings NOTIFY ownersChanged)
    Q_PROPERTY(pw::ReadingProgress *progress READ progress NOTIFY ownersChanged)
    Q_PROPERTY(pw::DevotionalProgress *devotional READ devotional NOTIFY ownersChanged)
    Q_PROPERTY(pw::PrayerList *prayers READ prayers NOTIFY ownersChanged)
    Q_PROPERTY(pw::Session *session READ session NOTIFY ownersChanged)
    Q_PROPERTY(pw::SyncService *sync READ sync NOTIFY ownersChanged)
    Q_PROPERTY(pw::UpdateChecker *updateChecker READ updateChecker NOTIFY ownersChanged)
    Q_PROPERTY(pw::UpdateService *updates READ updates NOTIFY ownersChanged)
  public:
    explicit Services(std::shared_ptr<AppContext> context, QObject *parent = nullptr);
    ~Services() override;

    Settings *settings() const { return m_settings; }
    ReadingProgress *progress() const { return m_progress; }
    DevotionalProgress *devotional() const { return m_devotional; }
    PrayerList *prayers() const { return m_prayers; }
    Session *session() const { return m_session; }
    SyncService *sync() const { return m_sync; }
    UpdateChecker *updateChecker() const { return m_updateChecker; }
    UpdateService *updates() const { return m_updates; }
    // The handbook's loader over the same context (C++ only: QML reads what
    // the view models make of its records).
    ContentService *content() const { return m_content.get(); }
    // The theme the Theme singleton shows, following settings()->darkMode.
    ThemeMode *themeMode() const { return m_theme; }
    const std::shared_ptr<AppContext> &context() const { return m_context; }
    // New owners over another context (a test's next case; the app never
    // changes its context). The old owners go once control returns to the
    // event loop, taking their connections with them.
    void reset(std::shared_ptr<AppContext> context);

    // Where the table of contents comes from: the bundled index unless a
    // test puts a loader of its own in (HomePageModel::_loadIndex).
    using IndexLoader = std::function<QCoro::Task<TableOfContents>()>;
    void setIndexLoader(IndexLoader loader) { m_indexLoader = std::move(loader); }
    const IndexLoader &indexLoader() const { return m_indexLoader; }

    // Makes `services` the instance QML files loaded by `engine` see.
    static void registerWith(QQmlEngine *engine, Services *services);
    // The instance registered with `engine`; null when none is.
    static Services *of(QQmlEngine *engine);
    static Services *create(QQmlEngine *engine, QJSEngine *);

  Q_SIGNALS:
    void ownersChanged();

  private:
    void makeOwners();
    std::shared_ptr<AppContext> m_context;
    QPointer<Settings> m_settings;
    QPointer<ReadingProgress> m_progress;
    QPointer<DevotionalProgress> m_devotional;
    QPointer<PrayerList> m_prayers;
    QPointer<Session> m_session;
    QPointer<SyncService> m_sync;
    QPointer<UpdateChecker> m_updateChecker;
    QPointer<UpdateService> m_updates;
    std::unique_ptr<ContentService> m_content;
    ThemeMode *m_theme = nullptr;
    IndexLoader m_indexLoader;
};

// A view model's switch to other owners: points `slot` at `services` and has
// `follow` called whenever their owners change. False when `services` is the
// one it had already.
template <typename Model, typename Follow>
bool followServices(Model *model, QPointer<Services> &slot, Services *services, Follow follow)
{
    if (slot == services)
        return false;
    if (slot)
        QObject::disconnect(slot, nullptr, model, nullptr);
    slot = services;
    if (services)
        QObject::connect(services, &Services::ownersChanged, model, follow);
    return true;
}

} // namespace pw
