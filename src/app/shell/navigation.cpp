/*
 * Turns navigation calls into signals and checks paths, written as name or name:id, against two
 * fixed lists of names. A single path is opened at once and a comma-separated tour step by step on
 * timers, both through openPath(). One shared object serves C++ and QML.
 */
#include "navigation.h"

#include "platform/logging.h"

#include <QJSEngine>
#include <QTimer>
#include <algorithm>
#include <tuple>

namespace pw {

Navigation *Navigation::instance()
{
    static Navigation *navigation = new Navigation;
    return navigation;
}

Navigation *Navigation::create(QQmlEngine *, QJSEngine *)
{
    Navigation *navigation = instance();
    // The QML engine would otherwise own the singleton and delete it, leaving instance() with a
    // dangling pointer.
    QJSEngine::setObjectOwnership(navigation, QJSEngine::CppOwnership);
    return navigation;
}

const QStringList &Navigation::tabNames()
{
    static const QStringList names{QStringLiteral("home"), QStringLiteral("lamp"), QStringLiteral("profile")};
    return names;
}

const QStringList &Navigation::screenNames()
{
    static const QStringList names{
        QStringLiteral("preface"),  QStringLiteral("conclusion"),     QStringLiteral("stage"),
        QStringLiteral("section"),  QStringLiteral("devotional"),     QStringLiteral("prayer"),
        QStringLiteral("settings"), QStringLiteral("account-delete"), QStringLiteral("privacy"),
        QStringLiteral("contact"),  QStringLiteral("search"),         QStringLiteral("pair-device")};
    return names;
}

int Navigation::tabIndex(const QString &name) { return int(tabNames().indexOf(name)); }

// Cuts at the first colon only: "section:a:b" gives the name "section" and the id "a:b". An
// unknown name returns false with both outputs untouched; a null output is skipped.
bool Navigation::splitPath(const QString &path, QString *name, QString *id)
{
    const qsizetype colon = path.indexOf(QLatin1Char(':'));
    const QString n = colon < 0 ? path : path.left(colon);
    if (!tabNames().contains(n) && !screenNames().contains(n))
        return false;
    if (name)
        *name = n;
    if (id)
        *id = colon < 0 ? QString() : path.mid(colon + 1);
    return true;
}

void Navigation::open(const QString &name, const QString &id) { Q_EMIT openRequested(name, id); }

void Navigation::back() { Q_EMIT backRequested(); }

void Navigation::backToFirst() { Q_EMIT backToFirstRequested(); }

bool Navigation::openPath(const QString &path)
{
    QString name;
    QString id;
    if (!splitPath(path, &name, &id)) {
        qCWarning(lcApp).noquote() << "No screen named" << path;
        return false;
    }
    open(name, id);
    return true;
}

bool Navigation::isTour(const QString &paths)
{
    const QStringList parts = paths.split(QLatin1Char(','));
    return std::all_of(parts.begin(), parts.end(), [](const QString &p) { return splitPath(p, nullptr, nullptr); });
}

bool Navigation::openTour(const QString &paths, int stepMs)
{
    // Checked whole before anything is scheduled, so one bad or empty entry opens nothing.
    if (!isTour(paths)) {
        qCWarning(lcApp).noquote() << "No screen named" << paths;
        return false;
    }
    const QStringList parts = paths.split(QLatin1Char(','));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // With stepMs 500, three paths open at 0, 500 and 1000 ms, the first only once the event
        // loop runs again.
        QTimer::singleShot(int(i) * stepMs, this, [this, path = parts[i]] {
            backToFirst();
            std::ignore = openPath(path);
        });
    }
    return true;
}

// Empties the stored path, so a second call gets an empty string.
QString Navigation::takeStartPath() { return std::exchange(m_startPath, QString()); }

void Navigation::setStack(QQuickItem *stack)
{
    if (m_stack == stack)
        return;
    // Without this, deleting a replaced stack later would still emit stackChanged.
    if (m_stack)
        disconnect(m_stack, &QObject::destroyed, this, nullptr);
    m_stack = stack;
    if (stack)
        connect(stack, &QObject::destroyed, this, [this] { Q_EMIT stackChanged(); });
    Q_EMIT stackChanged();
}

} // namespace pw
