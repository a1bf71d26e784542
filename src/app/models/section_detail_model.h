#pragma once

#include "content/section_parser.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace pw {

// The section screen: one numbered section parsed into cards with its read
// mark, or a stopover's quiet page.
class SectionDetailModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString stageId READ stageId WRITE setStageId NOTIFY inputChanged)
    Q_PROPERTY(QString sectionId READ sectionId WRITE setSectionId NOTIFY inputChanged)
    Q_PROPERTY(QString displayTitle READ displayTitle WRITE setDisplayTitle NOTIFY inputChanged)
    // The section record as given; anything but an object counts as no record.
    // When none is given at all, the model finds it in the stage file by the
    // two ids (and the display title with it when that is not given either).
    Q_PROPERTY(QVariant section READ section WRITE setSection NOTIFY inputChanged)

    Q_PROPERTY(bool loading READ loading NOTIFY contentChanged)
    // "loading", "missing" (no record), "empty" (no content), "stopover",
    // "error" (the parse failed) or "section".
    Q_PROPERTY(QString page READ page NOTIFY contentChanged)
    Q_PROPERTY(bool hasSubtitle READ hasSubtitle NOTIFY contentChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY contentChanged)
    Q_PROPERTY(QString headingText READ headingText NOTIFY contentChanged)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY contentChanged)
    Q_PROPERTY(bool showRaw READ showRaw NOTIFY contentChanged)
    Q_PROPERTY(QString content READ content NOTIFY contentChanged)
    Q_PROPERTY(QVariantList stopoverPieces READ stopoverPieces NOTIFY contentChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY contentChanged)

    Q_PROPERTY(bool read READ isRead NOTIFY readStateChanged)
    Q_PROPERTY(bool last READ isLast NOTIFY readStateChanged)
    Q_PROPERTY(QString readMarkText READ readMarkText NOTIFY readStateChanged)
    Q_PROPERTY(qreal progress READ progress NOTIFY progressChanged)

public:
    using QObject::QObject;

    QString stageId() const { return m_stageId; }
    void setStageId(const QString &v);
    QString sectionId() const { return m_sectionId; }
    void setSectionId(const QString &v);
    QString displayTitle() const { return m_displayTitle; }
    void setDisplayTitle(const QString &v);
    QVariant section() const { return m_section; }
    void setSection(const QVariant &v);

    bool loading() const { return m_loading; }
    QString page() const { return m_page; }
    bool hasSubtitle() const;
    QString subtitle() const;
    QString headingText() const { return m_heading; }
    QVariantList cards() const { return m_cards; }
    bool showRaw() const { return m_showRaw; }
    QString content() const { return m_contentText; }
    QVariantList stopoverPieces() const { return m_stopoverPieces; }
    QString errorText() const { return m_errorText; }

    bool isRead() const { return m_read; }
    bool isLast() const { return m_last; }
    QString readMarkText() const { return readMarkLabel(m_read, m_last); }
    qreal progress() const { return m_progress; }

    // Start-up: the given record is taken and the read state is looked up,
    // neither waiting for the other.
    Q_INVOKABLE void start();
    // The read mark's button: records the section as finished.
    Q_INVOKABLE void markCurrentRead() { _markCurrentRead(); }
    // A scroll update: offset and maximum extent of the page's scroll.
    Q_INVOKABLE void updateProgress(qreal offset, qreal maxExtent);

    // ---- rules, public for the tests ----
    static QString readMarkLabel(bool read, bool last);
    static QString lastSectionMessage();
    // The stopover page is shown for an id that contains "驻足", ends with
    // "_zhu" or is "zhu".
    static bool isStopoverId(const QString &id);
    // Whether `sectionId` is the last numbered section ("N.M") of the stage file.
    static bool isLastNumberedSection(const QVariantMap &stageRecord, const QString &sectionId);
    static QString headingFor(const QString &title, const QString &subtitle, const QString &location);

    // The parser the page uses; tests put one in that fails.
    using Parser = std::function<ParsedSection(const QString &)>;
    static void setParserForTests(Parser parser);

Q_SIGNALS:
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
    QVariantMap record() const;
    bool hasRecord() const;

    QString m_stageId;
    QString m_sectionId;
    QString m_displayTitle;
    QVariant m_section;
    bool m_sectionGiven = false;

    bool m_started = false;
    bool m_loading = true;
    QString m_page = QStringLiteral("loading");
    QString m_heading;
    QVariantList m_cards;
    bool m_showRaw = false;
    QString m_contentText;
    QVariantList m_stopoverPieces;
    QString m_errorText;

    bool m_read = false;
    bool m_last = false;
    bool m_marking = false;
    qreal m_progress = 0;
};

} // namespace pw
