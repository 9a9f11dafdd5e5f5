// One frame of the view: 10 traces over a 1,000,000-sample split at 1920 x 1080, drawn from
// their min/max summaries per pixel column. Needs a display (run under xvfb-run); without an
// OpenGL context the benchmark reports an error and skips.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <GL/gl.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/view/frame_request.h"
#include "support/test_support.h"
#include "ui/qt/view_host.h"
#include "render/frame_renderer.h"
#include "frame/stroke_font.h"
#include "frame/column_min_max.h"
#include "vis/vis_state.h"

namespace {

struct GlOnce {
    std::unique_ptr<QGuiApplication> app;
    QOffscreenSurface* surface = nullptr;
    QOpenGLContext* context = nullptr;
    QOpenGLFramebufferObject* fbo = nullptr;
    bool ok = false;
    GlOnce() {
        static int argc = 1;
        static char name[] = "vekt_bench";
        static char* argv[] = {name, nullptr};
        // Without a display the platform plugin would abort the whole run: fall back to the
        // offscreen plugin, where the benchmark then skips if it gets no context.
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        if (!QGuiApplication::instance()) app = std::make_unique<QGuiApplication>(argc, argv);
        surface = new QOffscreenSurface;
        surface->setFormat(vekt::ViewHost::surface_format());
        surface->create();
        context = new QOpenGLContext;
        context->setFormat(vekt::ViewHost::surface_format());
        if (!context->create() || !context->makeCurrent(surface)) return;
        QOpenGLFramebufferObjectFormat f;
        f.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
        fbo = new QOpenGLFramebufferObject(1920, 1080, f);
        ok = fbo->isValid() && fbo->bind();
    }
};

GlOnce& gl() {
    static GlOnce g;  // lives for the whole run
    return g;
}

constexpr int samples = 1'000'000;
constexpr int traces = 10;

std::vector<float> synthetic_planes() {
    std::vector<float> y(static_cast<std::size_t>(samples) * traces);
    for (int p = 0; p < traces; ++p)
        for (int i = 0; i < samples; ++i)
            y[static_cast<std::size_t>(p) * samples + i] =
                static_cast<float>(std::sin(i * 0.001 * (p + 1)) + 0.2 * std::sin(i * 0.37));
    return y;
}

void render_frame_10_traces_1M_1920x1080(benchmark::State& state) {
    if (!gl().ok) {
        state.SkipWithError("no OpenGL context (run under xvfb-run)");
        return;
    }
    static const std::vector<float> planes = synthetic_planes();
    // Each plane's min/max pyramid, built once with the plane as the trace planes build theirs.
    static const std::vector<vekt::MinMaxPyramid> pyramids = [] {
        std::vector<vekt::MinMaxPyramid> p(traces);
        for (int k = 0; k < traces; ++k) p[static_cast<std::size_t>(k)].build(planes.data() + static_cast<std::size_t>(k) * samples, samples);
        return p;
    }();
    vekt::StrokeFont font;
    vekt::create_font_array(font);
    vekt::RenderState s;
    s.W = 1920;
    s.H = 1080;
    s.font = &font;
    s.target_events = samples;
    s.Left_extreme_value = 0;
    s.Right_extreme_value = samples - 1;
    s.values_slider_value = samples / 4;
    s.values2_slider_value = samples / 2;
    for (int p = 0; p < traces; ++p) {
        vekt::TraceDraw t;
        t.y = planes.data() + static_cast<std::size_t>(p) * samples;
        t.count = samples;
        t.summary = &pyramids[static_cast<std::size_t>(p)];
        t.amplitude = 0.1f;
        t.offset = 0.05f + 0.05f * p;
        t.colour = {1.f, 0.1f * p, 1.f - 0.1f * p, 1.f};
        s.traces.push_back(t);
    }
    // The strips at their worst (one band per pixel column each), captions and a value box.
    for (int c = 0; c < 1920; c += 2) {
        const float x0 = -2.0f + 4.0f * c / 1920.0f, x1 = x0 + 4.0f / 1920.0f;
        s.trace_overlay.strips.push_back({x0, x1, 0.2f, 0.0f, {1, 0, 0, 0.6f}, {1, 0, 0, 0.6f}});
        s.trace_overlay.strips.push_back({x0, x1, -0.4f, -0.5f, {0.3f, 0.3f, 0.1f, 0.6f}, {0, 0, 0, 0.6f}});
    }
    for (int p = 0; p < traces; ++p) {
        s.trace_overlay.captions.push_back({"Trace " + std::to_string(p), 0.05f * 3 * p - 1.35f, {1, 1, 1, 1}});
        s.trace_overlay.values.push_back({"Acceleration X", "0.1234", "-0.5678", {1, 0.2f, 0.2f, 1}});
    }
    s.trace_overlay.left_time = "23:59:58.5";
    s.trace_overlay.right_time = "00:00:02.25";
    s.trace_overlay.time_delta = "0:00:00:03.75";
    vekt::RenderOutputs out;
    out.keep_gl_objects = true;
    vekt::Render_new_viz(s, out);  // the first frame compiles the rasteriser's state variants
    glFinish();
    state.SetLabel(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    double total_ms = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        vekt::Render_new_viz(s, out);
        glFinish();
        total_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["ms_per_frame"] = total_ms / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * samples * traces * 4);
}
BENCHMARK(render_frame_10_traces_1M_1920x1080)->Name("render/frame_10_traces_1M_1920x1080")->Unit(benchmark::kMillisecond)->UseRealTime();

// The same bytes copied once: the floor a frame that touches every sample cannot beat.
void render_baseline_memcpy_10_planes(benchmark::State& state) {
    std::vector<float> src(static_cast<std::size_t>(samples) * traces, 1.f), dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size() * sizeof(float));
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(src.size() * 4));
}
BENCHMARK(render_baseline_memcpy_10_planes)->Name("render/baseline_memcpy_10_planes")->Unit(benchmark::kMillisecond);

// Eighteen slots that were never created: the record array.
void render_empty_slots_memory(benchmark::State& state) {
    for (auto _ : state) {
        auto vs = std::make_unique<vekt::VisState>();
        benchmark::DoNotOptimize(vs.get());
    }
    vekt::VisState probe;
    std::size_t bytes = sizeof(vekt::VisState);
    for (const auto& b : probe.slot_blocks) bytes += b.allocated_bytes();
    state.counters["empty_slots_MB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}
BENCHMARK(render_empty_slots_memory)->Name("render/eighteen_empty_slots")->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The CPU share of a frame: the column summaries of 10 traces of 1,000,000 samples.
void render_column_summaries_10x1M(benchmark::State& state) {
    static const std::vector<float> planes = synthetic_planes();
    // Each plane's min/max pyramid, built once with the plane as the trace planes build theirs.
    static const std::vector<vekt::MinMaxPyramid> pyramids = [] {
        std::vector<vekt::MinMaxPyramid> p(traces);
        for (int k = 0; k < traces; ++k) p[static_cast<std::size_t>(k)].build(planes.data() + static_cast<std::size_t>(k) * samples, samples);
        return p;
    }();
    std::vector<vekt::ColumnRange> ranges;
    for (auto _ : state) {
        for (int p = 0; p < traces; ++p) {
            vekt::column_min_max(planes.data() + static_cast<std::size_t>(p) * samples, 0, samples - 1, 1622, ranges);
            benchmark::DoNotOptimize(ranges.data());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * samples * traces * 4);
}
BENCHMARK(render_column_summaries_10x1M)->Name("render/column_summaries_10x1M")->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// A full frame of the example recording as the window shows it on a 1920 x 1080 screen (the view
// 1920 x 1000 pixels): the recording loaded through the chooser, the frame state gathered from
// the workbench and drawn, to the end of the drawing.
void render_example_full_frame_1920x1000(benchmark::State& state) {
    if (!gl().ok) {
        state.SkipWithError("no OpenGL context (run under xvfb-run)");
        return;
    }
    static vekt::testing::TestBench bench;
    static const bool loaded = vekt::testing::load_example_recording(bench);
    if (!loaded || !bench.wb.vis.render3d) {
        state.SkipWithError("the example recording did not load");
        return;
    }
    vekt::Workbench& wb = bench.wb;
    vekt::view_size_changed(wb, 1920, 1000);
    vekt::RenderOutputs out;
    out.keep_gl_objects = true;
    {
        vekt::RenderState s = vekt::make_render_state(wb);
        s.W = 1920;
        s.H = 1000;
        vekt::Render_new_viz(s, out);
        glFinish();
    }
    state.SetLabel(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    double total_ms = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        vekt::RenderState s = vekt::make_render_state(wb);
        s.W = 1920;
        s.H = 1000;
        vekt::Render_new_viz(s, out);
        glFinish();
        total_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["ms_per_frame"] = total_ms / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
}
BENCHMARK(render_example_full_frame_1920x1000)->Name("render/example_full_frame_1920x1000")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
