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

class AssetBundle;
struct AppContext;

// Loads the handbook's JSON files from the asset bundle of its AppContext and
// hands them on as typed records (handbook_records.h); the view models make
// what the screens show from those. `main` makes one with the app's state
// owners (`Services::content`), each test its own; the caches below are the
// instance's.
class ContentService
{
  public:
    explicit ContentService(std::shared_ptr<AppContext> context);
    ~ContentService();
    ContentService(const ContentService &) = delete;
    ContentService &operator=(const ContentService &) = delete;

    // Reads, decodes and returns the JSON object at `path`. Never fails: a
    // missing asset, invalid JSON or a top level that is not an object logs
    // "Error loading JSON: " + the reason and yields an empty object.
    QCoro::Task<QJsonObject> loadJsonAsset(QString path);

    // The stage file of `stageId` through loadJsonAsset (no sections when it
    // is missing or damaged).
    QCoro::Task<StageFile> loadStageFile(QString stageId);

    // "assets/data/index.json" through loadJsonAsset.
    QCoro::Task<TableOfContents> loadTableOfContents();

    // "assets/data/conclusion.json" through loadJsonAsset.
    QCoro::Task<BookEnd> loadConclusion();

    // "assets/data/preface.json", read afresh each time; a missing or damaged
    // file is a failure for the caller to show.
    QCoro::Task<Result<BookEnd>> loadPreface();

    // "assets/data/stages_index.json": stage id -> stage summary ("theme",
    // "title"). A missing "stages" is empty and a null summary an empty one; a
    // "stages" or a summary that is not an object fails. Decoded once; a
    // failed load keeps nothing, so the next call tries again.
    QCoro::Task<Result<QMap<QString, StageSummary>>> loadStagesIndex();

    // "assets/data/lamps_index.json": the lamps of "lamps" in file order
    // (missing "lamps" gives none). A "lamps" that is not a list, an item
    // that is not an object or a lamp field that is not a text fails. The
    // list is kept like the stage index.
    QCoro::Task<Result<QList<LampEntry>>> loadLampsIndex();

    // Forgets the kept stage index, lamp list and decoded files (the last
    // few files of a bundle compiled into the program are kept decoded).
    void clearCaches();

    // The decoding step shared by the loads: the JSON object in `bytes`, or
    // the reason it is not one.
    static Result<QJsonObject> decodeObject(const QByteArray &bytes);

  private:
    Result<QJsonObject> readObject(const QString &path);

    // A file kept decoded, with the bundle it came from.
    struct DecodedFile
    {
        std::weak_ptr<AssetBundle> bundle;
        QString path;
        QJsonObject record;
    };

    std::shared_ptr<AppContext> m_context;
    std::optional<QMap<QString, StageSummary>> m_stages;
    std::optional<QList<LampEntry>> m_lamps;
    QList<DecodedFile> m_decoded;
};

} // namespace pw
