#pragma once

#include "result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

namespace pw {

// Files that hold the reader's data (the preferences, the secure store's
// fallback): private to the reader, replaced whole, never written through a
// link.
namespace PrivateFile {

// Replaces the file at `path` with `bytes`. The text goes to a copy beside it
// that only this program names ("." + name + ".pw-save-XXXXXX"), created
// readable and writable by the owner only (0600), written, flushed and synced,
// then renamed over `path`: a crash leaves the old file or the new one, and a
// link at `path` is replaced by the file, its target never touched. Any failed
// step leaves `path` as it was and removes the copy.
Status save(const QString &path, QByteArrayView bytes);

// Removes the copies an interrupted save of `path` left behind, when they are
// older than `before`. Only names save() makes are touched: a reader's own
// "preferences.json.backup" beside it stays. Answers how many were removed.
int removeStaleSaveCopies(const QString &path, const QDateTime &before);

// The name of save()'s copies without the six random characters.
QString saveCopyPrefix(const QString &fileName);

// Sets a file found with wider rights back to owner read and write. Links
// are left alone (the next save replaces them). False when it could not.
bool restrictToOwner(const QString &path);

// Creates `dir` (and missing parents) when it does not exist; a folder this
// call creates is private to the reader (0700). False when it cannot.
bool makePrivateFolder(const QString &dir);

} // namespace PrivateFile

} // namespace pw
