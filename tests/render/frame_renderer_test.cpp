// Frames drawn offscreen; pixels are probed where the view's geometry puts each element.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "offscreen_gl.h"
#include "support/test_support.h"
#include "frame/column_min_max.h"
#include "render/frame_renderer.h"
#include "frame/stroke_font.h"
#include "frame/view_hit_cells.h"

namespace vekt {
namespace {

struct Rgb {
    int r, g, b;
};

class FrameTest : public ::testing::Test {
protected:
    static constexpr int W = 1111;
    static constexpr int H = 500;

    void SetUp() override {
        gl_ = std::make_unique<testing::OffscreenGl>(W, H);
        ASSERT_TRUE(gl_->ok()) << "no offscreen OpenGL context";
        create_font_array(font_);
        s_.W = W;
        s_.H = H;
        s_.font = &font_;
        s_.Left_extreme_value = 0;
        s_.Right_extreme_value = 999;
        s_.target_events = 1000;
        s_.bar_shown = false;
        s_.read_pixels = true;
    }
    void draw() {
        out_ = RenderOutputs{};
        Render_new_viz(s_, out_);
        ASSERT_EQ(out_.pixels.size(), std::size_t(W) * H * 3);
    }
    // Pixel at column x, row y counted from the bottom.
    Rgb at(int x, int y) const {
        const std::size_t i = (std::size_t(y) * W + std::size_t(x)) * 3;
        return {out_.pixels[i], out_.pixels[i + 1], out_.pixels[i + 2]};
    }
    static int px_of_scene_x(double sx) { return static_cast<int>(std::floor(W / 2.0 + sx * H / 3.0)); }
    static int py_of_scene_y(double sy) { return static_cast<int>(std::floor((sy + 1.5) * H / 3.0)); }
    // True when some pixel within +-d columns of x (row y) satisfies pred.
    template <class P>
    bool near_x(int x, int y, int d, P pred) const {
        for (int k = -d; k <= d; ++k)
            if (x + k >= 0 && x + k < W && pred(at(x + k, y))) return true;
        return false;
    }
    template <class P>
    bool near_y(int x, int y, int d, P pred) const {
        for (int k = -d; k <= d; ++k)
            if (y + k >= 0 && y + k < H && pred(at(x, y + k))) return true;
        return false;
    }

    std::unique_ptr<testing::OffscreenGl> gl_;
    StrokeFont font_;
    RenderState s_;
    RenderOutputs out_;
};

bool white(Rgb c) { return c.r > 240 && c.g > 240 && c.b > 240; }
bool black(Rgb c) { return c.r == 0 && c.g == 0 && c.b == 0; }

TEST_F(FrameTest, WhiteLinesSitAtTheirSamplesWithAFaintBandBetween) {
    s_.values_slider_value = 250;
    s_.values2_slider_value = 750;
    draw();
    const TraceGeometry g = trace_geometry(s_);
    const int xa = px_of_scene_x(g.scene_x(trace_x(250, 0, 999)));
    const int xb = px_of_scene_x(g.scene_x(trace_x(750, 0, 999)));
    const int row = py_of_scene_y(-0.5);
    EXPECT_TRUE(near_x(xa, row, 1, white));
    EXPECT_TRUE(near_x(xb, row, 1, white));
    // The band between the lines is white at 10 % over black.
    const Rgb mid = at((xa + xb) / 2, row);
    EXPECT_NEAR(mid.r, 26, 2);
    // Outside the band (above end1 = 0.2) and outside the lines: black.
    EXPECT_TRUE(black(at(xa, py_of_scene_y(0.5))));
    EXPECT_TRUE(black(at(xa - 20, row)));
    // The default layout spans trace x -2..2 over tx -1.16 .. 1.375 of the view width.
    EXPECT_NEAR(g.scene_x(-2.0) / g.aspect, -1.16, 1e-6);
    EXPECT_NEAR(g.scene_x(2.0) / g.aspect, 1.375, 1e-6);
}

TEST_F(FrameTest, TraceIsDrawnAtItsOffsetAmplitudeAndBaseline) {
    std::vector<float> y(1000, 0.5f);
    TraceDraw t;
    t.y = y.data();
    t.count = 1000;
    t.amplitude = 0.4f;
    t.scale = 2.f;
    t.offset = 0.3f;   // zero at 0.3 * 3 - 1.5 = -0.6
    t.baseline = 0.25f;
    t.colour = {1, 0, 0, 1};
    s_.traces.push_back(t);
    s_.white_line_fill = 0.f;
    s_.values_slider_value = s_.values2_slider_value = 0;
    draw();
    const double expected_y = -0.6 + (0.5 - 0.25) * 0.4 * 2.0;  // -0.4
    const TraceGeometry g = trace_geometry(s_);
    const int x = px_of_scene_x(g.scene_x(0.0));
    auto red = [](Rgb c) { return c.r > 200 && c.g < 40 && c.b < 40; };
    EXPECT_TRUE(near_y(x, py_of_scene_y(expected_y), 1, red));
    EXPECT_FALSE(near_y(x, py_of_scene_y(expected_y + 0.1), 2, red));
    t.invert = true;
    s_.traces = {t};
    draw();
    EXPECT_TRUE(near_y(x, py_of_scene_y(-0.6 - 0.2), 1, red));
}

TEST_F(FrameTest, ColumnSummaryKeepsASingleSampleSpike) {
    const int n = 200000;
    std::vector<float> y(n, 0.f);
    y[123457] = 1.f;
    TraceDraw t;
    t.y = y.data();
    t.count = n;
    t.offset = 0.5f;  // zero at y = 0
    t.colour = {0, 1, 0, 1};
    s_.traces.push_back(t);
    s_.Right_extreme_value = n - 1;
    s_.target_events = n;
    s_.white_line_fill = 0.f;
    draw();
    const TraceGeometry g = trace_geometry(s_);
    const int x = px_of_scene_x(g.scene_x(trace_x(123457, 0, n - 1)));
    auto green = [](Rgb c) { return c.g > 200 && c.r < 40; };
    EXPECT_TRUE(near_x(x, py_of_scene_y(0.5), 2, green));  // half-way up the spike
    EXPECT_FALSE(near_x(x - 40, py_of_scene_y(0.5), 2, green));
    EXPECT_TRUE(near_x(x - 40, py_of_scene_y(0.0), 2, green));  // the flat part
}

TEST_F(FrameTest, TraceLayerReusedAcrossFramesKeepsNoOldPixels) {
    const int n = 200000;
    std::vector<float> y(n, 0.f);
    y[50000] = 1.f;
    TraceDraw t;
    t.y = y.data();
    t.count = n;
    t.offset = 0.5f;
    t.colour = {0, 1, 0, 1};
    s_.traces.push_back(t);
    s_.Right_extreme_value = n - 1;
    s_.target_events = n;
    s_.white_line_fill = 0.f;
    RenderOutputs keep;
    keep.keep_gl_objects = true;
    keep.pixels.clear();
    Render_new_viz(s_, keep);
    y[50000] = 0.f;
    y[150000] = 1.f;
    Render_new_viz(s_, keep);
    out_ = std::move(keep);
    ASSERT_EQ(out_.pixels.size(), std::size_t(W) * H * 3);
    const TraceGeometry g = trace_geometry(s_);
    auto green = [](Rgb c) { return c.g > 200 && c.r < 40; };
    EXPECT_FALSE(near_x(px_of_scene_x(g.scene_x(trace_x(50000, 0, n - 1))), py_of_scene_y(0.5), 2, green));
    EXPECT_TRUE(near_x(px_of_scene_x(g.scene_x(trace_x(150000, 0, n - 1))), py_of_scene_y(0.5), 2, green));
}

// Traces read through their min/max pyramids, their columns shared out over the cores, light the
// same pixels as the traces read sample by sample in one pass: noisy overlapping traces with
// spikes, a window that starts inside the series, thin and thick lines, one core and eight.
TEST_F(FrameTest, TracesThroughTheirPyramidsOnAllCoresDrawTheFrameOfOnePass) {
    const int n = 300000;
    const std::int64_t L = 1234, R = 287654;
    std::vector<std::vector<float>> ys(4, std::vector<float>(n));
    std::vector<MinMaxPyramid> pyramids(ys.size());
    for (std::size_t p = 0; p < ys.size(); ++p) {
        std::uint32_t state = 17u + static_cast<std::uint32_t>(p);
        for (int i = 0; i < n; ++i) {
            state = state * 1664525u + 1013904223u;
            ys[p][static_cast<std::size_t>(i)] =
                static_cast<float>(std::sin(i * 0.0003 * static_cast<double>(p + 1)) + 0.1 * ((state >> 8) / 16777216.0 - 0.5));
        }
        ys[p][static_cast<std::size_t>(5000 + 70001 * p)] = 3.f;  // a spike each
        pyramids[p].build(ys[p].data(), n);
    }
    s_.Left_extreme_value = L;
    s_.Right_extreme_value = R;
    s_.target_events = n;
    s_.white_line_fill = 0.f;
    auto frame = [&](bool through_pyramids, int thickness, const char* threads) {
        vekt::testing::ThreadsVariable v(threads);
        s_.traces.clear();
        s_.line_thickness = thickness;
        for (std::size_t p = 0; p < ys.size(); ++p) {
            TraceDraw t;
            t.y = ys[p].data();
            t.count = n;
            t.summary = through_pyramids ? &pyramids[p] : nullptr;
            t.offset = 0.3f + 0.12f * static_cast<float>(p);  // overlapping bands
            t.amplitude = 0.3f;
            t.colour = {0.2f * static_cast<float>(p), 1.f - 0.2f * static_cast<float>(p), 0.5f, 1.f};
            s_.traces.push_back(t);
        }
        draw();
        return out_.pixels;
    };
    for (const int thickness : {1, 5}) {
        const std::vector<std::uint8_t> one_pass = frame(false, thickness, "8");
        std::size_t lit = 0;
        for (std::size_t i = 0; i + 2 < one_pass.size(); i += 3) lit += one_pass[i + 2] == 127 || one_pass[i + 2] == 128;
        EXPECT_GT(lit, 10000u) << thickness;  // the traces are in the frame
        for (const char* threads : {"1", "8"}) {
            const std::vector<std::uint8_t> shared = frame(true, thickness, threads);
            ASSERT_EQ(shared.size(), one_pass.size());
            std::size_t differ = 0;
            for (std::size_t i = 0; i < shared.size(); ++i) differ += shared[i] != one_pass[i];
            EXPECT_EQ(differ, 0u) << "thickness " << thickness << ", " << threads << " threads";
        }
    }
}

TEST_F(FrameTest, BookmarkBandCoversItsSamplesBetweenTheBandEdges) {
    s_.bookmarks.push_back({400, 599, {0, 0, 1, 1}});
    s_.white_line_fill = 0.f;
    draw();
    const TraceGeometry g = trace_geometry(s_);
    const int x = px_of_scene_x(g.scene_x(trace_x(500, 0, 999)));
    const Rgb in = at(x, py_of_scene_y(0.30));
    EXPECT_GT(in.b, 200);
    EXPECT_TRUE(black(at(x, py_of_scene_y(0.45))));
    EXPECT_TRUE(black(at(px_of_scene_x(g.scene_x(trace_x(300, 0, 999))), py_of_scene_y(0.30))));
}

TEST_F(FrameTest, HoveredBarButtonIsHighlightedAndCaptioned) {
    s_.bar_shown = true;
    s_.buttons[1] = 1;  // the split navigation button
    draw();
    const CellBox b = drawn_cell(hit_cells(CellPage::Bar)[0], W, H);
    ASSERT_EQ(hit_cells(CellPage::Bar)[0].hover_byte, 1);
    // Two thirds of the way to its lower right corner: off its label.
    const Rgb c = at(px_of_scene_x(b.x + b.hw * 2 / 3), py_of_scene_y(b.y - b.hh * 2 / 3));
    EXPECT_EQ(c.b, 153);  // (0.35, 0.35, 0.6)
    EXPECT_GT(out_.strip_counter, 13);  // the labels and the caption
}

TEST_F(FrameTest, NavigatorMarksTheSelectedSplit) {
    s_.show_traces = false;
    s_.navigator.enabled = true;
    s_.navigator.number_of_files = 3;  // splits 0..4
    s_.navigator.selected = 3;
    draw();
    // Odd split 3: j = 1, centre x = 2 * 2/3 - 1, y = 0.465 in the navigator's layout, drawn
    // through its frame.
    const CellFrame f = cell_frame(CellPage::Navigator, W, H);
    const Rgb c = at(px_of_scene_x(f.x(4.0 / 3.0 - 1.0)), py_of_scene_y(f.y(0.465)));
    EXPECT_EQ(c.r, 204);  // (0.8, 0.7, 0.1)
    const Rgb other = at(px_of_scene_x(f.x(-1.0 + 1.0 / 3.0)), py_of_scene_y(f.y(0.535)));  // split 0
    EXPECT_EQ(other.b, 89);  // (0.2, 0.2, 0.35)
}

TEST_F(FrameTest, ClearColourAndProjectionSpanTheView) {
    s_.show_traces = false;
    draw();
    EXPECT_TRUE(black(at(0, 0)));
    EXPECT_TRUE(black(at(W - 1, H - 1)));
    EXPECT_EQ(out_.strip_counter, 0);
}

}  // namespace
}  // namespace vekt

namespace vekt {
namespace {

bool magenta(Rgb c) { return c.r > 240 && c.g < 20 && c.b > 240; }
bool cyan(Rgb c) { return c.r < 20 && c.g > 240 && c.b > 240; }
bool yellow(Rgb c) { return c.r > 240 && c.g > 240 && c.b < 20; }

// A track's points are drawn in their slot's frame: a slot at (0.5, -0.2) of size 0.5, turned a
// quarter turn about z, puts its point (1, 0, 0) at (0.5, 0.3); a track longer than a frame draws
// is thinned to every n-th point from the first.
TEST_F(FrameTest, TrackPointsTurnWithTheirSlotAndALongTrackIsThinned) {
    Visualisation v{};
    v.kind = VisKind::CentripetalTrack;
    v.desk_x = 0.5;
    v.desk_y = -0.2;
    v.size = 0.5f;
    v.name_label_shown = false;
    v.rotation = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const std::int64_t n = 2 * track_points_drawn_max + 1;  // stride 3
    ASSERT_EQ(track_points_stride(n), 3);
    std::vector<double> xyz(static_cast<std::size_t>(3 * n), 0.0);
    std::vector<float> rgba(static_cast<std::size_t>(4 * n), 0.f);
    auto put = [&](std::size_t i, double x, double y, Rgb c) {
        xyz[3 * i] = x, xyz[3 * i + 1] = y;
        rgba[4 * i] = c.r / 255.f, rgba[4 * i + 1] = c.g / 255.f, rgba[4 * i + 2] = c.b / 255.f, rgba[4 * i + 3] = 1.f;
    };
    put(0, 1, 0, {255, 0, 255});       // drawn, turned
    put(1, -0.8, 0.8, {0, 255, 255});  // skipped by the thinning
    put(3, 0.8, -0.8, {255, 255, 0});  // drawn
    const std::vector<Visualisation> shown_slots{v};
    s_.vis_slots = shown_slots;
    s_.show_traces = false;
    TrackSceneDraw d;
    d.shown = true;
    d.track = {xyz, rgba, 0, static_cast<std::int32_t>(n), 3.f};
    s_.track_scenes = {d};
    draw();
    // Turned: (x, y) -> (-y, x), then scaled and moved.
    auto px = [](double x, double y) { return std::pair{px_of_scene_x(0.5 + 0.5 * -y), py_of_scene_y(-0.2 + 0.5 * x)}; };
    const auto [x0, y0] = px(1, 0);
    EXPECT_TRUE(near_x(x0, y0, 2, magenta) || near_x(x0, y0 + 1, 2, magenta));
    const auto [xu, yu] = std::pair{px_of_scene_x(1.0), py_of_scene_y(-0.2)};
    EXPECT_FALSE(near_x(xu, yu, 2, magenta)) << "not where the unturned point would be";
    const auto [x3, y3] = px(0.8, -0.8);
    EXPECT_TRUE(near_x(x3, y3, 2, yellow) || near_x(x3, y3 + 1, 2, yellow));
    const auto [x1, y1] = px(-0.8, 0.8);
    EXPECT_FALSE(near_x(x1, y1, 3, cyan) || near_x(x1, y1 + 1, 3, cyan));
}

}  // namespace
}  // namespace vekt
