/*
 * Drives the section screen through two independent loads begun once by start(): one finds the
 * record and builds the page, the other settles the read mark and whether the section is the last
 * of its stage. _buildContent is the one place that chooses the page state, from the held record,
 * and it also runs when an input changes after the start. Marking goes through the reading
 * progress and updates the read state only once the mark is stored. Results arrive through
 * QCoro::connect with the model as context, so they are dropped if the model is gone.
 */
#include "section_detail_model.h"

#include "content/card_layout.h"
#include "content/content_service.h"
#include "content/stage_ids.h"
#include "progress/reading_progress.h"
#include "shell/services.h"
#include "stage_detail_model.h"

#include <QCoro/QCoroTask>
#include "platform/logging.h"

#include <QDebug>
#include <QPointer>
#include <algorithm>
#include <exception>
#include <typeinfo>

namespace pw {

namespace {

// The stage file through `content`; none without one.
QCoro::Task<StageFile> loadStageFile(ContentService *content, QString stageId)
{
    // The stage id is taken by value because the coroutine may still be suspended after its caller
    // has returned, when a reference could dangle.
    if (!content)
        co_return StageFile{};
    co_return co_await content->loadStageFile(stageId);
}

SectionDetailModel::Parser &parserOverride()
{
    // One override serves all models in the process. An empty std::function tests as false, which
    // makes _buildContent use the real parser.
    static SectionDetailModel::Parser parser;
    return parser;
}

} // namespace

// ---- rules ----

QString SectionDetailModel::readMarkLabel(bool read, bool last)
{
    if (read)
        return last ? QStringLiteral("这一程已经读完") : QStringLiteral("这一里路，已经走完");
    return last ? QStringLiteral("标记这一程已经读完") : QStringLiteral("这一里路，我走完了");
}

QString SectionDetailModel::markNotSavedMessage()
{
    return QStringLiteral("阅读记录未能保存，请检查磁盘空间或文件权限");
}

QString SectionDetailModel::lastSectionMessage() { return QStringLiteral("这一程已经读完，下一程在等你"); }

bool SectionDetailModel::isStopoverId(const QString &id)
{
    return id.contains(QStringLiteral("驻足")) || id.endsWith(QLatin1String("_zhu")) || id == QLatin1String("zhu");
}

bool SectionDetailModel::isLastNumberedSection(const StageFile &stageFile, const QString &sectionId)
{
    // The loop runs to the end so that the last match wins and a stopover after it is passed over.
    // For "3.1", "3.2", "zhu" the result is "3.2", so "3.2" is the last section and "3.1" is not.
    QString final;
    for (const SectionRecord &section : stageFile.sections) {
        const QString id = section.id.shown();
        if (isNumberedSectionId(id))
            final = id;
    }
    // Without the empty test, an empty section id would count as last in a stage that has no
    // numbered sections.
    return !final.isEmpty() && final == sectionId;
}

QString SectionDetailModel::headingFor(const QString &title, const QString &subtitle, const QString &location)
{
    // Empty parts add no line, so a title "A" and a location "B" without a subtitle give two lines
    // with no blank between them.
    QStringList lines;
    if (!title.isEmpty())
        lines << title;
    if (!subtitle.isEmpty())
        lines << QStringLiteral("（") + subtitle + QStringLiteral("）");
    if (!location.isEmpty())
        lines << location;
    return lines.join(QLatin1Char('\n'));
}

void SectionDetailModel::setParserForTests(Parser parser) { parserOverride() = std::move(parser); }

// ---- inputs ----

void SectionDetailModel::setStageId(const QString &v)
{
    if (v == m_stageId)
        return;
    m_stageId = v;
    inputsChanged();
}

void SectionDetailModel::setSectionId(const QString &v)
{
    if (v == m_sectionId)
        return;
    m_sectionId = v;
    inputsChanged();
}

void SectionDetailModel::setDisplayTitle(const QString &v)
{
    if (v == m_displayTitle)
        return;
    m_displayTitle = v;
    inputsChanged();
}

void SectionDetailModel::inputsChanged()
{
    Q_EMIT inputChanged();
    // Before the start there is nothing to build, so setting several properties in turn costs only
    // signals. Afterwards the page is rebuilt from the record already held; nothing is loaded
    // again here.
    if (m_started)
        _buildContent();
}

QString SectionDetailModel::page() const
{
    switch (m_state) {
    case LoadingPage:
        return QStringLiteral("loading");
    case MissingPage:
        return QStringLiteral("missing");
    case EmptyPage:
        return QStringLiteral("empty");
    case StopoverPage:
        return QStringLiteral("stopover");
    case ErrorPage:
        return QStringLiteral("error");
    case SectionPage:
        break;
    }
    return QStringLiteral("section");
}

bool SectionDetailModel::hasSubtitle() const { return record().subtitle.isSet(); }

QString SectionDetailModel::subtitle() const { return record().subtitle.shown(); }

// ---- loads ----

void SectionDetailModel::setServices(Services *services)
{
    if (m_services == services)
        return;
    m_services = services;
    Q_EMIT servicesChanged();
}

void SectionDetailModel::start()
{
    if (m_started)
        return;
    // Both loads take the stage id as it stands now, so the ids have to be set before this call.
    m_started = true;
    _loadSectionData();
    _loadReadState();
}

void SectionDetailModel::_loadSectionData()
{
    // Without services the loader gets a null content service and yields an empty stage file, so
    // the page ends as missing instead of loading for good.
    auto task = loadStageFile(m_services ? m_services->content() : nullptr, m_stageId);
    QCoro::connect(std::move(task), this, [this](const StageFile &stage) {
        // This has to be cleared before _buildContent runs, since that function tests it first and
        // would stay on the loading page.
        m_loading = false;
        if (const auto found = StageDetailModel::findSection(stage, m_sectionId)) {
            m_record = found->record;
            // A title set from outside wins; the one found with the record only fills a gap.
            if (m_displayTitle.isEmpty())
                m_displayTitle = found->displayTitle;
            Q_EMIT inputChanged();
        }
        _buildContent();
    });
}

void SectionDetailModel::_buildContent()
{
    // Everything the page shows is cleared first, so a change of state leaves nothing behind from
    // the page before. The single signal at the end covers all of these properties.
    m_heading.clear();
    m_cards.clear();
    m_showRaw = false;
    m_hasBlocks = false;
    m_body.clear();
    m_contentText.clear();
    m_stopoverPieces.clear();
    m_errorText.clear();

    const SectionRecord rec = record();
    const QString id = rec.id.shown(m_sectionId);
    const QString title = rec.title.shown(m_displayTitle);
    const QString sub = rec.subtitle.shown();
    const QString location = rec.location.shown();
    m_contentText = rec.content.shown();

    // The order of the tests matters: while loading there is no record yet, so testing the record
    // first would show the missing page too early. Content is tested before the stopover id, so a
    // stopover without text shows the empty page.
    if (m_loading) {
        m_state = LoadingPage;
    } else if (!hasRecord()) {
        m_state = MissingPage;
    } else if (m_contentText.isEmpty()) {
        m_state = EmptyPage;
    } else if (isStopoverId(id)) {
        // A stopover is plain text with tables: no parse, no read mark.
        m_state = StopoverPage;
        m_stopoverPieces = CardPieceData::fromList(CardLayout::_buildStopoverContent(m_contentText));
    } else {
        try {
            // If the parser throws, the heading, cards and body stay as cleared above and the
            // error page carries only the message.
            const ParsedSection parsed =
                parserOverride() ? parserOverride()(m_contentText) : SectionParser::_parseAll(m_contentText);
            m_heading = headingFor(title, sub, location);
            m_cards = BlockCardData::fromList(CardLayout::_buildAllSectionCards(parsed.sections, m_stageId));
            m_hasBlocks = !parsed.sections.isEmpty();
            m_body = parsed.body;
            // The raw card is for text in which the parser found no blocks. Once there is a block
            // this stays false, even when the body has text.
            m_showRaw = !m_hasBlocks && !m_body.isEmpty();
            m_state = SectionPage;
        } catch (const std::exception &e) {
            const QString error = QString::fromUtf8(e.what());
            m_errorText = QStringLiteral("解析错误: ") + error;
            m_state = ErrorPage;
            // C++ exceptions carry no trace; the line names where the parse was
            // caught and what was thrown.
            const QString stack = QStringLiteral("%1 thrown in SectionParser::_parseAll, caught in "
                                                 "SectionDetailModel::_buildContent")
                                      .arg(QString::fromLatin1(typeid(e).name()));
            qCDebug(lcApp).noquote() << "=== PARSE ERROR ===";
            qCDebug(lcApp).noquote() << QStringLiteral("Error: ") + error;
            qCDebug(lcApp).noquote() << QStringLiteral("Stack: ") + stack;
            qCDebug(lcApp).noquote() << QStringLiteral("Content length: ") + QString::number(m_contentText.size());
            qCDebug(lcApp).noquote() << QStringLiteral("Content preview: ") + m_contentText.left(200);
        }
    }
    Q_EMIT contentChanged();
}

namespace {
struct ReadState
{
    bool read = false;
    bool last = false;
};

QCoro::Task<ReadState> loadReadState(bool read, ContentService *content, QString stageId, QString sectionId)
{
    ReadState state;
    state.read = read;
    const StageFile stage = co_await loadStageFile(content, stageId);
    state.last = SectionDetailModel::isLastNumberedSection(stage, sectionId);
    co_return state;
}
} // namespace

void SectionDetailModel::_loadReadState()
{
    // The mark is looked up at once and carried through the coroutine, while the last-section test
    // has to wait for the stage file. Both then reach the screen in one signal.
    const bool read = m_services && m_services->progress()->wasReadEver(m_stageId, m_sectionId);
    QCoro::connect(loadReadState(read, m_services ? m_services->content() : nullptr, m_stageId, m_sectionId), this,
                   [this](const ReadState &state) {
                       // A mark made meanwhile by the button stays: read never goes back.
                       m_read = m_read || state.read;
                       m_last = state.last;
                       Q_EMIT readStateChanged();
                   });
}

void SectionDetailModel::_markCurrentRead()
{
    // The flag holds off a second tap until the first mark has been stored or refused. A section
    // that is already read is not turned away here.
    if (m_marking || !m_services)
        return;
    m_marking = true;
    // markRead completes once the mark is stored; the server report runs on
    // without holding the pill back.
    QCoro::connect(m_services->progress()->markRead(m_stageId, m_sectionId), this, [this](const Status &stored) {
        // Cleared on both outcomes, before the result is examined; otherwise a failed save would
        // block the button for good.
        m_marking = false;
        if (!stored) {
            // The button stays: the reader can try again once there is room.
            Q_EMIT message(markNotSavedMessage());
            return;
        }
        // The read state changes only after a successful save, so the button never claims a mark
        // that was not stored.
        m_read = true;
        Q_EMIT readStateChanged();
        if (m_last)
            Q_EMIT message(lastSectionMessage());
    });
}

void SectionDetailModel::updateProgress(qreal offset, qreal maxExtent)
{
    // A page that fits the screen has no extent to divide by, and the progress keeps its last
    // value. Written as a negated comparison, the test also turns away NaN.
    if (!(maxExtent > 0))
        return;
    // Overscroll goes past both ends, hence the clamp: with an extent of 300, an offset of -20
    // gives 0, 150 gives 0.5 and 330 gives 1.
    const qreal p = std::clamp(offset / maxExtent, qreal(0), qreal(1));
    // qFuzzyCompare is relative and does not work against zero. Adding 1 to both sides moves the
    // range to 1 to 2, so tiny changes near the top of the page are also filtered out.
    if (qFuzzyCompare(p + 1, m_progress + 1))
        return;
    m_progress = p;
    Q_EMIT progressChanged();
}

} // namespace pw
