#pragma once

#include "shell/services.h"
#include "card_records.h"
#include "content/handbook_records.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace pw {

// What the stage screen shows of a stage file and its table-of-contents entry,
// worked out before anything is drawn.
struct StageContent
{
    QList<SectionRecord> numbered;         // section records in display order (walker's notes last)
    std::optional<SectionRecord> stopover; // from the file, or derived from the last card
    std::optional<QString> perspective;    // banner shown when set, even when empty
    std::optional<QString> introduction;
};

// The stage screen: one stage's sections, their read marks and its stopover.
class StageDetailModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The state owners; the read marks follow the reading progress's changes.
    Q_PROPERTY(pw::Services *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(QString stageId READ stageId WRITE setStageId NOTIFY inputChanged)
    // The stage's title in the table of contents, once its entry is looked up.
    Q_PROPERTY(QString title READ title NOTIFY inputChanged)

    Q_PROPERTY(QString barTitle READ barTitle NOTIFY inputChanged)
    Q_PROPERTY(QString barSubtitle READ barSubtitle NOTIFY inputChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY contentChanged)
    Q_PROPERTY(bool hasRecord READ hasRecord NOTIFY contentChanged)

    Q_PROPERTY(bool hasPerspective READ hasPerspective NOTIFY contentChanged)
    Q_PROPERTY(QString perspective READ perspective NOTIFY contentChanged)
    Q_PROPERTY(QString themeLine READ themeLine NOTIFY contentChanged)
    Q_PROPERTY(QString sectionCountLine READ sectionCountLine NOTIFY contentChanged)
    Q_PROPERTY(QString introduction READ introduction NOTIFY contentChanged)
    Q_PROPERTY(QString guide READ guide NOTIFY contentChanged)
    Q_PROPERTY(QString privacyNotes READ privacyNotes NOTIFY contentChanged)
    Q_PROPERTY(QString noticeText READ noticeText CONSTANT)

    // The numbered cards in grid order, with their read marks.
    Q_PROPERTY(pw::SectionCardListModel *sectionCards READ sectionCards CONSTANT)
    Q_PROPERTY(bool hasStopover READ hasStopover NOTIFY contentChanged)
    Q_PROPERTY(pw::StayCardData stay READ stay NOTIFY contentChanged)
    Q_PROPERTY(QStringList readIds READ readIdList NOTIFY sectionsChanged)
    Q_PROPERTY(int gridSpacing READ gridSpacingValue CONSTANT)

  public:
    using QObject::QObject;

    QString stageId() const { return m_stageId; }
    void setStageId(const QString &id);
    QString title() const;

    QString barTitle() const;
    QString barSubtitle() const;
    bool loading() const { return m_loading; }
    bool hasRecord() const { return m_record.has_value(); }

    bool hasPerspective() const { return m_content.perspective.has_value(); }
    QString perspective() const { return m_content.perspective.value_or(QString()); }
    QString themeLine() const;
    QString sectionCountLine() const;
    QString introduction() const { return m_content.introduction.value_or(QString()); }
    QString guide() const;
    QString privacyNotes() const;
    static QString noticeText();

    // The numbered cards in grid order, with their read marks.
    QList<SectionCardData> sections() const;
    SectionCardListModel *sectionCards() { return &m_sectionCards; }
    bool hasStopover() const { return m_content.stopover.has_value(); }
    // The stopover's record and its card (an empty card when there is none).
    const std::optional<SectionRecord> &stopover() const { return m_content.stopover; }
    StayCardData stay() const;
    QStringList readIdList() const;

    Services *services() const { return m_services; }
    void setServices(Services *services);

    // Start-up: the stage's entry in the table of contents with the stage
    // file is loaded, and the read ids are read and then follow every change
    // of the reader's progress (a mark on the section screen, a sync).
    Q_INVOKABLE void start();

    // Grid geometry for the width available to the grid.
    static int gridColumns(qreal availableWidth);
    static qreal cellAspect(int columns);
    Q_INVOKABLE int columnsFor(qreal availableWidth) const { return gridColumns(availableWidth); }
    Q_INVOKABLE qreal aspectFor(int columns) const { return cellAspect(columns); }
    static constexpr int gridSpacing = 8;
    int gridSpacingValue() const { return gridSpacing; }

    // ---- rules, public for the tests ----
    static StageContent _buildContent(const TocEntry &stageEntry, const StageFile &stageFile);
    // The bar's lines and the banner's theme line for a table-of-contents entry.
    static QString barTitleFor(const TocEntry &stageEntry);
    static QString barSubtitleFor(const TocEntry &stageEntry);
    static QString themeLineFor(const TocEntry &stageEntry);
    static bool isStopoverRecord(const SectionRecord &section);
    static bool isWalkersNotes(const SectionRecord &section);
    static std::optional<QString> perspectiveFromContent(const QString &content);
    static std::optional<QString> introductionFromContent(const QString &content);
    static std::optional<SectionRecord> deriveStopover(const QString &content);
    // Unread gradient of the card in grid place `place`: {from, to} as ARGB.
    static std::pair<quint32, quint32> _getSectionColors(int place);
    static constexpr quint32 readGradientFrom = 0xFFDCEBD2u;
    static constexpr quint32 readGradientTo = 0xFFB5D8A8u;
    // The card data of a numbered card (see `sections`).
    static SectionCardData _buildSectionCard(const SectionRecord &section, int place, const QSet<QString> &readIds);
    static StayCardData _buildStayCard(const SectionRecord &stopover);

    // A section of a stage file found by the id its card opens it with: the
    // record the section screen shows and the title its bar carries.
    struct FoundSection
    {
        SectionRecord record;
        QString displayTitle;
    };
    static std::optional<FoundSection> findSection(const StageFile &stageFile, const QString &sectionId);

  Q_SIGNALS:
    void servicesChanged();
    void inputChanged();
    void contentChanged();
    void sectionsChanged();

  private:
    void follow();
    QPointer<Services> m_services;
    QMetaObject::Connection m_followed;
    bool m_started = false;
    void _loadStageData();
    void _loadReadIds();
    void refreshSectionCards();

    QString m_stageId;
    TocEntry m_stage; // the entry in the table of contents; no fields until loaded
    bool m_loading = true;
    std::optional<StageFile> m_record;
    StageContent m_content;
    QSet<QString> m_readIds;
    SectionCardListModel m_sectionCards;
};

} // namespace pw
