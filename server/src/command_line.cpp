/*
 * Shared command-line plumbing: option setup, parsing, and opening the database the options name.
 * A command calls addCommonOptions() before parse(), then reads values through databaseLocation(),
 * openDatabase() or intOption(). Problems in parsing or opening are printed here, so callers only
 * have to stop.
 */
#include "command_line.h"

#include <QDateTime>

#include <cstdlib>

namespace cli {

const QString kDefaultDatabase = QStringLiteral("pathwend-server.sqlite");

QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}
QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

QString isoTime(qint64 ms)
{
    // Zero and negative values count as "no time"; 1000 gives 1970-01-01T00:00:01Z.
    return ms <= 0 ? QStringLiteral("-") : QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODate);
}

void addCommonOptions(QCommandLineParser &p)
{
    p.addOption({"database",
                 "SQLite file or postgresql:// URL (default $PATHWEND_DATABASE or " + kDefaultDatabase + ").",
                 "database"});
    p.addOption(
        {"releases", "Folder of release packages served by the server (default: releases).", "dir", "releases"});
    p.addHelpOption();
}

QString databaseLocation(const QCommandLineParser &p)
{
    if (p.isSet("database"))
        return p.value("database");
    // An empty variable counts as unset and falls through to the default file.
    const QString env = qEnvironmentVariable("PATHWEND_DATABASE");
    return env.isEmpty() ? kDefaultDatabase : env;
}

std::unique_ptr<Database> openDatabase(const QCommandLineParser &p)
{
    QString error;
    std::unique_ptr<Database> db = Database::open(databaseLocation(p), &error);
    if (!db)
        err() << "pathwend-server: cannot open the database: " << error << Qt::endl;
    return db;
}

bool parse(QCommandLineParser &p, QStringList args, const QString &command)
{
    // QCommandLineParser::parse() takes the first element for the program name and skips it;
    // without this the command's first argument would be lost.
    args.prepend(QStringLiteral("pathwend-server ") + command);
    if (!p.parse(args)) {
        err() << "pathwend-server " << command << ": " << p.errorText() << Qt::endl;
        return false;
    }
    // Unlike process(), parse() doesn't act on --help itself.
    if (p.isSet("help")) {
        out() << p.helpText();
        out().flush();
        ::exit(0);
    }
    return true;
}

std::optional<qint64> intOption(const QCommandLineParser &p, const char *name, qint64 min, qint64 max)
{
    bool ok = false;
    // An option with neither a value nor a default reads as empty, which fails the conversion and
    // gives nullopt.
    const qint64 v = p.value(name).toLongLong(&ok);
    if (!ok || v < min || v > max)
        return std::nullopt;
    return v;
}

} // namespace cli
