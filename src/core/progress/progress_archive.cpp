/*
 * Writes the reader's progress out as a JSON document and merges such a document back into the
 * preferences store. Export takes the read map and the prayers only if their codecs can read them.
 * Import first runs the whole document through parse, which fills a Parsed without touching the
 * store, and then merges read marks, day count, devotional pointers and prayers in that order.
 * Each part is stored separately, so a failure in a later part leaves the earlier ones merged. The
 * file functions add reading, writing and logging around the byte functions.
 */
#include "progress_archive.h"

#include "platform/app_context.h"
#include "platform/bounded_json.h"
#include "platform/logging.h"
#include "prayer/prayer_service.h"
#include "progress/access_service.h"
#include "protocol/pref_keys.h"
#include "protocol/read_map.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <nlohmann/json.hpp>
#include <limits>
#include <optional>

namespace pw {

namespace {

using json = nlohmann::ordered_json;

constexpr char kFormat[] = "pathwend-progress";
// The highest version parse accepts; it takes 1 up to this number, so raising it keeps older files
// readable.
constexpr int kVersion = 1;
// Also serves as a marker: isNotOurs looks for this prefix, so a refusal of the document must
// begin with it, and a read or store error must not.
const QString kNotOurs = QStringLiteral("not a progress file of this app: ");
// Compared with the key's length in UTF-8 bytes: 256 plain letters fit, but only 128 letters of
// two bytes each.
constexpr qsizetype kMaxKeyChars = 256;

const QString kReadMapKey = QString::fromLatin1(keys::kReadMap);
const QString kKeptReadMapPrefix = QString::fromLatin1(keys::kKeptReadMapPrefix);
const QString kDaysKey = QString::fromLatin1(keys::kDevotionalDays);
// Pointer and the local date it was last moved on, one pair per list.
const QString kPointerPairs[2][2] = {
    {QString::fromLatin1(keys::kDevotionalPtr), QString::fromLatin1(keys::kDevotionalDate)},
    {QString::fromLatin1(keys::kDevotionalSunPtr), QString::fromLatin1(keys::kDevotionalSunDate)},
};

Result<ImportReport> notOurs(const QString &why) { return Result<ImportReport>::failure(kNotOurs + why); }

// The value must already be known to be a string; get throws on another type.
QString qs(const nlohmann::json &j) { return QString::fromStdString(j.get<std::string>()); }

// The devotional dates are written unpadded ("2026-3-5").
QDate devotionalDate(const QString &text) { return QDate::fromString(text, QStringLiteral("yyyy-M-d")); }

// The count and its date travel together because the date alone decides, on import, which pointer
// wins. The date stays as text so that it is stored just as the file wrote it.
struct Pointer
{
    qint64 ptr = 0;
    QString date;
};

// What parse found in the document. An empty map, list or optional means the document had nothing
// for that part, and importBytes then leaves the stored one alone.
struct Parsed
{
    ReadMap marks;
    std::optional<qint64> days;
    // Indexed like kPointerPairs, so both must keep the same order.
    std::optional<Pointer> pointers[2];
    QList<Prayer> prayers;
};

// Every value is checked before anything is written, so a file with one bad
// value changes nothing.
Result<Parsed> parse(const QByteArray &bytes)
{
    using R = Result<Parsed>;
    // Held to the size cap and to 64 levels before anything is built.
    Result<nlohmann::json> parsed = BoundedJson::parse(bytes, ProgressArchive::kMaxFileBytes);
    if (!parsed)
        return R::failure(kNotOurs + parsed.error());
    const nlohmann::json &doc = parsed.value();
    if (!doc.is_object())
        return R::failure(kNotOurs + QStringLiteral("not a JSON object"));
    const auto format = doc.find("format");
    if (format == doc.end() || !format->is_string() || format->get<std::string>() != kFormat)
        return R::failure(kNotOurs + QStringLiteral("\"format\" is not \"%1\"").arg(QLatin1String(kFormat)));
    const auto version = doc.find("version");
    if (version == doc.end() || !version->is_number_integer() || version->get<qint64>() < 1 ||
        version->get<qint64>() > kVersion)
        return R::failure(kNotOurs + QStringLiteral("unknown \"version\""));

    Parsed out;
    // A missing or null part is skipped, not refused: a document with only "format" and "version"
    // is valid and changes nothing.
    if (const auto map = doc.find("read_map"); map != doc.end() && !map->is_null()) {
        if (!map->is_object())
            return R::failure(kNotOurs + QStringLiteral("\"read_map\" is not an object"));
        out.marks.reserve(qsizetype(map->size()));
        for (const auto &[key, value] : map->items()) {
            if (key.empty() || qsizetype(key.size()) > kMaxKeyChars)
                return R::failure(kNotOurs + QStringLiteral("a read mark with an empty or overlong key"));
            // A time with a fraction is refused here, although ReadMap::decode would cut it. An
            // integer above the signed 64-bit range turns negative in the conversion and is
            // refused as well.
            if (!value.is_number_integer() || value.get<qint64>() < 0)
                return R::failure(
                    kNotOurs + QStringLiteral("the read mark \"%1\" is not a time").arg(QString::fromStdString(key)));
            out.marks.mark(QString::fromStdString(key), value.get<qint64>());
        }
    }
    if (const auto dev = doc.find("devotional"); dev != doc.end() && !dev->is_null()) {
        if (!dev->is_object())
            return R::failure(kNotOurs + QStringLiteral("\"devotional\" is not an object"));
        if (const auto days = dev->find(kDaysKey.toStdString()); days != dev->end()) {
            if (!days->is_number_integer() || days->get<qint64>() < 0)
                return R::failure(kNotOurs + QStringLiteral("\"devotional_days\" is not a count"));
            out.days = days->get<qint64>();
        }
        for (int i = 0; i < 2; ++i) {
            const auto ptr = dev->find(kPointerPairs[i][0].toStdString());
            const auto date = dev->find(kPointerPairs[i][1].toStdString());
            // Both halves missing means no pointer was exported. One half without the other
            // refuses the document, since a pointer without its date could not be merged.
            if (ptr == dev->end() && date == dev->end())
                continue;
            // The order of the tests matters: the iterators are compared with end() before they
            // are read, and the date is known to be a string before qs converts it.
            if (ptr == dev->end() || date == dev->end() || !ptr->is_number_integer() || ptr->get<qint64>() < 0 ||
                !date->is_string() || !devotionalDate(qs(*date)).isValid())
                return R::failure(kNotOurs +
                                  QStringLiteral("\"%1\" without a valid count and date").arg(kPointerPairs[i][0]));
            out.pointers[i] = Pointer{ptr->get<qint64>(), qs(*date)};
        }
    }
    if (const auto prayers = doc.find("prayers"); prayers != doc.end() && !prayers->is_null()) {
        // The prayer list's own codec checks every field's type.
        const std::string text = prayers->dump();
        const auto list = PrayerService::decode(QByteArray(text.data(), qsizetype(text.size())));
        if (!list)
            return R::failure(kNotOurs + QStringLiteral("\"prayers\" is not a list of prayers"));
        out.prayers = *list;
    }
    return R::success(std::move(out));
}

// Same words, date and status: the same prayer, whatever its id.
QString prayerIdentity(const Prayer &p)
{
    // The separator (U+001F) keeps neighbouring fields apart: title "ab" with content "c" differs
    // from title "a" with content "bc".
    return p.title() + QChar(0x1f) + p.content() + QChar(0x1f) + p.category() + QChar(0x1f) + p.status() + QChar(0x1f) +
           p.date();
}

} // namespace

QByteArray ProgressArchive::exportBytes(const PreferencesStore &prefs, qint64 nowMs)
{
    // The ordered JSON type keeps the order of insertion, so "format" and "version" stand at the
    // top of the file.
    json doc = json::object();
    doc["format"] = kFormat;
    doc["version"] = kVersion;
    doc["exported_at"] = nowMs;

    json marks = json::object();
    if (const auto text = prefs.getUtf8(kReadMapKey)) {
        // A stored map that does not decode is exported as an empty object, and the rest of the
        // export goes on.
        if (const auto map = ReadMap::decode(*text)) {
            for (const ReadMap::Entry &e : map->entries())
                marks[e.key.toStdString()] = e.ms;
        }
    }
    doc["read_map"] = std::move(marks);

    json dev = json::object();
    if (const auto days = prefs.getInt(kDaysKey))
        dev[kDaysKey.toStdString()] = *days;
    for (const auto &pair : kPointerPairs) {
        const auto ptr = prefs.getInt(pair[0]);
        const auto date = prefs.getString(pair[1]);
        // Written only as a pair, because parse refuses a document that holds one half.
        if (ptr && date) {
            dev[pair[0].toStdString()] = *ptr;
            dev[pair[1].toStdString()] = date->toStdString();
        }
    }
    doc["devotional"] = std::move(dev);

    json prayers = json::array();
    if (const auto text = prefs.getUtf8(PrayerService::storeKey())) {
        // The stored text is parsed again as it is, so the entries go out as stored, without
        // passing through Prayer objects.
        if (PrayerService::decode(*text)) // only a list that reads back
            prayers = json::parse(text->constBegin(), text->constEnd(), nullptr, false);
    }
    doc["prayers"] = prayers.is_discarded() ? json::array() : std::move(prayers);

    const std::string s = doc.dump(1);
    return QByteArray(s.data(), qsizetype(s.size())) + '\n';
}

Result<ImportReport> ProgressArchive::importBytes(AppContext &ctx, const QByteArray &bytes)
{
    PreferencesStore &prefs = *ctx.prefs;
    using R = Result<ImportReport>;
    Result<Parsed> parsed = parse(bytes);
    if (!parsed)
        return R::failure(parsed.error());
    const Parsed &in = parsed.value();
    ImportReport report;

    // Read marks: a stored map that cannot be read is kept aside first, as a
    // new mark does, so the import never wipes a history.
    ReadMap map;
    // Separates "no map yet" from "a map that cannot be read"; both start the merge from an empty
    // map, but only the second has something to keep aside.
    bool unreadable = false;
    if (const auto text = prefs.getUtf8(kReadMapKey)) {
        if (auto stored = ReadMap::decode(*text))
            map = std::move(*stored);
        else
            unreadable = true;
    } else {
        // The key exists but gave no text, so its value counts as unreadable, not as missing.
        unreadable = prefs.contains(kReadMapKey);
    }
    for (const ReadMap::Entry &e : in.marks.entries()) {
        // With 1000 stored, a file time of 1500 replaces it and counts as updated, while 1000 or
        // 900 is passed over. Importing the same file again therefore finds nothing to change.
        const std::optional<qint64> have = map.value(e.key);
        if (!have)
            ++report.sectionsAdded;
        else if (*have < e.ms)
            ++report.marksUpdated;
        else
            continue;
        map.mark(e.key, e.ms);
    }
    // When no mark changed, the stored map is not written at all, and an unreadable one stays
    // where it is.
    if (report.sectionsAdded + report.marksUpdated > 0) {
        if (unreadable) {
            QVariant stored = prefs.value(kReadMapKey);
            // With no usable value under the key, its stored JSON text is kept instead.
            if (!stored.isValid())
                stored = QString::fromUtf8(prefs.storedJson(kReadMapKey).value_or(QByteArray()));
            QString keep = kKeptReadMapPrefix + QString::number(ctx.clock->nowMs());
            // A key already taken gets a suffix starting at 2, such as "_2" and then "_3", so an
            // earlier kept map is not overwritten.
            for (int n = 2; prefs.contains(keep); ++n)
                keep = kKeptReadMapPrefix + QString::number(ctx.clock->nowMs()) + QLatin1Char('_') + QString::number(n);
            // Has to succeed before the new map is written below, since that write replaces the
            // unreadable value.
            if (const Status kept = prefs.setValue(keep, stored); !kept)
                return R::failure(kept.error());
        }
        if (const Status saved = prefs.setUtf8(kReadMapKey, map.encode()); !saved)
            return R::failure(saved.error());
    }

    // A missing count is taken as 0. With 12 stored, a file count of 9 changes nothing and 15 is
    // written.
    if (in.days && *in.days > prefs.getInt(kDaysKey).value_or(0)) {
        if (const Status saved = prefs.setInt(kDaysKey, *in.days); !saved)
            return R::failure(saved.error());
    }
    for (int i = 0; i < 2; ++i) {
        if (!in.pointers[i])
            continue;
        const auto storedDate = prefs.getString(kPointerPairs[i][1]);
        const QDate have = storedDate ? devotionalDate(*storedDate) : QDate();
        // Compared as dates, not as text: "2026-3-12" is later than "2026-3-5" but sorts before
        // it. On equal dates the stored pointer stays, and a missing or unreadable stored date
        // lets the file's pointer in.
        if (have.isValid() && have >= devotionalDate(in.pointers[i]->date))
            continue;
        // The count goes first and the date last: if the date cannot be saved, the old one still
        // stands, and a repeated import takes this pointer again.
        if (const Status saved = prefs.setInt(kPointerPairs[i][0], in.pointers[i]->ptr); !saved)
            return R::failure(saved.error());
        if (const Status saved = prefs.setString(kPointerPairs[i][1], in.pointers[i]->date); !saved)
            return R::failure(saved.error());
    }

    if (!in.prayers.isEmpty()) {
        const auto text = prefs.getUtf8(PrayerService::storeKey());
        const auto storedList = text ? PrayerService::decode(*text) : std::optional<QList<Prayer>>(QList<Prayer>{});
        // The marks, the day count and the pointers have been merged by now, so this failure
        // leaves out only the prayers.
        if (!storedList && prefs.contains(PrayerService::storeKey()))
            return R::failure(QStringLiteral("the stored prayer list cannot be read; prayers not imported"));
        QList<Prayer> list = storedList.value_or(QList<Prayer>{});
        QSet<QString> seen;
        qint64 next = 0;
        // The fixed prayers take part in both checks, so a copy of one is not added and new ids
        // start above theirs too. If the highest id is 7, the first new prayer gets 8; an id that
        // is not a number counts as 0.
        for (const Prayer &p : PrayerService::fixedPrayers() + list) {
            seen.insert(prayerIdentity(p));
            next = std::max(next, p.id().toLongLong());
        }
        for (const Prayer &p : in.prayers) {
            // A prayer with a blank title is passed over silently and does not fail the import.
            if (p.title().trimmed().isEmpty() || seen.contains(prayerIdentity(p)))
                continue;
            // Recorded at once, so a prayer that stands twice in the file is added once.
            seen.insert(prayerIdentity(p));
            // The id from the file is dropped, since it may already belong to another prayer in
            // this store.
            list.append(Prayer(QString::number(++next), p.title(), p.content(), p.category(), p.status(), p.date()));
            ++report.prayersAdded;
        }
        if (report.prayersAdded > 0) {
            if (const Status saved = prefs.setUtf8(PrayerService::storeKey(), PrayerService::encode(list)); !saved)
                return R::failure(saved.error());
        }
    }
    return R::success(report);
}

Result<int> ProgressArchive::exportToFile(const AppContext &ctx, const QString &path)
{
    using R = Result<int>;
    const QByteArray bytes = exportBytes(*ctx.prefs, ctx.clock->nowMs());
    // Written beside the target and renamed over it: never half a file, and
    // a symbolic link at the path is replaced, not written through.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return R::failure(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    // Set while the file is still empty, before any progress is written into it.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The target is replaced only by commit, so a short write leaves an existing file at the path
    // as it was.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        // Read before cancelWriting, so that call cannot change the reason reported.
        const QString why = file.errorString();
        file.cancelWriting();
        return R::failure(QStringLiteral("cannot write %1: %2").arg(path, why));
    }
    // exportBytes returns only the bytes, so the map is decoded again for the count. A missing or
    // unreadable map gives 0, matching the empty "read_map" in the file.
    const auto text = ctx.prefs->getUtf8(kReadMapKey);
    const auto map = text ? ReadMap::decode(*text) : std::nullopt;
    return R::success(map ? int(map->size()) : 0);
}

Result<ImportReport> ProgressArchive::importFromFile(AppContext &ctx, const QString &path)
{
    using R = Result<ImportReport>;
    QFile file(path);
    // Tested before the size, so a missing path or a directory is reported as a read problem, for
    // which isNotOurs answers false; the size refusal below answers true.
    if (!QFileInfo(path).isFile())
        return R::failure(QStringLiteral("%1: no such file (or not a regular file)").arg(path));
    if (file.size() > kMaxFileBytes)
        return notOurs(QStringLiteral("larger than %1 bytes").arg(kMaxFileBytes));
    if (!file.open(QIODevice::ReadOnly))
        return R::failure(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    // Read at most one byte past the cap: a file that grew meanwhile is refused too.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    Result<ImportReport> done = importBytes(ctx, bytes);
    if (done)
        qCInfo(lcProgress).noquote() << "Progress imported:" << done.value().sectionsAdded << "sections added,"
                                     << done.value().marksUpdated << "marks moved later," << done.value().prayersAdded
                                     << "prayers added";
    else
        qCInfo(lcProgress).noquote() << "Progress not imported:" << done.error();
    return done;
}

bool ProgressArchive::isNotOurs(const QString &reason) { return reason.startsWith(kNotOurs); }

} // namespace pw
