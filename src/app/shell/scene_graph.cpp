#include "scene_graph.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQuickWindow>
#include <QSGRendererInterface>

#ifdef PATHWEND_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>
#endif

Q_LOGGING_CATEGORY(lcScene, "pathwend.scene")

namespace pw::SceneGraph {

namespace {

bool truthy(const QByteArray &v) { return !v.isEmpty() && v != "0" && v.compare("false", Qt::CaseInsensitive) != 0; }

#ifdef PATHWEND_HAVE_XCB
// Whether the X server offers direct rendering through a GPU: Mesa's DRI3 or
// DRI2, or NVIDIA's own GLX. Without any, OpenGL on this display is drawn on
// the CPU. All three questions go out before the first answer is read.
bool x11DirectRendering()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c)
        return true;
    const char *names[] = {"DRI3", "DRI2", "NV-GLX"};
    xcb_query_extension_cookie_t cookies[3];
    for (int i = 0; i < 3; ++i)
        cookies[i] = xcb_query_extension(c, uint16_t(std::strlen(names[i])), names[i]);
    bool any = false;
    for (auto cookie : cookies) {
        xcb_query_extension_reply_t *reply = xcb_query_extension_reply(c, cookie, nullptr);
        any = any || (reply && reply->present);
        std::free(reply);
    }
    return any;
}
#endif

// A GPU's render node, which Mesa opens for OpenGL on Wayland.
bool hasRenderNode()
{
    const QDir dri(QStringLiteral("/dev/dri"));
    const QStringList nodes = dri.entryList({QStringLiteral("renderD*")}, QDir::System);
    for (const QString &n : nodes) {
        if (QFileInfo(dri.filePath(n)).isReadable())
            return true;
    }
    return false;
}

} // namespace

Choice choose(const Facts &facts)
{
    if (facts.backendNamed)
        return Choice::Default;
    if (facts.softwareGlAsked)
        return Choice::Software;
    // Only the desktop platforms are judged; elsewhere (offscreen, eglfs,
    // Windows with Direct3D) Qt's own choice stands.
    const bool desktop = facts.platform == QLatin1String("xcb") || facts.platform.startsWith(QLatin1String("wayland"));
    return desktop && !facts.directRendering ? Choice::Software : Choice::Default;
}

QString reason(const Facts &facts)
{
    if (facts.backendNamed)
        return QStringLiteral("backend named in the environment");
    if (facts.softwareGlAsked)
        return QStringLiteral("LIBGL_ALWAYS_SOFTWARE is set");
    if (choose(facts) == Choice::Software)
        return QStringLiteral("the display offers OpenGL no GPU (%1)").arg(facts.platform);
    return QStringLiteral("OpenGL has a GPU or the platform chooses (%1)").arg(facts.platform);
}

Facts probe()
{
    Facts f;
    f.backendNamed =
        !qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") || !qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND");
    f.softwareGlAsked = truthy(qgetenv("LIBGL_ALWAYS_SOFTWARE"));
    f.platform = QGuiApplication::platformName();
    if (f.backendNamed || f.softwareGlAsked)
        return f;
#ifdef PATHWEND_HAVE_XCB
    if (f.platform == QLatin1String("xcb"))
        f.directRendering = x11DirectRendering();
#endif
    if (f.platform.startsWith(QLatin1String("wayland")))
        f.directRendering = hasRenderNode();
    return f;
}

Choice apply()
{
    const Facts facts = probe();
    const Choice choice = choose(facts);
    if (choice == Choice::Software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    qCInfo(lcScene).noquote() << "scene graph:" << (choice == Choice::Software ? "software" : "default") << "-"
                              << reason(facts);
    return choice;
}

} // namespace pw::SceneGraph
