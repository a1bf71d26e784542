#pragma once

#include <QString>

namespace pw {

// The faces the screens ask for, in one place.
//
// The app ships its own Chinese faces: Noto Sans/Serif CJK SC cut down to the
// characters it draws (the handbook, its own words, the common characters of
// GB 2312), in a "fonts" folder beside the program. The system's collections
// hold every CJK region and are 20-27 MB a file; the cut faces are about 2 MB,
// so far less of them is read in and kept. A character the cut faces lack is
// drawn from the full system face, as before.
namespace AppFonts {

// The family of the handbook's text. "SimHei" as on Windows, where it is
// installed; elsewhere it stands for the bundled sans face.
inline QString body() { return QStringLiteral("SimHei"); }
// The welcome scene's serif.
inline QString serif() { return QStringLiteral("Pathwend Serif"); }
// The bundled faces' families.
inline QString bundledSans() { return QStringLiteral("Pathwend Sans"); }
inline QString bundledSerif() { return serif(); }

// Before the QGuiApplication exists: the system's default face is chosen as
// for an English desktop (fontconfig's FC_LANG, unless the environment sets
// it). Under a Chinese locale that default is otherwise a full system CJK
// collection, read in for the Latin of every text that names no face, while
// its Chinese is drawn from the bundled faces anyway (about 17 MB more).
void chooseDefaultFaceAsForLatin();

// "fonts" beside the program.
QString besideProgram();

// Registers the icon font (the folder's copy of it where it has one, else the
// resources') and every other face in `folder` (a missing folder adds none),
// and what stands in where a face is missing or lacks a character:
//   SimHei             → the bundled sans, Noto Sans CJK SC, other CJK faces
//   the bundled serif  → Noto Serif CJK SC
//   the system default → its own Latin, then the bundled sans for Chinese
// Returns how many faces other than the icon font were added from `folder`. Call once, after the
// QGuiApplication exists.
int install(const QString &folder = besideProgram());

} // namespace AppFonts

} // namespace pw
