#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtGlobal>

namespace pw {

// One kind of block of the section markup: the emoji headings that divide a
// numbered section's text.
struct BlockKind
{
    QString icon;
    QString title;
    QStringList markers; // matched literally, case-sensitively, code unit for code unit
    quint32 color = 0;   // ARGB
    int rank = 0;        // place in the table; breaks ties between headings at one position
};

// One block of parsed text.
struct SectionBlock
{
    QString icon;
    QString title;
    QString content; // never empty
    quint32 color = 0;

    // {"icon", "title", "content", "color"} with the colour as an unsigned integer.
    QVariantMap toVariantMap() const;
    bool operator==(const SectionBlock &) const = default;
};

struct ParsedSection
{
    QString body; // the meta lines before the first heading, joined with "\n"
    QList<SectionBlock> sections;

    QVariantMap toVariantMap() const;
    bool operator==(const ParsedSection &) const = default;
};

// The parser of a numbered section's text. Pure: no state, no I/O.
class SectionParser
{
  public:
    // The seven kinds in rank order.
    static const QList<BlockKind> &blockKinds();

    // Cuts `text` into blocks in reading order, at most one per kind, and sorts
    // the lines before the first heading into meta lines and lead paragraphs.
    static ParsedSection _parseAll(const QString &text);
    // The same with another table of kinds (tests of the cutting rules).
    static ParsedSection _parseAll(const QString &text, const QList<BlockKind> &kinds);

    // Trimming as the markup understands it: Unicode white space at both ends,
    // including U+3000, U+00A0 and U+FEFF.
    static QString trimmed(QStringView text);
    static bool isWhiteSpace(char16_t c);

    // The numbered-testimony rewrite of a 👣 (footprints) or 🚶 (fellow
    // travellers) block; any other icon returns the text unchanged.
    static QString rewriteTestimonies(const QString &icon, const QString &text);
};

} // namespace pw
