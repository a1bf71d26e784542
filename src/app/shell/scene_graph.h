#pragma once

#include <QString>

namespace pw::SceneGraph {

// Which scene graph draws the windows.
//
// Qt Quick draws through the GPU (OpenGL here). Where the display gives
// OpenGL no GPU — a virtual X server, a remote X display, a machine without
// a graphics driver — Mesa draws OpenGL on the CPU instead (llvmpipe), which
// costs what a GPU costs and more: an LLVM compiler in memory, compiled
// pipelines, textures for every glyph, and the whole window drawn again each
// frame. There the app uses Qt Quick's software scene graph: QPainter into
// the window's buffer, only the changed areas redrawn. The drawn items give
// it pictures (see MeshItem); every screen looks the same.
//
// A backend named in QT_QUICK_BACKEND or QSG_RHI_BACKEND is left to Qt.

struct Facts
{
    bool backendNamed = false;    // QT_QUICK_BACKEND or QSG_RHI_BACKEND is set
    bool softwareGlAsked = false; // LIBGL_ALWAYS_SOFTWARE is set to a true value
    QString platform;             // the Qt platform plugin: "xcb", "wayland", …
    bool directRendering = true;  // the display offers OpenGL a GPU (see probe())
};

enum class Choice
{
    Default,
    Software
};

[[nodiscard]] Choice choose(const Facts &facts);
// Why, in a few words, for the log.
[[nodiscard]] QString reason(const Facts &facts);

// The facts of this process and its display. Needs the QGuiApplication;
// asks the X server about its extensions (one round trip) on X11, looks for
// a GPU render node on Wayland.
[[nodiscard]] Facts probe();

// Probes and, where the choice is the software scene graph, sets it for
// every window made afterwards. Call after the QGuiApplication is made and
// before the first window. Returns the choice made.
Choice apply();

} // namespace pw::SceneGraph
