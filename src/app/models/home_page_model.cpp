/*
 * Supplies the home page with stage cards, banner texts and grid geometry. start() launches two
 * independent paths: the index load, which fills the card list or the error text, and the progress
 * read, which repeats whenever the statistics change. setServices() reattaches the progress path
 * alone, so the services have to be in place before start() for the index to come from them. The
 * static methods hold the display rules and touch no instance state.
 */
#include "home_page_model.h"

#include "content/content_service.h"
#include "content/stage_ids.h"
#include "platform/result.h"
#include "progress/reading_progress.h"
#include "shell/services.h"
#include "progress/read_stats.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>

namespace pw {

namespace {

struct ColorPair
{
    quint32 first;
    quint32 second;
};

// Gradient ends as 0xAARRGGBB, one pair per stage position. _getStageColors() repeats the size 24
// as its modulus, so both have to change together.
constexpr std::array<ColorPair, 24> kStageColors{{
    {0xFFF3E3CE, 0xFFE2C3A3}, {0xFFD9E8D9, 0xFFB5D3B5}, {0xFFE8E0D1, 0xFFDED3BE}, {0xFFD7E0E9, 0xFFB8C8DC},
    {0xFFE9D7D7, 0xFFDDC0C0}, {0xFFE0D7E9, 0xFFCAC0DD}, {0xFFF0E6D1, 0xFFE9E0C4}, {0xFFD7E9E9, 0xFFC0DDDD},
    {0xFFE9E0D7, 0xFFDDD4C0}, {0xFFE0E9D7, 0xFFCADDC0}, {0xFFD7D7E9, 0xFFC0C0DD}, {0xFFE9D7E0, 0xFFDDC0CA},
    {0xFFE7E9D7, 0xFFDBDDC0}, {0xFFD7E7E9, 0xFFC0DBDD}, {0xFFE9E7D7, 0xFFDDDBC0}, {0xFFE1D9E8, 0xFFC9BFDA},
    {0xFFE8E1D9, 0xFFDAD3BF}, {0xFFDAE3E3, 0xFFB9C4C4}, {0xFFE6DBDB, 0xFFE0CDCD}, {0xFFDDE4DD, 0xFFCCDDCC},
    {0xFFE5E0DC, 0xFFD8CAC5}, {0xFFDCE5E0, 0xFFC5D8CA}, {0xFFE8E3D9, 0xFFDEDAC7}, {0xFFA8B38F, 0xFF8AAC66},
}};

} // namespace

HomePageModel::HomePageModel(QObject *parent) : QObject(parent) {}

QCoro::Task<TableOfContents> HomePageModel::_loadIndex(QPointer<Services> services)
{
    if (!services)
        co_return TableOfContents{};
    if (const Services::IndexLoader loader = services->indexLoader())
        co_return co_await loader();
    co_return co_await services->content()->loadTableOfContents();
}

void HomePageModel::start()
{
    if (m_started)
        return;
    m_started = true;
    _loadIndexData();
    follow();
}

void HomePageModel::setServices(Services *services)
{
    if (!followServices(this, m_services, services, [this] { follow(); }))
        return;
    Q_EMIT servicesChanged();
    follow();
}

void HomePageModel::follow()
{
    // Dropping the old connection first keeps a repeated call from leaving two, which would run
    // _loadProgress() twice per change. It also detaches the model when the new services are null.
    disconnect(m_followed);
    if (!m_started || !m_services)
        return;
    m_followed =
        connect(m_services->progress(), &ReadingProgress::statisticsChanged, this, &HomePageModel::_loadProgress);
    // The signal reports later changes, so the present figures are read once here.
    _loadProgress();
}

namespace {
// The index or the reason it failed. The bundled loader never fails; a
// loader put in by a test may throw, which ends in the failure view.
QCoro::Task<Result<TableOfContents>> loadIndexOrError(QPointer<Services> services)
{
    try {
        co_return Result<TableOfContents>::success(co_await HomePageModel::_loadIndex(services));
    } catch (const std::exception &e) {
        co_return Result<TableOfContents>::failure(QString::fromUtf8(e.what()));
    }
}
} // namespace

void HomePageModel::_loadIndexData()
{
    // With this as the context, the callback does not run if the model is destroyed before the
    // load ends.
    QCoro::connect(loadIndexOrError(m_services), this, [this](const Result<TableOfContents> &index) {
        m_loading = false;
        if (index) {
            applyIndex(index.value());
        } else {
            m_failed = true;
            m_errorText = QStringLiteral("加载失败: ") + index.error();
        }
        Q_EMIT indexChanged();
        // The stage count feeds the row count, and through it the cell aspect.
        Q_EMIT gridChanged();
    });
}

void HomePageModel::applyIndex(const TableOfContents &index)
{
    m_title = index.title.text(QStringLiteral("Pathwend"));
    m_subtitle = index.subtitle.text();
    m_version = index.version.text();
    QList<StageCardData> rows;
    rows.reserve(index.stages.size());
    for (qsizetype i = 0; i < index.stages.size(); ++i)
        rows.append(stageCard(index.stages.at(i), int(i)));
    m_stageList.setRows(std::move(rows));
}

void HomePageModel::_loadProgress()
{
    const ReadingProgress *progress = m_services ? m_services->progress() : nullptr;
    if (!progress)
        return;
    m_progress = progressRecord(progress->readMap(), progress->weeklyReadCount(), progress->clock());
    m_progressReady = true;
    Q_EMIT progressChanged();
}

QString HomePageModel::stageCountText() const
{
    return QStringLiteral("共") + QString::number(stages().size()) + QStringLiteral("程");
}

void HomePageModel::setAvailableWidth(qreal w)
{
    // qFuzzyCompare works relative to the smaller value and so is of no use against 0, the initial
    // width; adding 1 to both sides moves the comparison away from zero.
    if (qFuzzyCompare(m_width + 1, w + 1))
        return;
    m_width = w;
    Q_EMIT gridChanged();
}

void HomePageModel::setAvailableHeight(qreal h)
{
    if (qFuzzyCompare(m_height + 1, h + 1))
        return;
    m_height = h;
    Q_EMIT gridChanged();
}

// Example: 800 by 1600 with 24 stages gives 3 columns, a margin of (800 - 760) / 2 = 20, 8 rows, a
// cell width of (800 - 40 - 32 - 12) / 3 = 238.7 and a cell height of (1600 - 400) / 8 = 150, so
// an aspect of about 1.59.
HomeGrid HomePageModel::gridFor(double width, double height, int stageCount)
{
    HomeGrid g;
    g.columns = width > 900 ? 4 : width > 700 ? 3 : 2;
    // Wide windows centre the content in a band 760 wide. Between 700 and 784
    // that rule would give less than the narrow margin (negative below 760),
    // so the narrow margin holds there and the band grows from it smoothly.
    g.sideMargin = width > 700 ? std::max(12.0, (width - 760) / 2) : 12.0;
    const int count = std::max(stageCount, 0);
    // Integer division rounded up: 25 stages in 3 columns make 9 rows. No stages make 0 rows,
    // hence the fixed cell height of 130 in that case.
    g.rows = (count + g.columns - 1) / g.columns;
    g.cellWidth = (width - 2 * g.sideMargin - 32 - cellSpacing() * (g.columns - 1)) / g.columns;
    g.cellHeight = g.rows >= 1 ? (height - 400) / g.rows : 130.0;
    double aspect = g.cellHeight != 0 ? g.cellWidth / g.cellHeight : 1.9;
    // A window too short for the banner gives a negative height: the cells
    // are then as flat as allowed.
    if (!std::isfinite(aspect) || g.cellHeight <= 0)
        aspect = 1.9;
    // The lower bound also catches a negative cell width, which a window narrower than its margins
    // and gaps produces.
    g.aspect = std::clamp(aspect, 1.0, 1.9);
    return g;
}

const QStringList &HomePageModel::mottos()
{
    static const QStringList list{
        QStringLiteral("不是与别人赛跑，是与自己里面的呼召对齐。"),
        QStringLiteral("根若稳，枝自然舒展。"),
        QStringLiteral("真正的成功，是生命的成熟。"),
        QStringLiteral("Pathwend，一程一里，慢慢前行。"),
        QStringLiteral("听见旷野的声音，才听得见呼召。"),
        QStringLiteral("你不是孤身上路，有一群路人同行。"),
        QStringLiteral("今日所需的力量，今日必不缺席。"),
    };
    return list;
}

int HomePageModel::mottoIndex(qint64 nowMs, const QTimeZone &zone)
{
    const qint64 start = QDateTime(QDate(2026, 1, 1), QTime(0, 0), zone).toMSecsSinceEpoch();
    const qint64 days = (nowMs - start) / 86400000; // truncates toward zero
    int index = int(days % 7);
    // A C++ remainder keeps the dividend's sign, so day -1 gives -1 and becomes 6, while day 9
    // gives 2 as it is. The 7 has to match the length of mottos(), since progressRecord() indexes
    // that list with the result.
    if (index < 0)
        index += 7;
    return index;
}

HomeProgress HomePageModel::progressRecord(const ReadMap &map, int weeklyRead, const Clock &clock)
{
    return {currentStage(map), readingStreak(map, clock), weeklyRead,
            mottos().at(mottoIndex(clock.nowMs(), clock.timeZone()))};
}

BannerTexts HomePageModel::bannerTexts(const HomeProgress &progress)
{
    // A default HomeProgress has stage 0, so the banner shows the setting-out texts until the
    // progress has been read.
    const bool setOut = progress.currentStage < 1;
    BannerTexts texts;
    texts.stageLine = setOut ? QStringLiteral("启程")
                             : QStringLiteral("第 ") + QString::number(progress.currentStage) + QStringLiteral(" 程");
    texts.stageHint = setOut ? QStringLiteral("今日启程，走向旷野") : QStringLiteral("你读到这里");
    texts.streak = QStringLiteral("连续 ") + QString::number(progress.streak) + QStringLiteral(" 天");
    texts.weekly = QStringLiteral("本周已读 ") + QString::number(progress.weeklyRead) + QStringLiteral(" 里");
    texts.verse = progress.verse;
    return texts;
}

QString HomePageModel::_stageMeta(const RecordField &sectionCount, const QString &perspective)
{
    const qint64 count = sectionCount.integer(true).value_or(0);
    // A count of 5 shows 4 and a count of 1 shows 0; a count that yields no integer has become 0
    // and stays 0.
    const qint64 shown = count > 0 ? count - 1 : count;
    QString meta = QStringLiteral("共") + QString::number(shown) + QStringLiteral("里路");
    if (!perspective.isEmpty())
        meta += QStringLiteral(" · ") + perspective;
    return meta;
}

std::pair<QColor, QColor> HomePageModel::_getStageColors(int position)
{
    // Adding 24 before the second modulo folds negative positions into range: -1 gives 23, and 24
    // gives 0.
    const int i = ((position % 24) + 24) % 24;
    return {QColor::fromRgba(kStageColors[i].first), QColor::fromRgba(kStageColors[i].second)};
}

StageCardData HomePageModel::stageCard(const TocEntry &entry, int position)
{
    // An entry that is not an object has no fields and keeps its place.
    const QString number = entry.number.shown(QString::number(position + 1));
    const auto [first, second] = _getStageColors(position);
    QColor shadow = second;
    // The shadow is a copy at 30 percent opacity, so the card's second gradient colour stays
    // opaque.
    shadow.setAlphaF(0.3f);
    StageCardData card;
    card.id = entry.stageId(position);
    card.label = QStringLiteral("第") + number + QStringLiteral("程");
    card.title = entry.title.text();
    card.subtitle = entry.subtitle.text();
    card.meta = _stageMeta(entry.sectionCount, entry.perspective.text());
    card.color1 = first;
    card.color2 = second;
    card.shadow = shadow;
    return card;
}

} // namespace pw
