// The derived-channel calculations take their settings as plain values: the window's boxes are
// read before a calculation, and what it leaves for them (a window size, a fallback for an
// unparsable box, a moved slider) is written back afterwards. Through the window's controls after
// the example recording is loaded, and beside that the VeDBA hub with no control model at all.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "channel_fixture.h"
#include "app/channels/channel_settings.h"
#include "app/load/load_pipeline.h"
#include "channels/acceleration.h"
#include "channels/fixed_point.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

std::vector<std::int32_t> channel(const Workbench& wb, int c) {
    const std::int32_t* p = wb.store.channel(c);
    return {p, p + wb.store.target_events};
}

TEST(ChannelSettings, TheAccelerationSmoothingSliderShowsItsWindowInItsBox) {
    TestBench b;
    ASSERT_TRUE(load_example_recording(b));
    Workbench& wb = b.wb;
    EXPECT_EQ(wb.controls.text("textBox1"), std::to_string(wb.controls.value("vedba_slider")));
    for (int w : {33, 7, 450}) {
        wb.controls.set_value("vedba_slider", w);
        run_pipeline(wb);
        EXPECT_EQ(wb.controls.text("textBox1"), std::to_string(w));
        EXPECT_EQ(wb.controls.value("vedba_slider"), w);
        for (int a = 0; a < 3; ++a)
            EXPECT_EQ(channel(wb, ch::acc_sm_x + a), reference_smooth(channel(wb, ch::acc_x + a), w, 1)) << w << " " << a;
    }
}

// An unparsable offset, AAV or PPAM box shows its fallback once the heading has been computed
// from it, and the channels are those of the fallback typed.
TEST(ChannelSettings, HeadingBoxesShowTheFallbacksTheCalculationTook) {
    TestBench typed, junk;
    ASSERT_TRUE(load_example_recording(typed));
    ASSERT_TRUE(load_example_recording(junk));
    struct Box {
        const char* name;
        const char* junk;
        const char* fallback;
    };
    const Box boxes[] = {{"compass_heading_pitch_offset_tb", "north", "0"},
                         {"compass_heading_roll_offset_tb", "", "0"},
                         {"aav_dh_tb", "1", "5"},
                         {"aav_dp_tb", "x", "5"},
                         {"pam_ax3_tb", "1e", "0"},
                         {"pam_d_tb", "--2", "0"}};
    for (const Box& box : boxes) {
        typed.wb.controls.set_text(box.name, box.fallback);
        junk.wb.controls.set_text(box.name, box.junk);
    }
    for (Workbench* wb : {&typed.wb, &junk.wb}) wb->controls.table().at("CB1_pitch_offset_button").on_click(*wb);
    for (const Box& box : boxes) EXPECT_EQ(junk.wb.controls.text(box.name), box.fallback) << box.name;
    EXPECT_EQ(junk.wb.mirrors.aav_dh_tb_val, 5);
    EXPECT_EQ(junk.wb.mirrors.aav_dp_tb_val, 5);
    for (int c : {ch::pitch, ch::roll, ch::heading, ch::pitch_sm, ch::aav, ch::ppam, ch::ppam_sm})
        EXPECT_EQ(channel(junk.wb, c), channel(typed.wb, c)) << "channel " << c;
}

// The hub on a store, the mirrors and its settings alone. Typed offsets move the sliders (the
// channels take what a slider can show); sliders that moved since the last pass win over the
// boxes, whose offsets come back for the window to show.
TEST(ChannelSettings, TheVedbaHubRunsOnPlainSettings) {
    struct Case {
        std::array<int, 3> sliders;
        std::array<double, 3> boxes;
        std::array<int, 3> sliders_after;
        bool offsets_from_sliders;
        bool applied;  // channels 0-2 rewritten; unmoved offsets leave them as they are
    };
    const Case cases[] = {
        {{250, 250, 250}, {0.02, 0.4, -0.1}, {270, 500, 150}, false, true},
        {{300, 250, 180}, {0.02, 0.4, -0.1}, {300, 250, 180}, true, true},
        {{250, 250, 250}, {0.0, 0.0, 0.0}, {250, 250, 250}, false, false},
    };
    const std::int64_t n = 600;
    for (const Case& c : cases) {
        ChannelStore store;
        store.allocate(n);
        store.target_events = static_cast<std::int32_t>(n);
        for (int a = 0; a < 3; ++a)
            for (std::int64_t i = 0; i < n; ++i) store.channel(ch::acc_decoded_x + a)[i] = 1000 * (a + 1) + static_cast<std::int32_t>(i % 37);
        ChannelMirrors m;
        m.accx_offset_slider_val = m.accy_offset_slider_val = m.accz_offset_slider_val = 250;
        DerivedState d;
        VedbaSettings s;
        s.offset_sliders = c.sliders;
        s.offset_boxes = c.boxes;
        s.smoothing = 9;
        const VedbaOutcome o = recalc_vedba(store, s, m, d);
        EXPECT_EQ(o.offset_sliders, c.sliders_after);
        EXPECT_EQ(o.offsets_from_sliders, c.offsets_from_sliders);
        EXPECT_EQ(o.smoothing, 9);
        EXPECT_EQ(m.vedba_slider_val, 9);
        for (int a = 0; a < 3; ++a) {
            const double off = (c.sliders_after[static_cast<std::size_t>(a)] - 250) / 1000.0;
            if (c.offsets_from_sliders) {
                EXPECT_EQ(o.offsets[static_cast<std::size_t>(a)], off);
            }
            for (std::int64_t i : {std::int64_t{0}, std::int64_t{17}, n - 1}) {
                const double v = c.applied ? store.channel(ch::acc_decoded_x + a)[i] - off * 4096.0 : 0.0;
                EXPECT_EQ(store.channel(ch::acc_x + a)[i], static_cast<std::int32_t>(std::trunc(v))) << a << " " << i;
            }
        }
    }
}

}  // namespace
}  // namespace vekt::testing
