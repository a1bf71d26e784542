/*
 * Loads the handbook's JSON files from the asset bundle and turns them into typed records. Every
 * load goes through readObject, which reads and decodes a file and keeps recent results for a
 * compiled-in bundle. Stage files, the table of contents and the conclusion fall back to an empty
 * object on failure, while the preface and the two indexes hand the error to the caller. The
 * indexes are also kept as finished records until clearCaches is called.
 */
#include "content_service.h"

#include "asset_paths.h"
#include "platform/app_context.h"
#include "stage_ids.h"

#include "platform/logging.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace pw {

namespace {

const QString kPreface = AssetPaths::preface();
const QString kStagesIndex = AssetPaths::stagesIndex();
const QString kLampsIndex = AssetPaths::lampsIndex();

// Files of a bundle compiled into the program (a ":/" root) cannot change
// while it runs, so the few read last are kept decoded: a stage file is
// decoded once, not once per screen that shows it (the stage screen, then
// the section screen for its content and for its read state). An entry is
// the bundle's own: a bundle installed later (tests) never sees another's.
constexpr qsizetype kDecodedKept = 4;

// A missing key reads as undefined, so absent and null are treated alike.
bool isNull(const QJsonValue &v) { return v.isUndefined() || v.isNull(); }

} // namespace

ContentService::ContentService(std::shared_ptr<AppContext> context) : m_context(std::move(context)) {}

ContentService::~ContentService() = default;

// `m_decoded` is ordered by last use, newest first. Only successes are stored, so a failed file is
// read again on the next call. Bundles with another root bypass the list and are read every time.
Result<QJsonObject> ContentService::readObject(const QString &path)
{
    const std::shared_ptr<AssetBundle> bundle = m_context->assets;
    const bool fixed = bundle->root().startsWith(QLatin1String(":/"));
    QList<DecodedFile> &kept = m_decoded;
    if (fixed) {
        for (qsizetype i = 0; i < kept.size(); ++i) {
            // The entry does not keep its bundle alive. Once that bundle is gone, lock() gives
            // null, which cannot equal the bundle in use.
            if (kept.at(i).path == path && kept.at(i).bundle.lock() == bundle) {
                kept.move(i, 0);
                return Result<QJsonObject>::success(kept.constFirst().record);
            }
        }
    }
    const auto bytes = bundle->read(path);
    if (!bytes)
        return Result<QJsonObject>::failure(bytes.error());
    auto decoded = decodeObject(bytes.value());
    if (fixed && decoded) {
        // With four files kept, a fifth pushes out the one unused for longest.
        kept.prepend({bundle, path, decoded.value()});
        if (kept.size() > kDecodedKept)
            kept.removeLast();
    }
    return decoded;
}

Result<QJsonObject> ContentService::decodeObject(const QByteArray &bytes)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return Result<QJsonObject>::failure(
            QStringLiteral("invalid JSON: %1 at offset %2").arg(parseError.errorString()).arg(parseError.offset));
    if (!doc.isObject())
        return Result<QJsonObject>::failure(doc.isArray() ? QStringLiteral("top level is a list, not an object")
                                                          : QStringLiteral("top level is not an object"));
    return Result<QJsonObject>::success(doc.object());
}

// `path` is taken by value so that it lives in the coroutine's own frame. The error ends here in
// the debug log; callers see an empty object and cannot tell it from a file holding {}.
QCoro::Task<QJsonObject> ContentService::loadJsonAsset(QString path)
{
    auto record = readObject(path);
    if (record)
        co_return std::move(record).value();
    qCDebug(lcContent).noquote() << QStringLiteral("Error loading JSON: ") + record.error();
    co_return QJsonObject{};
}

QCoro::Task<StageFile> ContentService::loadStageFile(QString stageId)
{
    co_return StageFile::fromJson(co_await loadJsonAsset(stageFilePath(stageId)));
}

QCoro::Task<TableOfContents> ContentService::loadTableOfContents()
{
    co_return TableOfContents::fromJson(co_await loadJsonAsset(AssetPaths::index()));
}

QCoro::Task<BookEnd> ContentService::loadConclusion()
{
    co_return BookEnd::fromJson(co_await loadJsonAsset(AssetPaths::conclusion()));
}

// Calls readObject directly, because loadJsonAsset would swallow the error that is returned here.
QCoro::Task<Result<BookEnd>> ContentService::loadPreface()
{
    const auto record = readObject(kPreface);
    if (!record)
        co_return Result<BookEnd>::failure(record.error());
    co_return Result<BookEnd>::success(BookEnd::fromJson(record.value()));
}

QCoro::Task<Result<QMap<QString, StageSummary>>> ContentService::loadStagesIndex()
{
    using Load = Result<QMap<QString, StageSummary>>;
    if (m_stages)
        co_return Load::success(*m_stages);

    const auto record = readObject(kStagesIndex);
    if (!record)
        co_return Load::failure(record.error());

    QMap<QString, StageSummary> stages;
    const QJsonValue all = record.value().value(QStringLiteral("stages"));
    // Without "stages" the load still succeeds, with an empty map that is kept like any other.
    if (!isNull(all)) {
        if (!all.isObject())
            co_return Load::failure(QStringLiteral("\"stages\" is not an object"));
        const QJsonObject map = all.toObject();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            // A null entry keeps its key with a default summary; any other value that is not an
            // object fails the whole load.
            if (isNull(it.value())) {
                stages.insert(it.key(), {});
            } else if (it.value().isObject()) {
                stages.insert(it.key(), StageSummary::fromJson(it.value().toObject()));
            } else {
                co_return Load::failure(QStringLiteral("stage summary \"%1\" is not an object").arg(it.key()));
            }
        }
    }
    // Set only after every entry has been read, so a failed load leaves nothing behind and the
    // next call tries again. The copy comes first because the next line moves `stages` away.
    m_stages = stages;
    co_return Load::success(std::move(stages));
}

QCoro::Task<Result<QList<LampEntry>>> ContentService::loadLampsIndex()
{
    using Load = Result<QList<LampEntry>>;
    if (m_lamps)
        co_return Load::success(*m_lamps);

    const auto record = readObject(kLampsIndex);
    if (!record)
        co_return Load::failure(record.error());

    QList<LampEntry> lamps;
    const QJsonValue all = record.value().value(QStringLiteral("lamps"));
    if (!isNull(all)) {
        if (!all.isArray())
            co_return Load::failure(QStringLiteral("\"lamps\" is not a list"));
        const QJsonArray list = all.toArray();
        lamps.reserve(list.size());
        for (qsizetype i = 0; i < list.size(); ++i) {
            // Stricter than the stages: a null element fails the load too. The number in the
            // message counts from 0.
            if (!list.at(i).isObject())
                co_return Load::failure(QStringLiteral("lamp %1 is not an object").arg(i));
            auto lamp = LampEntry::fromJson(list.at(i).toObject());
            if (!lamp)
                co_return Load::failure(lamp.error());
            lamps.append(std::move(lamp).value());
        }
    }
    m_lamps = lamps;
    co_return Load::success(std::move(lamps));
}

// The two indexes are not tied to a bundle as the decoded files are, so after a change of bundle
// they keep the old content until this is called.
void ContentService::clearCaches()
{
    m_stages.reset();
    m_lamps.reset();
    m_decoded.clear();
}

} // namespace pw
