/*
 * Keeps preferences in a vector, which holds the order for the file, and an index from key to
 * vector position; the two must change together. The constructor loads the file once, and the
 * typed getters go through find(), which hides set-aside values. A change updates memory first,
 * then rewrites the whole file through serialize() and save(), then emits changed(). Once load()
 * has set m_unavailable, saves to the file fail for the life of the object while memory still
 * takes changes.
 */
#include "preferences_store.h"

#include "protocol/json_text.h"
#include "logging.h"
#include "private_file.h"
#include "tolerant_json_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace pw {

using json = nlohmann::json;

namespace {

// The index holds keys as UTF-8, so a lookup by QString has to be converted here first.
std::string key8(const QString &key) { return key.toStdString(); }

// Taken when the library is loaded, that is when the program starts.
const QDateTime g_processStart = QDateTime::currentDateTimeUtc();

// A larger file is left as it is and the run works in memory: reading it
// would hold the start for long, and a hostile sync cannot make one (its
// answers are capped far below).
constexpr qint64 kMaxFileBytes = qint64(256) << 20;

void appendJsonString(std::string &out, const std::string &s)
{
    out.push_back('"');
    appendJsonEscaped(out, s);
    out.push_back('"');
}

} // namespace

PreferencesStore::PreferencesStore(QString filePath, QObject *parent) : QObject(parent), m_path(std::move(filePath))
{
    if (m_path.isEmpty())
        return;
    // Runs before load(), so leftovers are cleared even when the file itself turns out to be
    // unreadable. The cut-off is the program's start, which spares a copy written during this run.
    const int stale = removeStaleSaveCopies(m_path, processStart());
    if (stale > 0)
        qCDebug(lcPlatform).noquote() << "Removed" << stale << "stale save copies of" << m_path;
    load();
}

QDateTime PreferencesStore::processStart() { return g_processStart; }

int PreferencesStore::removeStaleSaveCopies(const QString &filePath, const QDateTime &before)
{
    return PrivateFile::removeStaleSaveCopies(filePath, before);
}

void PreferencesStore::load()
{
    QFile f(m_path);
    const QFileInfo info(m_path);
    // exists() follows links and is false for a link to nothing. The isSymLink() test keeps such a
    // link from passing as a first start without a file; it is reported further down instead.
    if (!info.exists() && !info.isSymLink())
        return;
    auto leaveAlone = [this](const QString &why) {
        // Someone else's permissions, a passing fault, something that is not
        // a file: never replace what could not be read, or a whole history
        // could go.
        m_unavailable = QStringLiteral("%1 cannot be read (%2)").arg(m_path, why);
        qCDebug(lcPlatform).noquote() << "Preferences file" << m_path << "cannot be read (" + why + "),"
                                      << "left as it is - changes are kept in memory for this run";
    };
    // A link is read through (the reader may keep the file elsewhere), but
    // only to a plain file: a device or a pipe would never end.
    if (!info.isFile())
        return leaveAlone(info.exists() ? QStringLiteral("not a plain file") : QStringLiteral("a link to nothing"));
    if (info.size() > kMaxFileBytes)
        return leaveAlone(QStringLiteral("larger than %1 bytes").arg(kMaxFileBytes));
    if (!f.open(QIODevice::ReadOnly))
        return leaveAlone(f.errorString());
    // The file can grow between the size check and this read. Asking for one byte more than the
    // limit shows that it is too large without reading the rest.
    const QByteArray bytes = f.read(kMaxFileBytes + 1);
    f.close();
    if (bytes.size() > kMaxFileBytes)
        return leaveAlone(QStringLiteral("larger than %1 bytes").arg(kMaxFileBytes));
    // It holds reading history and prayers: the reader's eyes only.
    if (!PrivateFile::restrictToOwner(m_path))
        qCDebug(lcPlatform).noquote() << "Preferences file" << m_path << "could not be made private to its owner";

    // A key and its value take at least a dozen bytes in the file.
    const size_t expected = size_t(std::min<qsizetype>(bytes.size() / 12, 1 << 20));
    // Only a hint to avoid regrowing: a file of 1200 bytes reserves room for 100 entries. The
    // upper bound keeps a large file that holds a few long texts from reserving far more than it
    // needs.
    m_entries.reserve(expected);
    m_index.reserve(expected);
    // A byte order mark (a file saved by a Windows editor) is not content.
    const qsizetype bom = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    // The reader works on pointers into bytes, so bytes must stay alive and unchanged until
    // readObject() is done.
    TolerantJsonReader reader(bytes.constBegin() + bom, bytes.constEnd());
    int setAside = 0;
    const bool ok = reader.readObject([&](TolerantJsonReader::Member &&m) {
        if (!m.aside.empty()) {
            ++setAside;
            qCDebug(lcPlatform).noquote() << "Preferences value of" << QString::fromStdString(m.key)
                                          << "is not text, number or boolean - set aside, the other values load";
        }
        putLoaded(std::move(m.key), std::move(m.value), std::move(m.aside), std::move(m.rawKey));
    });
    if (ok)
        return;
    // Members met before the fault may already have been stored by the callback. Dropping both
    // containers makes the store start empty instead of with part of the file.
    m_entries.clear();
    m_index.clear();
    const QString problem = reader.error();
    // Keep the unreadable file for inspection and start empty.
    const QString aside = m_path + QStringLiteral(".corrupt-") + QString::number(QDateTime::currentMSecsSinceEpoch());
    // QFile::rename does not overwrite an existing file; it returns false, so an earlier file set
    // aside under the same name survives. After a successful move m_unavailable stays empty, and
    // the next save creates a new file at m_path.
    const bool moved = QFile::rename(m_path, aside);
    qCDebug(lcPlatform).noquote() << "Preferences file" << m_path << "is unreadable (" + problem + "),"
                                  << (moved ? "moved aside to " + aside : QStringLiteral("could not be moved aside"))
                                  << "- starting empty";
    if (!moved) // writing over it would lose it
        m_unavailable = QStringLiteral("%1 is unreadable and could not be moved aside").arg(m_path);
}

// Unlike put(), this adds an entry for a repeated key instead of overwriting. Loading a=1, b=2,
// a=3 gives three entries, the first one hidden, with the index holding b at 1 and a at 2.
// serialize() then writes all three.
void PreferencesStore::putLoaded(std::string key, json value, std::string aside, std::string rawKey)
{
    const auto it = m_index.find(key);
    if (it != m_index.end()) {
        // The key again (written twice, or two broken texts that read the
        // same): the later value counts, as in any JSON reader; the earlier
        // one stays where it was in the file, unseen, and is written back.
        Entry &earlier = m_entries[it->second];
        earlier.hidden = true;
        // emplace() below does nothing for a key already present, so without this erase the index
        // would keep pointing at the hidden entry.
        m_index.erase(it);
        qCDebug(lcPlatform).noquote() << "Preferences key" << QString::fromStdString(key)
                                      << "appears more than once - the later value counts, the earlier is kept aside";
    }
    // The index entry comes first: it copies the key, which the next line moves away, and size()
    // is still the position that push_back() will fill.
    m_index.emplace(key, m_entries.size());
    m_entries.push_back(Entry{std::move(key), std::move(value), std::move(aside), std::move(rawKey), false});
}

// An existing key is changed where it stands, so it keeps its place in the file, and its rawKey
// stays, so it is written back with the same spelling. The empty aside passed by set() replaces a
// set-aside text, which makes the key visible to the typed getters again.
void PreferencesStore::put(std::string key, json value, std::string aside)
{
    const auto it = m_index.find(key);
    if (it != m_index.end()) {
        Entry &e = m_entries[it->second];
        e.value = std::move(value);
        e.aside = std::move(aside);
        return;
    }
    m_index.emplace(key, m_entries.size());
    m_entries.push_back(Entry{std::move(key), std::move(value), std::move(aside), {}, false});
}

// The same text as dump(1) of an ordered object: one key per line, values in
// their JSON form; a set-aside value exactly as it was read.
std::string PreferencesStore::serialize() const
{
    // Without this case an empty store would come out as an object with a blank line inside.
    if (m_entries.empty())
        return "{}";
    std::string out = "{\n";
    bool first = true;
    for (const Entry &e : m_entries) {
        if (!first)
            out.append(",\n");
        first = false;
        out.push_back(' ');
        // Written without added quotes, so rawKey must carry its own. Other keys are quoted and
        // escaped from their decoded form.
        if (!e.rawKey.empty())
            out.append(e.rawKey);
        else
            appendJsonString(out, e.key);
        out.append(": ");
        // The aside text is tested first because it takes precedence over whatever value the entry
        // holds.
        if (!e.aside.empty())
            out.append(e.aside);
        else if (e.value.is_string())
            appendJsonString(out, e.value.get_ref<const std::string &>());
        else
            out.append(e.value.dump());
    }
    out.append("\n}");
    return out;
}

Status PreferencesStore::save()
{
    // A store without a path has nothing to write and reports success, so the setters behave the
    // same in memory.
    if (m_path.isEmpty())
        return Status::success();
    auto failed = [this](const QString &why) {
        qCDebug(lcPlatform).noquote() << "Cannot write preferences:" << why;
        return Status::failure(QStringLiteral("Cannot write preferences: ") + why);
    };
    // Tested before anything touches the disk, so a file that load() could not read or move aside
    // is not replaced.
    if (!m_unavailable.isEmpty())
        return failed(m_unavailable + QStringLiteral("; kept in memory for this run"));
    const QString folder = QFileInfo(m_path).absolutePath();
    // A folder that already exists is accepted with the permissions it has; only a newly made one
    // is narrowed to its owner.
    if (!PrivateFile::makePrivateFolder(folder))
        return failed(QStringLiteral("cannot create the folder %1").arg(folder));
    const std::string text = serialize();
    // The view does not own its bytes, so text has to outlive this call.
    if (const Status saved = PrivateFile::save(m_path, QByteArrayView(text.data(), qsizetype(text.size()))); !saved)
        return failed(saved.error());
    return Status::success();
}

// Answers null both for a missing key and for a set-aside one, so callers need no test of their
// own. The pointer leads into m_entries and is good only until an entry is added or removed.
const PreferencesStore::Entry *PreferencesStore::find(const QString &key) const
{
    const auto it = m_index.find(key8(key));
    if (it == m_index.end())
        return nullptr;
    const Entry &e = m_entries[it->second];
    return e.aside.empty() ? &e : nullptr;
}

std::optional<QString> PreferencesStore::getString(const QString &key) const
{
    const Entry *e = find(key);
    if (!e || !e->value.is_string())
        return std::nullopt;
    const auto &s = e->value.get_ref<const std::string &>();
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

std::optional<QByteArray> PreferencesStore::getUtf8(const QString &key) const
{
    const Entry *e = find(key);
    if (!e || !e->value.is_string())
        return std::nullopt;
    const auto &s = e->value.get_ref<const std::string &>();
    return QByteArray(s.data(), qsizetype(s.size()));
}

std::optional<qint64> PreferencesStore::getInt(const QString &key) const
{
    const Entry *e = find(key);
    if (!e || !e->value.is_number_integer())
        return std::nullopt;
    // The JSON library keeps signed and unsigned integers as separate types, and
    // is_number_integer() accepts both. Each is therefore read in its own type before the
    // conversion to qint64.
    return e->value.is_number_unsigned() ? qint64(e->value.get<quint64>()) : e->value.get<qint64>();
}

std::optional<bool> PreferencesStore::getBool(const QString &key) const
{
    const Entry *e = find(key);
    if (!e || !e->value.is_boolean())
        return std::nullopt;
    return e->value.get<bool>();
}

std::optional<double> PreferencesStore::getDouble(const QString &key) const
{
    const Entry *e = find(key);
    // A stored integer is not a real: 3 answers nullopt here, while setDouble() with 3.0 is
    // written as 3.0 and keeps its type.
    if (!e || !e->value.is_number_float())
        return std::nullopt;
    return e->value.get<double>();
}

QVariant PreferencesStore::value(const QString &key) const
{
    const Entry *e = find(key);
    if (!e)
        return {};
    const json &v = e->value;
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>());
    if (v.is_boolean())
        return v.get<bool>();
    if (v.is_number_float())
        return v.get<double>();
    // Must come before the integer test, which is true for unsigned numbers as well.
    if (v.is_number_unsigned())
        return qint64(v.get<quint64>());
    if (v.is_number_integer())
        return v.get<qint64>();
    return {};
}

std::optional<QByteArray> PreferencesStore::storedJson(const QString &key) const
{
    // Uses the index directly, because find() would hide a set-aside value.
    const auto it = m_index.find(key8(key));
    if (it == m_index.end())
        return std::nullopt;
    const Entry &e = m_entries[it->second];
    const std::string text = e.aside.empty() ? e.value.dump() : e.aside;
    return QByteArray(text.data(), qsizetype(text.size()));
}

bool PreferencesStore::contains(const QString &key) const { return m_index.count(key8(key)) != 0; }

QStringList PreferencesStore::keys() const
{
    QStringList out;
    // Hidden entries are not in the index, so its size is the number of keys returned. The loop
    // walks the vector instead because the index has no order.
    out.reserve(qsizetype(m_index.size()));
    for (const Entry &e : m_entries) {
        if (!e.hidden)
            out.append(QString::fromStdString(e.key));
    }
    return out;
}

// The signal follows the save, so a slot that reads the store finds the new value. It is sent even
// when the save failed, since memory has changed, and also when the new value equals the old one.
Status PreferencesStore::set(const QString &key, json value)
{
    put(key8(key), std::move(value), {});
    const Status saved = save();
    Q_EMIT changed(key);
    return saved;
}

Status PreferencesStore::setString(const QString &key, const QString &value) { return set(key, value.toStdString()); }

Status PreferencesStore::setUtf8(const QString &key, const QByteArray &utf8)
{
    // The JSON writer refuses invalid UTF-8; plain ASCII needs no check.
    const bool ascii =
        std::all_of(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0x80) == 0; });
    const QByteArray valid = ascii ? utf8 : QString::fromUtf8(utf8).toUtf8();
    return set(key, std::string(valid.constData(), size_t(valid.size())));
}

Status PreferencesStore::setInt(const QString &key, qint64 value) { return set(key, json(std::int64_t(value))); }

Status PreferencesStore::setBool(const QString &key, bool value) { return set(key, value); }

Status PreferencesStore::setDouble(const QString &key, double value)
{
    // JSON has no form for NaN or infinity, and the library would write null. Refusing before
    // set() leaves the old value in place and sends no signal.
    if (!std::isfinite(value))
        return Status::failure(QStringLiteral("%1: not a finite number").arg(key));
    return set(key, json(value));
}

Status PreferencesStore::setValue(const QString &key, const QVariant &value)
{
    // The variant's own type decides, not what it could be converted to: the text "5" stays text,
    // and the int 5 becomes an integer. An unsupported type, an invalid variant included, fails
    // without changing the store.
    switch (value.typeId()) {
    case QMetaType::QString:
        return setString(key, value.toString());
    case QMetaType::Bool:
        return setBool(key, value.toBool());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return setInt(key, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return setDouble(key, value.toDouble());
    default:
        return Status::failure(QStringLiteral("%1: a %2 is not text, number or boolean")
                                   .arg(key, QString::fromLatin1(value.metaType().name())));
    }
}

Status PreferencesStore::remove(const QString &key)
{
    const auto it = m_index.find(key8(key));
    // Removing an absent key succeeds without a write or a signal.
    if (it == m_index.end())
        return Status::success();
    // Copied out first, because erasing the index entry invalidates the iterator.
    const size_t at = it->second;
    m_index.erase(it);
    m_entries.erase(m_entries.begin() + qsizetype(at));
    // Everything behind the gap has moved down by one. With a, b, c at 0, 1, 2, removing b puts c
    // at 1, and its index entry must follow. Hidden entries stay out of the index, or a lookup
    // could reach an earlier value.
    for (size_t i = at; i < m_entries.size(); ++i) {
        if (!m_entries[i].hidden)
            m_index[m_entries[i].key] = i;
    }
    const Status saved = save();
    Q_EMIT changed(key);
    return saved;
}

// Drops hidden and set-aside entries too, so the file becomes an empty object. One signal with an
// empty key stands for all of them; a listener that compares key names has to handle it as well.
Status PreferencesStore::clear()
{
    m_entries.clear();
    m_index.clear();
    const Status saved = save();
    Q_EMIT changed(QString());
    return saved;
}

} // namespace pw
