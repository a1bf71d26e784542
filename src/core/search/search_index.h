#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace pw {

class AssetBundle;

// One place where a query was found.
struct SearchHit
{
    enum class Place
    {
        Preface,
        Section,
        Stopover,
        Conclusion
    };
    Place place = Place::Section;
    QString stageId;     // "" for the preface and the conclusion
    int stageNumber = 0; // 1-24 for a stage; 0 otherwise
    QString stageTitle;
    QString sectionId;
    QString sectionTitle;
    // The card the hit is in: its index among the section's cards and its
    // title; -1 and "" for the heading card, a stopover's page and the
    // preface and conclusion.
    int card = -1;
    QString cardTitle;
    // The piece of the card (or of the stopover body) and, in a text piece,
    // where the hit starts in the piece's text; -1 for anything else (a
    // table cell, a lamp, a title, a preface or conclusion text).
    int piece = -1;
    qsizetype offset = -1;
    qsizetype length = 0;
    // The text found, as written (the query may differ in width and case).
    QString matched;
    // A short stretch of the text around the hit, on one line, and where
    // the hit stands in it.
    QString snippet;
    qsizetype snippetStart = 0;
    qsizetype snippetLength = 0;
    bool inTitle = false; // found in a section's, stopover's or the book ends' title
};

// Every text a reader sees in the handbook, in reading order, to be searched
// by substring: numbered sections as their cards show them (heading card,
// card texts, table cells, lamp references, verses and interpretations), the
// stopovers' pages, the preface and the conclusion. Markers and table syntax
// are gone before anything is indexed, so they are never matched.
//
// Matching folds full-width ASCII forms to half-width, the ideographic space
// to a space and letters to one case; offsets stay those of the text as
// written (folding maps one code unit to one).
class SearchIndex
{
  public:
    static constexpr int kDefaultLimit = 200;

    // Built from the installed context's asset bundle on first use and kept
    // for the life of the process.
    static const SearchIndex &shared();
    static SearchIndex build(const AssetBundle &assets);

    // Hits in titles first, then in reading order (preface, stages in order,
    // conclusion); at most one hit per text, at most `limit` in all. An
    // empty query (after trimming) finds nothing.
    QList<SearchHit> search(QStringView query, int limit = kDefaultLimit) const;

    static QString fold(QStringView text);

    qsizetype textCount() const { return m_fields.size(); }
    qsizetype characterCount() const { return m_folded.size(); }

  private:
    struct Target
    {
        SearchHit::Place place;
        QString stageId;
        int stageNumber;
        QString stageTitle;
        QString sectionId;
        QString sectionTitle;
    };
    struct Field
    {
        int target;
        int card;
        int piece;
        bool pieceOffsets; // offsets in a text piece mean something to the screen
        bool title;
        QString cardTitle;
        QString text;
        qsizetype start; // in m_folded
    };

    void addField(int target, int card, int piece, bool pieceOffsets, bool title, const QString &cardTitle,
                  const QString &text);

    QList<Target> m_targets;
    QList<Field> m_fields;
    QString m_folded; // every field folded, each followed by U+0000
};

} // namespace pw
