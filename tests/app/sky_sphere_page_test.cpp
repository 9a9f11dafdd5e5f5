// The sky sphere and the 3D histogram limits of the "3D controls" pages the user's way on the
// example recording: "Calculate base data" gives every sample its patch in channel 113 over the
// main loop's frames, a second press stops it, the histograms keep every sample while every patch
// is selected, and the 3D histogram page's "Copy" and "Set". The patches are worked out here from
// the tiling's rings, not taken from the program.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "app/load/load_pipeline.h"
#include "app/kinds/hist_1d2d_actions.h"
#include "app/view/view_input.h"
#include "support/page_hand.h"
#include "support/test_support.h"
#include "vis/vis_state.h"

namespace vekt::testing {
namespace {

// Rings at polar angle phi = pi/R, pi/R + 2 pi/R ... below 3.14159, floor(R sin phi) patches a
// ring at azimuths 0, 2 pi/m ...; centre (cos(phi - 3.14159), cos l sin phi, sin l sin phi).
std::vector<std::array<double, 3>> patch_centres(int R) {
    std::vector<std::array<double, 3>> c;
    const double pi = std::numbers::pi;
    for (double phi = pi / R; phi < 3.14159; phi += 2 * pi / R) {
        const int m = static_cast<int>(R * std::sin(phi));
        if (m < 1) continue;
        for (int j = 0; j < m; ++j) {
            const double l = j * 2 * pi / m;
            c.push_back({std::cos(phi - 3.14159), std::cos(l) * std::sin(phi), std::sin(l) * std::sin(phi)});
        }
    }
    return c;
}

// Patch by patch, a sample still numbered 0 whose direction lies within the cap takes the patch's
// number: the first patch after patch 0 that holds it, else 0.
int patch_of(const std::vector<std::array<double, 3>>& centres, int R, double x, double y, double z) {
    const double len = std::sqrt(x * x + y * y + z * z);
    if (!(len > 0)) return 0;
    const double cap = std::cos(std::asin(2 * std::numbers::pi / R));
    for (std::size_t p = 1; p < centres.size(); ++p)
        if ((centres[p][0] * x + centres[p][1] * y + centres[p][2] * z) / len > cap) return static_cast<int>(p);
    return 0;
}

class SkySpherePage : public ::testing::Test {
protected:
    TestBench b;
    Workbench& wb = b.wb;
    void SetUp() override { ASSERT_TRUE(load_example_recording(b)); }
};

TEST_F(SkySpherePage, CalculateBaseDataGivesEverySampleItsPatchFrameByFrame) {
    const std::int64_t T = wb.store.target_events;
    choose(wb, "sky_scraper_vector_select", 1);  // static acceleration
    const int R = 60;
    wb.controls.set_value("opengl_solid_sphere_resolution", R);
    press(wb, "sky_scraper_calculate");
    EXPECT_EQ(wb.controls.text("sky_scraper_calculate"), "Please wait/Cancel");
    int frames = 0;
    while (wb.controls.text("sky_scraper_calculate") != "Calculate base data" && frames < 1000) {
        run_pipeline(wb, 1);
        ++frames;
    }
    ASSERT_EQ(wb.controls.text("sky_scraper_calculate"), "Calculate base data");
    EXPECT_GE(frames, static_cast<int>((T + 99999) / 100000));
    EXPECT_TRUE(wb.vis.sky.valid);
    const auto centres = patch_centres(R);
    ASSERT_EQ(wb.vis.sky.tiling.patches(), static_cast<int>(centres.size()));
    int nonzero = 0;
    for (std::int64_t i = 0; i < T; i += 37) {
        const int p = patch_of(centres, R, wb.store.at(14, i), wb.store.at(15, i), wb.store.at(16, i));
        ASSERT_EQ(wb.store.at(113, i), p) << i;
        nonzero += p > 0;
    }
    EXPECT_GT(nonzero, 10);
    // The visible window's samples were summed into their patches.
    EXPECT_GT(wb.vis.sky.sums.counted, 0);
}

TEST_F(SkySpherePage, ASecondPressStopsTheTiling) {
    press(wb, "sky_scraper_calculate");
    ASSERT_EQ(wb.controls.text("sky_scraper_calculate"), "Please wait/Cancel");
    press(wb, "sky_scraper_calculate");
    EXPECT_EQ(wb.controls.text("sky_scraper_calculate"), "Calculate base data");
    EXPECT_FALSE(wb.vis.sky.valid);
    run_pipeline(wb);
    for (std::int64_t i = 0; i < wb.store.target_events; i += 101) ASSERT_EQ(wb.store.at(113, i), 0) << i;
}

TEST_F(SkySpherePage, HistogramsKeepEverySampleWhileEveryPatchIsSelected) {
    // Key F: an XYZ plot and three histograms.
    view_focus_changed(wb, true);
    panel1_KeyDown(wb, 'F', Modifiers{});
    ASSERT_EQ(wb.vis.myVizCreated, 4);
    const int v = 1;
    ASSERT_EQ(wb.vis.myViz[1].kind, VisKind::Histogram);
    run_pipeline(wb);
    create_1d2d_hist_new_vis(wb, v);
    const auto counts = wb.vis.slot_blocks[static_cast<std::size_t>(v)].hist.grid.counts;
    ASSERT_GT(wb.vis.slot_blocks[static_cast<std::size_t>(v)].hist.grid.total_count, 0) << wb.vis.slot_blocks[static_cast<std::size_t>(v)].hist.status;
    press(wb, "sky_scraper_calculate");
    for (int k = 0; k < 100 && wb.vis.sky.calculating; ++k) run_pipeline(wb, 1);
    press(wb, "opengl_even_select_reset");
    create_1d2d_hist_new_vis(wb, v);
    EXPECT_EQ(wb.vis.slot_blocks[static_cast<std::size_t>(v)].hist.grid.counts, counts);
}

TEST_F(SkySpherePage, HistogramPageCopiesItsAutomaticRangesAndLocksThem) {
    const char* automatic[6] = {"opengl_box4_3d_histplot_x_AR_start", "opengl_box4_3d_histplot_x_AR_stop",
                                "opengl_box4_3d_histplot_y_AR_start", "opengl_box4_3d_histplot_y_AR_stop",
                                "opengl_box4_3d_histplot_z_AR_start", "opengl_box4_3d_histplot_z_AR_stop"};
    const char* user[6] = {"opengl_box4_3d_histplot_x_start", "opengl_box4_3d_histplot_x_stop",
                           "opengl_box4_3d_histplot_y_start", "opengl_box4_3d_histplot_y_stop",
                           "opengl_box4_3d_histplot_z_start", "opengl_box4_3d_histplot_z_stop"};
    for (int k = 0; k < 6; ++k) wb.controls.set_text(automatic[k], std::to_string(k * 1.5 - 2));
    press(wb, "opengl_3dhist_copy_limits_button");
    for (int k = 0; k < 6; ++k) EXPECT_EQ(wb.controls.text(user[k]), wb.controls.text(automatic[k])) << k;
    EXPECT_FALSE(wb.controls.checked("opengl_3dhist_lock_range_cb"));
    press(wb, "opengl_3dhist_set_limits_button");
    EXPECT_TRUE(wb.controls.checked("opengl_3dhist_lock_range_cb"));
}

}  // namespace
}  // namespace vekt::testing
