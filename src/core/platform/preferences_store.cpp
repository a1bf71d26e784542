#include "preferences_store.h"

#include "json_text.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

namespace pw {

using ojson = nlohmann::ordered_json;

namespace {

std::string key8(const QString &key) { return key.toStdString(); }

bool isScalar(const ojson &v)
{
    return v.is_string() || v.is_boolean() || v.is_number();
}

void appendJsonString(std::string &out, const std::string &s)
{
    out.push_back('"');
    appendJsonEscaped(out, s);
    out.push_back('"');
}

// The same text as dump(1): one key per line, values in their JSON form.
std::string serialize(const ojson &values)
{
    if (values.empty())
        return "{}";
    std::string out = "{\n";
    bool first = true;
    for (const auto &[k, v] : values.items()) {
        if (!first)
            out.append(",\n");
        first = false;
        out.push_back(' ');
        appendJsonString(out, k);
        out.append(": ");
        if (v.is_string())
            appendJsonString(out, v.get_ref<const std::string &>());
        else
            out.append(v.dump());
    }
    out.append("\n}");
    return out;
}

} // namespace

PreferencesStore::PreferencesStore(QString filePath, QObject *parent)
    : QObject(parent), m_path(std::move(filePath))
{
    if (!m_path.isEmpty())
        load();
}

void PreferencesStore::load()
{
    QFile f(m_path);
    if (!f.exists())
        return;
    QString problem;
    if (!f.open(QIODevice::ReadOnly)) {
        problem = f.errorString();
    } else {
        const QByteArray bytes = f.readAll();
        f.close();
        try {
            ojson doc = ojson::parse(bytes.constBegin(), bytes.constEnd());
            if (!doc.is_object()) {
                problem = QStringLiteral("top level is not an object");
            } else {
                for (const auto &[k, v] : doc.items()) {
                    if (!isScalar(v)) {
                        problem = QStringLiteral("value of \"%1\" is not text, number or boolean")
                                      .arg(QString::fromStdString(k));
                        break;
                    }
                }
                if (problem.isEmpty()) {
                    m_values = std::move(doc);
                    return;
                }
            }
        } catch (const std::exception &e) {
            problem = QString::fromUtf8(e.what());
        }
    }
    // Keep the unreadable file for inspection and start empty.
    const QString aside = m_path + QStringLiteral(".corrupt-")
        + QString::number(QDateTime::currentMSecsSinceEpoch());
    const bool moved = QFile::rename(m_path, aside);
    qDebug().noquote() << "Preferences file" << m_path << "is unreadable (" + problem + "),"
                       << (moved ? "moved aside to " + aside : QStringLiteral("could not be moved aside"))
                       << "- starting empty";
    m_values = ojson::object();
}

bool PreferencesStore::save()
{
    if (m_path.isEmpty())
        return true;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly)) {
        qDebug().noquote() << "Cannot write preferences:" << f.errorString();
        return false;
    }
    const std::string text = serialize(m_values);
    f.write(text.data(), qint64(text.size()));
    if (!f.commit()) {
        qDebug().noquote() << "Cannot write preferences:" << f.errorString();
        return false;
    }
    return true;
}

std::optional<QString> PreferencesStore::getString(const QString &key) const
{
    auto it = m_values.find(key8(key));
    if (it == m_values.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

std::optional<QByteArray> PreferencesStore::getUtf8(const QString &key) const
{
    auto it = m_values.find(key8(key));
    if (it == m_values.end() || !it->is_string())
        return std::nullopt;
    const auto &s = it->get_ref<const std::string &>();
    return QByteArray(s.data(), qsizetype(s.size()));
}

std::optional<qint64> PreferencesStore::getInt(const QString &key) const
{
    auto it = m_values.find(key8(key));
    if (it == m_values.end() || !(it->is_number_integer()))
        return std::nullopt;
    return it->is_number_unsigned() ? qint64(it->get<quint64>()) : it->get<qint64>();
}

std::optional<bool> PreferencesStore::getBool(const QString &key) const
{
    auto it = m_values.find(key8(key));
    if (it == m_values.end() || !it->is_boolean())
        return std::nullopt;
    return it->get<bool>();
}

std::optional<double> PreferencesStore::getDouble(const QString &key) const
{
    auto it = m_values.find(key8(key));
    if (it == m_values.end() || !it->is_number_float())
        return std::nullopt;
    return it->get<double>();
}

QVariant PreferencesStore::value(const QString &key) const
{
    auto it = m_values.find(key8(key));
    if (it == m_values.end())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    if (it->is_boolean())
        return it->get<bool>();
    if (it->is_number_float())
        return it->get<double>();
    if (it->is_number_unsigned())
        return qint64(it->get<quint64>());
    if (it->is_number_integer())
        return it->get<qint64>();
    return {};
}

bool PreferencesStore::contains(const QString &key) const
{
    return m_values.contains(key8(key));
}

QStringList PreferencesStore::keys() const
{
    QStringList out;
    out.reserve(int(m_values.size()));
    for (const auto &[k, v] : m_values.items())
        out.append(QString::fromStdString(k));
    return out;
}

bool PreferencesStore::set(const QString &key, ojson value)
{
    m_values[key8(key)] = std::move(value);
    const bool ok = save();
    Q_EMIT changed(key);
    return ok;
}

bool PreferencesStore::setString(const QString &key, const QString &value)
{
    return set(key, value.toStdString());
}

bool PreferencesStore::setUtf8(const QString &key, const QByteArray &utf8)
{
    // The JSON writer refuses invalid UTF-8; plain ASCII needs no check.
    const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0x80) == 0; });
    const QByteArray valid = ascii ? utf8 : QString::fromUtf8(utf8).toUtf8();
    return set(key, std::string(valid.constData(), size_t(valid.size())));
}

bool PreferencesStore::setInt(const QString &key, qint64 value)
{
    return set(key, ojson(std::int64_t(value)));
}

bool PreferencesStore::setBool(const QString &key, bool value) { return set(key, value); }

bool PreferencesStore::setDouble(const QString &key, double value)
{
    return set(key, ojson(value));
}

bool PreferencesStore::setValue(const QString &key, const QVariant &value)
{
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
        return false;
    }
}

bool PreferencesStore::remove(const QString &key)
{
    if (m_values.erase(key8(key)) == 0)
        return true;
    const bool ok = save();
    Q_EMIT changed(key);
    return ok;
}

bool PreferencesStore::clear()
{
    m_values = ojson::object();
    const bool ok = save();
    Q_EMIT changed(QString());
    return ok;
}

} // namespace pw
