#include "section_detail_model.h"

#include "content/card_layout.h"
#include "content/content_record.h"
#include "content/content_service.h"
#include "content/stage_ids.h"
#include "progress/access_service.h"
#include "stage_detail_model.h"

#include <QCoro/QCoroTask>
#include <QDebug>
#include <QJSValue>
#include <QPointer>
#include <algorithm>
#include <exception>
#include <typeinfo>

namespace pw {

namespace {

SectionDetailModel::Parser &parserOverride()
{
    static SectionDetailModel::Parser parser;
    return parser;
}

QString textOr(const QVariantMap &record, const QString &key, const QString &fallback = {})
{
    return recordHas(record, key) ? displayText(record.value(key)) : fallback;
}

} // namespace

// ---- rules ----

QString SectionDetailModel::readMarkLabel(bool read, bool last)
{
    if (read)
        return last ? QStringLiteral("这一程已经读完") : QStringLiteral("这一里路，已经走完");
    return last ? QStringLiteral("标记这一程已经读完") : QStringLiteral("这一里路，我走完了");
}

QString SectionDetailModel::lastSectionMessage() { return QStringLiteral("这一程已经读完，下一程在等你"); }

bool SectionDetailModel::isStopoverId(const QString &id)
{
    return id.contains(QStringLiteral("驻足")) || id.endsWith(QLatin1String("_zhu")) || id == QLatin1String("zhu");
}

bool SectionDetailModel::isLastNumberedSection(const QVariantMap &stageRecord, const QString &sectionId)
{
    QString final;
    for (const QVariant &v : recordList(stageRecord, QStringLiteral("sections"))) {
        const QVariantMap section = v.typeId() == QMetaType::QVariantMap ? v.toMap() : QVariantMap{};
        const QString id = displayText(section.value(QStringLiteral("id")));
        if (isNumberedSectionId(id))
            final = id;
    }
    return !final.isEmpty() && final == sectionId;
}

QString SectionDetailModel::headingFor(const QString &title, const QString &subtitle, const QString &location)
{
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

void SectionDetailModel::setSection(const QVariant &v)
{
    // A JavaScript object from QML arrives wrapped.
    m_section = v.metaType() == QMetaType::fromType<QJSValue>() ? v.value<QJSValue>().toVariant() : v;
    m_sectionGiven = true;
    inputsChanged();
}

void SectionDetailModel::inputsChanged()
{
    Q_EMIT inputChanged();
    if (m_started)
        _buildContent();
}

bool SectionDetailModel::hasRecord() const { return m_section.typeId() == QMetaType::QVariantMap; }

QVariantMap SectionDetailModel::record() const { return hasRecord() ? m_section.toMap() : QVariantMap{}; }

bool SectionDetailModel::hasSubtitle() const { return recordHas(record(), QStringLiteral("subtitle")); }

QString SectionDetailModel::subtitle() const { return textOr(record(), QStringLiteral("subtitle")); }

// ---- loads ----

void SectionDetailModel::start()
{
    if (m_started)
        return;
    m_started = true;
    _loadSectionData();
    _loadReadState();
}

void SectionDetailModel::_loadSectionData()
{
    if (m_sectionGiven) {
        // Handed over with the record: nothing to wait for.
        m_loading = false;
        _buildContent();
        return;
    }
    [](QPointer<SectionDetailModel> self, QString stageId, QString sectionId) -> QCoro::Task<void> {
        const QVariantMap stage = co_await ContentService::loadJsonAsset(stageFilePath(stageId));
        if (!self)
            co_return;
        self->m_loading = false;
        if (!self->m_sectionGiven) {
            if (const auto found = StageDetailModel::findSection(stage, sectionId)) {
                self->m_section = found->record;
                if (self->m_displayTitle.isEmpty())
                    self->m_displayTitle = found->displayTitle;
                Q_EMIT self->inputChanged();
            }
        }
        self->_buildContent();
    }(QPointer<SectionDetailModel>(this), m_stageId, m_sectionId);
}

void SectionDetailModel::_buildContent()
{
    m_heading.clear();
    m_cards.clear();
    m_showRaw = false;
    m_contentText.clear();
    m_stopoverPieces.clear();
    m_errorText.clear();

    const QVariantMap rec = record();
    const QString id = textOr(rec, QStringLiteral("id"), m_sectionId);
    const QString title = textOr(rec, QStringLiteral("title"), m_displayTitle);
    const QString sub = textOr(rec, QStringLiteral("subtitle"));
    const QString location = textOr(rec, QStringLiteral("location"));
    m_contentText = textOr(rec, QStringLiteral("content"));

    if (m_loading) {
        m_page = QStringLiteral("loading");
    } else if (!hasRecord()) {
        m_page = QStringLiteral("missing");
    } else if (m_contentText.isEmpty()) {
        m_page = QStringLiteral("empty");
    } else if (isStopoverId(id)) {
        // A stopover is plain text with tables: no parse, no read mark.
        m_page = QStringLiteral("stopover");
        m_stopoverPieces = CardLayout::toVariantList(CardLayout::_buildStopoverContent(m_contentText));
    } else {
        try {
            const ParsedSection parsed = parserOverride() ? parserOverride()(m_contentText)
                                                          : SectionParser::_parseAll(m_contentText);
            m_heading = headingFor(title, sub, location);
            m_cards = CardLayout::toVariantList(CardLayout::_buildAllSectionCards(parsed.sections, m_stageId));
            m_showRaw = parsed.sections.isEmpty() && !parsed.body.isEmpty();
            m_page = QStringLiteral("section");
        } catch (const std::exception &e) {
            const QString error = QString::fromUtf8(e.what());
            m_errorText = QStringLiteral("解析错误: ") + error;
            m_page = QStringLiteral("error");
            // C++ exceptions carry no trace; the line names where the parse was
            // caught and what was thrown.
            const QString stack = QStringLiteral("%1 thrown in SectionParser::_parseAll, caught in "
                                                 "SectionDetailModel::_buildContent")
                                      .arg(QString::fromLatin1(typeid(e).name()));
            qDebug().noquote() << "=== PARSE ERROR ===";
            qDebug().noquote() << QStringLiteral("Error: ") + error;
            qDebug().noquote() << QStringLiteral("Stack: ") + stack;
            qDebug().noquote() << QStringLiteral("Content length: ") + QString::number(m_contentText.size());
            qDebug().noquote() << QStringLiteral("Content preview: ") + m_contentText.left(200);
        }
    }
    Q_EMIT contentChanged();
}

void SectionDetailModel::_loadReadState()
{
    [](QPointer<SectionDetailModel> self, QString stageId, QString sectionId) -> QCoro::Task<void> {
        bool read = false;
        try {
            read = co_await AccessService::_wasReadEver(stageId, sectionId);
        } catch (...) {
        }
        if (!self)
            co_return;
        bool last = false;
        try {
            const QVariantMap stage = co_await ContentService::loadJsonAsset(stageFilePath(stageId));
            last = isLastNumberedSection(stage, sectionId);
        } catch (...) {
            last = false;
        }
        if (!self)
            co_return;
        // A mark made meanwhile by the button stays: read never goes back.
        self->m_read = self->m_read || read;
        self->m_last = last;
        Q_EMIT self->readStateChanged();
    }(QPointer<SectionDetailModel>(this), m_stageId, m_sectionId);
}

void SectionDetailModel::_markCurrentRead()
{
    if (m_marking)
        return;
    m_marking = true;
    [](QPointer<SectionDetailModel> self, QString stageId, QString sectionId) -> QCoro::Task<void> {
        try {
            co_await AccessService::markRead(stageId, sectionId);
        } catch (...) {
        }
        if (!self)
            co_return;
        self->m_marking = false;
        self->m_read = true;
        Q_EMIT self->readStateChanged();
        if (self->m_last)
            Q_EMIT self->message(lastSectionMessage());
    }(QPointer<SectionDetailModel>(this), m_stageId, m_sectionId);
}

void SectionDetailModel::updateProgress(qreal offset, qreal maxExtent)
{
    if (!(maxExtent > 0))
        return;
    const qreal p = std::clamp(offset / maxExtent, qreal(0), qreal(1));
    if (qFuzzyCompare(p + 1, m_progress + 1))
        return;
    m_progress = p;
    Q_EMIT progressChanged();
}

} // namespace pw
