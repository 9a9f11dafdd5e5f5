#pragma once
// The OpenGL view of the main window. It asks for a compatibility-profile context: the renderer
// draws with OpenGL 1.x calls, which a core profile rejects.
#include <QOpenGLFunctions>
#include <QOpenGLWidget>

namespace vekt {

class ViewHost : public QOpenGLWidget, protected QOpenGLFunctions {
    Q_OBJECT
public:
    explicit ViewHost(QWidget* parent = nullptr);

    // The surface format every view uses: OpenGL 2.1 compatibility, double-buffered, with depth.
    static QSurfaceFormat surface_format();

protected:
    void initializeGL() override;
    void paintGL() override;
};

}  // namespace vekt
