#pragma once

#include "platform/result.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace pw {

// Loads the handbook's JSON files from the asset bundle of the installed
// AppContext, as QVariantMap records; the view models make the typed data the
// screens show from them.
class ContentService
{
  public:
    // Reads, decodes and returns the JSON object at `path`. Never fails: a
    // missing asset, invalid JSON or a top level that is not an object logs
    // "Error loading JSON: " + the reason and yields an empty record.
    static QCoro::Task<QVariantMap> loadJsonAsset(QString path);

    // The stage file of `stageId` through loadJsonAsset.
    static QCoro::Task<QVariantMap> loadStageFile(QString stageId);

    // "assets/data/preface.json", read afresh each time; a missing or damaged
    // file is a failure for the caller to show.
    static QCoro::Task<Result<QVariantMap>> loadPreface();

    // "assets/data/stages_index.json": stage id -> stage summary ("theme",
    // "title"). A missing "stages" is empty and a null summary an empty one; a
    // "stages" or a summary that is not an object fails. Decoded once per run;
    // a failed load keeps nothing, so the next call tries again.
    static QCoro::Task<Result<QMap<QString, QVariantMap>>> loadStagesIndex();

    // "assets/data/lamps_index.json": the lamp objects of "lamps" in file
    // order (missing "lamps" gives none). A "lamps" that is not a list, or an
    // item that is not an object, fails. Cached like the stage index.
    static QCoro::Task<Result<QList<QVariantMap>>> loadLampsIndex();

    // Forgets the cached stage index, lamp list and decoded files (the last
    // few files of a bundle compiled into the program are kept decoded).
    static void clearCaches();

    // The decoding step shared by the loads: the JSON object in `bytes`, or
    // the reason it is not one.
    static Result<QVariantMap> decodeObject(const QByteArray &bytes);
};

} // namespace pw
