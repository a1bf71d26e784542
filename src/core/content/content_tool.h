#pragma once

#include "section_parser.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace pw {

class AssetBundle;

// What the handbook editors' tool does, kept in the core so it can be tested.

// The parse of one section as a JSON object, UTF-8:
// {"body": ..., "sections": [{"icon", "title", "content", "color": "0xFFD4A574"}]}.
QByteArray parsedSectionJson(const ParsedSection &parsed);

// One thing an editor must fix.
struct HandbookProblem
{
    QString file;      // asset path, "assets/data/stage_03.json"
    QString sectionId; // "" when the problem is not in one section
    QString message;

    // "file: section: message", or "file: message".
    QString line() const;
};

// Checks a handbook as the application reads it: the shapes of every asset
// file, a stage file for every table-of-contents entry, blocks in every
// numbered section, well-formed inline tables, lamps pointing at existing
// sections that hold their verse.
QList<HandbookProblem> checkHandbook(const AssetBundle &assets);

} // namespace pw
