#pragma once
// The server's settings file (`serve --config FILE`): one `name = value` a
// line, named as the command's long options; `#` starts a comment line. The
// settings become options placed before the command line's, so an option
// given on the command line wins.

#include <QString>
#include <QStringList>

#include <optional>

// `--name=value` for each setting of the file at `path`, in file order;
// nullopt with `error` set when it cannot be read or a line is not a setting.
[[nodiscard]] std::optional<QStringList> readConfigFile(const QString &path, QString *error);

// `args` (the command's words) with the settings of a `--config FILE` or
// `--config=FILE` among them put in front, and the --config word removed;
// unchanged when there is none. nullopt with `error` set when the file fails.
[[nodiscard]] std::optional<QStringList> withConfigFile(const QStringList &args, QString *error);
