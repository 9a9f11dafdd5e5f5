/*
 * Sets up the OpenGL view and clears it to opaque black: the constructor fixes the format before
 * Qt creates the context, and initializeGL resolves the functions that paintGL then calls.
 */
#include "view/qt/view_host.h"

namespace vekt {

QSurfaceFormat ViewHost::surface_format() {
    QSurfaceFormat f;
    f.setRenderableType(QSurfaceFormat::OpenGL);
    f.setVersion(2, 1);
    f.setProfile(QSurfaceFormat::CompatibilityProfile);
    f.setOption(QSurfaceFormat::DeprecatedFunctions);
    f.setDepthBufferSize(24);
    f.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    return f;
}

ViewHost::ViewHost(QWidget* parent) : QOpenGLWidget(parent) { setFormat(surface_format()); }

void ViewHost::initializeGL() { initializeOpenGLFunctions(); }

void ViewHost::paintGL() {
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

}  // namespace vekt
