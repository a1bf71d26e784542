#pragma once

#include <QString>
#include <QStringList>

namespace pw {

// Where the bundled files are, in one place. Paths are asset paths as the
// AssetBundle takes them ("assets/data/..."); the bundle compiled into the
// programs is the Qt resource ":/assets".
namespace AssetPaths {

inline QString bundleRoot() { return QStringLiteral(":/assets"); }
inline QString index() { return QStringLiteral("assets/data/index.json"); }
inline QString preface() { return QStringLiteral("assets/data/preface.json"); }
inline QString conclusion() { return QStringLiteral("assets/data/conclusion.json"); }
inline QString stagesIndex() { return QStringLiteral("assets/data/stages_index.json"); }
inline QString lampsIndex() { return QStringLiteral("assets/data/lamps_index.json"); }
// The file of the stage numbered `number` as its id gives it ("03", "123"):
// "assets/data/stage_03.json". stageFilePath turns a stage id into the number.
inline QString stageFile(const QString &number)
{
    return QStringLiteral("assets/data/stage_") + number + QStringLiteral(".json");
}
// The pictures the handbook check expects in the bundle.
inline QStringList images()
{
    return {QStringLiteral("assets/images/footprint_icon.png"), QStringLiteral("assets/images/logo_walker.png")};
}
inline QString iconFont() { return QStringLiteral(":/assets/fonts/MaterialIconsOutlined-Regular.otf"); }

} // namespace AssetPaths

} // namespace pw
