#pragma once

#include "devotional/lamp_entry.h"
#include "handbook_records.h"
#include "platform/result.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <QJsonObject>
#include <memory>
#include <optional>

namespace pw {

// Loads the handbook's JSON files from the asset bundle of the installed
// AppContext and hands them on as typed records (handbook_records.h); the
// view models make what the screens show from those.
class ContentService
{
  public:
    // Reads, decodes and returns the JSON object at `path`. Never fails: a
    // missing asset, invalid JSON or a top level that is not an object logs
    // "Error loading JSON: " + the reason and yields an empty object.
    static QCoro::Task<QJsonObject> loadJsonAsset(QString path);

    // The stage file of `stageId` through loadJsonAsset (no sections when it
    // is missing or damaged).
    static QCoro::Task<StageFile> loadStageFile(QString stageId);

    // "assets/data/index.json" through loadJsonAsset.
    static QCoro::Task<TableOfContents> loadTableOfContents();

    // "assets/data/conclusion.json" through loadJsonAsset.
    static QCoro::Task<BookEnd> loadConclusion();

    // "assets/data/preface.json", read afresh each time; a missing or damaged
    // file is a failure for the caller to show.
    static QCoro::Task<Result<BookEnd>> loadPreface();

    // "assets/data/stages_index.json": stage id -> stage summary ("theme",
    // "title"). A missing "stages" is empty and a null summary an empty one; a
    // "stages" or a summary that is not an object fails. Decoded once; a
    // failed load keeps nothing, so the next call tries again.
    static QCoro::Task<Result<QMap<QString, StageSummary>>> loadStagesIndex();

    // "assets/data/lamps_index.json": the lamps of "lamps" in file order
    // (missing "lamps" gives none). A "lamps" that is not a list, an item
    // that is not an object or a lamp field that is not a text fails. The
    // list is kept like the stage index.
    static QCoro::Task<Result<QList<LampEntry>>> loadLampsIndex();

    // Forgets the kept stage index, lamp list and decoded files (the last
    // few files of a bundle compiled into the program are kept decoded).
    static void clearCaches();

    // The decoding step shared by the loads: the JSON object in `bytes`, or
    // the reason it is not one.
    static Result<QJsonObject> decodeObject(const QByteArray &bytes);
};

} // namespace pw
