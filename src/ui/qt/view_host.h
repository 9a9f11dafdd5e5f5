#pragma once
// The OpenGL view of the main window (`COpenGL`). It asks for a compatibility-profile context:
// the renderer draws with OpenGL 1.x calls, which a core profile rejects. Frames are drawn from
// the workbench's state through the frame request; the render timer (`timer1`) drives the
// animations one step per tick.
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QTimer>
#include <cstdint>
#include <string>
#include <vector>

#include "frame/render_state.h"

namespace vekt {

struct Workbench;

class ViewHost : public QOpenGLWidget, protected QOpenGLFunctions {
    Q_OBJECT
public:
    explicit ViewHost(QWidget* parent = nullptr);

    // The surface format every view uses: OpenGL 2.1 compatibility, double-buffered, with depth.
    static QSurfaceFormat surface_format();

    // Draw this workbench's frames; nullptr shows an empty view.
    void attach(Workbench* wb);

    // Asks for a view of W x H pixels: the main window lays the view out in the room below its
    // pages, so the size it gets is reported back through resizeEvent. The full-window,
    // perspective and plane arguments are kept for the caller's bookkeeping: the projection
    // stays orthographic.
    void create_view(int W, int H, bool full_window, bool perspective, double near_plane, double far_plane);

    // Runs the frame request and schedules a repaint when a frame is due. Also applies what the
    // frame state asks of the widget: a new surface size, shown or hidden, the render timer.
    void request_frame();
    void apply_view_state();

    // Draws one frame now and reads it back: the captured image (BGR, top row first), also
    // stored in the workbench. With `invert` the colours are inverted except pure ones.
    std::vector<std::uint8_t> capture_3d_actual_function(bool invert);

    QTimer& timer1() { return timer1_; }

signals:
    // The view opened or asked for a new size (pixels); the main window fits itself around it.
    void sizeRequested(QSize size);

public:
    std::int32_t frames_drawn() const { return frames_drawn_; }

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void resizeEvent(QResizeEvent* e) override;
    void paintGL() override;

    // The hand: pointer, wheel, keys, enter and leave, focus. Each event becomes a plain value
    // for the view's input handlers (app/view/view_input.h), then a frame is requested.
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void on_timer();
    void draw_frame();
    void after_input();
    // Where the window manager takes Alt + drag, the Super (Meta) key stands for Alt in the view
    // ("Super key in place of Alt in the view").
    bool super_for_alt() const;

    Workbench* wb_ = nullptr;
    RenderOutputs out_;  // kept across frames: the trace layer's texture lives in this context
    QTimer timer1_;
    std::int32_t frames_drawn_ = 0;
};

// The name the rest of the program knows the view by.
using COpenGL = ViewHost;

}  // namespace vekt
