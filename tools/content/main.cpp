// pathwend-content: a tool for the handbook's editors.
//
//   pathwend-content parse [FILE]   the parse of one section text (UTF-8, FILE or
//                                   standard input) as one JSON object
//   pathwend-content check [DIR]    checks a handbook folder (an assets folder
//                                   holding data/ and images/, or a data folder);
//                                   without DIR, the handbook built into the tool

#include "content/content_tool.h"
#include "content/section_parser.h"
#include "platform/asset_bundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {

// A data folder given on its own: "assets/data/x" is read from DIR/x and the
// images from the folder "images" next to it.
class DataFolderBundle : public pw::AssetBundle
{
  public:
    explicit DataFolderBundle(const QString &dataDir)
        : pw::AssetBundle(QFileInfo(dataDir).absolutePath()), m_data(dataDir)
    {
    }
    pw::Result<QByteArray> read(const QString &assetPath) const override
    {
        const QString prefix = QStringLiteral("assets/data/");
        if (!assetPath.startsWith(prefix))
            return pw::AssetBundle::read(assetPath);
        QFile f(QDir(m_data).filePath(assetPath.mid(prefix.size())));
        if (!f.open(QIODevice::ReadOnly))
            return pw::Result<QByteArray>::failure(
                QStringLiteral("Unable to load asset: %1 (%2)").arg(assetPath, f.errorString()));
        return pw::Result<QByteArray>::success(f.readAll());
    }

  private:
    QString m_data;
};

int usage()
{
    std::fputs("usage: pathwend-content parse [FILE]\n"
               "       pathwend-content check [DIR]\n",
               stderr);
    return 2;
}

int parse(const QStringList &args)
{
    QFile in;
    if (args.isEmpty() || args.first() == QLatin1String("-")) {
        if (!in.open(stdin, QIODevice::ReadOnly)) {
            std::fputs("pathwend-content: cannot read standard input\n", stderr);
            return 2;
        }
    } else {
        in.setFileName(args.first());
        if (!in.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "pathwend-content: %s: %s\n", qPrintable(args.first()), qPrintable(in.errorString()));
            return 2;
        }
    }
    const QString text = QString::fromUtf8(in.readAll());
    const QByteArray json = pw::parsedSectionJson(pw::SectionParser::_parseAll(text)) + '\n';
    std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
    return 0;
}

int check(const QStringList &args)
{
    std::unique_ptr<pw::AssetBundle> bundle;
    if (args.isEmpty()) {
        bundle = std::make_unique<pw::AssetBundle>(QStringLiteral(":/assets"));
    } else {
        const QDir dir(args.first());
        if (!dir.exists()) {
            std::fprintf(stderr, "pathwend-content: %s: no such folder\n", qPrintable(args.first()));
            return 2;
        }
        if (!dir.exists(QStringLiteral("data")) && dir.exists(QStringLiteral("index.json")))
            bundle = std::make_unique<DataFolderBundle>(dir.absolutePath());
        else
            bundle = std::make_unique<pw::AssetBundle>(dir.absolutePath());
    }
    const QList<pw::HandbookProblem> problems = pw::checkHandbook(*bundle);
    for (const pw::HandbookProblem &p : problems) {
        const QByteArray line = p.line().toUtf8() + '\n';
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    }
    return problems.isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    if (args.size() > 1)
        return usage();
    if (command == QLatin1String("parse"))
        return parse(args);
    if (command == QLatin1String("check"))
        return check(args);
    return usage();
}
