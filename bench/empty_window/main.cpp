// The yardstick: an empty Qt Quick Material window, built with the same
// compiler and flags as the app and taking the same --screenshot options, so
// bench/yardstick.sh can set the app's start, memory and CPU against it.
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));

    QString shot;
    int delayMs = 6000;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--screenshot") && i + 1 < args.size())
            shot = args.at(++i);
        else if (args.at(i) == QLatin1String("--screenshot-delay") && i + 1 < args.size())
            delayMs = args.at(++i).toInt();
    }

    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick\nimport QtQuick.Controls\n"
                    "ApplicationWindow { width: 1000; height: 800; visible: true; title: \"yardstick\" }");
    if (engine.rootObjects().isEmpty())
        return 1;
    if (!shot.isEmpty()) {
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
        QTimer::singleShot(delayMs, &app, [window, shot] {
            const QImage image = window ? window->grabWindow() : QImage();
            const bool ok = !image.isNull() && image.save(shot, QFileInfo(shot).suffix().isEmpty() ? "PNG" : nullptr);
            QCoreApplication::exit(ok ? 0 : 2);
        });
    }
    return app.exec();
}
