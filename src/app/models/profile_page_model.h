#pragma once

#include "shell/services.h"
#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace pw {

// The profile card's headline figures: a figure above its label.
class ProfileStatsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by ProfilePageModel")
  public:
    enum Role
    {
        FigureRole = Qt::UserRole + 1,
        LabelRole
    };
    Q_ENUM(Role)
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

// The rows of the profile's menu card. `screen` names what a tap opens.
class ProfileMenuModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by ProfilePageModel")
  public:
    enum Role
    {
        IconRole = Qt::UserRole + 1,
        TitleRole,
        SubtitleRole,
        ScreenRole
    };
    Q_ENUM(Role)
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

// The "我的" tab: the reader's card, and this week's count once it has loaded.
class ProfilePageModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The state owners; the week's count is read from the reading progress
    // once, when the page is made (each selection of the tab makes it afresh).
    Q_PROPERTY(pw::Services *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(int weeklyCount READ weeklyCount NOTIFY stateChanged)
    Q_PROPERTY(QString weeklyText READ weeklyText NOTIFY stateChanged)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(pw::ProfileStatsModel *stats READ stats CONSTANT)
    Q_PROPERTY(pw::ProfileMenuModel *menu READ menu CONSTANT)
  public:
    enum class State
    {
        Loading,
        Loaded
    };
    Q_ENUM(State)

    explicit ProfilePageModel(QObject *parent = nullptr);

    Services *services() const { return m_services; }
    void setServices(Services *services);

    // Start-up hook: loads this week's count once; not awaited.
    Q_INVOKABLE void start();

    State state() const { return m_state; }
    int weeklyCount() const { return m_weekly; }
    QString weeklyText() const { return weeklyLine(m_weekly); }
    static QString name() { return QStringLiteral("行者"); }
    ProfileStatsModel *stats() { return &m_stats; }
    ProfileMenuModel *menu() { return &m_menu; }

    // "本周已读：" + count + " 里路".
    static QString weeklyLine(int count);
    // "readCount" of a weekly-progress record; 0 when missing, null or not a number.
    static int readCountOf(const QVariantMap &progress);

    // The weekly-progress request of this page (by default the reading
    // progress's count of the last seven days); a test gives its own. A throw
    // counts as 0.
    using WeeklyLoader = std::function<QCoro::Task<QVariantMap>()>;
    void setWeeklyLoader(WeeklyLoader loader) { m_weeklyLoader = std::move(loader); }

  Q_SIGNALS:
    void servicesChanged();
    void stateChanged();

  private:
    WeeklyLoader m_weeklyLoader;
    void _loadProfile();
    QPointer<Services> m_services;

    bool m_started = false;
    State m_state = State::Loading;
    int m_weekly = 0;
    ProfileStatsModel m_stats;
    ProfileMenuModel m_menu;
};

} // namespace pw
