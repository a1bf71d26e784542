#include "content/asset_paths.h"
#include "models/app_root_model.h"
#include "models/main_screen_model.h"
#include "platform/app_context.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

Q_IMPORT_QML_PLUGIN(PathwendPlugin)

// Hooks the screen tests use to reach the platform stand-ins.
class TestSupport : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString shotsDir READ shotsDir CONSTANT)
public:
    QString shotsDir() const { return QStringLiteral(PATHWEND_SHOTS_DIR); }

    Q_INVOKABLE void resetContext()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        auto ctx = pw::AppContext::makeLocal(m_dir->path(), pw::AssetPaths::bundleRoot());
        pw::AppContext::install(ctx);
    }
    Q_INVOKABLE void setSecureFailWrites(bool fail) { memory()->failWrites = fail; }
    Q_INVOKABLE QString secureValue(const QString &key) { return memory()->values.value(key); }
    Q_INVOKABLE int secureWriteCount() { return memory()->writeCount; }
    Q_INVOKABLE int mainScreenStartCount() const { return pw::MainScreenModel::startCount(); }
    Q_INVOKABLE void setPreference(const QString &key, const QVariant &value)
    {
        pw::AppContext::current().prefs->setValue(key, value);
    }
    // Pins the clock of the installed context (milliseconds since 1970).
    Q_INVOKABLE void setNow(double ms)
    {
        static_cast<pw::TestClock *>(pw::AppContext::current().clock.get())->setNowMs(qint64(ms));
    }
    // A fresh context whose asset bundle is a folder holding only `files`
    // (asset path such as "assets/data/preface.json" -> text).
    Q_INVOKABLE void useAssets(const QVariantMap &files)
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_assets = std::make_unique<QTemporaryDir>();
        for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
            const QString path = m_assets->filePath(QString(it.key()).remove(QRegularExpression("^assets/")));
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile f(path);
            if (f.open(QIODevice::WriteOnly))
                f.write(it.value().toString().toUtf8());
        }
        pw::AppContext::install(pw::AppContext::makeLocal(m_dir->path(), m_assets->path()));
    }

private:
    pw::MemorySecureStore *memory()
    {
        return static_cast<pw::MemorySecureStore *>(pw::AppContext::current().secure.get());
    }
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QTemporaryDir> m_assets;
};

class Setup : public QObject {
    Q_OBJECT
public slots:
    void applicationAvailable()
    {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        QFontDatabase::addApplicationFont(pw::AssetPaths::iconFont());
        QFont::insertSubstitutions(QStringLiteral("SimHei"), {QStringLiteral("Noto Sans CJK SC")});
        m_support.resetContext();
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine->rootContext()->setContextProperty(QStringLiteral("testSupport"), &m_support);
    }

private:
    TestSupport m_support;
};

QUICK_TEST_MAIN_WITH_SETUP(pathwend_screens, Setup)

#include "tst_app_main.moc"
