/*
 * Maps asset names to paths under one root and reads them whole. The constructor trims the root's
 * trailing slashes, so resolve() can join with one.
 */
#include "asset_bundle.h"

#include <QFile>

namespace pw {

AssetBundle::AssetBundle(QString root) : m_root(std::move(root))
{
    while (m_root.size() > 1 && m_root.endsWith(u'/'))
        m_root.chop(1);
}

QString AssetBundle::resolve(const QString &assetPath) const
{
    QString rel = assetPath;
    // The slash goes first, or the prefix test below would miss "/assets/data/index.json", which
    // becomes "data/index.json".
    if (rel.startsWith(u'/'))
        rel.remove(0, 1);
    if (rel.startsWith(QLatin1String("assets/")))
        rel.remove(0, 7);
    return m_root + u'/' + rel;
}

Result<QByteArray> AssetBundle::read(const QString &assetPath) const
{
    QFile f(resolve(assetPath));
    if (!f.open(QIODevice::ReadOnly))
        return Result<QByteArray>::failure(
            QStringLiteral("Unable to load asset: %1 (%2)").arg(assetPath, f.errorString()));
    return Result<QByteArray>::success(f.readAll());
}

} // namespace pw
