#pragma once

#include <QByteArray>
#include <QString>
#include "result.h"

namespace pw {

// Read-only access to the files shipped with the application. Asset paths are
// written as the handbook names them ("assets/data/index.json"); the bundle
// maps them under its root, which is the compiled-in ":/assets" in the app and
// any folder in tests or for the content tool.
class AssetBundle
{
  public:
    explicit AssetBundle(QString root = QStringLiteral(":/assets"));
    virtual ~AssetBundle() = default;

    const QString &root() const { return m_root; }
    QString resolve(const QString &assetPath) const;

    // The whole file, or the reason it cannot be read.
    virtual Result<QByteArray> read(const QString &assetPath) const;

  private:
    QString m_root;
};

} // namespace pw
