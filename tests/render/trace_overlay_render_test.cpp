// The trace data drawn by the frame renderer: coloured traces with captions, the strips, the
// value box and the white-line times, beside the split navigator. Set VEKT_TRACE_SCREENSHOT to a
// file name to keep the picture.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <cstdlib>

#include "colours2d/colour_scheme.h"
#include "offscreen_gl.h"
#include "render/frame_renderer.h"
#include "frame/stroke_font.h"
#include "frame/trace_planes.h"
#include "vis/trace_render_builder.h"

namespace vekt {
namespace {

constexpr int W = 1111;
constexpr int H = 500;

struct Scene {
    ChannelStore st;
    TracePlanes planes;
    TraceDataState s;
    ColourScheme2d scheme;
    StrokeFont font;
    RenderState rs;

    explicit Scene(std::int64_t n) {
        st.allocate(n);
        st.target_events = static_cast<std::int32_t>(n);
        for (std::int64_t i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / 25.0;  // 25 Hz
            st.at(0, i) = static_cast<std::int32_t>(4096 * (0.8 * std::sin(t * 2.1)));
            st.at(1, i) = static_cast<std::int32_t>(4096 * (0.5 * std::sin(t * 1.3 + 1)));
            st.at(2, i) = static_cast<std::int32_t>(4096 * (1.0 + 0.3 * std::cos(t * 2.1)));
            st.at(9, i) = static_cast<std::int32_t>(4096 * std::abs(0.4 * std::sin(t * 2.1)));
            st.at(6, i) = static_cast<std::int32_t>(1800 + 300 * std::sin(t / 40));
            st.at(7, i) = static_cast<std::int32_t>(101325 + 4000 * std::sin(t / 25));
            st.at(87, i) = (i / 500) % 4 == 1 ? 2 : ((i / 500) % 7 == 3 ? 5 : 0);
            st.at(18, i) = (i / 800) % 2 == 0 ? 2000 : 0;
            st.at(82, i) = (i / 800) % 4 == 0 ? 1 : 0;
            const std::int64_t secs = 86400 - 120 + i / 25;  // two minutes before midnight
            st.at(12, i) = static_cast<std::int32_t>(secs / 3600 % 24);
            st.at(11, i) = static_cast<std::int32_t>(secs / 60 % 60);
            st.at(10, i) = static_cast<std::int32_t>(secs % 60);
            st.at(40, i) = static_cast<std::int32_t>(i % 25 * 40);
            st.at(17, i) = secs < 86400 ? 31 : 1;
            st.at(58, i) = secs < 86400 ? 5 : 6;
            st.at(59, i) = 2026;
        }
        planes.allocate(n, 0);
        transfer_graph_data_to_double(planes, st, TraceFeedSettings{});
        create_2d_colourscheme_array(scheme);
        initialise_3d_2d_amp_offs_sliders(s.table, 0);
        create_3d_2d_smoothing_channels(s.table, false, {}, {});
        s.table._3d_2d_channels_enabled[12] = 1;  // GPS
        create_2d_in_3d_channel_labels(s.overlay, false, {});
        s.opengl_3d_width_val = W;
        s.window = {0, n - 1, n / 2, n / 4, n * 3 / 4};
        recalc_3d_accel_trace(s, st, scheme);
        ReadoutInputs in;
        update_text_value_boxes_with_slider_and_time_position(s, st, in);
        create_font_array(font);
        rs.W = W;
        rs.H = H;
        rs.font = &font;
        rs.bar_shown = true;
        rs.read_pixels = true;
        rs.navigator.enabled = true;
        rs.navigator.number_of_files = 4;
        rs.navigator.selected = 2;
        rs.navigator.loaded = 2;
        rs.navigator.start_text = "Split 3 of 7 starts 31/05/2026 23:58:00";
        fill_render_state_traces(rs, s, planes, scheme);
    }
};

TEST(TraceOverlayRender, TracesStripsCaptionsAndValueBoxAreDrawnInSchemeColours) {
    testing::OffscreenGl gl(W, H);
    ASSERT_TRUE(gl.ok()) << "no offscreen OpenGL context";
    Scene sc(6000);
    // Traces of the enabled rows: acceleration raw and smoothed x, y, z, magnetometry, temperature,
    // pressure with its smoothed trace, VeDBA with its smoothed trace, activity.
    ASSERT_GE(sc.rs.traces.size(), 10u);
    const auto acc_x = sc.scheme.role_f(0);
    EXPECT_FLOAT_EQ(sc.rs.traces[0].colour[0], acc_x[0]);
    EXPECT_FALSE(sc.rs.trace_overlay.strips.empty());
    EXPECT_FALSE(sc.rs.trace_overlay.captions.empty());
    EXPECT_EQ(sc.rs.trace_overlay.captions[0].text, "Acceleration");
    ASSERT_FALSE(sc.rs.trace_overlay.values.empty());
    EXPECT_EQ(sc.rs.trace_overlay.values[0].caption, "Selected data point");
    EXPECT_EQ(sc.rs.trace_overlay.values[0].left, "1501");
    EXPECT_EQ(sc.rs.trace_overlay.left_time, "23:59:00");
    EXPECT_EQ(sc.rs.trace_overlay.time_delta, "0:00:02:00");

    RenderOutputs out;
    Render_new_viz(sc.rs, out);
    ASSERT_EQ(out.pixels.size(), std::size_t(W) * H * 3);
    if (const char* path = std::getenv("VEKT_TRACE_SCREENSHOT")) {
        QImage img(out.pixels.data(), W, H, W * 3, QImage::Format_RGB888);
        img.mirrored(false, true).save(path);
    }
    // A marked-event band of value 2 (green by default) covers samples 500..999 at its height.
    const TraceGeometry g = trace_geometry(sc.rs);
    const int x = static_cast<int>(std::floor(W / 2.0 + g.scene_x(trace_x(750, 0, 5999)) * H / 3.0));
    const double ymid = (sc.s._3d_marked_events_end1 + sc.s._3d_marked_events_end2) / 2;
    const int y = static_cast<int>(std::floor((ymid + 1.5) * H / 3.0));
    bool green = false;
    for (int dy = -3; dy <= 3 && !green; ++dy) {
        const std::size_t i = (std::size_t(y + dy) * W + std::size_t(x)) * 3;
        green = out.pixels[i + 1] > 80 && out.pixels[i + 1] > out.pixels[i] + 40;
    }
    EXPECT_TRUE(green);
    EXPECT_GT(out.strip_counter, 10);  // captions, value lines and times were written
}

}  // namespace
}  // namespace vekt

namespace vekt {
namespace {

// A caption's box as the frame draws it, in scene units: from the traces' left edge, 0.05 high
// with its foot 0.015 above the caption's height, 0.035 wide per character.
struct Box {
    double x0, y0, x1, y1;
};

Box caption_box(const TraceGeometry& g, const TraceCaptionDraw& c) {
    const double x0 = g.scene_x(-2.0) + 0.02;
    return {x0, c.y + 0.015, x0 + 0.035 * static_cast<double>(c.text.size()), c.y + 0.065};
}

bool intersect(const Box& a, const Box& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

// After a load temperature and pressure share their zero line (offset 0.25): their names must
// still stand apart, and no two trace names of the view may touch, at the 1366 x 768 view's size.
TEST(TraceOverlayRender, TraceNamesNeverPrintOverEachOther) {
    Scene sc(3000);
    sc.rs.W = 1366;
    sc.rs.H = 520;
    const TraceGeometry g = trace_geometry(sc.rs);
    const auto& caps = sc.rs.trace_overlay.captions;
    int temperature = -1, pressure = -1;
    for (std::size_t k = 0; k < caps.size(); ++k) {
        if (caps[k].text == "Temperature") temperature = static_cast<int>(k);
        if (caps[k].text == "Pressure") pressure = static_cast<int>(k);
    }
    ASSERT_GE(temperature, 0);
    ASSERT_GE(pressure, 0);
    // The first of them stays on the shared zero line, 0.25 * 3 - 1.5.
    EXPECT_NEAR(caps[static_cast<std::size_t>(temperature)].y, -0.75, 1e-6);
    for (std::size_t a = 0; a < caps.size(); ++a)
        for (std::size_t b = a + 1; b < caps.size(); ++b)
            EXPECT_FALSE(intersect(caption_box(g, caps[a]), caption_box(g, caps[b])))
                << caps[a].text << " at " << caps[a].y << " and " << caps[b].text << " at " << caps[b].y;
}

// The placement rule on its own: apart captions keep their heights, a caption on a taken line goes
// one line below, then one above, then two below.
TEST(TraceOverlayRender, CaptionOnATakenLineTakesTheNearestFreeLine) {
    const float d = caption_line_height;
    struct Case {
        std::vector<float> in, out;
    };
    const std::vector<Case> cases = {
        {{0.0f, 0.5f, -0.5f}, {0.0f, 0.5f, -0.5f}},
        {{-0.75f, -0.75f}, {-0.75f, -0.75f - d}},
        {{-0.75f, -0.75f, -0.75f}, {-0.75f, -0.75f - d, -0.75f + d}},
        {{0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, -d, d, -2 * d}},
    };
    for (const Case& c : cases) {
        std::vector<TraceCaptionDraw> caps;
        for (float y : c.in) caps.push_back({"Name", y, {1, 1, 1, 1}});
        separate_captions(caps);
        ASSERT_EQ(caps.size(), c.out.size());
        for (std::size_t k = 0; k < caps.size(); ++k) EXPECT_NEAR(caps[k].y, c.out[k], 1e-6) << k;
    }
}

}  // namespace
}  // namespace vekt
