#pragma once

#include "search/search_index.h"

#include <QAbstractListModel>
#include <QColor>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace pw {

// The search screen: the query as typed, searched after 150 ms without a
// key, and its hits as a list (titles first, then in reading order). A row
// opens where its hit is: the section with the hit's card open and the hit
// marked, a stopover, the preface or the conclusion.
class SearchScreenModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // The query the rows answer (the typed one once 150 ms have passed).
    Q_PROPERTY(QString searchedQuery READ searchedQuery NOTIFY resultsChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY resultsChanged)
    Q_PROPERTY(QColor highlightColor MEMBER m_highlight NOTIFY highlightColorChanged)
  public:
    enum Role
    {
        PlaceRole = Qt::UserRole + 1, // "第3程 · 3.2" / "前言" …
        TitleRole,                    // the section's (or book end's) title
        CardTitleRole,                // the card's title, "" outside the cards
        SnippetRole,                  // plain text around the hit
        SnippetHtmlRole,              // the same as rich text, the hit marked
        HitStartRole,                 // the hit in the snippet
        HitLengthRole,
        InTitleRole,
        PathRole, // what Navigation opens
    };
    Q_ENUM(Role)

    static constexpr int kQuietMs = 150;

    explicit SearchScreenModel(QObject *parent = nullptr);

    QString query() const { return m_query; }
    void setQuery(const QString &q);
    QString searchedQuery() const { return m_searched; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Searches the typed query now (Enter before the quiet time is up).
    Q_INVOKABLE void searchNow();
    Q_INVOKABLE QString pathAt(int row) const;
    // Opens the row's place through Navigation.
    Q_INVOKABLE void openAt(int row);

    // The path that opens a hit: "section:stage_03/3.2?card=1&piece=0&at=12&len=4",
    // "section:stage_03/zhu", "preface", "conclusion".
    static QString pathFor(const SearchHit &hit);
    static QString placeLabel(const SearchHit &hit);

  Q_SIGNALS:
    void queryChanged();
    void resultsChanged();
    void highlightColorChanged();

  private:
    QString snippetHtml(const SearchHit &hit) const;

    QString m_query;
    QString m_searched;
    QList<SearchHit> m_hits;
    QTimer m_quiet;
    QColor m_highlight = QColor(0xFF, 0xE0, 0x82);
};

} // namespace pw
