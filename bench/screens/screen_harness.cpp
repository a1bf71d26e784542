#include "screen_harness.h"

#include "content/content_service.h"
#include "content/stage_ids.h"
#include "painters/emoji_images.h"
#include "shell/services.h"

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <algorithm>

namespace pw::bench {

namespace {

// The home page's stage card stands in as a plain card that pushes the stage
// screen the way the home page does.
const char *kHarness = R"QML(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pathwend

ApplicationWindow {
    id: win
    width: 1000
    height: 800
    visible: true
    property StackView navigator: stack
    property string stageId
    // Off once the main screen's window (which carries out Navigation's
    // requests itself) is up.
    property bool listening: true
    Material.theme: Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.primary
    Material.background: Theme.background
    font.family: Theme.fontFamily
    color: Theme.background

    AppRootModel { id: rootState; services: Services; initialDarkMode: false }
    function popImmediate() { stack.pop(stack.get(stack.depth - 2), StackView.Immediate) }
    Component { id: stageComponent; StageDetailScreenNew { } }
    Component { id: sectionComponent; SectionDetailScreen { } }

    // The stage screen asks for a section, and for back, through Navigation.
    Connections {
        target: Navigation
        enabled: win.listening
        function onOpenRequested(name: string, id: string) {
            const slash = id.indexOf("/")
            if (name === "section" && slash > 0)
                stack.push(sectionComponent, { stageId: id.slice(0, slash), sectionId: id.slice(slash + 1) })
        }
        function onBackRequested() { stack.pop() }
    }

    ScreenStack {
        id: stack
        anchors.fill: parent
        initialItem: Item {
            objectName: "home"
            Rectangle {
                objectName: "stageCard"
                x: 100; y: 100; width: 200; height: 200
                radius: 12
                color: "#FFF3E3CE"
                MouseArea {
                    anchors.fill: parent
                    onClicked: stack.push(stageComponent, { stageId: win.stageId })
                }
            }
        }
    }
}
)QML";

// The real main screen with its tab bar, for taps on the tabs and on
// today's card.
const char *kTabsHarness = R"QML(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pathwend

ApplicationWindow {
    id: win
    width: 1000
    height: 800
    visible: true
    readonly property StackView navigator: main.navigator
    Material.theme: Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.primary
    Material.background: Theme.background
    font.family: Theme.fontFamily
    color: Theme.background

    AppRootModel { id: rootState; services: Services; initialDarkMode: false }
    function popImmediate() { navigator.pop(navigator.get(navigator.depth - 2), StackView.Immediate) }
    MainScreen { id: main; anchors.fill: parent }
}
)QML";

} // namespace

// Blocks on each content load in turn, so it returns a finished result. The strict comparison
// keeps the first of equally long sections: with lengths 500, 900, 900 the second one wins. If no
// numbered section has text, both ids stay empty and the length is 0.
Longest findLongest()
{
    Longest best;
    const pw::TableOfContents index = QCoro::waitFor(g_benchServices->content()->loadTableOfContents());
    for (const pw::TocEntry &entry : index.stages) {
        const QString stageId = entry.id.text();
        const pw::StageFile file = QCoro::waitFor(g_benchServices->content()->loadStageFile(stageId));
        for (const pw::SectionRecord &section : file.sections) {
            const QString id = section.id.text();
            const int len = int(section.content.text().size());
            if (pw::isNumberedSectionId(id) && len > best.length)
                best = {stageId, id, len};
        }
    }
    return best;
}

void WindowHarness::load(const char *qml, const char *name, const std::function<void()> &beforeShown)
{
    m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // The import path, services and image provider go in before loadData(), because the QML is
    // instantiated during that call and its root already binds `services: Services`.
    pw::Services::registerWith(&m_engine, g_benchServices);
    pw::EmojiImages::addProviderTo(m_engine);
    m_engine.loadData(qml);
    m_window = qobject_cast<QQuickWindow *>(m_engine.rootObjects().value(0));
    if (!m_window)
        qFatal("bench_screens: the %s did not load", name);
    // The window's properties can be set here, before settle() and before any tap can read them.
    if (beforeShown)
        beforeShown();
    if (!QTest::qWaitForWindowExposed(m_window))
        qFatal("bench_screens: the %s was never shown", name);
    settle();
}

// Depth-first search over visual children, with the root itself tested first. The first match in
// child order wins, so a name that occurs twice under one root gives the earlier item.
QQuickItem *WindowHarness::find(QQuickItem *root, const QString &name) const
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = find(child, name))
            return found;
    }
    return nullptr;
}

// Returns -1 if no frame satisfies `ready` within 10 s. The loop is the connection's context
// object, so a frameSwapped emitted on a render thread is queued to this thread, and `ready` can
// read QML items here. The result counts from when the caller started `timer`, not from this call.
double WindowHarness::waitFrame(const std::function<bool()> &ready, const QElapsedTimer &timer)
{
    double ms = -1;
    QEventLoop loop;
    const auto conn = QObject::connect(m_window, &QQuickWindow::frameSwapped, &loop, [&] {
        if (ms < 0 && ready()) {
            ms = timer.nsecsElapsed() / 1e6;
            loop.quit();
        }
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    // An idle window swaps no frames, so one is requested; otherwise a condition that already
    // holds could go unnoticed until the timeout.
    m_window->update();
    loop.exec();
    QObject::disconnect(conn);
    return ms;
}

// Each popImmediate() call removes one screen, and the depth is read again after it. Going from
// depth 3 to 1 pops to index 1, then to index 0. `depth` must be at least 1, since the initial
// item stays on the stack.
void WindowHarness::popTo(int depth)
{
    while (navigator()->property("depth").toInt() > depth)
        QMetaObject::invokeMethod(m_window, "popImmediate");
    settle();
}

// Polls `busy` for at most 5 s, then goes on without reporting a timeout. The final 30 ms wait
// also runs when no transition was under way.
void WindowHarness::settle()
{
    QElapsedTimer t;
    t.start();
    while (navigator() && navigator()->property("busy").toBool() && t.elapsed() < 5000)
        QTest::qWait(5);
    QTest::qWait(30);
}

ReadingHarness::ReadingHarness()
{
    load(kHarness, "harness window", [this] {
        m_longest = findLongest();
        window()->setProperty("stageId", m_longest.stageId);
    });
}

// The timer starts before the click, and waitFrame() continues on the same timer, so click
// handling is part of the result. If handling takes 40 ms without a matching frame and one ends at
// 55 ms, the result is 55.
double ReadingHarness::tapUntilFrame(QQuickItem *item, const std::function<bool()> &ready)
{
    const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    double ms = -1;
    QElapsedTimer timer;
    const auto conn = QObject::connect(window(), &QQuickWindow::frameSwapped, window(), [&] {
        if (ms < 0 && ready())
            ms = timer.nsecsElapsed() / 1e6;
    });
    timer.start();
    QTest::mouseClick(window(), Qt::LeftButton, {}, centre);
    QObject::disconnect(conn);
    return ms >= 0 ? ms : waitFrame(ready, timer);
}

// The model must have finished loading and the grid must exist, so a frame showing only the pushed
// screen doesn't count.
bool ReadingHarness::stageReady() const
{
    QQuickItem *s = currentScreen();
    if (!s || s->objectName() != QLatin1String("StageDetailScreenNew"))
        return false;
    QObject *model = s->property("model").value<QObject *>();
    return model && !model->property("loading").toBool() && find(s, QStringLiteral("sectionGrid"));
}

bool ReadingHarness::sectionReady() const
{
    QQuickItem *s = currentScreen();
    if (!s || s->objectName() != QLatin1String("SectionDetailScreen"))
        return false;
    QObject *model = s->property("model").value<QObject *>();
    return model && model->property("page").toString() == QLatin1String("section") &&
           find(s, QStringLiteral("readMark"));
}

QQuickItem *ReadingHarness::openStageAndShowCard()
{
    tapUntilFrame(find(QStringLiteral("stageCard")), [this] { return stageReady(); });
    settle();
    QQuickItem *screen = currentScreen();
    QQuickItem *card = find(screen, QStringLiteral("sectionCard_") + m_longest.sectionId);
    QQuickItem *flick = find(screen, QStringLiteral("stageScroll"));
    if (!card || !flick)
        qFatal("bench_screens: no card for the longest section");
    QQuickItem *content = flick->property("contentItem").value<QQuickItem *>();
    // Mapping to the content item gives a position that doesn't depend on the current scroll
    // offset.
    const qreal y = card->mapToItem(content, QPointF(0, 0)).y();
    // The lower bound of 0 covers content shorter than the view, as std::clamp needs its limits in
    // order. With y 900, content height 1400 and view height 800, the limit is 600, so the target
    // of 800 becomes 600.
    const qreal maxY = std::max<qreal>(0, flick->property("contentHeight").toReal() - flick->height());
    flick->setProperty("contentY", std::clamp<qreal>(y - 100, 0, maxY));
    settle();
    return card;
}

// Starts by popping to the home item, so it can be called again from any depth. `opened` may be
// null; otherwise it receives the number of cards matched, including those already expanded.
QQuickItem *ReadingHarness::openLongSectionAllCardsOpen(int *opened)
{
    popTo(1);
    QQuickItem *card = openStageAndShowCard();
    tapUntilFrame(card, [this] { return sectionReady(); });
    settle();
    QQuickItem *screen = currentScreen();
    int count = 0;
    std::function<void(QQuickItem *)> openAll = [&](QQuickItem *item) {
        if (item->objectName() == QLatin1String("sectionCard") ||
            item->objectName() == QLatin1String("footprintCard")) {
            item->setProperty("expanded", true);
            ++count;
        }
        // Children are listed after `expanded` is set, so cards created at once by the expansion
        // are visited too.
        for (QQuickItem *child : item->childItems())
            openAll(child);
    };
    openAll(screen);
    settle();
    if (opened)
        *opened = count;
    return screen;
}

TabsHarness::TabsHarness() { load(kTabsHarness, "tabs window"); }

// The 30 ms between press and release stays outside the measurement. Returns -1 if no matching
// frame arrives within 10 s of waiting.
double TabsHarness::tapUntilFrame(QQuickItem *item, const std::function<bool()> &ready)
{
    const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mousePress(window(), Qt::LeftButton, {}, centre);
    QTest::qWait(30);
    double ms = -1;
    QElapsedTimer timer;
    QEventLoop loop;
    const auto conn = QObject::connect(window(), &QQuickWindow::frameSwapped, &loop, [&] {
        if (ms < 0 && ready()) {
            ms = timer.nsecsElapsed() / 1e6;
            loop.quit();
        }
    });
    timer.start();
    QTest::mouseRelease(window(), Qt::LeftButton, {}, centre);
    // A quit() issued before exec() has no effect, so the loop is entered only if no frame matched
    // during the release. Otherwise it would run on until the timeout.
    if (ms < 0) {
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        window()->update();
        loop.exec();
    }
    QObject::disconnect(conn);
    return ms;
}

bool TabsHarness::devotionalReady() const
{
    QQuickItem *page = find(QStringLiteral("DevotionalPage"));
    QObject *model = page ? page->property("model").value<QObject *>() : nullptr;
    return model && model->property("state").toInt() != 0 && find(page, QStringLiteral("todayCard"));
}

// isVisible() also reflects the ancestors, so a strip inside a hidden page doesn't count as ready.
bool TabsHarness::profileReady() const
{
    QQuickItem *page = find(QStringLiteral("ProfilePage"));
    QQuickItem *strip = page ? find(page, QStringLiteral("weeklyStrip")) : nullptr;
    return strip && strip->isVisible();
}

bool TabsHarness::detailReady() const
{
    QQuickItem *s = currentScreen();
    return s && s->objectName() == QLatin1String("DevotionalDetailScreen") && find(s, QStringLiteral("completeButton"));
}

// The index is appended to the object name, so 2 looks up "navItem2"; it must match an existing
// item. This click is untimed and returns once the stack has settled.
void TabsHarness::selectTab(int index)
{
    QQuickItem *item = find(QStringLiteral("navItem") + QString::number(index));
    const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mouseClick(window(), Qt::LeftButton, {}, centre);
    settle();
}

} // namespace pw::bench
