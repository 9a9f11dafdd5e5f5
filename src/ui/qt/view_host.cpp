/*
 * Draws the 3D view into an OpenGL widget and feeds mouse, wheel, key and focus events to the
 * workbench's panel functions. Input handlers build a plain pointer or modifier record, pass it
 * on, then go through after_input() to request_frame(), which applies the pending view state and
 * schedules a repaint if one is due. The timer takes a similar path for animation. Painting and
 * capturing share draw_frame(), which renders from a fresh snapshot of the workbench state.
 * Without an attached workbench, handlers do no view work and painting just clears the surface.
 */
#include "ui/qt/view_host.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QResizeEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "app/common/workbench.h"
#include "render/frame_renderer.h"
#include "app/view/frame_request.h"
#include "app/view/view_input.h"
#include "vis/interaction_state.h"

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

ViewHost::ViewHost(QWidget* parent) : QOpenGLWidget(parent) {
    setFormat(surface_format());
    setMouseTracking(true);  // hover needs moves without a button held
    setFocusPolicy(Qt::StrongFocus);
    out_.keep_gl_objects = true;
    connect(&timer1_, &QTimer::timeout, this, [this] { on_timer(); });
}

void ViewHost::attach(Workbench* wb) {
    wb_ = wb;
    if (wb_) create_font_array(wb_->vis.font);
    update();
}

// The projection arguments are ignored here. A view embedded in a window is not resized either:
// apply_view_state() emits sizeRequested for that.
void ViewHost::create_view(int W, int H, bool, bool, double, double) {
    // A view of its own (no main window around it) takes the size itself.
    if (isWindow() && W > 0 && H > 0) resize(W, H);
    update();
}

void ViewHost::resizeEvent(QResizeEvent* e) {
    QOpenGLWidget::resizeEvent(e);
    // The size the window gave is the size the hit tests and the boxes use.
    if (wb_ && !isHidden()) {
        // These are logical pixels, the same units pointer_of() reports, so pointer positions and
        // view size stay comparable on scaled screens.
        view_size_changed(*wb_, width(), height());
        request_frame();
    }
}

void ViewHost::initializeGL() {
    initializeOpenGLFunctions();
    if (!context() || !context()->isValid()) {
        if (wb_ && wb_->platform.prompts) wb_->prompts().message("wglCreateContext Failed");
        return;
    }
    setup_view_projection(width(), height());
}

void ViewHost::resizeGL(int w, int h) { setup_view_projection(w, h); }

void ViewHost::draw_frame() {
    if (!wb_) {
        setup_view_projection(width(), height());
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    RenderState s = make_render_state(*wb_);
    const qreal dpr = devicePixelRatioF();
    // The renderer works in device pixels: a 333-pixel width at scale 1.25 gives 416.25, cut to
    // 416. The minimum of 1 keeps a collapsed view from passing a zero size.
    s.W = std::max(1, static_cast<int>(width() * dpr));
    s.H = std::max(1, static_cast<int>(height() * dpr));
    // Kept across the render and written back, so a change the renderer makes to this flag does
    // not outlast the frame.
    const bool captured = wb_->vis.opengl_captured;
    Render_new_viz(s, out_);
    if (s.read_pixels) wb_->vis.pixels = std::move(out_.pixels);
    wb_->vis.opengl_captured = captured;
    frame_presented(*wb_);
    ++frames_drawn_;
}

void ViewHost::paintGL() { draw_frame(); }

void ViewHost::apply_view_state() {
    if (!wb_) return;
    VisState& vs = wb_->vis;
    if (vs.view_recreate_requested) {
        // Cleared before acting on it, because show() can deliver a resize that comes back here
        // through request_frame() and would otherwise repeat the request.
        vs.view_recreate_requested = false;
        if (vs.render3d) {
            create_view(vs.opengl_3d_width_val, vs.opengl_3d_height_val, vs.full_opengl, vs.GLpersp, vs.perspective_near,
                        vs.perspective_far);
            // Copied before show(), since a resize delivered by it reports the widget's current
            // size to the workbench.
            const QSize want(vs.opengl_3d_width_val, vs.opengl_3d_height_val);
            show();
            emit sizeRequested(want);
        } else {
            hide();
        }
    }
    if (vs.timer1_enabled && vs.render3d) {
        // A running timer is left alone unless its interval changed. This runs after every input
        // event, and restarting the countdown each time would let steady mouse movement hold off
        // the ticks.
        if (!timer1_.isActive()) timer1_.start(vs.timer1_interval);
        else if (timer1_.interval() != vs.timer1_interval) timer1_.setInterval(vs.timer1_interval);
    } else if (timer1_.isActive()) {
        timer1_.stop();
    }
}

void ViewHost::request_frame() {
    if (!wb_) return;
    apply_view_state();
    // The call comes first in the condition so that it runs even when a frame is already pending.
    // Several update() calls before the next paint merge into one.
    if (call_opengl_create(*wb_) || wb_->vis.frame_pending) update();
}

void ViewHost::on_timer() {
    if (!wb_) return;
    if (call_3d_render_routine(*wb_) || wb_->vis.frame_pending) update();
    // Applied after the routine, so a timer switched off or given a new interval during this tick
    // takes effect at once.
    apply_view_state();
}

// Renders synchronously, outside the paint cycle. The read flags must be set before draw_frame(),
// which snapshots them and moves the pixels into the workbench only when reading is on. Returns an
// empty vector without a workbench.
std::vector<std::uint8_t> ViewHost::capture_3d_actual_function(bool invert) {
    if (!wb_) return {};
    VisState& vs = wb_->vis;
    vs.read_pixels = true;
    vs.read_pixels_check = true;
    makeCurrent();  // binds the view's framebuffer
    draw_frame();
    doneCurrent();
    // Must match the size computed in draw_frame(), or the dimensions would not fit the pixel
    // buffer.
    const int W = std::max(1, static_cast<int>(width() * devicePixelRatioF()));
    const int H = std::max(1, static_cast<int>(height() * devicePixelRatioF()));
    vs.ptr22 = capture_image(vs.pixels, W, H, invert);
    vs.read_pixels_check = false;
    vs.read_pixels = false;
    update();
    return vs.ptr22;
}

namespace {

Modifiers modifiers_of(Qt::KeyboardModifiers m, bool super_for_alt) {
    Modifiers r;
    r.ctrl = m.testFlag(Qt::ControlModifier);
    r.shift = m.testFlag(Qt::ShiftModifier);
    r.alt = super_for_alt ? m.testFlag(Qt::MetaModifier) : m.testFlag(Qt::AltModifier);
    return r;
}

PressButton button_of(Qt::MouseButton b) {
    switch (b) {
        case Qt::LeftButton: return PressButton::Left;
        case Qt::RightButton: return PressButton::Right;
        case Qt::MiddleButton: return PressButton::Middle;
        default: return PressButton::Other;
    }
}

PointerInput pointer_of(const QWidget& w, QPointF p, Qt::MouseButtons held, Qt::KeyboardModifiers m, bool super_for_alt) {
    PointerInput in;
    // Floor rather than a plain cast: -0.5 becomes -1, still outside the view, where a cast would
    // give 0, the first column.
    in.px = static_cast<int>(std::floor(p.x()));
    in.py = static_cast<int>(std::floor(p.y()));
    in.W = std::max(1, w.width());
    in.H = std::max(1, w.height());
    in.mods = modifiers_of(m, super_for_alt);
    in.left = held.testFlag(Qt::LeftButton);
    in.right = held.testFlag(Qt::RightButton);
    in.middle = held.testFlag(Qt::MiddleButton);
    return in;
}

}  // namespace

bool ViewHost::super_for_alt() const {
    return wb_ != nullptr && wb_->interaction().super_for_alt;
}

void ViewHost::after_input() {
    if (!wb_) return;
    request_frame();
    // A press may have asked the main loop for work (a split to load).
    if (wb_->loop.wake) wb_->loop.wake();
}

void ViewHost::mouseMoveEvent(QMouseEvent* e) {
    if (!wb_) return;
    panel1_MouseMove(*wb_, pointer_of(*this, e->position(), e->buttons(), e->modifiers(), super_for_alt()));
    after_input();
}

void ViewHost::mousePressEvent(QMouseEvent* e) {
    if (!wb_) return;
    setFocus(Qt::MouseFocusReason);
    panel1_MouseDown(*wb_, pointer_of(*this, e->position(), e->buttons(), e->modifiers(), super_for_alt()), button_of(e->button()));
    after_input();
}

void ViewHost::mouseReleaseEvent(QMouseEvent* e) {
    if (!wb_) return;
    // On release, buttons() no longer contains the button that went up, so it is passed
    // separately.
    panel1_MouseUp(*wb_, pointer_of(*this, e->position(), e->buttons(), e->modifiers(), super_for_alt()), button_of(e->button()));
    after_input();
}

void ViewHost::wheelEvent(QWheelEvent* e) {
    if (!wb_) return;
    const int delta = e->angleDelta().y();
    // A purely horizontal scroll has no vertical delta and is dropped.
    if (delta == 0) return;
    panel1_MouseWheel(*wb_, pointer_of(*this, e->position(), e->buttons(), e->modifiers(), super_for_alt()), delta,
                      QApplication::wheelScrollLines());
    e->accept();
    after_input();
}

void ViewHost::keyPressEvent(QKeyEvent* e) {
    // Keys the panel does not take go to the base class, which lets the parent widget have them.
    // No frame is requested for those.
    if (!wb_ || !panel1_KeyDown(*wb_, e->key(), modifiers_of(e->modifiers(), super_for_alt()))) {
        QOpenGLWidget::keyPressEvent(e);
        return;
    }
    after_input();
}

void ViewHost::enterEvent(QEnterEvent* e) {
    QOpenGLWidget::enterEvent(e);
    if (!wb_) return;
    // The view takes the keyboard focus as the pointer comes over it: its keys (the white-line
    // animation, the in-view entries, the band modes) then answer without a click first.
    setFocus(Qt::MouseFocusReason);
    panel1_MouseEnter(*wb_);
    after_input();
}

void ViewHost::leaveEvent(QEvent* e) {
    QOpenGLWidget::leaveEvent(e);
    if (!wb_) return;
    panel1_MouseLeave(*wb_);
    after_input();
}

void ViewHost::focusInEvent(QFocusEvent* e) {
    QOpenGLWidget::focusInEvent(e);
    if (wb_) view_focus_changed(*wb_, true);
}

void ViewHost::focusOutEvent(QFocusEvent* e) {
    QOpenGLWidget::focusOutEvent(e);
    if (wb_) view_focus_changed(*wb_, false);
}

}  // namespace vekt
