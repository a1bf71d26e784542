#pragma once

#include "shell/services.h"
#include "card_records.h"
#include "content/handbook_records.h"
#include "platform/clock.h"
#include "protocol/read_map.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <utility>

namespace pw {

// The stage grid's geometry for the space the page body has.
struct HomeGrid
{
    int columns = 2;
    double sideMargin = 12; // left and right of the scrolling column
    int rows = 0;
    double cellWidth = 0;    // the width the aspect is computed from
    double cellHeight = 130; // the height the cards should fit into
    double aspect = 1.0;     // cell width : cell height, within 1.0–1.9
};

// The reader's progress as the banner shows it.
struct HomeProgress
{
    int currentStage = 0;
    int streak = 0;
    int weeklyRead = 0;
    QString verse; // the motto of the day
    bool operator==(const HomeProgress &) const = default;
};

// State of the home page: the table of contents and the reader's progress,
// both loaded once per page instance, and every rule the page shows (grid,
// banner texts, stage labels and colours, motto of the day).
class HomePageModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The state owners; the banner follows the reading progress's changes.
    Q_PROPERTY(pw::Services *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY indexChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY indexChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY indexChanged)
    Q_PROPERTY(QString title READ title NOTIFY indexChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY indexChanged)
    Q_PROPERTY(QString version READ version NOTIFY indexChanged)
    Q_PROPERTY(pw::StageCardListModel *stages READ stageList CONSTANT)
    Q_PROPERTY(QString stageCountText READ stageCountText NOTIFY indexChanged)

    Q_PROPERTY(bool progressReady READ progressReady NOTIFY progressChanged)
    Q_PROPERTY(pw::BannerTexts banner READ banner NOTIFY progressChanged)

    Q_PROPERTY(qreal availableWidth READ availableWidth WRITE setAvailableWidth NOTIFY gridChanged)
    Q_PROPERTY(qreal availableHeight READ availableHeight WRITE setAvailableHeight NOTIFY gridChanged)
    Q_PROPERTY(int columns READ columns NOTIFY gridChanged)
    Q_PROPERTY(qreal sideMargin READ sideMargin NOTIFY gridChanged)
    Q_PROPERTY(qreal cellAspect READ cellAspect NOTIFY gridChanged)
    Q_PROPERTY(qreal cellSpacing READ cellSpacing CONSTANT)
  public:
    explicit HomePageModel(QObject *parent = nullptr);

    Services *services() const { return m_services; }
    void setServices(Services *services);

    // Start-up hook: starts the index load and reads the progress, then
    // follows every change of it (a mark on a screen pushed over the page,
    // a sync, an import). Runs once.
    Q_INVOKABLE void start();

    bool loading() const { return m_loading; }
    bool failed() const { return m_failed; }
    QString errorText() const { return m_errorText; }
    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }
    QString version() const { return m_version; }
    // The stage cards, as the grid's model holds them.
    const QList<StageCardData> &stages() const { return m_stageList.rows(); }
    StageCardListModel *stageList() { return &m_stageList; }
    QString stageCountText() const;

    bool progressReady() const { return m_progressReady; }
    HomeProgress progress() const { return m_progress; }
    BannerTexts banner() const { return bannerTexts(m_progress); }

    qreal availableWidth() const { return m_width; }
    void setAvailableWidth(qreal w);
    qreal availableHeight() const { return m_height; }
    void setAvailableHeight(qreal h);
    HomeGrid grid() const { return gridFor(m_width, m_height, int(stages().size())); }
    int columns() const { return grid().columns; }
    qreal sideMargin() const { return grid().sideMargin; }
    qreal cellAspect() const { return grid().aspect; }
    static qreal cellSpacing() { return 6; }

    // ---- the page's rules ----

    static HomeGrid gridFor(double width, double height, int stageCount);

    // The seven mottos, in order.
    static const QStringList &mottos();
    // Whole days from 2026-01-01 00:00 local time to now, truncated toward
    // zero, taken modulo 7 into 0–6.
    static int mottoIndex(qint64 nowMs, const QTimeZone &zone);

    static HomeProgress progressRecord(const ReadMap &map, int weeklyRead, const Clock &clock);
    // The banner's texts for a progress record.
    static BannerTexts bannerTexts(const HomeProgress &progress);

    // "共" + shown count + "里路", then " · " + perspective when there is one.
    // The shown count is one less than the count when the count is above 0.
    static QString _stageMeta(const RecordField &sectionCount, const QString &perspective);
    // The gradient pair of a stage card by its 0-based position (modulo 24).
    static std::pair<QColor, QColor> _getStageColors(int position);
    // What one stage card shows; its id (the entry's "id", else the
    // positional id) is what it opens.
    static StageCardData stageCard(const TocEntry &entry, int position);

    // The table of contents through the services' index loader (tests put one
    // in), else through their content loader; empty without services. A throw
    // ends in the failure view.
    static QCoro::Task<TableOfContents> _loadIndex(QPointer<Services> services);

  Q_SIGNALS:
    void servicesChanged();
    void indexChanged();
    void progressChanged();
    void gridChanged();

  private:
    void _loadIndexData();
    void _loadProgress();
    void applyIndex(const TableOfContents &index);

    void follow();
    QPointer<Services> m_services;
    QMetaObject::Connection m_followed;
    bool m_started = false;
    bool m_loading = true;
    bool m_failed = false;
    QString m_errorText;
    QString m_title = QStringLiteral("Pathwend");
    QString m_subtitle;
    QString m_version;
    StageCardListModel m_stageList;
    bool m_progressReady = false;
    HomeProgress m_progress;
    qreal m_width = 0;
    qreal m_height = 0;
};

} // namespace pw
