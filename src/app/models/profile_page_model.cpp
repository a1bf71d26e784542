/*
 * Serves the profile page: two list models read from constant tables, and the number read this
 * week, loaded once. start leads to _loadProfile, whose coroutine gets a map from loadWeekly,
 * takes the number out with readCountOf and then publishes it together with the Loaded state.
 * Services have to be set before start, because setting them later does not load again.
 */
#include "profile_page_model.h"

#include "platform/logging.h"
#include "shell/services.h"

#include <QPointer>
#include <exception>

namespace pw {

namespace {

// A loader, when set, replaces the progress service. Without one, missing services or progress
// count as 0. The fallback builds a map with the same key, so readCountOf handles both sources.
QCoro::Task<QVariantMap> loadWeekly(ProfilePageModel::WeeklyLoader loader, QPointer<Services> services)
{
    if (loader)
        co_return co_await loader();
    co_return QVariantMap{
        {QStringLiteral("readCount"), services && services->progress() ? services->progress()->weeklyReadCount() : 0}};
}

struct Stat
{
    const char16_t *label;
};
// The figures are fixed: the page reads no counter for them.
constexpr Stat kStats[] = {{u"光照天数"}, {u"发表帖子"}};

struct MenuRow
{
    const char *icon;
    const char16_t *title;
    const char16_t *subtitle;
    const char *screen;
};
// The row count is taken from the table's size, so a further entry shows up without other changes.
constexpr MenuRow kMenu[] = {{"favorite", u"我的祷告", u"祷告事项", "prayer"}};

} // namespace

int ProfileStatsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(std::size(kStats));
}

QVariant ProfileStatsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    switch (role) {
    case FigureRole:
        // Each row has the same figure; only the label depends on the row.
        return QStringLiteral("0");
    case LabelRole:
        return QString::fromUtf16(kStats[index.row()].label);
    default:
        return {};
    }
}

QHash<int, QByteArray> ProfileStatsModel::roleNames() const { return {{FigureRole, "figure"}, {LabelRole, "label"}}; }

int ProfileMenuModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(std::size(kMenu)); }

QVariant ProfileMenuModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const MenuRow &row = kMenu[index.row()];
    switch (role) {
    case IconRole:
        return QString::fromLatin1(row.icon);
    case TitleRole:
        return QString::fromUtf16(row.title);
    case SubtitleRole:
        return QString::fromUtf16(row.subtitle);
    case ScreenRole:
        return QString::fromLatin1(row.screen);
    default:
        return {};
    }
}

QHash<int, QByteArray> ProfileMenuModel::roleNames() const
{
    return {{IconRole, "iconName"}, {TitleRole, "title"}, {SubtitleRole, "subtitle"}, {ScreenRole, "screen"}};
}

ProfilePageModel::ProfilePageModel(QObject *parent) : QObject(parent) {}

QString ProfilePageModel::weeklyLine(int count)
{
    return QStringLiteral("本周已读：") + QString::number(count) + QStringLiteral(" 里路");
}

// Accepts numbers only. A missing key gives an invalid variant and so 0, and the text "5" gives 0
// too, although QVariant could convert it; a double 3.0 gives 3.
int ProfilePageModel::readCountOf(const QVariantMap &progress)
{
    const QVariant v = progress.value(QStringLiteral("readCount"));
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return v.toInt();
    default:
        return 0;
    }
}

void ProfilePageModel::setServices(Services *services)
{
    if (m_services == services)
        return;
    m_services = services;
    Q_EMIT servicesChanged();
}

void ProfilePageModel::start()
{
    if (m_started)
        return;
    m_started = true;
    _loadProfile();
}

void ProfilePageModel::_loadProfile()
{
    // The owners are taken before the wait (g++ 12 destroys a temporary of a
    // ?: inside a co_await expression twice).
    [](QPointer<ProfilePageModel> self, QPointer<Services> services, WeeklyLoader loader) -> QCoro::Task<void> {
        // Stays 0 when the load throws, so the page still reaches Loaded instead of waiting
        // forever. The lambda captures nothing: its temporary object is gone after the first
        // suspension, while parameters live on in the coroutine's frame.
        int count = 0;
        try {
            count = readCountOf(co_await loadWeekly(std::move(loader), services));
        } catch (const std::exception &e) {
            qCDebug(lcApp) << "Weekly progress not loaded:" << e.what();
        }
        // The page may be destroyed during the wait; the QPointer is then null and nothing is
        // written.
        if (!self)
            co_return;
        // Count and state are both set before the signal, so its handlers see them together.
        self->m_weekly = count;
        self->m_state = State::Loaded;
        Q_EMIT self->stateChanged();
    }(QPointer<ProfilePageModel>(this), m_services, m_weeklyLoader);
}

} // namespace pw
