#include "content_service.h"

#include "asset_paths.h"
#include "platform/app_context.h"
#include "stage_ids.h"

#include "platform/logging.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace pw {

namespace {

const QString kPreface = AssetPaths::preface();
const QString kStagesIndex = AssetPaths::stagesIndex();
const QString kLampsIndex = AssetPaths::lampsIndex();

// Kept for the whole run once decoded; see loadStagesIndex.
std::optional<QMap<QString, QVariantMap>> &stagesCache()
{
    static std::optional<QMap<QString, QVariantMap>> cache;
    return cache;
}

std::optional<QList<QVariantMap>> &lampsCache()
{
    static std::optional<QList<QVariantMap>> cache;
    return cache;
}

// Files of a bundle compiled into the program (a ":/" root) cannot change
// while it runs, so the few read last are kept decoded: a stage file is
// decoded once, not once per screen that shows it (the stage screen, then
// the section screen for its content and for its read state). An entry is
// the bundle's own: a bundle installed later (tests) never sees another's.
struct DecodedFile
{
    std::weak_ptr<AssetBundle> bundle;
    QString path;
    QVariantMap record;
};
constexpr qsizetype kDecodedKept = 4;

QList<DecodedFile> &decodedFiles()
{
    static QList<DecodedFile> kept;
    return kept;
}

Result<QVariantMap> readObject(const QString &path)
{
    const std::shared_ptr<AssetBundle> bundle = AppContext::current().assets;
    const bool fixed = bundle->root().startsWith(QLatin1String(":/"));
    QList<DecodedFile> &kept = decodedFiles();
    if (fixed) {
        for (qsizetype i = 0; i < kept.size(); ++i) {
            if (kept.at(i).path == path && kept.at(i).bundle.lock() == bundle) {
                kept.move(i, 0);
                return Result<QVariantMap>::success(kept.constFirst().record);
            }
        }
    }
    const auto bytes = bundle->read(path);
    if (!bytes)
        return Result<QVariantMap>::failure(bytes.error());
    auto decoded = ContentService::decodeObject(bytes.value());
    if (fixed && decoded) {
        kept.prepend({bundle, path, decoded.value()});
        if (kept.size() > kDecodedKept)
            kept.removeLast();
    }
    return decoded;
}

bool isNull(const QVariant &v) { return !v.isValid() || v.isNull(); }

} // namespace

Result<QVariantMap> ContentService::decodeObject(const QByteArray &bytes)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return Result<QVariantMap>::failure(
            QStringLiteral("invalid JSON: %1 at offset %2").arg(parseError.errorString()).arg(parseError.offset));
    if (!doc.isObject())
        return Result<QVariantMap>::failure(doc.isArray() ? QStringLiteral("top level is a list, not an object")
                                                          : QStringLiteral("top level is not an object"));
    return Result<QVariantMap>::success(doc.object().toVariantMap());
}

QCoro::Task<QVariantMap> ContentService::loadJsonAsset(QString path)
{
    auto record = readObject(path);
    if (record)
        co_return std::move(record).value();
    qCDebug(lcContent).noquote() << QStringLiteral("Error loading JSON: ") + record.error();
    co_return QVariantMap{};
}

QCoro::Task<QVariantMap> ContentService::loadStageFile(QString stageId)
{
    co_return co_await loadJsonAsset(stageFilePath(stageId));
}

QCoro::Task<Result<QVariantMap>> ContentService::loadPreface() { co_return readObject(kPreface); }

QCoro::Task<Result<QMap<QString, QVariantMap>>> ContentService::loadStagesIndex()
{
    using Load = Result<QMap<QString, QVariantMap>>;
    if (stagesCache())
        co_return Load::success(*stagesCache());

    const auto record = readObject(kStagesIndex);
    if (!record)
        co_return Load::failure(record.error());

    QMap<QString, QVariantMap> stages;
    const QVariant all = record.value().value(QStringLiteral("stages"));
    if (!isNull(all)) {
        if (all.typeId() != QMetaType::QVariantMap)
            co_return Load::failure(QStringLiteral("\"stages\" is not an object"));
        const QVariantMap map = all.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            if (isNull(it.value())) {
                stages.insert(it.key(), {});
            } else if (it.value().typeId() == QMetaType::QVariantMap) {
                stages.insert(it.key(), it.value().toMap());
            } else {
                co_return Load::failure(QStringLiteral("stage summary \"%1\" is not an object").arg(it.key()));
            }
        }
    }
    stagesCache() = stages;
    co_return Load::success(std::move(stages));
}

QCoro::Task<Result<QList<QVariantMap>>> ContentService::loadLampsIndex()
{
    using Load = Result<QList<QVariantMap>>;
    if (lampsCache())
        co_return Load::success(*lampsCache());

    const auto record = readObject(kLampsIndex);
    if (!record)
        co_return Load::failure(record.error());

    QList<QVariantMap> lamps;
    const QVariant all = record.value().value(QStringLiteral("lamps"));
    if (!isNull(all)) {
        if (all.typeId() != QMetaType::QVariantList)
            co_return Load::failure(QStringLiteral("\"lamps\" is not a list"));
        const QVariantList list = all.toList();
        lamps.reserve(list.size());
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (list.at(i).typeId() != QMetaType::QVariantMap)
                co_return Load::failure(QStringLiteral("lamp %1 is not an object").arg(i));
            lamps.append(list.at(i).toMap());
        }
    }
    lampsCache() = lamps;
    co_return Load::success(std::move(lamps));
}

void ContentService::clearCaches()
{
    stagesCache().reset();
    lampsCache().reset();
    decodedFiles().clear();
}

} // namespace pw
