// Full magnetometry (kind 15) the user's way: made with the selector ring on the example recording
// loaded in splits, the whole file's magnetometer loaded with the press on its cell, the row
// spaced and aligned with the wheel, sub-spheres chosen with presses in the view and on the cell,
// each frame probed where this test's own layout puts the indicators and the synthetic sphere;
// then the chosen sub-spheres pushed to the whole-file offsets that the split reload applies.
#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "support/view_hand.h"
#include "vis/vis_state.h"

namespace vekt::testing {
namespace {

QPoint menu_cell(int c, int r, int W, int H) { return fixed_menu_cell(c, r, W, H); }

constexpr double units_to_slot = 0.4;  // field units to the slot's own units

class FullMagScene : public ::testing::Test {
protected:
    Window win{"4000"};
    Workbench& wb = win.wb;
    QWidget* view = win.view();
    const int W = win.W(), H = win.H();
    const Visualisation& slot(int v) const { return wb.vis.myViz[static_cast<std::size_t>(v)]; }
    void open_options_page() {
        click_at(view, menu_cell(0, 0, W, H), Qt::RightButton);
        click_at(view, menu_cell(1, 0, W, H));
    }
    // Pixel of the row's point (x, y) in field units for slot v (not turned).
    QPoint pixel(int v, double x, double y) const {
        const Visualisation& s = slot(v);
        return pixel_of(s.desk_x + s.size * units_to_slot * x, s.desk_y + s.size * units_to_slot * y, W, H);
    }
    // Centre of sub-sphere k along x: -spacing (k + angle).
    double centre(int v, int k) const {
        return -static_cast<double>(slot(v).all_mag_spacing) * (k + static_cast<double>(slot(v).all_mag_alignment_angle));
    }
    // Pixels of the indicator colours of sub-sphere k: green (chosen) and red (not chosen).
    std::pair<int, int> indicator(const QImage& img, int v, int k) const {
        int green = 0, red = 0;
        for (const double dx : {-0.1, 0.1}) {
            const QPoint p = pixel(v, centre(v, k) + dx, 1.125);
            green += count_colour(img, p, 2, 128, 255, 128);
            red += count_colour(img, p, 2, 255, 128, 128);
        }
        return {green, red};
    }
    // Pixels of the synthetic sphere's colour on its circle (radius 0.5) about sub-sphere k.
    int synthetic(const QImage& img, int v, int k) const {
        int n = 0;
        for (int a = 0; a < 16; ++a) {
            const double t = a * 6.283185307179586 / 16;
            n += count_colour(img, pixel(v, centre(v, k) + 0.5 * std::cos(t), 0.5 * std::sin(t)), 3, 77, 204, 255);
        }
        return n;
    }
    const std::vector<std::uint8_t>& flags() const { return wb.vis.full_mag.all_mag_loaded_select; }
};

TEST_F(FullMagScene, LoadChooseAlignAndPushTheWholeFileOffsets) {
    wb.controls.set_text("all_mag_sphere_data_size_tb", "2000");
    const int v = win.make_engaged(VisKind::FullMagnetometry);
    const Visualisation& z = slot(v);
    ASSERT_EQ(z.kind, VisKind::FullMagnetometry);
    EXPECT_EQ(z.name, "Full magnetometry");
    for (int k = 0; k < 16; ++k) ASSERT_FLOAT_EQ(z.rotation[static_cast<std::size_t>(k)], k % 5 == 0 ? 1.f : 0.f) << k;
    open_options_page();

    // The press on the cell loads the whole file on the worker.
    click_at(view, menu_cell(2, 0, W, H));
    ASSERT_TRUE(wait_for([&] { return wb.vis.full_mag.defined_total_mag_dr_data && !wb.loop.long_step; }, 120000));
    settle();
    const std::int64_t total = wb.split.total_events;
    EXPECT_EQ(wb.vis.full_mag.points(), total);
    const int count = static_cast<int>((total + 1999) / 2000);
    EXPECT_EQ(z.all_mag_selected, count);
    EXPECT_TRUE(z.all_mag_loaded);
    // Fewer than ten full sub-spheres: only the first is chosen.
    ASSERT_EQ(flags().size(), 1000u);
    for (int k = 0; k < count; ++k) EXPECT_EQ(flags()[static_cast<std::size_t>(k)], k == 0 ? 1 : 0) << k;

    // Ctrl + Shift over the cell: the spacing from 5 down to 2.
    for (int n = 0; n < 3; ++n) wheel(view, menu_cell(2, 0, W, H), false, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(z.all_mag_spacing, 2);
    QImage img = frame(*win.w);
    for (int k = 0; k < 3; ++k) {
        const auto [green, red] = indicator(img, v, k);
        EXPECT_EQ(green > 0, k == 0) << k;
        EXPECT_EQ(red > 0, k != 0) << k;
    }
    EXPECT_GT(synthetic(img, v, 0), 0);
    EXPECT_EQ(synthetic(img, v, 1), 0);

    // A press on sub-sphere 1 in the view chooses it.
    click_at(view, pixel(v, centre(v, 1), 0.0));
    EXPECT_EQ(flags()[1], 1);
    img = frame(*win.w);
    EXPECT_GT(indicator(img, v, 1).first, 0);
    EXPECT_EQ(indicator(img, v, 1).second, 0);
    EXPECT_GT(synthetic(img, v, 1), 0);
    // The press in the view let go of the options page: opened again.
    open_options_page();

    // Ctrl over the cell: the alignment angle to -2 brings sub-sphere 2 to the centre; the press
    // on the cell then chooses it.
    for (int n = 0; n < 2; ++n) wheel(view, menu_cell(2, 0, W, H), false, Qt::ControlModifier);
    ASSERT_FLOAT_EQ(z.all_mag_alignment_angle, -2.f);
    EXPECT_DOUBLE_EQ(centre(v, 2), 0.0);
    click_at(view, menu_cell(2, 0, W, H));
    EXPECT_EQ(flags()[2], 1);
    img = frame(*win.w);
    EXPECT_GT(indicator(img, v, 2).first, 0);
    EXPECT_GT(synthetic(img, v, 2), 0);
    // The angle stops at 1 - count.
    for (int n = 0; n < count + 3; ++n) wheel(view, menu_cell(2, 0, W, H), false, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(z.all_mag_alignment_angle, 1.f - static_cast<float>(count));

    // The push: one entry per chosen sub-sphere at its middle sample (and the file's start), the
    // split reloaded with the correction added.
    const int split = wb.split.split_loaded_tb_value;
    click_at(view, menu_cell(2, 1, W, H));
    ASSERT_TRUE(wait_for([&] { return idle(wb, *win.loop, *win.w); }, 120000));
    const auto& at = wb.containers.all_mag_loaded_select_short_list_by_event;
    const std::vector<std::int32_t> want_at{0, 1000, 3000, 5000};
    EXPECT_EQ(at, want_at) << win.t.fakes.prompts.last_text();
    EXPECT_EQ(wb.split.split_loaded_tb_value, split);
}

// The marked-event cell of the options page: its wheel steps the slot's marked-event value
// (0 .. 10); a press changes nothing.
TEST_F(FullMagScene, MarkedEventCellStepsTheValue) {
    const int v = win.make_engaged(VisKind::FullMagnetometry);
    open_options_page();
    const Visualisation& z = slot(v);
    const std::int32_t was = z.marked_events_value;
    const bool stepping = z.dr_settings.dr_step_by_marked_events;
    click_at(view, menu_cell(2, 14, W, H));
    EXPECT_EQ(z.dr_settings.dr_step_by_marked_events, stepping);
    EXPECT_EQ(z.marked_events_value, was);
    wheel(view, menu_cell(2, 14, W, H), true);
    EXPECT_EQ(z.marked_events_value, std::min(was + 1, 10));
    for (int n = 0; n < 12; ++n) wheel(view, menu_cell(2, 14, W, H), true);
    EXPECT_EQ(z.marked_events_value, 10);
    for (int n = 0; n < 12; ++n) wheel(view, menu_cell(2, 14, W, H), false);
    EXPECT_EQ(z.marked_events_value, 0);
}

}  // namespace
}  // namespace vekt::testing
