// The view answering the hand on a 1,000,000-sample split with 10 traces at 1920 x 1080: one wheel
// zoom step and one move of a white-line drag, each measured from the event to the end of the
// next frame drawn (the frame a user sees). Needs a display (run under xvfb-run); without an
// OpenGL context the benchmarks report an error and skip.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <GL/gl.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>

#include "app/shell/assembly.h"
#include "app/view/frame_request.h"
#include "app/load/view_after_load.h"
#include "app/view/view_input.h"
#include "app/common/workbench.h"
#include "fixtures/synthetic_split.h"
#include "platform/fake/fake_platform.h"
#include "platform/heap_reuse.h"
#include "ui/qt/view_host.h"
#include "render/frame_renderer.h"
#include "frame/stroke_font.h"

namespace {

constexpr int W = 1920, H = 1080;
constexpr int samples = 1'000'000;
constexpr int traces = 10;

struct Gl {
    std::unique_ptr<QGuiApplication> app;
    QOffscreenSurface* surface = nullptr;
    QOpenGLContext* context = nullptr;
    QOpenGLFramebufferObject* fbo = nullptr;
    bool ok = false;
    Gl() {
        static int argc = 1;
        static char name[] = "vekt_bench";
        static char* argv[] = {name, nullptr};
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // As the program does at its start.
        vekt::keep_freed_heap_for_reuse();
        if (!QGuiApplication::instance()) app = std::make_unique<QGuiApplication>(argc, argv);
        surface = new QOffscreenSurface;
        surface->setFormat(vekt::ViewHost::surface_format());
        surface->create();
        context = new QOpenGLContext;
        context->setFormat(vekt::ViewHost::surface_format());
        if (!context->create() || !context->makeCurrent(surface)) return;
        QOpenGLFramebufferObjectFormat f;
        f.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
        fbo = new QOpenGLFramebufferObject(W, H, f);
        ok = fbo->isValid() && fbo->bind();
    }
};

Gl& gl() {
    static Gl g;
    return g;
}

// A workbench with the split loaded and the view open on it, ten traces shown.
struct Loaded {
    vekt::FakePlatform fakes;
    vekt::Workbench wb{fakes.platform(), vekt::main_window_controls(), vekt::default_pipeline_hooks()};
    vekt::RenderOutputs out;
    Loaded() {
        vekt::testing::fill_synthetic_split(wb.store, samples);
        wb.split.initial_events_per_file = samples;
        wb.split.events_per_file = samples;
        wb.split.total_events = samples;
        wb.split.number_of_files = 1;
        wb.split.split_loaded_tb_value = 1;
        wb.loop.phase = vekt::LoopPhase::Running;
        wb.vis.opengl_3d_width_val = W;
        wb.vis.opengl_3d_height_val = H;
        wb.vis.render3d = true;
        vekt::create_font_array(wb.vis.font);
        vekt::refresh_view_after_load(wb);
        // Rows are enabled in turn; a row that would take the count past ten stays off.
        auto& enabled = wb.traces.table._3d_2d_channels_enabled;
        std::fill(enabled.begin(), enabled.end(), 0);
        for (std::size_t row = 0; row < enabled.size() && vekt::make_render_state(wb).traces.size() < traces; ++row) {
            enabled[row] = 1;
            if (vekt::make_render_state(wb).traces.size() > traces) enabled[row] = 0;
        }
        out.keep_gl_objects = true;
    }
    std::size_t draw() {
        vekt::RenderState s = vekt::make_render_state(wb);
        s.W = W;
        s.H = H;
        vekt::Render_new_viz(s, out);
        glFinish();
        vekt::frame_presented(wb);
        return s.traces.size();
    }
};

vekt::PointerInput at(int px, int py, bool left = false) {
    vekt::PointerInput in;
    in.px = px;
    in.py = py;
    in.W = W;
    in.H = H;
    in.left = left;
    return in;
}

// Column of the trace area at fraction f along the traces (default layout).
int column(double f) {
    const double tx = (0.34 - 0.167 - 1.333) + f * (1.333 + 1.202);
    return static_cast<int>(W / 2 + tx * W / 3.0);
}

void interact_wheel_zoom_step_1M_10_traces(benchmark::State& state) {
    if (!gl().ok) {
        state.SkipWithError("no OpenGL context (run under xvfb-run)");
        return;
    }
    static Loaded l;
    state.SetLabel(std::to_string(l.draw()) + " traces");
    const vekt::PointerInput p = at(column(0.4), H / 2);
    bool in = true;
    double total_ms = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // Alternately a notch in and the notch back out, so every step zooms the same amount.
        vekt::panel1_MouseWheel(l.wb, p, in ? 120 : -120, 3);
        l.draw();
        total_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        in = !in;
    }
    state.counters["ms_to_frame"] = total_ms / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
}
BENCHMARK(interact_wheel_zoom_step_1M_10_traces)->Name("interact/wheel_zoom_step_1M_10_traces")->Unit(benchmark::kMillisecond)->UseRealTime();

void interact_white_line_drag_1M_10_traces(benchmark::State& state) {
    if (!gl().ok) {
        state.SkipWithError("no OpenGL context (run under xvfb-run)");
        return;
    }
    static Loaded l;
    state.SetLabel(std::to_string(l.draw()) + " traces");
    const int y = H / 2 + 40;
    vekt::panel1_MouseMove(l.wb, at(column(0.3), y));
    vekt::panel1_MouseDown(l.wb, at(column(0.3), y, true), vekt::PressButton::Left);
    int k = 0;
    double total_ms = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // The line sweeps back and forth over half the traces, one move per frame.
        const double f = 0.3 + 0.4 * (k % 64 < 32 ? k % 32 : 31 - k % 32) / 31.0;
        vekt::panel1_MouseMove(l.wb, at(column(f), y, true));
        l.draw();
        total_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        ++k;
    }
    vekt::panel1_MouseUp(l.wb, at(column(0.3), y), vekt::PressButton::Left);
    state.counters["ms_to_frame"] = total_ms / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
}
BENCHMARK(interact_white_line_drag_1M_10_traces)->Name("interact/white_line_drag_1M_10_traces")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
