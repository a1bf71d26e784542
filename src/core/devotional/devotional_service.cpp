/*
 * Chooses the devotional entry for a day and rebuilds an entry from its id. today() steps a stored
 * pointer through the Sunday verses or the loaded lamps, and a weekday lamp also gets a label made
 * from the stage index; entry() ends in the same kinds of entry without touching a pointer. The
 * lamp list is cached for the whole process, and the content loader behind it is replaced when
 * another context is installed.
 */
#include "devotional_service.h"

#include "content/content_service.h"
#include "protocol/pref_keys.h"
#include "platform/app_context.h"
#include "platform/logging.h"

#include <algorithm>

namespace pw {

namespace {

// A pointer and its date belong together as a pair. Sundays have a pair of their own, so a Sunday
// does not use up a lamp of the weekday sequence.
const QString kPtrKey = QLatin1String(keys::kDevotionalPtr);
const QString kDateKey = QLatin1String(keys::kDevotionalDate);
const QString kSunPtrKey = QLatin1String(keys::kDevotionalSunPtr);
const QString kSunDateKey = QLatin1String(keys::kDevotionalSunDate);

// The optional tells a list that was not loaded yet from one that loaded empty, so an empty list
// is not requested again.
std::optional<QList<LampEntry>> &lampsCache()
{
    static std::optional<QList<LampEntry>> cache;
    return cache;
}

} // namespace

// The order is tied to stored data: the Sunday pointer and the "sunday/N" ids are indexes into
// this array, so reordering it changes which verse a saved pointer or id shows.
const std::array<SundayVerse, 7> &DevotionalService::sundayVerses()
{
    static const std::array<SundayVerse, 7> verses{{
        {QStringLiteral("希伯来书 10:25"),
         QStringLiteral("你们不可停止聚会，好像那些停止惯了的人，倒要彼此劝勉；既知道那日子临近，就更当如此。"),
         QStringLiteral("今天，去线下与肢体见面吧。信仰不是独行者的路，聚会是身体的需要。")},
        {QStringLiteral("马太福音 18:20"),
         QStringLiteral("因为无论在哪里，有两三个人奉我的名聚会，那里就有我在他们中间。"),
         QStringLiteral("周日，找两三个人，奉主的名相聚——祂应许在那里等你。")},
        {QStringLiteral("诗篇 133:1"), QStringLiteral("看哪，弟兄和睦同居，是何等的善，何等的美！"),
         QStringLiteral("今天别只对着屏幕亮光，去真实的团契里，尝尝弟兄和睦同居的善与美。")},
        {QStringLiteral("使徒行传 2:46"),
         QStringLiteral("他们天天同心合意恒切地在殿里，且在家中擘饼，存着欢喜、诚实的心用饭。"),
         QStringLiteral("初代教会没有线上聚会——他们面对面。今天，去见你的肢体。")},
        {QStringLiteral("箴言 27:17"), QStringLiteral("铁磨铁，磨出刃来；朋友相感，也是如此。"),
         QStringLiteral("一个人磨不出刃。今天去见一位能磨你的朋友，也让他被你磨。")},
        {QStringLiteral("教导书 4:9-10"),
         QStringLiteral("两个人总比一个人好，因为二人劳碌同得美好的果效。若是跌倒，这人可以扶起他的同伴；若是孤身跌倒，"
                        "没有别人扶起他来，这人就有祸了。"),
         QStringLiteral("周日，去教会，去小组——有人跌倒时，你在场。")},
        {QStringLiteral("周日寄语"),
         QStringLiteral("安息日，是神设立的礼物。放下工作，走进会众，去见那位活的主，也见祂的百姓。"),
         QStringLiteral("今天不读亮光经文——去线下聚会，让神透过祂的百姓对你说话。")},
    }};
    return verses;
}

// _advancePtr compares this text with the stored date for equality. Changing the format would make
// a date stored in the old one look like another day and move the pointer.
QString DevotionalService::dateText(const QDate &date)
{
    return QStringLiteral("%1-%2-%3").arg(date.year()).arg(date.month()).arg(date.day());
}

ContentService &DevotionalService::content()
{
    // These rules are still static operations over the installed context, so
    // they keep a content loader of their own over it (its caches as before:
    // for the run, until clearCaches), made again when another context is
    // installed. The screens' view models use the one of their state owners.
    static std::unique_ptr<ContentService> loader;
    static const AppContext *over = nullptr;
    AppContext &ctx = AppContext::current();
    if (!loader || over != &ctx) {
        // The aliasing constructor over an empty shared_ptr gives a pointer that owns nothing, so
        // the loader does not keep the context alive.
        loader = std::make_unique<ContentService>(std::shared_ptr<AppContext>(std::shared_ptr<AppContext>(), &ctx));
        over = &ctx;
    }
    return *loader;
}

void DevotionalService::clearCaches()
{
    // Both layers have to be cleared: with only the loader emptied, _loadLamps would go on
    // returning the list kept here.
    lampsCache().reset();
    content().clearCaches();
}

QCoro::Task<Result<DevotionalEntry>> DevotionalService::today() { return today(AppContext::currentShared()); }

// The context is taken by value so that the coroutine holds its own share of it across every
// co_await.
QCoro::Task<Result<DevotionalEntry>> DevotionalService::today(std::shared_ptr<AppContext> ctx)
{
    using R = Result<DevotionalEntry>;
    // One reading of the clock serves both the Sunday test and the date that _advancePtr stores,
    // so the two cannot fall on different sides of midnight.
    const QDateTime now = ctx->clock->now();

    if (now.date().dayOfWeek() == Qt::Sunday) {
        const int i = co_await _advancePtr(ctx, kSunPtrKey, kSunDateKey, int(sundayVerses().size()), now);
        co_return R::success(DevotionalEntry::sunday(sundayVerses().at(std::size_t(i))));
    }

    auto lamps = co_await _loadLamps();
    if (!lamps) {
        qCDebug(lcDevotional).noquote() << "Lamp list not loaded:" << lamps.error();
        co_return R::failure(lamps.error());
    }
    // An empty list has to leave here, because _advancePtr answers 0 for a count of 0 and at(0)
    // needs an element.
    if (lamps.value().isEmpty())
        co_return R::success(DevotionalEntry::fallback());

    // The pointer moves before the label is read. If the stage index then fails, a retry on the
    // same day finds the stored date equal and picks the same lamp instead of moving on.
    const int i = co_await _advancePtr(ctx, kPtrKey, kDateKey, int(lamps.value().size()), now);
    LampEntry lamp = lamps.value().at(i);
    auto label = co_await _sourceLabel(lamp);
    if (!label) {
        qCDebug(lcDevotional).noquote() << "Stage index not loaded:" << label.error();
        co_return R::failure(label.error());
    }
    co_return R::success(DevotionalEntry::weekday(std::move(lamp), std::move(label).value()));
}

QString DevotionalService::entryId(const DevotionalEntry &entry)
{
    switch (entry.kind()) {
    case DevotionalEntry::Kind::Weekday:
        // Only weekday() sets this kind, and it fills the lamp as well, so the optional has a
        // value here.
        return entry.lamp()->stage() + QLatin1Char('/') + entry.lamp()->section();
    case DevotionalEntry::Kind::Sunday:
        // A Sunday entry does not remember its index, so it is found by building an entry from
        // each verse and comparing. An entry equal to none of them gets an empty id.
        for (std::size_t i = 0; i < sundayVerses().size(); ++i) {
            if (DevotionalEntry::sunday(sundayVerses().at(i)) == entry)
                return QStringLiteral("sunday/%1").arg(i);
        }
        return {};
    case DevotionalEntry::Kind::Fallback:
        return QStringLiteral("fallback");
    }
    return {};
}

QCoro::Task<Result<DevotionalEntry>> DevotionalService::entry(QString id)
{
    using R = Result<DevotionalEntry>;
    if (id == QLatin1String("fallback"))
        co_return R::success(DevotionalEntry::fallback());
    const QString sundayPrefix = QStringLiteral("sunday/");
    if (id.startsWith(sundayPrefix)) {
        bool ok = false;
        // "sunday/4" leaves "4" after the prefix and names the fifth verse. Text that is not a
        // number clears ok, and 7 or more fails the range test.
        const int i = id.mid(sundayPrefix.size()).toInt(&ok, 10);
        if (!ok || i < 0 || i >= int(sundayVerses().size()))
            co_return R::failure(QStringLiteral("no Sunday verse %1").arg(id));
        co_return R::success(DevotionalEntry::sunday(sundayVerses().at(std::size_t(i))));
    }
    const qsizetype slash = id.indexOf(QLatin1Char('/'));
    // Refuses an id without a slash (-1) and one with an empty stage (0) alike. The split is at
    // the first slash, so "stage_03/3.2" gives "stage_03" and "3.2".
    if (slash <= 0)
        co_return R::failure(QStringLiteral("not a devotional id: %1").arg(id));
    const QString stage = id.left(slash);
    const QString section = id.mid(slash + 1);

    auto lamps = co_await _loadLamps();
    if (!lamps)
        co_return R::failure(lamps.error());
    const auto found = std::find_if(lamps.value().cbegin(), lamps.value().cend(), [&](const LampEntry &lamp) {
        return lamp.stage() == stage && lamp.section() == section;
    });
    if (found == lamps.value().cend())
        co_return R::failure(QStringLiteral("no lamp %1").arg(id));
    LampEntry lamp = *found;
    auto label = co_await _sourceLabel(lamp);
    if (!label)
        co_return R::failure(label.error());
    co_return R::success(DevotionalEntry::weekday(std::move(lamp), std::move(label).value()));
}

QCoro::Task<int> DevotionalService::_advancePtr(QString pointerKey, QString dateKey, int count, QDateTime now)
{
    return _advancePtr(AppContext::currentShared(), std::move(pointerKey), std::move(dateKey), count, std::move(now));
}

QCoro::Task<int> DevotionalService::_advancePtr(std::shared_ptr<AppContext> ctx, QString pointerKey, QString dateKey,
                                                int count, QDateTime now)
{
    if (count < 1)
        co_return 0;
    PreferencesStore &prefs = *ctx->prefs;
    const QString today = dateText(now.date());
    // A value of another type than the one owned here counts as absent.
    const QString storedDate = prefs.getString(dateKey).value_or(QString());
    qint64 pointer = prefs.getInt(pointerKey).value_or(0);
    // A repeated call on the stored day writes nothing. On another day a failed date write ends
    // the || before the pointer is written; either failure is only logged, and the moved pointer
    // is still returned.
    if (storedDate != today) {
        // With a count of 7, pointer 6 wraps to 0. The % operator keeps the sign, so a stored -5
        // first gives -4, and adding 7 brings it to 3. A missing pointer counts as 0, so the first
        // move leads to index 1 when there is more than one item.
        pointer = ((pointer + 1) % count + count) % count;
        // Date first: a crash between the two writes shows today's lamp again
        // rather than skipping one.
        if (!prefs.setString(dateKey, today) || !prefs.setInt(pointerKey, pointer))
            qCWarning(lcDevotional).noquote() << "Devotional pointer not saved under" << pointerKey;
    }
    // Matters when the pointer was not moved and the list has become shorter: a stored 9 with a
    // count of 5 returns 4. The stored value itself stays as it is.
    co_return int(std::clamp<qint64>(pointer, 0, count - 1));
}

QCoro::Task<Result<QString>> DevotionalService::_sourceLabel(LampEntry lamp)
{
    using R = Result<QString>;
    auto stages = co_await _loadStages();
    if (!stages)
        co_return R::failure(stages.error());
    // value() yields a default-constructed summary for a stage the index lacks, so an unknown
    // stage is not reported at this point.
    const StageSummary summary = stages.value().value(lamp.stage());

    // An unreadable theme is an error and does not fall back to the title; only a theme that reads
    // as empty does.
    auto theme = summary.theme.requiredText(QStringLiteral("theme"));
    if (!theme)
        co_return R::failure(QStringLiteral("stage %1: ").arg(lamp.stage()) + theme.error());
    QString shown = theme.value();
    if (shown.isEmpty()) {
        auto title = summary.title.requiredText(QStringLiteral("title"));
        if (!title)
            co_return R::failure(QStringLiteral("stage %1: ").arg(lamp.stage()) + title.error());
        const qsizetype bar = title.value().indexOf(QChar(0xFF5C)); // "｜"
        shown = bar < 0 ? title.value() : title.value().left(bar);
    }

    bool ok = false;
    // remove() edits in place, hence the copy. "stage_03" becomes "03" and then 3, so the label
    // reads "第3程"; a remainder that is not a number leaves the place blank.
    const qint64 n = QString(lamp.stage()).remove(QStringLiteral("stage_")).toLongLong(&ok, 10);
    const QString number = ok ? QString::number(n) : QString();

    co_return R::success(QStringLiteral("第") + number + QStringLiteral("程 · ") + shown + QStringLiteral(" · ") +
                         lamp.section());
}

QCoro::Task<Result<QList<LampEntry>>> DevotionalService::_loadLamps()
{
    using R = Result<QList<LampEntry>>;
    if (lampsCache())
        co_return R::success(*lampsCache());
    // Calls that overlap during this wait can each ask the loader, and the last to finish sets the
    // cache.
    auto lamps = co_await content().loadLampsIndex();
    if (!lamps.ok())
        co_return R::failure(lamps.error());
    lampsCache() = lamps.value();
    co_return lamps;
}

QCoro::Task<Result<QMap<QString, StageSummary>>> DevotionalService::_loadStages()
{
    using R = Result<QMap<QString, StageSummary>>;
    // The content service keeps the decoded index for the process.
    auto raw = co_await content().loadStagesIndex();
    if (!raw.ok())
        co_return R::failure(raw.error());
    co_return R::success(std::move(raw).value());
}

} // namespace pw
