#include "content_service.h"

#include "asset_paths.h"
#include "platform/app_context.h"
#include "stage_ids.h"

#include <QDebug>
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

std::optional<QVariantMap> readObject(const QString &path, QString *error)
{
    const auto bytes = AppContext::current().assets->read(path, error);
    if (!bytes)
        return std::nullopt;
    return ContentService::decodeObject(*bytes, error);
}

bool isNull(const QVariant &v) { return !v.isValid() || v.isNull(); }

} // namespace

std::optional<QVariantMap> ContentService::decodeObject(const QByteArray &bytes, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        if (error)
            *error = QStringLiteral("invalid JSON: %1 at offset %2")
                         .arg(parseError.errorString())
                         .arg(parseError.offset);
        return std::nullopt;
    }
    if (!doc.isObject()) {
        if (error)
            *error = doc.isArray() ? QStringLiteral("top level is a list, not an object")
                                   : QStringLiteral("top level is not an object");
        return std::nullopt;
    }
    return doc.object().toVariantMap();
}

QCoro::Task<QVariantMap> ContentService::loadJsonAsset(QString path)
{
    QString error;
    if (auto record = readObject(path, &error))
        co_return *record;
    qDebug().noquote() << QStringLiteral("Error loading JSON: ") + error;
    co_return QVariantMap{};
}

QCoro::Task<QVariantMap> ContentService::loadStageFile(QString stageId)
{
    co_return co_await loadJsonAsset(stageFilePath(stageId));
}

QCoro::Task<ContentLoad<QVariantMap>> ContentService::loadPreface()
{
    QString error;
    if (auto record = readObject(kPreface, &error))
        co_return ContentLoad<QVariantMap>::success(std::move(*record));
    co_return ContentLoad<QVariantMap>::failure(error);
}

QCoro::Task<ContentLoad<QMap<QString, QVariantMap>>> ContentService::loadStagesIndex()
{
    using Result = ContentLoad<QMap<QString, QVariantMap>>;
    if (stagesCache())
        co_return Result::success(*stagesCache());

    QString error;
    const auto record = readObject(kStagesIndex, &error);
    if (!record)
        co_return Result::failure(error);

    QMap<QString, QVariantMap> stages;
    const QVariant all = record->value(QStringLiteral("stages"));
    if (!isNull(all)) {
        if (all.typeId() != QMetaType::QVariantMap)
            co_return Result::failure(QStringLiteral("\"stages\" is not an object"));
        const QVariantMap map = all.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            if (isNull(it.value())) {
                stages.insert(it.key(), {});
            } else if (it.value().typeId() == QMetaType::QVariantMap) {
                stages.insert(it.key(), it.value().toMap());
            } else {
                co_return Result::failure(QStringLiteral("stage summary \"%1\" is not an object").arg(it.key()));
            }
        }
    }
    stagesCache() = stages;
    co_return Result::success(std::move(stages));
}

QCoro::Task<ContentLoad<QList<QVariantMap>>> ContentService::loadLampsIndex()
{
    using Result = ContentLoad<QList<QVariantMap>>;
    if (lampsCache())
        co_return Result::success(*lampsCache());

    QString error;
    const auto record = readObject(kLampsIndex, &error);
    if (!record)
        co_return Result::failure(error);

    QList<QVariantMap> lamps;
    const QVariant all = record->value(QStringLiteral("lamps"));
    if (!isNull(all)) {
        if (all.typeId() != QMetaType::QVariantList)
            co_return Result::failure(QStringLiteral("\"lamps\" is not a list"));
        const QVariantList list = all.toList();
        lamps.reserve(list.size());
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (list.at(i).typeId() != QMetaType::QVariantMap)
                co_return Result::failure(QStringLiteral("lamp %1 is not an object").arg(i));
            lamps.append(list.at(i).toMap());
        }
    }
    lampsCache() = lamps;
    co_return Result::success(std::move(lamps));
}

void ContentService::clearCaches()
{
    stagesCache().reset();
    lampsCache().reset();
}

} // namespace pw
