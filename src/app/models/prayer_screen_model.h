#pragma once

#include "shell/services.h"
#include "prayer/prayer.h"

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace pw {

// The prayers still prayed for, one card each, in list order.
class PrayerListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by PrayerScreenModel")
  public:
    enum Role
    {
        PrayerIdRole = Qt::UserRole + 1,
        TitleRole,
        ContentRole,
        CategoryRole,
        HasCategoryRole,
        DateRole
    };
    Q_ENUM(Role)
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Keeps the active ones of `all`.
    void reset(const QList<Prayer> &all);
    // Appends `p` when it is active.
    void append(const Prayer &p);
    const QList<Prayer> &prayers() const { return m_prayers; }

  private:
    QList<Prayer> m_prayers;
};

// The status pills above the cards. They are labels: "进行中" is drawn
// selected and "已应允" not, and nothing changes that.
class PrayerPillModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by PrayerScreenModel")
  public:
    enum Role
    {
        LabelRole = Qt::UserRole + 1,
        SelectedRole
    };
    Q_ENUM(Role)
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

// The prayer list screen: the list as stored, and the sheet's submission.
class PrayerScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The state owners; the list follows the reader's prayers.
    Q_PROPERTY(pw::Services *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(pw::PrayerListModel *prayers READ prayers CONSTANT)
    Q_PROPERTY(pw::PrayerPillModel *pills READ pills CONSTANT)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
  public:
    enum class State
    {
        Loading,
        Ready
    };
    Q_ENUM(State)

    explicit PrayerScreenModel(QObject *parent = nullptr);

    Services *services() const { return m_services; }
    void setServices(Services *services);

    // Start-up hook: loads the list, then follows the stored one.
    Q_INVOKABLE void start();
    // "提交祷告": a prayer with a non-empty title (trimmed) is added and kept;
    // an empty title adds nothing. `closeSheet` follows, except when the
    // prayer could not be saved: then the sheet stays open with its texts and
    // `errorText` says so.
    Q_INVOKABLE void submit(const QString &title, const QString &content);
    // The sheet was opened again or dismissed: the last error is gone.
    Q_INVOKABLE void clearError();

    State state() const { return m_state; }
    PrayerListModel *prayers() { return &m_prayers; }
    PrayerPillModel *pills() { return &m_pills; }
    QString errorText() const { return m_error; }

    static QString saveFailedText() { return QStringLiteral("保存失败，请稍后再试"); }

  Q_SIGNALS:
    void servicesChanged();
    void stateChanged();
    void errorTextChanged();
    void closeSheet();

  private:
    void setError(const QString &text);
    void follow();
    void load();
    QPointer<Services> m_services;
    QMetaObject::Connection m_followed;

    bool m_started = false;
    bool m_submitting = false;
    State m_state = State::Loading;
    PrayerListModel m_prayers;
    PrayerPillModel m_pills;
    QString m_error;
};

} // namespace pw
