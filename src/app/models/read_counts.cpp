/*
 * Counts the numbered sections of a stage in the read map and moves a revision number when that
 * map changes, so QML bindings count again. C++ and QML share one instance, which attaches itself
 * to the current preferences store on each readSections call; the revision therefore starts moving
 * only after a first count.
 */
#include "read_counts.h"

#include "content/stage_ids.h"
#include "platform/app_context.h"
#include "progress/access_service.h"
#include "protocol/pref_keys.h"

#include <QJSEngine>

namespace pw {

ReadCounts *ReadCounts::instance()
{
    static ReadCounts *counts = new ReadCounts;
    return counts;
}

ReadCounts *ReadCounts::create(QQmlEngine *, QJSEngine *)
{
    ReadCounts *counts = instance();
    // The instance is a C++ static, so the QML engine must not delete it when the engine goes
    // away.
    QJSEngine::setObjectOwnership(counts, QJSEngine::CppOwnership);
    return counts;
}

void ReadCounts::follow()
{
    if (!AppContext::hasCurrent())
        return;
    PreferencesStore *prefs = AppContext::current().prefs.get();
    if (prefs == m_followed)
        return;
    // When the current store has been replaced, the old one is dropped so that its changes no
    // longer move the revision.
    if (m_followed)
        disconnect(m_followed, nullptr, this, nullptr);
    m_followed = prefs;
    connect(prefs, &PreferencesStore::changed, this, [this](const QString &key) {
        // An empty key names no single preference and is counted as a change to the read map too.
        if (key.isEmpty() || key == QLatin1String(keys::kReadMap)) {
            ++m_revision;
            Q_EMIT revisionChanged();
        }
    });
    // Forgetting a destroyed store keeps the disconnect above off a dangling pointer, and lets a
    // new store at the same address be followed.
    connect(prefs, &QObject::destroyed, this, [this] { m_followed = nullptr; });
}

int ReadCounts::readSections(const QString &stageId)
{
    follow();
    if (!AppContext::hasCurrent() || stageId.isEmpty())
        return 0;
    // The dot ends the stage id, so "stage_1" does not match keys of "stage_10". For "stage_03",
    // the key "stage_03.3.1" leaves "3.1", which is then tested as a numbered id.
    const QString prefix = stageId + QLatin1Char('.');
    int n = 0;
    const ReadMap map = AccessService::readMapNow();
    for (const ReadMap::Entry &e : map.entries()) {
        if (e.key.startsWith(prefix) && isNumberedSectionId(e.key.mid(prefix.size())))
            ++n;
    }
    return n;
}

} // namespace pw
