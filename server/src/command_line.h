#pragma once
// What the server's commands share: their output streams, the options every
// command takes (the database, the releases folder) and how they are read.

#include "database.h"

#include <QCommandLineParser>
#include <QString>
#include <QTextStream>

#include <memory>
#include <optional>

namespace cli {

QTextStream &out();
QTextStream &err();
// An ISO 8601 UTC time, or "-" for none.
QString isoTime(qint64 ms);
// --database and --releases, and --help.
void addCommonOptions(QCommandLineParser &p);
// --database, else $PATHWEND_DATABASE, else the default SQLite file.
QString databaseLocation(const QCommandLineParser &p);
// Opens (and migrates) the database, or says why not on standard error.
std::unique_ptr<Database> openDatabase(const QCommandLineParser &p);
// Parses `args` (the words after the command) or prints the problem; --help prints and exits.
bool parse(QCommandLineParser &p, QStringList args, const QString &command);
// The option's integer value when it lies within [min, max].
std::optional<qint64> intOption(const QCommandLineParser &p, const char *name, qint64 min, qint64 max);

} // namespace cli
