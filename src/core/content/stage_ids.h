#pragma once

#include <QString>

namespace pw {

// The identifiers that tie the handbook's files together.

// The asset path of a stage's file: every "stage_" is removed from the id and
// what is left is padded on the left with "0" to two characters, never cut.
// "stage_03" and "3" both give "assets/data/stage_03.json"; "stage_123" gives
// "assets/data/stage_123.json" (the folder and name: AssetPaths::stageFile).
// Every load of a stage file goes through here.
QString stageFilePath(const QString &stageId);

// The stage number as the section cards read it: every character that is not a
// digit 0-9 is removed and the rest read as an integer; 1 when nothing is left
// or the digits do not fit.
qint64 stageNumberFromDigits(const QString &stageId);

// The stage id the home page gives an entry without "id": its 1-based
// position, padded on the left with "0" to two characters ("05").
QString positionalStageId(int position);

// A numbered section (a mile): the whole id is digits, a full stop, digits.
bool isNumberedSectionId(const QString &sectionId);

} // namespace pw
