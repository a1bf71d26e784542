/*
 * Shows the active prayers of the stored PrayerList as cards and passes the sheet's submissions to
 * that list. A change in the stored list reloads all cards through load, while a submission made
 * here appends a single one. Loading begins once start has run and services are set, in either
 * order, because both paths end in follow, which checks for both.
 */
#include "prayer_screen_model.h"

#include "platform/logging.h"
#include "prayer/prayer_list.h"
#include "shell/services.h"

#include <QPointer>

namespace pw {

int PrayerListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_prayers.size()); }

QVariant PrayerListModel::data(const QModelIndex &index, int role) const
{
    // Turns away invalid indexes and rows out of range, so at() below gets an existing row.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const Prayer &p = m_prayers.at(index.row());
    switch (role) {
    case PrayerIdRole:
        return p.id();
    case TitleRole:
        return p.title();
    case ContentRole:
        return p.content();
    case CategoryRole:
        return p.category();
    // A prayer the reader added has no topic: its card shows no chip.
    case HasCategoryRole:
        return !p.category().isEmpty();
    case DateRole:
        return p.date();
    default:
        return {};
    }
}

QHash<int, QByteArray> PrayerListModel::roleNames() const
{
    return {{PrayerIdRole, "prayerId"},       {TitleRole, "title"},
            {ContentRole, "description"},     {CategoryRole, "category"},
            {HasCategoryRole, "hasCategory"}, {DateRole, "date"}};
}

void PrayerListModel::reset(const QList<Prayer> &all)
{
    beginResetModel();
    m_prayers.clear();
    for (const Prayer &p : all)
        if (p.isActive())
            m_prayers.append(p);
    endResetModel();
}

void PrayerListModel::append(const Prayer &p)
{
    // Same filter as in reset, so appending and reloading give the same cards.
    if (!p.isActive())
        return;
    // Counted among the active prayers held here, not in the stored list: with 3 cards the new row
    // is 3. beginInsertRows has to come before the list grows.
    const int row = int(m_prayers.size());
    beginInsertRows({}, row, row);
    m_prayers.append(p);
    endInsertRows();
}

// Flat list: the two pills sit under the invalid root index, and a pill has no children.
int PrayerPillModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 2; }

QVariant PrayerPillModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const bool first = index.row() == 0;
    switch (role) {
    case LabelRole:
        return first ? QStringLiteral("进行中") : QStringLiteral("已应允");
    case SelectedRole:
        return first;
    default:
        return {};
    }
}

QHash<int, QByteArray> PrayerPillModel::roleNames() const { return {{LabelRole, "label"}, {SelectedRole, "selected"}}; }

PrayerScreenModel::PrayerScreenModel(QObject *parent) : QObject(parent) {}

void PrayerScreenModel::setServices(Services *services)
{
    if (!followServices(this, m_services, services, [this] { follow(); }))
        return;
    Q_EMIT servicesChanged();
    follow();
}

void PrayerScreenModel::follow()
{
    // Cutting the former connection first keeps repeated calls from stacking up reloads, and keeps
    // the list of replaced services from reaching this model.
    disconnect(m_followed);
    if (!m_started || !m_services)
        return;
    // The list follows the stored one (an import of a progress file); a
    // prayer added here is already in it.
    m_followed = connect(m_services->prayers(), &PrayerList::changed, this, [this] {
        if (!m_submitting)
            load();
    });
    // The connection reports only later changes, so what is stored now has to be read once here.
    load();
}

void PrayerScreenModel::load()
{
    m_prayers.reset(m_services->prayers()->all());
    m_state = State::Ready;
    Q_EMIT stateChanged();
}

void PrayerScreenModel::start()
{
    if (m_started)
        return;
    m_started = true;
    follow();
}

void PrayerScreenModel::setError(const QString &text)
{
    if (text == m_error)
        return;
    m_error = text;
    Q_EMIT errorTextChanged();
}

void PrayerScreenModel::clearError() { setError({}); }

void PrayerScreenModel::submit(const QString &title, const QString &content)
{
    if (m_submitting || !m_services)
        return;
    // Set around the add call: a `changed` emitted during it would reload the list with the new
    // prayer in it, and the append below would then show that prayer twice. It also turns away a
    // submit made from within that signal.
    m_submitting = true;
    const auto added = m_services->prayers()->add(title, content);
    m_submitting = false;
    if (!added) {
        qCWarning(lcApp).noquote() << "Prayer not added:" << added.error();
        setError(saveFailedText());
        // Leaving here skips closeSheet, which keeps the sheet open.
        return;
    }
    setError({});
    // A success may carry no prayer; then no card is added, but the sheet still closes.
    if (added.value())
        m_prayers.append(*added.value());
    Q_EMIT closeSheet();
}

} // namespace pw
