#include "config_file.h"

#include <QFile>
#include <QRegularExpression>

std::optional<QStringList> readConfigFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = path + QStringLiteral(": ") + file.errorString();
        return std::nullopt;
    }
    // A settings file is a few hundred bytes; a large one is a mistake.
    constexpr qint64 kMaxBytes = 64 * 1024;
    if (file.size() > kMaxBytes) {
        *error = path + QStringLiteral(": larger than 64 KB");
        return std::nullopt;
    }
    static const QRegularExpression setting(QStringLiteral(R"(^([a-z][a-z0-9-]*)\s*=\s*(.*?)\s*$)"));
    QStringList out;
    int lineNo = 0;
    while (!file.atEnd()) {
        ++lineNo;
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QRegularExpressionMatch m = setting.match(line);
        if (!m.hasMatch() || m.captured(1) == QLatin1String("config")) {
            *error = QStringLiteral("%1:%2: not a setting (name = value): %3").arg(path).arg(lineNo).arg(line);
            return std::nullopt;
        }
        out << QStringLiteral("--%1=%2").arg(m.captured(1), m.captured(2));
    }
    return out;
}

std::optional<QStringList> withConfigFile(const QStringList &args, QString *error)
{
    QStringList rest;
    QString path;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--config") && i + 1 < args.size()) {
            path = args.at(++i);
        } else if (a.startsWith(QLatin1String("--config="))) {
            path = a.mid(9);
        } else {
            rest << a;
        }
    }
    if (path.isEmpty())
        return args;
    std::optional<QStringList> settings = readConfigFile(path, error);
    if (!settings)
        return std::nullopt;
    return *settings + rest;
}
