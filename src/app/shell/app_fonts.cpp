#include "shell/app_fonts.h"

#include "content/asset_paths.h"
#include "platform/logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>

namespace pw::AppFonts {

QString besideProgram()
{
    // A build or a portable folder keeps the faces beside the program; an
    // installed program (bin/pathwend) finds them under share/pathwend/fonts.
    const QDir programDir(QCoreApplication::applicationDirPath());
    const QString beside = programDir.filePath(QStringLiteral("fonts"));
    const QString installed = programDir.filePath(QStringLiteral("../share/pathwend/fonts"));
    if (!QDir(beside).exists() && QDir(installed).exists())
        return QDir::cleanPath(installed);
    return beside;
}

void chooseDefaultFaceAsForLatin()
{
    if (!qEnvironmentVariableIsSet("FC_LANG"))
        qputenv("FC_LANG", "en");
}

int install(const QString &folder)
{
    // Text that names no family asks for the system's default, often a name
    // that only stands for a face ("Sans Serif" → DejaVu Sans). It keeps that
    // face for what it has (Latin) and draws its Chinese from the bundled sans,
    // not from whichever CJK face the font system ranks first (often a
    // Japanese one, whose forms differ).
    const QString systemDefault = QGuiApplication::font().family();
    const QString systemDefaultFace = QFontInfo(QGuiApplication::font()).family();
    QFont::insertSubstitutions(systemDefault, {systemDefaultFace, bundledSans(), QStringLiteral("Noto Sans CJK SC")});
    QFont::insertSubstitutions(body(), {bundledSans(), QStringLiteral("Noto Sans CJK SC"),
                                        QStringLiteral("Microsoft YaHei"), QStringLiteral("WenQuanYi Micro Hei")});
    QFont::insertSubstitutions(bundledSerif(), {QStringLiteral("Noto Serif CJK SC"), QStringLiteral("SimSun")});

    // Adding a face drops the fonts resolved so far (the default face looked
    // up above included), so every text is resolved again with the above.
    // Faces are added by file name, so the font engine maps the file instead
    // of a copy of it being read into memory. The icon font comes from the
    // folder's copy where it has one, else from the resources.
    const QDir dir(folder);
    const QString iconName = QFileInfo(AssetPaths::iconFont()).fileName();
    const QString iconFile = dir.filePath(iconName);
    if (!QFileInfo(iconFile).isFile() || QFontDatabase::addApplicationFont(iconFile) < 0)
        QFontDatabase::addApplicationFont(AssetPaths::iconFont());
    int added = 0;
    QStringList faces = dir.entryList({QStringLiteral("*.otf"), QStringLiteral("*.ttf")}, QDir::Files, QDir::Name);
    faces.removeAll(iconName);
    for (const QString &name : faces) {
        if (QFontDatabase::addApplicationFont(dir.filePath(name)) >= 0)
            ++added;
        else
            qCWarning(lcApp).noquote() << "A bundled face could not be read:" << dir.filePath(name);
    }
    return added;
}

} // namespace pw::AppFonts
