// The welcome screen's steady animation (road, particles, hint, countdown)
// once the entrance has played, against a bare animated Qt Quick window of
// the same size (one rotating rectangle), measured one after the other in the
// same run: frames per second, the GUI thread's own work per frame (its CPU
// time between two animation ticks plus the scene-graph sync) at the 50th and
// 95th percentile, and the whole process's CPU time over 10 s.
//
// Run under a display, like the screen tests:
//   xvfb-run -a -s "-screen 0 1280x900x24" bench_welcome [seconds]

#include "platform/app_context.h"
#include "shell/services.h"
#include "shell/app_fonts.h"
#include "shell/scene_graph.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMutex>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <vector>

Q_IMPORT_QML_PLUGIN(PathwendPlugin)

namespace {

const char *kBare = R"QML(
import QtQuick
import QtQuick.Window
Window {
    width: 1000; height: 800; visible: true; color: "#0E0B07"
    Rectangle {
        width: 120; height: 120; anchors.centerIn: parent; color: "#E6B87D"
        RotationAnimation on rotation { from: 0; to: 360; duration: 3000; loops: Animation.Infinite }
    }
}
)QML";

const char *kWelcome = R"QML(
import QtQuick
import QtQuick.Window
import Pathwend
Window {
    width: 1000; height: 800; visible: true
    WelcomeScreen { anchors.fill: parent; stay: true }
}
)QML";

double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double processCpuMs()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    auto ms = [](const timeval &tv) { return tv.tv_sec * 1e3 + tv.tv_usec / 1e3; };
    return ms(ru.ru_utime) + ms(ru.ru_stime);
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[size_t(std::min<double>(v.size() - 1, p * (v.size() - 1) + 0.5))];
}

struct Result
{
    double fps = 0, p50 = 0, p95 = 0, cpuPercent = 0, cpuMs = 0;
    bool renderThread = false;
};

pw::Services *g_services = nullptr;

Result measure(const char *qml, int warmupMs, int seconds)
{
    QQmlApplicationEngine engine;
    // The app's types reach their state owners through the engine.
    pw::Services::registerWith(&engine, g_services);
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.loadData(qml);
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window)
        qFatal("bench_welcome: the window did not load");
    if (!QTest::qWaitForWindowExposed(window))
        qFatal("bench_welcome: the window was never shown");
    QTest::qWait(warmupMs);

    bool measuring = false;
    int frames = 0;
    double lastGuiCpu = -1;
    std::vector<double> guiWork;
    guiWork.reserve(size_t(seconds) * 120);
    QMutex syncLock;
    double syncStart = 0;
    double pendingSyncMs = 0;
    QElapsedTimer wall;
    wall.start();
    Result r;
    QThread *gui = QThread::currentThread();

    QObject::connect(
        window, &QQuickWindow::beforeSynchronizing, window,
        [&] {
            QMutexLocker l(&syncLock);
            syncStart = wall.nsecsElapsed() / 1e6;
        },
        Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::afterSynchronizing, window,
        [&] {
            QMutexLocker l(&syncLock);
            if (QThread::currentThread() != gui)
                pendingSyncMs += wall.nsecsElapsed() / 1e6 - syncStart; // the GUI thread waits for this
        },
        Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&] {
            if (measuring)
                ++frames;
            if (QThread::currentThread() != gui)
                r.renderThread = true;
        },
        Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::afterAnimating, window,
        [&] {
            const double now = threadCpuMs();
            double sync = 0;
            {
                QMutexLocker l(&syncLock);
                sync = pendingSyncMs;
                pendingSyncMs = 0;
            }
            if (measuring && lastGuiCpu >= 0)
                guiWork.push_back(now - lastGuiCpu + sync);
            lastGuiCpu = now;
        },
        Qt::DirectConnection);

    measuring = true;
    const double cpu0 = processCpuMs();
    QElapsedTimer span;
    span.start();
    QTest::qWait(seconds * 1000);
    const double elapsed = span.elapsed();
    r.cpuMs = processCpuMs() - cpu0;
    measuring = false;
    r.fps = frames * 1000.0 / elapsed;
    r.cpuPercent = 100.0 * r.cpuMs / elapsed;
    r.p50 = percentile(guiWork, 0.5);
    r.p95 = percentile(guiWork, 0.95);
    window->close();
    return r;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    // The scene graph the app picks on this display.
    pw::SceneGraph::apply();
    pw::AppFonts::install(QStringLiteral(PATHWEND_FONT_DIR));
    QTemporaryDir dataDir;
    const auto context = pw::AppContext::makeLocal(dataDir.path(), QStringLiteral(":/assets"));
    pw::AppContext::install(context);
    pw::Services services(context);
    g_services = &services;
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;

    const Result bare = measure(kBare, 1000, seconds);
    // The entrance plays for 3.2 s; the steady animation is measured after it.
    const Result welcome = measure(kWelcome, 3600, seconds);

    auto line = [](const char *name, const Result &r) {
        std::printf("%-8s fps %5.1f  gui work/frame p50 %.3f ms  p95 %.3f ms  process CPU %.0f ms (%.1f %%)%s\n", name,
                    r.fps, r.p50, r.p95, r.cpuMs, r.cpuPercent,
                    r.renderThread ? "  [render thread]" : "  [basic loop]");
    };
    std::printf("window 1000 x 800, %d s each\n", seconds);
    line("bare", bare);
    line("welcome", welcome);
    std::printf("CPU ratio welcome / bare: %.2f (target <= 1.5); GUI work p95 %.3f ms (target < 2 ms)\n",
                welcome.cpuMs / std::max(1.0, bare.cpuMs), welcome.p95);
    return 0;
}
