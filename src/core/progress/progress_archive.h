#pragma once

#include "platform/result.h"

#include <QByteArray>
#include <QString>

namespace pw {

struct AppContext;
class PreferencesStore;

// What an import changed.
struct ImportReport
{
    int sectionsAdded = 0; // read marks for sections the reader had not marked
    int marksUpdated = 0;  // marks already there, moved to the file's later time
    int prayersAdded = 0;
};

// A copy of the reader's progress in a file of its own: the read map, the
// devotional counters and the prayers the reader added. Never the session
// token, the device id or any setting: only the keys named here are read.
//
// The file is JSON: {"format": "pathwend-progress", "version": 1,
// "exported_at": ms, "read_map": {key: ms}, "devotional": {...},
// "prayers": [{id, title, content, category, status, date}]}.
//
// An import merges and never removes: a read mark is kept at the later of
// the two times, the day count at the larger, a devotional pointer with the
// later date, and a prayer is added unless one with the same words, date and
// status is already on the list. A file that is not one of ours (or has a
// value of the wrong type anywhere) is refused whole, before anything is
// written.
class ProgressArchive
{
  public:
    // A file larger than this, or nested deeper than 64 levels, is refused
    // before any of it is built (BoundedJson).
    static constexpr qint64 kMaxFileBytes = 8 * 1024 * 1024;

    static QByteArray exportBytes(const PreferencesStore &prefs, qint64 nowMs);
    [[nodiscard]] static Result<ImportReport> importBytes(AppContext &ctx, const QByteArray &bytes);

    // The context's preferences to or from a file. The file is
    // written whole or not at all, readable by the reader only. A file larger
    // than kMaxFileBytes is refused unread.
    // The export answers how many read sections it wrote.
    [[nodiscard]] static Result<int> exportToFile(const AppContext &ctx, const QString &path);
    [[nodiscard]] static Result<ImportReport> importFromFile(AppContext &ctx, const QString &path);

    // Whether a failure says the file is not one of ours (as opposed to a
    // file that could not be read or a store that could not be written).
    static bool isNotOurs(const QString &reason);
};

} // namespace pw
