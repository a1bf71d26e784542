/*
 * Joins a stage's table-of-contents entry with its section file and shapes both into numbered
 * cards, an optional stopover card and two lead texts. The stage id and services belong in place
 * before start(), which launches the asynchronous load and begins following reading progress. The
 * load fills m_content and the progress signal fills m_readIds; both paths end in
 * refreshSectionCards(), which rebuilds the cards from the two, so either may arrive first. The
 * static rules hold no state, which lets findSection() number a file's sections exactly as the
 * screen does.
 */
#include "stage_detail_model.h"

#include "content/content_service.h"
#include "content/section_parser.h"
#include "content/stage_ids.h"
#include "home_page_model.h"
#include "progress/reading_progress.h"
#include "shell/services.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QRegularExpression>
#include <algorithm>
#include <exception>

namespace pw {

namespace {

// The handbook's patterns were written for an engine where "." stops at any
// line terminator and "\s" is Unicode white space, "$" only the end of the
// text. The classes below keep that meaning under PCRE.
#define PW_DOT "[^\\n\\r\\x{2028}\\x{2029}]"
// Both classes are plain string literals, so they join the neighbouring pieces inside
// QStringLiteral at compile time.
#define PW_WS                                                                                                          \
    "[\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}]"

// Captures the line after the label, with a full-width or ASCII colon. The white space may span
// line breaks, so "核心视角：\n成长\n" also gives "成长". The expression is built once, on first use.
const QRegularExpression &perspectivePattern()
{
    static const QRegularExpression re(QStringLiteral("核心视角[：:]" PW_WS "*(" PW_DOT "+?)(?:\\n|\\z)"));
    return re;
}

// Expects the perspective line, a blank line, then a single-line paragraph closed by the pin mark:
// "核心视角：A\n\nB\n\n📍" gives "B". The capture can't cross a line break, so an introduction of two
// paragraphs doesn't match.
const QRegularExpression &introductionPattern()
{
    static const QRegularExpression re(
        QStringLiteral("核心视角[：:]" PW_DOT "+?\\n\\n(" PW_DOT "+?)(?:\\n\\n📍|📍路上的灯)"));
    return re;
}

// The "第…程" prefix is optional: "第三程驻足｜静心" and "驻足|静心" both give "静心".
const QRegularExpression &stopoverTitlePattern()
{
    static const QRegularExpression re(
        QStringLiteral("(?:第" PW_DOT "+程)?驻足[｜|]" PW_WS "*(" PW_DOT "+?)(?:\\n|\\z)"));
    return re;
}

// Unlike the title pattern this needs no text after the bar, so a bare mark still locates the
// stopover. When the prefix is present the match begins at it, not at "驻足".
const QRegularExpression &stopoverStartPattern()
{
    static const QRegularExpression re(QStringLiteral("(?:第" PW_DOT "+程)?驻足[｜|]"));
    return re;
}

#undef PW_DOT
#undef PW_WS

const QString kStopoverWord = QStringLiteral("驻足");

} // namespace

// ---- rules ----

bool StageDetailModel::isStopoverRecord(const SectionRecord &section)
{
    const QString id = section.id.shown();
    const QString title = section.title.shown();
    // "zhu" must be the whole id, in lower case, while the Chinese word may stand anywhere in the
    // id or title.
    return id == QLatin1String("zhu") || id.contains(kStopoverWord) || title.contains(kStopoverWord);
}

bool StageDetailModel::isWalkersNotes(const SectionRecord &section)
{
    // The id is lowered first, so "XingZhe-1" counts too.
    return section.id.shown().toLower().contains(QLatin1String("xingzhe")) ||
           section.title.shown().contains(QStringLiteral("行者须知"));
}

std::optional<QString> StageDetailModel::perspectiveFromContent(const QString &content)
{
    const auto m = perspectivePattern().match(content);
    if (!m.hasMatch())
        return std::nullopt;
    return SectionParser::trimmed(m.captured(1));
}

std::optional<QString> StageDetailModel::introductionFromContent(const QString &content)
{
    const auto m = introductionPattern().match(content);
    if (!m.hasMatch())
        return std::nullopt;
    return SectionParser::trimmed(m.captured(1));
}

// Cuts a stopover out of running text. From "正文\n第三程驻足｜静心\n歇息" it takes the title "静心" and, as
// content, everything from "第三程" to the end. Without a mark there is no stopover; a mark without a
// title takes the stock word.
std::optional<SectionRecord> StageDetailModel::deriveStopover(const QString &content)
{
    std::optional<QString> title;
    if (const auto m = stopoverTitlePattern().match(content); m.hasMatch())
        title = SectionParser::trimmed(m.captured(1));
    const auto start = stopoverStartPattern().match(content);
    if (!start.hasMatch())
        return std::nullopt;
    const QString text = SectionParser::trimmed(QStringView(content).mid(start.capturedStart()));
    if (text.isEmpty())
        return std::nullopt;
    SectionRecord stay;
    // Filled like a record from the file, so _buildStayCard and findSection need no special case
    // for a derived stopover.
    stay.id = RecordField::ofText(kStopoverWord);
    stay.title = RecordField::ofText(title.value_or(kStopoverWord));
    stay.subtitle = RecordField::ofText(QString());
    stay.content = RecordField::ofText(text);
    return stay;
}

// Splits the records into numbered cards and the stopover. Walker's notes are moved last before
// the final card is searched for an embedded stopover, so when there are notes, their text is the
// one searched. The resulting order also fixes card numbers and colours.
StageContent StageDetailModel::_buildContent(const TocEntry &stageEntry, const StageFile &stageFile)
{
    StageContent out;
    const QList<SectionRecord> &sections = stageFile.sections;
    for (int i = 0; i < sections.size(); ++i) {
        // A record that is not an object reads as one with no fields.
        const SectionRecord &section = sections.at(i);
        if (isStopoverRecord(section)) {
            out.stopover = section; // a later stopover replaces an earlier one
            continue;
        }
        out.numbered.append(section);
        // The two lead texts come from the file's first record alone; if that is a stopover, the
        // loop has already moved on and both stay unset.
        if (i != 0)
            continue;
        const QString content = section.content.text();
        const QString persp = stageEntry.perspective.text();
        // The table of contents wins, and an empty text there falls back to the pattern.
        out.perspective = !persp.isEmpty() ? std::optional<QString>(persp) : perspectiveFromContent(content);
        const QString intro = stageEntry.intro.text();
        out.introduction = !intro.isEmpty() ? std::optional<QString>(intro) : introductionFromContent(content);
    }

    // Walker's notes close the grid; each group keeps its order from the file.
    std::stable_partition(out.numbered.begin(), out.numbered.end(),
                          [](const SectionRecord &s) { return !isWalkersNotes(s); });

    // Without a stopover record the last card may carry one at its end. The
    // card keeps its whole text; the same words show again on the stopover.
    if (!out.stopover && !out.numbered.isEmpty())
        out.stopover = deriveStopover(out.numbered.constLast().content.text());
    return out;
}

std::pair<quint32, quint32> StageDetailModel::_getSectionColors(int place)
{
    static constexpr std::pair<quint32, quint32> table[8] = {
        {0xFFF3E3CEu, 0xFFE2C3A3u}, {0xFFD9E8D9u, 0xFFB5D3B5u}, {0xFFE8E0D1u, 0xFFDED3BEu}, {0xFFD7E0E9u, 0xFFB8C8DCu},
        {0xFFE9D7D7u, 0xFFDDC0C0u}, {0xFFE0D7E9u, 0xFFCAC0DDu}, {0xFFF0E6D1u, 0xFFE9E0C4u}, {0xFFD7E9E9u, 0xFFC0DDDDu},
    };
    // The double remainder keeps the index within 0 to 7 for negative places as well: 9 gives 1,
    // and -1 gives 7 where a single % would give -1.
    return table[((place % 8) + 8) % 8];
}

int StageDetailModel::gridColumns(qreal availableWidth)
{
    // Both limits are exclusive: a width of 900 still gives three columns, and 700 gives two.
    if (availableWidth > 900)
        return 4;
    if (availableWidth > 700)
        return 3;
    return 2;
}

qreal StageDetailModel::cellAspect(int columns) { return columns >= 3 ? 1.0 : 1.05; }

SectionCardData StageDetailModel::_buildSectionCard(const SectionRecord &section, int place,
                                                    const QSet<QString> &readIds)
{
    SectionCardData card;
    // A record without an id is known by its place, so the third card becomes "3". That id is
    // matched against the read set, so changing the card order would move read marks between such
    // cards.
    card.id = section.id.shown(QString::number(place + 1));
    card.title = section.title.shown();
    card.subtitle = section.subtitle.shown();
    card.location = section.location.shown();
    card.read = readIds.contains(card.id);
    // Read cards share one gradient whatever their place; unread ones cycle through the table.
    const auto colors = card.read ? std::pair{readGradientFrom, readGradientTo} : _getSectionColors(place);
    card.gradientFrom = QColor::fromRgba(colors.first);
    card.gradientTo = QColor::fromRgba(colors.second);
    // For example, id "3" and title "起步" give "3里 起步".
    card.displayTitle = card.id + QStringLiteral("里 ") + card.title;
    return card;
}

StayCardData StageDetailModel::_buildStayCard(const SectionRecord &stopover)
{
    StayCardData card;
    card.id = stopover.id.shown(kStopoverWord);
    card.title = stopover.title.shown(kStopoverWord);
    card.subtitle = stopover.subtitle.shown();
    card.displayTitle = kStopoverWord + QLatin1Char(' ') + card.title;
    return card;
}

std::optional<StageDetailModel::FoundSection> StageDetailModel::findSection(const StageFile &stageFile,
                                                                            const QString &sectionId)
{
    // An empty entry will do, because it affects just the lead texts and not the numbering.
    // Likewise the read set is left empty below, since it changes colours and the read flag but
    // neither id nor title.
    const StageContent content = _buildContent({}, stageFile);
    for (int i = 0; i < content.numbered.size(); ++i) {
        const SectionCardData card = _buildSectionCard(content.numbered.at(i), i, {});
        // With duplicate ids the earliest card wins, and numbered cards come before the stopover.
        if (card.id == sectionId)
            return FoundSection{content.numbered.at(i), card.displayTitle};
    }
    if (content.stopover) {
        const StayCardData stay = _buildStayCard(*content.stopover);
        if (stay.id == sectionId)
            return FoundSection{*content.stopover, stay.displayTitle};
    }
    return std::nullopt;
}

QString StageDetailModel::noticeText()
{
    return QStringLiteral(
        "本页内容取自《创业者沙龙》手册，仅供小组成员学习和讨论之用；请勿转发，也不要在小组之外传播。");
}

// ---- state ----

void StageDetailModel::setStageId(const QString &id)
{
    if (id == m_stageId)
        return;
    // Nothing is reloaded here: the loaders take the id as it stands when they are called.
    m_stageId = id;
    Q_EMIT inputChanged();
}

QString StageDetailModel::barTitleFor(const TocEntry &stageEntry)
{
    return QStringLiteral("第") + stageEntry.number.shown() + QStringLiteral("程 ") + stageEntry.title.shown();
}

QString StageDetailModel::barSubtitleFor(const TocEntry &stageEntry) { return stageEntry.subtitle.shown(); }

QString StageDetailModel::themeLineFor(const TocEntry &stageEntry)
{
    // Without a theme the line is empty, so no bare label is shown.
    if (!stageEntry.theme.isSet())
        return {};
    return QStringLiteral("主题: ") + stageEntry.theme.shown();
}

QString StageDetailModel::title() const { return m_stage.title.shown(); }

QString StageDetailModel::barTitle() const { return barTitleFor(m_stage); }

QString StageDetailModel::barSubtitle() const { return barSubtitleFor(m_stage); }

QString StageDetailModel::themeLine() const { return themeLineFor(m_stage); }

QString StageDetailModel::sectionCountLine() const
{
    // Counts walker's notes but not the stopover, which has its own card.
    return QStringLiteral("共") + QString::number(m_content.numbered.size()) + QStringLiteral("里");
}

QString StageDetailModel::guide() const { return m_stage.guide.text(); }

QString StageDetailModel::privacyNotes() const { return m_stage.privacyNotes.text(); }

QList<SectionCardData> StageDetailModel::sections() const
{
    QList<SectionCardData> out;
    out.reserve(m_content.numbered.size());
    for (int i = 0; i < m_content.numbered.size(); ++i)
        out.append(_buildSectionCard(m_content.numbered.at(i), i, m_readIds));
    return out;
}

void StageDetailModel::refreshSectionCards()
{
    QList<SectionCardData> rows;
    rows.reserve(m_content.numbered.size());
    for (int i = 0; i < m_content.numbered.size(); ++i)
        rows.append(_buildSectionCard(m_content.numbered.at(i), i, m_readIds));
    // Replaces all rows with cards from the same builder that sections() uses, so the list and the
    // row model agree.
    m_sectionCards.setRows(std::move(rows));
    Q_EMIT sectionsChanged();
}

StayCardData StageDetailModel::stay() const
{
    return m_content.stopover ? _buildStayCard(*m_content.stopover) : StayCardData{};
}

QStringList StageDetailModel::readIdList() const
{
    QStringList ids(m_readIds.begin(), m_readIds.end());
    // A QSet has no stable order, so sorting makes the result repeatable. The order is by text:
    // "10" comes before "2".
    ids.sort();
    return ids;
}

void StageDetailModel::setServices(Services *services)
{
    if (!followServices(this, m_services, services, [this] { follow(); }))
        return;
    Q_EMIT servicesChanged();
    follow();
}

void StageDetailModel::start()
{
    // Must be set before follow(), which does nothing until the model has started.
    m_started = true;
    _loadStageData();
    follow();
}

void StageDetailModel::follow()
{
    // Drops the link to the earlier progress object, so a call after a change of services leaves a
    // single connection.
    disconnect(m_followed);
    if (!m_started || !m_services)
        return;
    m_followed =
        connect(m_services->progress(), &ReadingProgress::statisticsChanged, this, &StageDetailModel::_loadReadIds);
    // The signal reports later changes only, so the present state is fetched at once.
    _loadReadIds();
}

namespace {
struct StageLoad
{
    TocEntry entry;   // no fields when the table of contents has none
    StageFile record; // no sections when the file is missing or damaged
};

// Both parameters are taken by value: the coroutine outlives the call that starts it, and
// references could dangle once it suspends.
QCoro::Task<StageLoad> loadStage(QPointer<Services> services, QString stageId)
{
    StageLoad load;
    try {
        // A failure here costs the entry alone; the stage file is still loaded below.
        load.entry = (co_await HomePageModel::_loadIndex(services)).entry(stageId).value_or(TocEntry{});
    } catch (const std::exception &) {
        // an index loader that fails (tests) gives no entry
    }
    // Tested after the first wait, during which the services may have been destroyed.
    if (services)
        load.record = co_await services->content()->loadStageFile(stageId);
    co_return load;
}
} // namespace

void StageDetailModel::_loadStageData()
{
    // Opened by id, the entry comes from the table of contents.
    QCoro::connect(loadStage(m_services, m_stageId), this, [this](const StageLoad &load) {
        if (load.entry != m_stage) {
            m_stage = load.entry;
            Q_EMIT inputChanged();
        }
        // Lowered before contentChanged goes out, so handlers of that signal already find the
        // loading over.
        m_loading = false;
        m_record = load.record;
        // Needs m_stage from above, because the entry's own lead texts take precedence over the
        // file's.
        m_content = _buildContent(m_stage, load.record);
        Q_EMIT contentChanged();
        refreshSectionCards();
    });
}

void StageDetailModel::_loadReadIds()
{
    if (!m_services)
        return;
    // The whole set is replaced, not merged. Before the stage has loaded, the rebuild that follows
    // just yields an empty list.
    m_readIds = m_services->progress()->readEverSections(m_stageId);
    refreshSectionCards();
}

} // namespace pw
