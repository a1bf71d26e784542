#pragma once

#include "shell/services.h"
#include "card_pieces.h"
#include "content/handbook_records.h"
#include "content/section_parser.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace pw {

// The section screen: one numbered section parsed into cards with its read
// mark, or a stopover's quiet page.
class SectionDetailModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The state owners; a mark goes through the reading progress, which
    // announces it to the stage grid and the home banner.
    Q_PROPERTY(pw::Services *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(QString stageId READ stageId WRITE setStageId NOTIFY inputChanged)
    Q_PROPERTY(QString sectionId READ sectionId WRITE setSectionId NOTIFY inputChanged)
    // The bar's title: given by whoever has it at hand, otherwise the one the
    // section's card carries, found with the record.
    Q_PROPERTY(QString displayTitle READ displayTitle WRITE setDisplayTitle NOTIFY inputChanged)

    Q_PROPERTY(bool loading READ loading NOTIFY contentChanged)
    // What the screen shows.
    Q_PROPERTY(Page state READ state NOTIFY contentChanged)
    // The state's name, for logs and tests: "loading", "missing", "empty",
    // "stopover", "error" or "section".
    Q_PROPERTY(QString page READ page NOTIFY contentChanged)
    Q_PROPERTY(bool hasSubtitle READ hasSubtitle NOTIFY contentChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY contentChanged)
    Q_PROPERTY(QString headingText READ headingText NOTIFY contentChanged)
    Q_PROPERTY(QList<pw::BlockCardData> cards READ cards NOTIFY contentChanged)
    Q_PROPERTY(bool showRaw READ showRaw NOTIFY contentChanged)
    // The parse of a numbered section: whether it has blocks, and the text
    // before the first one.
    Q_PROPERTY(bool hasBlocks READ hasBlocks NOTIFY contentChanged)
    Q_PROPERTY(QString body READ body NOTIFY contentChanged)
    Q_PROPERTY(QString content READ content NOTIFY contentChanged)
    Q_PROPERTY(QList<pw::CardPieceData> stopoverPieces READ stopoverPieces NOTIFY contentChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY contentChanged)

    Q_PROPERTY(bool read READ isRead NOTIFY readStateChanged)
    Q_PROPERTY(bool last READ isLast NOTIFY readStateChanged)
    Q_PROPERTY(QString readMarkText READ readMarkText NOTIFY readStateChanged)
    Q_PROPERTY(qreal progress READ progress NOTIFY progressChanged)

  public:
    enum Page
    {
        LoadingPage,  // the record is being looked up
        MissingPage,  // no record
        EmptyPage,    // a record without content
        StopoverPage, // a stopover: one quiet card
        ErrorPage,    // the parse failed
        SectionPage,  // a numbered section in cards
    };
    Q_ENUM(Page)

    using QObject::QObject;

    Services *services() const { return m_services; }
    void setServices(Services *services);

    QString stageId() const { return m_stageId; }
    void setStageId(const QString &v);
    QString sectionId() const { return m_sectionId; }
    void setSectionId(const QString &v);
    QString displayTitle() const { return m_displayTitle; }
    void setDisplayTitle(const QString &v);

    bool loading() const { return m_loading; }
    Page state() const { return m_state; }
    QString page() const;
    bool hasSubtitle() const;
    QString subtitle() const;
    QString headingText() const { return m_heading; }
    QList<BlockCardData> cards() const { return m_cards; }
    bool showRaw() const { return m_showRaw; }
    bool hasBlocks() const { return m_hasBlocks; }
    QString body() const { return m_body; }
    QString content() const { return m_contentText; }
    QList<CardPieceData> stopoverPieces() const { return m_stopoverPieces; }
    QString errorText() const { return m_errorText; }

    bool isRead() const { return m_read; }
    bool isLast() const { return m_last; }
    QString readMarkText() const { return readMarkLabel(m_read, m_last); }
    qreal progress() const { return m_progress; }

    // Start-up: the record is found in the stage file by the two ids, and
    // the read state is looked up, neither waiting for the other.
    Q_INVOKABLE void start();
    // The read mark's button: records the section as finished.
    Q_INVOKABLE void markCurrentRead() { _markCurrentRead(); }
    // A scroll update: offset and maximum extent of the page's scroll.
    Q_INVOKABLE void updateProgress(qreal offset, qreal maxExtent);

    // ---- rules, public for the tests ----
    static QString readMarkLabel(bool read, bool last);
    static QString lastSectionMessage();
    // Shown when the mark could not be stored (a full disk, a read-only folder).
    static QString markNotSavedMessage();
    // The stopover page is shown for an id that contains "驻足", ends with
    // "_zhu" or is "zhu".
    static bool isStopoverId(const QString &id);
    // Whether `sectionId` is the last numbered section ("N.M") of the stage file.
    static bool isLastNumberedSection(const StageFile &stageFile, const QString &sectionId);
    static QString headingFor(const QString &title, const QString &subtitle, const QString &location);

    // The parser the page uses; tests put one in that fails.
    using Parser = std::function<ParsedSection(const QString &)>;
    static void setParserForTests(Parser parser);

  Q_SIGNALS:
    void servicesChanged();
    void inputChanged();
    void contentChanged();
    void readStateChanged();
    void progressChanged();
    // A short message for the bottom of the screen.
    void message(const QString &text);

  private:
    void inputsChanged();
    void _loadSectionData();
    void _loadReadState();
    void _buildContent();
    void _markCurrentRead();
    SectionRecord record() const { return m_record.value_or(SectionRecord{}); }
    bool hasRecord() const { return m_record.has_value(); }

    QPointer<Services> m_services;
    QString m_stageId;
    QString m_sectionId;
    QString m_displayTitle;
    std::optional<SectionRecord> m_record; // none until found, or when the stage file has none

    bool m_started = false;
    bool m_loading = true;
    Page m_state = LoadingPage;
    QString m_heading;
    QList<BlockCardData> m_cards;
    bool m_showRaw = false;
    bool m_hasBlocks = false;
    QString m_body;
    QString m_contentText;
    QList<CardPieceData> m_stopoverPieces;
    QString m_errorText;

    bool m_read = false;
    bool m_last = false;
    bool m_marking = false;
    qreal m_progress = 0;
};

} // namespace pw
