#pragma once

#include <QString>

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
// The stage files are "assets/data/stage_NN.json": see stageFilePath.
inline QString iconFont() { return QStringLiteral(":/assets/fonts/MaterialIconsOutlined-Regular.ttf"); }

} // namespace AssetPaths

} // namespace pw
