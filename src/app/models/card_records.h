#pragma once

// Small records the screens show, as value types: QML reads them with typed
// properties (`card.title`), list models hand them to `required property`
// delegates. Each is made from the map its model's rule builds.

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace pw {

// One stage on the home page's grid.
struct StageCardData {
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
    static StageCardData fromMap(const QVariantMap &card);
    bool operator==(const StageCardData &) const = default;
};

// The progress banner's texts.
struct BannerTexts {
    Q_GADGET
    QML_VALUE_TYPE(bannerTexts)
    Q_PROPERTY(QString stageLine MEMBER stageLine)
    Q_PROPERTY(QString stageHint MEMBER stageHint)
    Q_PROPERTY(QString streak MEMBER streak)
    Q_PROPERTY(QString weekly MEMBER weekly)
    Q_PROPERTY(QString verse MEMBER verse)
public:
    QString stageLine, stageHint, streak, weekly, verse;
    static BannerTexts fromMap(const QVariantMap &texts);
    bool operator==(const BannerTexts &) const = default;
};

// One numbered section on the stage screen's grid.
struct SectionCardData {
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
    static SectionCardData fromMap(const QVariantMap &card);
    bool operator==(const SectionCardData &) const = default;
};

// The stage's stopover card.
struct StayCardData {
    Q_GADGET
    QML_VALUE_TYPE(stayCardData)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString subtitle MEMBER subtitle)
    Q_PROPERTY(QString displayTitle MEMBER displayTitle)
public:
    QString id, title, subtitle, displayTitle;
    static StayCardData fromMap(const QVariantMap &card);
    bool operator==(const StayCardData &) const = default;
};

// Grids as list models: role `card` holds the record, `stageId` /
// `sectionId` its id. Rows of the same count are replaced in place, so the
// delegates stay (a reload of read marks repaints, it does not rebuild).
class StageCardListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by HomePageModel")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { CardRole = Qt::UserRole + 1, StageIdRole };
    Q_ENUM(Role)
    using QAbstractListModel::QAbstractListModel;
    int count() const { return int(m_rows.size()); }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : count(); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void setRows(QList<StageCardData> rows);
    const QList<StageCardData> &rows() const { return m_rows; }
Q_SIGNALS:
    void countChanged();

private:
    QList<StageCardData> m_rows;
};

class SectionCardListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by StageDetailModel")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { CardRole = Qt::UserRole + 1, SectionIdRole };
    Q_ENUM(Role)
    using QAbstractListModel::QAbstractListModel;
    int count() const { return int(m_rows.size()); }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : count(); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void setRows(QList<SectionCardData> rows);
    const QList<SectionCardData> &rows() const { return m_rows; }
Q_SIGNALS:
    void countChanged();

private:
    QList<SectionCardData> m_rows;
};

} // namespace pw
