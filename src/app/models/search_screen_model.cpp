/*
 * Turns typed text into a list of search hits and a chosen row into a navigation path. setQuery
 * stores the text and restarts a single-shot timer; its timeout, or a direct call from QML, runs
 * searchNow, which replaces all rows in one model reset. The typed query and the searched one are
 * held apart, so the rows can lag behind the typing. Rows are formatted on demand from the stored
 * hits.
 */
#include "search_screen_model.h"

#include "shell/navigation.h"

#include <QUrlQuery>

namespace pw {

SearchScreenModel::SearchScreenModel(QObject *parent) : QAbstractListModel(parent)
{
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(kQuietMs);
    connect(&m_quiet, &QTimer::timeout, this, &SearchScreenModel::searchNow);
}

void SearchScreenModel::setQuery(const QString &q)
{
    if (q == m_query)
        return;
    m_query = q;
    Q_EMIT queryChanged();
    m_quiet.start(); // restarted by every key
}

void SearchScreenModel::searchNow()
{
    // A direct call can come while the timer is still running; stopping it prevents a second
    // search for the same text.
    m_quiet.stop();
    // A repeat of the same query keeps its rows, so the view is not reset for nothing. A query
    // that found nothing is searched again.
    if (m_searched == m_query && !m_hits.isEmpty())
        return;
    beginResetModel();
    // The searched query and the hits change inside the same reset, so a view that reads the model
    // after it sees a matching pair.
    m_searched = m_query;
    // The index is built on the first search of the run.
    m_hits = SearchIndex::shared().search(m_query);
    endResetModel();
    Q_EMIT resultsChanged();
}

// The list is flat: a valid parent is a row, and rows have no children.
int SearchScreenModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_hits.size()); }

QString SearchScreenModel::placeLabel(const SearchHit &hit)
{
    switch (hit.place) {
    case SearchHit::Place::Preface:
        return QStringLiteral("前言");
    case SearchHit::Place::Conclusion:
        return QStringLiteral("结语");
    case SearchHit::Place::Stopover:
        return QStringLiteral("第%1程 · 驻足").arg(hit.stageNumber);
    case SearchHit::Place::Section:
        break;
    }
    // Only sections reach this line. The section id is filled in last, so nothing in it can be
    // taken for a place marker.
    return QStringLiteral("第%1程 · %2").arg(hit.stageNumber).arg(hit.sectionId);
}

QString SearchScreenModel::pathFor(const SearchHit &hit)
{
    switch (hit.place) {
    case SearchHit::Place::Preface:
        return QStringLiteral("preface");
    case SearchHit::Place::Conclusion:
        return QStringLiteral("conclusion");
    case SearchHit::Place::Stopover:
    case SearchHit::Place::Section:
        break;
    }
    QString path = QStringLiteral("section:") + hit.stageId + QLatin1Char('/') + hit.sectionId;
    // Either index being set is enough to add the query part, and then both are written, even if
    // one is negative. The offset and length follow only for a hit with a position: card 1, piece
    // 0 and offset -1 give "?card=1&piece=0" and no "at" or "len". A hit with neither index opens
    // the section without a target.
    if (hit.card >= 0 || hit.piece >= 0) {
        QUrlQuery q;
        q.addQueryItem(QStringLiteral("card"), QString::number(hit.card));
        q.addQueryItem(QStringLiteral("piece"), QString::number(hit.piece));
        if (hit.offset >= 0) {
            q.addQueryItem(QStringLiteral("at"), QString::number(hit.offset));
            q.addQueryItem(QStringLiteral("len"), QString::number(hit.length));
        }
        path += QLatin1Char('?') + q.toString();
    }
    return path;
}

QString SearchScreenModel::snippetHtml(const SearchHit &hit) const
{
    const QString &s = hit.snippet;
    // The snippet is cut first and each part escaped afterwards, because start and length count
    // plain characters. With "a&b c", start 2 and length 1, the parts are "a&amp;", "b" and " c";
    // escaping the whole first would move the hit by four characters.
    return s.left(hit.snippetStart).toHtmlEscaped() + QStringLiteral("<span style=\"background-color:") +
           m_highlight.name() + QStringLiteral("\"><b>") + s.mid(hit.snippetStart, hit.snippetLength).toHtmlEscaped() +
           QStringLiteral("</b></span>") + s.mid(hit.snippetStart + hit.snippetLength).toHtmlEscaped();
}

QVariant SearchScreenModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_hits.size())
        return {};
    const SearchHit &hit = m_hits.at(index.row());
    switch (role) {
    case PlaceRole:
        return placeLabel(hit);
    case TitleRole:
        return hit.sectionTitle;
    case CardTitleRole:
        return hit.cardTitle;
    case SnippetRole:
        return hit.snippet;
    case SnippetHtmlRole:
        return snippetHtml(hit);
    case HitStartRole:
        return int(hit.snippetStart);
    case HitLengthRole:
        return int(hit.snippetLength);
    case InTitleRole:
        return hit.inTitle;
    case PathRole:
        return pathFor(hit);
    default:
        return {};
    }
}

QHash<int, QByteArray> SearchScreenModel::roleNames() const
{
    return {
        {PlaceRole, "place"},
        {TitleRole, "title"},
        {CardTitleRole, "cardTitle"},
        {SnippetRole, "snippet"},
        {SnippetHtmlRole, "snippetHtml"},
        {HitStartRole, "hitStart"},
        {HitLengthRole, "hitLength"},
        {InTitleRole, "inTitle"},
        {PathRole, "path"},
    };
}

QString SearchScreenModel::pathAt(int row) const
{
    // Rows come from QML as plain integers, so both ends are checked. The empty string for a row
    // out of range is what makes openAt do nothing.
    return row >= 0 && row < m_hits.size() ? pathFor(m_hits.at(row)) : QString();
}

void SearchScreenModel::openAt(int row)
{
    const QString path = pathAt(row);
    if (!path.isEmpty())
        (void)Navigation::instance()->openPath(path);
}

} // namespace pw
