#pragma once

// Small records the screens show, as value types: QML reads them with typed
// properties (`card.title`), list models hand them to `required property`
// delegates. Each is what its model's rule builds from the core's records.

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace pw {

// One stage on the home page's grid.
struct StageCardData
{
    Q_GADGET
    QML_VALUE_TYPE(stageCardData)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString subtitle MEMBER subtitle)
    Q_PROPERTY(QString meta MEMBER meta)
    Q_PROPERTY(QColor color1 MEMBER color1)
    Q_PROPERTY(QColor color2 MEMBER color2)
    Q_PROPERTY(QColor shadow MEMBER shadow)
  public:
    QString id, label, title, subtitle, meta;
    QColor color1, color2, shadow;
    bool operator==(const StageCardData &) const = default;
};

// The progress banner's texts.
struct BannerTexts
{
    Q_GADGET
    QML_VALUE_TYPE(bannerTexts)
    Q_PROPERTY(QString stageLine MEMBER stageLine)
    Q_PROPERTY(QString stageHint MEMBER stageHint)
    Q_PROPERTY(QString streak MEMBER streak)
    Q_PROPERTY(QString weekly MEMBER weekly)
    Q_PROPERTY(QString verse MEMBER verse)
  public:
    QString stageLine, stageHint, streak, weekly, verse;
    bool operator==(const BannerTexts &) const = default;
};

// One numbered section on the stage screen's grid.
struct SectionCardData
{
    Q_GADGET
    QML_VALUE_TYPE(sectionCardData)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString subtitle MEMBER subtitle)
    Q_PROPERTY(QString location MEMBER location)
    Q_PROPERTY(bool read MEMBER read)
    Q_PROPERTY(QColor gradientFrom MEMBER gradientFrom)
    Q_PROPERTY(QColor gradientTo MEMBER gradientTo)
    Q_PROPERTY(QString displayTitle MEMBER displayTitle)
  public:
    QString id, title, subtitle, location;
    bool read = false;
    QColor gradientFrom, gradientTo;
    QString displayTitle;
    bool operator==(const SectionCardData &) const = default;
};

// The stage's stopover card.
struct StayCardData
{
    Q_GADGET
    QML_VALUE_TYPE(stayCardData)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString subtitle MEMBER subtitle)
    Q_PROPERTY(QString displayTitle MEMBER displayTitle)
  public:
    QString id, title, subtitle, displayTitle;
    bool operator==(const StayCardData &) const = default;
};

// Grids as list models: role `card` holds the record, `stageId` /
// `sectionId` its id. Rows of the same count are replaced in place, so the
// delegates stay (a reload of read marks repaints, it does not rebuild).
// The base holds what both grids share; each grid names its id role and
// keeps its own row type.
class CardGridModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)
  public:
    enum Role
    {
        CardRole = Qt::UserRole + 1,
        IdRole
    };
    Q_ENUM(Role)
    virtual int count() const = 0;
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : count(); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
  Q_SIGNALS:
    void countChanged();

  protected:
    CardGridModel(QByteArray idRoleName, QObject *parent)
        : QAbstractListModel(parent), m_idRoleName(std::move(idRoleName))
    {
    }
    virtual QVariant cardAt(int row) const = 0;
    virtual QString idAt(int row) const = 0;

    template <typename Row> void replaceRows(QList<Row> &mine, QList<Row> rows)
    {
        if (mine.size() == rows.size()) {
            mine = std::move(rows);
            if (!mine.isEmpty())
                Q_EMIT dataChanged(index(0), index(int(mine.size()) - 1));
            return;
        }
        beginResetModel();
        mine = std::move(rows);
        endResetModel();
        Q_EMIT countChanged();
    }

  private:
    QByteArray m_idRoleName;
};

class StageCardListModel : public CardGridModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by HomePageModel")
  public:
    explicit StageCardListModel(QObject *parent = nullptr) : CardGridModel("stageId", parent) {}
    int count() const override { return int(m_rows.size()); }
    void setRows(QList<StageCardData> rows) { replaceRows(m_rows, std::move(rows)); }
    const QList<StageCardData> &rows() const { return m_rows; }

  protected:
    QVariant cardAt(int row) const override { return QVariant::fromValue(m_rows.at(row)); }
    QString idAt(int row) const override { return m_rows.at(row).id; }

  private:
    QList<StageCardData> m_rows;
};

class SectionCardListModel : public CardGridModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by StageDetailModel")
  public:
    explicit SectionCardListModel(QObject *parent = nullptr) : CardGridModel("sectionId", parent) {}
    int count() const override { return int(m_rows.size()); }
    void setRows(QList<SectionCardData> rows) { replaceRows(m_rows, std::move(rows)); }
    const QList<SectionCardData> &rows() const { return m_rows; }

  protected:
    QVariant cardAt(int row) const override { return QVariant::fromValue(m_rows.at(row)); }
    QString idAt(int row) const override { return m_rows.at(row).id; }

  private:
    QList<SectionCardData> m_rows;
};

} // namespace pw
