/*
 * Answers the view's role lookups for both grids through cardAt and idAt, leaving the row types to
 * the subclasses.
 */
#include "card_records.h"

namespace pw {

QVariant CardGridModel::data(const QModelIndex &index, int role) const
{
    // Rejects rows outside the list before they reach the subclasses' at().
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    switch (role) {
    case CardRole:
        return cardAt(index.row());
    case IdRole:
        return idAt(index.row());
    }
    return {};
}

QHash<int, QByteArray> CardGridModel::roleNames() const { return {{CardRole, "card"}, {IdRole, m_idRoleName}}; }

} // namespace pw
