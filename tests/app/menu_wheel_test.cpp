// The wheel over the settings menu of the engaged slot, the user's way: slots made with the
// selector ring, engaged, the reset cell held or the options page opened with presses, and wheel
// events at the pixel centres of the cells through the view's own wheel handler. Each value is
// checked against its rule written out here (step per notch, bounds, wrap), and the rebuilds it
// feeds against the track recomputed here.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "annotate/bookmark_support.h"
#include "app/view/frame_request.h"
#include "app/view/view_input.h"
#include "app/common/workbench.h"
#include "channels/fixed_point.h"
#include "store/channel_table.h"
#include "support/kml_points.h"
#include "support/menu_hand.h"
#include "frame/settings_menu_cells.h"
#include "frame/settings_menu_wheel_cells.h"
#include "vis/interaction_state.h"

namespace vekt::testing {
namespace {

constexpr Modifiers alt{false, false, true};

class MenuWheel : public MenuHandTest {
protected:
    TempDir dir;

    void SetUp() override {
        MenuHandTest::SetUp();
        wb.controls.set_text("textBox3", dir.path().string());
        wb.controls.set_text("split_filename", "walk");
        wb.controls.set_text("split_counter", "0");
    }
    // The menu page a cell is shown on: 0 the plain menu, 1 the reset cell held (its value rows),
    // 2 the options page as well. Reached with presses on the reset cell and its first value row.
    void show_page(int page) {
        SettingsMenuState& menu = wb.interaction().menu;
        if (page >= 1 && !menu.which_3d_reset_ready_hold) click(cell("which_3d_reset_ready"), PressButton::Right);
        if ((page == 2) != wb.vis.which_3d_selected_reset_ready1_hold) click(cell("which_3d_selected_ready1"));
        ASSERT_EQ(menu.which_3d_reset_ready_hold, page >= 1);
        ASSERT_EQ(wb.vis.which_3d_selected_reset_ready1_hold, page == 2);
    }
    Px at(const char* flag, bool wheel_only) const { return wheel_only ? wheel_cell(flag) : cell(flag); }
};

struct WheelCase {
    const char* what;
    VisKind kind;
    const char* flag;
    bool wheel_only;  // a cell that only the wheel works
    int page;         // 0 plain menu, 1 reset cell held, 2 options page
    Modifiers m;
    int notches;  // per event
    int events;
    double (*read)(Workbench&, int v);
    double (*expect)(double before);  // the value's rule
    double tol;
};

Visualisation& of(Workbench& wb, int v) { return wb.vis.myViz[static_cast<std::size_t>(v)]; }

const WheelCase wheel_cases[] = {
    {"pseudo altitude: ten metres a notch, no bounds", VisKind::DeadReckoning, "which_3d_dr_kml_export_ready", false, 2, none, 1, 3,
     [](Workbench& wb, int v) -> double { return of(wb, v).dr_pseudo_altitude; }, [](double b) { return b + 30; }, 0},
    {"pseudo altitude: a hundred a notch with Ctrl", VisKind::DeadReckoning, "which_3d_dr_kml_export_ready", false, 2, ctrl, -1, 2,
     [](Workbench& wb, int v) -> double { return of(wb, v).dr_pseudo_altitude; }, [](double b) { return b - 200; }, 0},
    {"KML option: Shift switches it", VisKind::DeadReckoning, "which_3d_dr_kml_export_ready", false, 2, shift, 1, 1,
     [](Workbench& wb, int v) -> double { return of(wb, v).dr_kml_export ? 1 : 0; }, [](double b) { return 1 - b; }, 0},
    {"VeDBA limit: clamped at 0", VisKind::DeadReckoning, "which_3d_dr_vedba_limit_ready", false, 2, none, -200, 1,
     [](Workbench& wb, int v) -> double { return of(wb, v).dr_settings.dr_vedba_limit_value; },
     [](double b) { return std::max(0.0, b - 2.0); }, 1e-12},
    {"VeDBA limit: clamped at 10", VisKind::DeadReckoning, "which_3d_dr_vedba_limit_ready", false, 2, none, 1000, 1,
     [](Workbench& wb, int v) -> double { return of(wb, v).dr_settings.dr_vedba_limit_value; },
     [](double b) { return std::min(10.0, b + 10.0); }, 1e-12},
    {"turning-point angle: a degree a notch up to 80", VisKind::DeadReckoning, "which_3d_dr_turning_points_ready", false, 2, none, 1, 60,
     [](Workbench& wb, int) -> double { return wb.derived.turning.turning_point_angle_threshold; },
     [](double b) { return std::min(80.0, b + 60); }, 0},
    {"view mode: a list index, against the wheel, stops at 0", VisKind::DeadReckoning, "which_3d_selected_ready1", false, 1, none, 1, 2,
     [](Workbench& wb, int v) -> double { return of(wb, v).view_mode; }, [](double b) { return std::max(0.0, b - 2); },
     0},
    {"view mode: stops at 8", VisKind::DeadReckoning, "which_3d_selected_ready1", false, 1, none, -1, 20,
     [](Workbench& wb, int v) -> double { return of(wb, v).view_mode; }, [](double) { return 8.0; }, 0},
    {"point size: up to 10", VisKind::DeadReckoning, "which_3d_selected_ready2", true, 1, none, 1, 12,
     [](Workbench& wb, int v) -> double { return of(wb, v).point_size; }, [](double) { return 10.0; }, 0},
    {"drawing mode: counts round its four modes", VisKind::DeadReckoning, "which_3d_selected_ready3", true, 1, none, 1, 5,
     [](Workbench& wb, int v) -> double { return of(wb, v).draw_mode; },
     [](double b) { return static_cast<double>((static_cast<int>(b) + 5) % 4); }, 0},
    {"ground-truth marked event: stops at 10", VisKind::DeadReckoning, "which_3d_dr_gps_ground_truth_marked_events_ready", false, 2, none,
     1, 12, [](Workbench& wb, int v) -> double { return of(wb, v).dr_settings.dr_truth_marked_event; },
     [](double) { return 10.0; }, 0},
    {"wind factor: a unit a notch, never below 1", VisKind::DeadReckoning, "which_3d_dr_wind_vector_ready", false, 2, none, -2, 1,
     [](Workbench& wb, int v) -> double { return of(wb, v).dr_settings.dr_wind_factor; },
     [](double b) { return std::max(1.0, b - 2); }, 1e-12},
    {"assumed speed: a hundredth a notch", VisKind::CentripetalTrack, "which_3d_centripetal_velocity_adjust_ready", true, 0, none, 1, 2,
     [](Workbench& wb, int v) -> double { return wb.vis.slot_blocks[static_cast<std::size_t>(v)].centripetal.centripetal_velocity; },
     [](double b) { return b + 0.02; }, 1e-5},
    {"assumed speed: a tenth a notch with Shift, stops at 0.01", VisKind::CentripetalTrack, "which_3d_centripetal_velocity_adjust_ready", true,
     0, shift, -1000, 1,
     [](Workbench& wb, int v) -> double { return wb.vis.slot_blocks[static_cast<std::size_t>(v)].centripetal.centripetal_velocity; },
     [](double) { return 0.01; }, 1e-7},
    {"link group: kept within 1 to 10", VisKind::CentripetalTrack, "which_3d_vis_link_ready", false, 0, none, 1, 1,
     [](Workbench& wb, int v) -> double { return of(wb, v).vis_link_group; },
     [](double b) { return std::clamp(b + 1, 1.0, 10.0); }, 0},
    {"instance label offset: a ninetieth a notch", VisKind::CentripetalTrack, "which_3d_name_instance_ready", false, 0, none, 3, 1,
     [](Workbench& wb, int v) -> double { return of(wb, v).instance_label_offset; },
     [](double b) { return b + 9.0 / 90.0; }, 1e-12},
};

// Every row of the table, each on a fresh slot: the value moves by its step and stops (or counts
// round) at its bounds; the wheel finds the cell at its own position, whatever the pointer's last
// move hovered; a wheel over a menu cell leaves the slot's size.
class WheelCaseTest : public MenuWheel {
protected:
    // The case's wheel events at its cell, the pointer last moved elsewhere: the value follows its
    // rule and the slot keeps its size.
    void wheel_and_check(const WheelCase& c, int v) {
        const double before = c.read(wb, v);
        const float size = slot(v).size;
        move(background());
        for (int e = 0; e < c.events; ++e) wheel(at(c.flag, c.wheel_only), c.notches, c.m);
        EXPECT_NEAR(c.read(wb, v), c.expect(before), c.tol);
        EXPECT_EQ(slot(v).size, size);
    }
};

class MenuWheelRow : public WheelCaseTest, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(MenuWheelRow, StepsTheValueOfTheCellUnderThePointerWithinItsBounds) {
    const WheelCase& c = GetParam();
    SCOPED_TRACE(c.what);
    const int v = make_engaged(c.kind);
    ASSERT_GE(v, 0);
    show_page(c.page);
    wheel_and_check(c, v);
}

INSTANTIATE_TEST_SUITE_P(Table, MenuWheelRow, ::testing::ValuesIn(wheel_cases));

// Rows whose cell must be made ready first: the pointer sensitivity raised with Shift and the
// wheel over the background (one a notch from 1), then a cell pressed (the wobble or the rotation
// switched on, one colour chosen instead of the altitude scheme). A slot kept from the ring
// neither wobbles nor rotates.
struct ReadyWheelCase {
    WheelCase c;
    int sensitivity;
    const char* press_first;           // a menu cell pressed before the wheel, or nullptr
    bool (*ready)(Workbench&, int v);  // what the preparation brought about, or nullptr
};

double dr_field(const Visualisation& z, int k) {
    switch (k) {
        case 0: return z.glyph_size;
        case 1: return z.dr_vertical_scale;
        case 2: return z.dr_backing_level;
        case 3: return z.dr_backing_2 ? 1 : 0;
        case 4: return z.dr_height_is_vedba;
        case 5: return z.dr_stack_step;
        case 6: return z.dr_colour_by_alt;
        case 7: return z.mono_colour;
        case 8: return z.dr_correction_hair_length;
        case 9: return z.dr_correction_hairs_b ? 1 : 0;
        case 10: return z.dr_scale_bar_length;
        case 11: return z.dr_ground_grid_intensity;
        case 12: return z.auto_wobble_speed;
        case 13: return z.auto_wobble_step;
        case 14: return z.auto_rotate_speed;
        case 15: return z.dr_gps_overlay_colour;
        case 16: return z.dr_gps_point_size;
        case 17: return z.dr_gps_line_width;
    }
    return 0;
}
template <int K>
double field(Workbench& wb, int v) {
    return dr_field(of(wb, v), K);
}
bool wobbling(Workbench& wb, int v) { return of(wb, v).auto_wobble; }
bool not_wobbling(Workbench& wb, int v) { return !of(wb, v).auto_wobble; }
bool rotating(Workbench& wb, int v) { return of(wb, v).auto_rotate; }
bool one_colour(Workbench& wb, int v) { return !of(wb, v).colour_by_channel; }
bool by_altitude(Workbench& wb, int v) { return of(wb, v).colour_by_channel; }

constexpr Modifiers ctrl_alt{true, false, true};

const ReadyWheelCase ready_wheel_cases[] = {
    {{"glyph size: a unit a notch up to 50", VisKind::DeadReckoning, "which_3d_glyph_ready", true, 0, none, 1, 60, field<0>,
      [](double) { return 50.0; }, 0}, 1, nullptr, nullptr},
    {{"glyph size: three units a notch at sensitivity 3, down to 1", VisKind::DeadReckoning, "which_3d_glyph_ready", true, 0, none, -1, 1,
      field<0>, [](double b) { return std::max(1.0, b - 3); }, 0}, 3, nullptr, nullptr},
    {{"vertical scale: stops at 100", VisKind::DeadReckoning, "which_3d_dr_vertical_scale_ready", true, 2, none, 1, 50, field<1>,
      [](double b) { return std::min(100.0, b + 50); }, 0}, 1, nullptr, nullptr},
    {{"vertical scale: five a notch at sensitivity 5", VisKind::DeadReckoning, "which_3d_dr_vertical_scale_ready", true, 2, none, -1, 3,
      field<1>, [](double b) { return std::max(0.0, b - 15); }, 0}, 5, nullptr, nullptr},
    {{"backing level: the next of five each event, either way", VisKind::DeadReckoning, "which_3d_dr_backing_ready", false, 2, none, -1, 7,
      field<2>, [](double b) { return static_cast<double>((static_cast<int>(b) + 7) % 5); }, 0}, 1, nullptr, nullptr},
    {{"backing switch: flips each event", VisKind::DeadReckoning, "which_3d_dr_backing_ready", false, 2, none, 1, 3, field<3>,
      [](double b) { return 1 - b; }, 0}, 1, nullptr, nullptr},
    {{"height from VeDBA: counts round 0 and 1", VisKind::DeadReckoning, "which_3d_dr_show_stack_ready", false, 2, none, 1, 3, field<4>,
      [](double b) { return static_cast<double>((static_cast<int>(b) + 3) % 2); }, 0}, 1, nullptr, nullptr},
    {{"stack step: thirty a notch against the wheel", VisKind::DeadReckoning, "which_3d_dr_show_stack_ready", false, 2, ctrl, -1, 2,
      field<5>, [](double b) { return b + 60; }, 0}, 1, nullptr, nullptr},
    {{"stack step: never below 10", VisKind::DeadReckoning, "which_3d_dr_show_stack_ready", false, 2, ctrl, 1, 4, field<5>,
      [](double) { return 10.0; }, 0}, 1, nullptr, nullptr},
    {{"altitude colour scheme: against the wheel, counted round 0 to 6", VisKind::DeadReckoning, "which_3d_dr_colour_by_alt_ready", false, 2,
      none, 1, 5, field<6>, [](double b) { return static_cast<double>(((static_cast<int>(b) - 5) % 7 + 7) % 7); }, 0},
     1, nullptr, by_altitude},
    {{"one colour: nine a notch, the scheme left", VisKind::DeadReckoning, "which_3d_dr_colour_by_alt_ready", false, 2, none, 1, 2, field<7>,
      [](double b) { return b + 18; }, 0}, 1, "which_3d_dr_colour_by_alt_ready", one_colour},
    {{"one colour: stops at 999", VisKind::DeadReckoning, "which_3d_dr_colour_by_alt_ready", false, 2, none, 10, 20, field<7>,
      [](double) { return 999.0; }, 0}, 1, "which_3d_dr_colour_by_alt_ready", one_colour},
    {{"correction hair length: a hundredth a notch", VisKind::DeadReckoning, "which_3d_dr_correction_hairs_ready", false, 2, none, 1, 10,
      field<8>, [](double b) { return b + 0.1; }, 1e-9}, 1, nullptr, nullptr},
    {{"correction hairs: Alt shows or hides them", VisKind::DeadReckoning, "which_3d_dr_correction_hairs_ready", false, 2, alt, 1, 1,
      field<9>, [](double b) { return 1 - b; }, 0}, 1, nullptr, nullptr},
    {{"correction hair length: Ctrl + Alt steps nothing", VisKind::DeadReckoning, "which_3d_dr_correction_hairs_ready", false, 2, ctrl_alt,
      1, 3, field<8>, [](double b) { return b; }, 0}, 1, nullptr, nullptr},
    {{"scale bar: a tenth a notch", VisKind::DeadReckoning, "which_3d_dr_scale_bar_ready", false, 2, none, -1, 3, field<10>,
      [](double b) { return b - 0.3; }, 1e-6}, 1, nullptr, nullptr},
    {{"scale bar: stops at 4", VisKind::DeadReckoning, "which_3d_dr_scale_bar_ready", false, 2, none, 1, 50, field<10>,
      [](double) { return 4.0; }, 0}, 1, nullptr, nullptr},
    {{"scale bar: stops at 0.2", VisKind::DeadReckoning, "which_3d_dr_scale_bar_ready", false, 2, none, -1, 50, field<10>,
      [](double) { return 0.2; }, 1e-7}, 1, nullptr, nullptr},
    {{"ground grid: a thirtieth a notch, times the sensitivity", VisKind::DeadReckoning, "which_3d_dr_ground_grid_ready", false, 2, none, 1,
      2, field<11>, [](double b) { return b + 2 * 2.0 / 30.0; }, 1e-6}, 2, nullptr, nullptr},
    {{"ground grid: stops at 0", VisKind::DeadReckoning, "which_3d_dr_ground_grid_ready", false, 2, none, -1, 40, field<11>,
      [](double) { return 0.0; }, 0}, 1, nullptr, nullptr},
    {{"wobble speed: 0.006 a notch", VisKind::CentripetalTrack, "which_3d_auto_wobble_ready", false, 0, none, 1, 2, field<12>,
      [](double b) { return b + 0.012; }, 1e-12}, 1, "which_3d_auto_wobble_ready", wobbling},
    {{"wobble speed: never below 0.002", VisKind::CentripetalTrack, "which_3d_auto_wobble_ready", false, 0, none, -1, 100, field<12>,
      [](double) { return 0.002; }, 1e-12}, 1, "which_3d_auto_wobble_ready", wobbling},
    {{"wobble step: Ctrl, 0.003 a notch", VisKind::CentripetalTrack, "which_3d_auto_wobble_ready", false, 0, ctrl, 1, 2, field<13>,
      [](double b) { return b + 0.006; }, 1e-12}, 1, "which_3d_auto_wobble_ready", wobbling},
    {{"wobble speed: left while the wobble is off", VisKind::CentripetalTrack, "which_3d_auto_wobble_ready", false, 0, none, 1, 2, field<12>,
      [](double b) { return b; }, 0}, 1, nullptr, not_wobbling},
    {{"rotation speed: 0.06 a notch", VisKind::CentripetalTrack, "which_3d_auto_rotate_ready", false, 0, none, -1, 2, field<14>,
      [](double b) { return b - 0.12; }, 1e-6}, 1, "which_3d_auto_rotate_ready", rotating},
    {{"GPS overlay colour: nothing without fixes", VisKind::DeadReckoning, "which_3d_dr_gps_overlay_colour_ready", true, 2, none, 1, 3,
      field<15>, [](double b) { return b; }, 0}, 1, nullptr, nullptr},
    {{"GPS overlay point size: nothing without fixes", VisKind::DeadReckoning, "which_3d_dr_gps_line_thickness_ready", true, 2, none, 1, 3,
      field<16>, [](double b) { return b; }, 0}, 1, nullptr, nullptr},
    {{"GPS overlay line width: nothing without fixes", VisKind::DeadReckoning, "which_3d_dr_gps_line_thickness_ready", true, 2, shift, 1, 3,
      field<17>, [](double b) { return b; }, 0}, 1, nullptr, nullptr},
};

class ReadyMenuWheelRow : public WheelCaseTest, public ::testing::WithParamInterface<ReadyWheelCase> {};

TEST_P(ReadyMenuWheelRow, StepsTheValueOnceItsCellIsReady) {
    const ReadyWheelCase& p = GetParam();
    const WheelCase& c = p.c;
    SCOPED_TRACE(c.what);
    const int v = make_engaged(c.kind);
    ASSERT_GE(v, 0);
    show_page(c.page);
    for (int k = 1; k < p.sensitivity; ++k) wheel(background(), 1, shift);
    ASSERT_EQ(wb.base.view.mouse_sensitivity, p.sensitivity);
    if (p.press_first != nullptr) click(cell(p.press_first));
    if (p.ready != nullptr) {
        ASSERT_TRUE(p.ready(wb, v));
    }
    wheel_and_check(c, v);
}

INSTANTIATE_TEST_SUITE_P(Table, ReadyMenuWheelRow, ::testing::ValuesIn(ready_wheel_cases));

// The compass heading correction is the orientation page's "Compass offset": by the sensitivity
// below 10, ten degrees an event from 10 on, counted round 360; the heading follows it.
TEST_F(MenuWheel, TheCompassCorrectionStepsTheCompassOffsetRoundTheCircleAndTheHeadingFollows) {
    const int v = make_engaged(VisKind::DeadReckoning);
    show_page(2);
    const Px hc = wheel_cell("which_3d_dr_compass_heading_correction_value_ready");
    const std::int32_t* heading = wb.store.channel(ch::heading);
    const std::int64_t n = wb.store.target_events;
    ASSERT_GT(n, 100);
    const std::vector<std::int32_t> at_0(heading, heading + n);

    wheel(hc, 2);
    EXPECT_EQ(wb.controls.text("orientation_scene_QM_compass_offset_tb"), "2");
    wheel(hc, -5);
    EXPECT_EQ(wb.controls.text("orientation_scene_QM_compass_offset_tb"), "357");
    EXPECT_DOUBLE_EQ(wb.mirrors.heading_correction_val, 357.0);
    // The heading turned by -3 degrees (357 round the circle), sample by sample.
    int checked = 0;
    for (std::int64_t i = n / 4; i < 3 * n / 4; i += n / 100 + 1) {
        const double want = std::fmod(at_0[static_cast<std::size_t>(i)] / g_counts + 357.0, 360.0);
        const double d = std::fabs(heading[i] / g_counts - want);
        EXPECT_LT(std::min(d, 360.0 - d), 0.02) << "sample " << i;
        ++checked;
    }
    EXPECT_GT(checked, 40);

    for (int k = 1; k < 10; ++k) wheel(background(), 1, shift);
    ASSERT_EQ(wb.base.view.mouse_sensitivity, 10);
    wb.controls.set_text("orientation_scene_QM_compass_offset_tb", "355");
    wheel(hc, 1);
    EXPECT_EQ(wb.controls.text("orientation_scene_QM_compass_offset_tb"), "5");
    wheel(hc, -40);
    EXPECT_EQ(wb.controls.text("orientation_scene_QM_compass_offset_tb"), "355");
    // A box that holds no number counts as 1.
    wb.controls.set_text("orientation_scene_QM_compass_offset_tb", "north");
    wheel(hc, 1);
    EXPECT_EQ(wb.controls.text("orientation_scene_QM_compass_offset_tb"), "11");
    EXPECT_EQ(slot(v).kind, VisKind::DeadReckoning);
}

// Shift and the wheel over the background show the new pointer sensitivity in the view until
// the pointer moves.
TEST_F(MenuWheel, TheViewShowsTheSensitivityTheWheelSetUntilThePointerMoves) {
    make_engaged(VisKind::DotPlot3d);
    EXPECT_EQ(make_render_state(wb).help_line.find("Mouse sensitivity"), std::string::npos);
    wheel(background(), 2, shift);
    EXPECT_EQ(make_render_state(wb).help_line, "Mouse sensitivity: 3");
    wheel(background(), -5, shift);
    EXPECT_EQ(make_render_state(wb).help_line, "Mouse sensitivity: 1");
    move(background());
    EXPECT_EQ(make_render_state(wb).help_line.find("Mouse sensitivity"), std::string::npos);
    EXPECT_EQ(wb.base.view.mouse_sensitivity, 1);
}

// A counted-round value reaches each of its values, one per notch, in either direction.
TEST_F(MenuWheel, TheDrawingModeReachesEveryMode) {
    const int v = make_engaged(VisKind::DeadReckoning);
    show_page(1);
    for (int dir : {1, -1}) {
        std::set<int> seen;
        for (int k = 0; k < 4; ++k) {
            wheel(wheel_cell("which_3d_selected_ready3"), dir);
            seen.insert(slot(v).draw_mode);
        }
        EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3})) << dir;
    }
}

// The assumed speed of the centripetal track: the track is rebuilt at once at the new speed. Its
// first point, recomputed here from the smoothed acceleration sum and roll of its first sample,
// lies on the circle of radius v^2 / (a - 1), turned by v / (r f) from -pi.
TEST_F(MenuWheel, TheAssumedSpeedRebuildsTheCentripetalTrack) {
    const int v = make_engaged(VisKind::CentripetalTrack);
    ASSERT_GE(v, 0);
    const VisSlotBlocks& b = wb.vis.slot_blocks[static_cast<std::size_t>(v)];
    const float v0 = b.centripetal.centripetal_velocity;
    wheel(wheel_cell("which_3d_centripetal_velocity_adjust_ready"), 4, shift);
    const double speed = b.centripetal.centripetal_velocity;
    EXPECT_NEAR(speed, v0 + 0.4, 1e-5);
    EXPECT_EQ(wb.base.view.mouse_sensitivity, 1) << "Shift over the speed cell is the speed's own";
    ASSERT_GE(b.centripetal.centripetal_values.size(), 7u);
    EXPECT_FLOAT_EQ(b.centripetal.centripetal_values[0], static_cast<float>(speed * speed));

    const std::int64_t start = b.centripetal.event_start;
    double f = 40.0;
    try {
        f = std::stod(wb.controls.text("freq_det_val"));
    } catch (...) {
    }
    if (!(f > 0)) f = 40.0;
    const double a = wb.store.at(65, start) / 4096.0;
    ASSERT_NE(a, 1.0);
    const double r = speed * speed / (a - 1.0);
    const double theta = -3.1415927 - speed / (r * f);
    const double scale = wb.base.view.centripetal_scale;
    EXPECT_NEAR(b.new_3d_data_array[3], std::cos(theta) * r * scale, 1e-9);
    EXPECT_NEAR(b.new_3d_data_array[4], std::sin(theta) * r * scale, 1e-9);
}

// The VeDBA limit of a dead-reckoned track: wheeled below the step threshold (0.1 g) no sample
// steps any more, so the rebuilt track stays at its start; wheeled up again it moves.
TEST_F(MenuWheel, TheVedbaLimitRebuildsTheDeadReckonedTrack) {
    const int v = make_engaged(VisKind::DeadReckoning);
    ASSERT_GE(v, 0);
    show_page(2);
    click(cell("which_3d_dr_use_pitch_ready"));  // a flat track
    click(cell("which_3d_dr_vedba_limit_ready"));
    ASSERT_TRUE(slot(v).dr_settings.dr_vedba_limit);
    const Px limit = cell("which_3d_dr_vedba_limit_ready");
    wheel(limit, 1000);  // + 10 g: every step as it is
    ASSERT_DOUBLE_EQ(slot(v).dr_settings.dr_vedba_limit_value, 10.0);
    const DrTrack& t = slot(v).dr_track;
    ASSERT_GT(t.longitude.size(), 100u);
    EXPECT_GT(t.path_length, 0.0);
    wheel(limit, -1000);
    ASSERT_DOUBLE_EQ(slot(v).dr_settings.dr_vedba_limit_value, 0.0);
    EXPECT_EQ(t.path_length, 0.0);
    for (std::size_t k = 0; k < t.longitude.size(); ++k) {
        ASSERT_EQ(t.longitude[k], t.longitude.front()) << k;
        ASSERT_EQ(t.latitude[k], t.latitude.front()) << k;
    }
    wheel(limit, 20);  // 0.2 g: the steps above the threshold return
    EXPECT_NEAR(slot(v).dr_settings.dr_vedba_limit_value, 0.2, 1e-12);
    EXPECT_GT(t.path_length, 0.0);
}

// Away from the menu the wheel sizes the engaged slot and no other; Shift sets the pointer
// sensitivity (one a notch, never below 1) that later steps are multiplied by. With nothing
// engaged the wheel changes no slot.
TEST_F(MenuWheel, AwayFromTheMenuTheWheelSizesTheEngagedSlotOnly) {
    const int a = make_engaged(VisKind::CentripetalTrack);
    const int b = make_engaged(VisKind::CentripetalTrack);
    ASSERT_NE(a, b);
    const float size_a = slot(a).size, size_b = slot(b).size;
    const Px empty = background();
    wheel(empty, 2);
    EXPECT_FLOAT_EQ(slot(b).size, static_cast<float>(size_b + 6.0 / 250.0));
    EXPECT_EQ(slot(a).size, size_a);

    wheel(empty, 2, shift);
    EXPECT_EQ(wb.base.view.mouse_sensitivity, 3);
    const float sized = slot(b).size;
    wheel(empty, 1);  // three times the step now
    EXPECT_FLOAT_EQ(slot(b).size, static_cast<float>(sized + 9.0 / 250.0));
    wheel(empty, 2);  // from 5 on, 0.15 an event
    wheel(empty, 1, shift);
    wheel(empty, 1, shift);
    ASSERT_EQ(wb.base.view.mouse_sensitivity, 5);
    const float big = slot(b).size;
    wheel(empty, 40);
    EXPECT_FLOAT_EQ(slot(b).size, big + 0.15f);
    wheel(empty, -100, shift);
    EXPECT_EQ(wb.base.view.mouse_sensitivity, 1);
    wheel(empty, -100000);
    EXPECT_FLOAT_EQ(slot(b).size, 0.001f);

    // The pointer sensitivity multiplies a menu value's step: the speed moves three hundredths a
    // notch at sensitivity 3.
    wheel(empty, 2, shift);
    const double speed = wb.vis.slot_blocks[static_cast<std::size_t>(b)].centripetal.centripetal_velocity;
    wheel(wheel_cell("which_3d_centripetal_velocity_adjust_ready"), 1);
    EXPECT_NEAR(wb.vis.slot_blocks[static_cast<std::size_t>(b)].centripetal.centripetal_velocity, speed + 0.03, 1e-5);

    // Released: the same places change nothing.
    click(empty, PressButton::Right, ctrl);
    ASSERT_EQ(wb.vis.which_3d_engaged, 0);
    const float ka = slot(a).size, kb = slot(b).size;
    const double kspeed = wb.vis.slot_blocks[static_cast<std::size_t>(b)].centripetal.centripetal_velocity;
    const int ms = wb.base.view.mouse_sensitivity;
    for (Modifiers m : {none, shift, ctrl, alt}) {
        wheel(empty, 1, m);
        wheel(wheel_cell("which_3d_centripetal_velocity_adjust_ready"), 1, m);
    }
    EXPECT_EQ(slot(a).size, ka);
    EXPECT_EQ(slot(b).size, kb);
    EXPECT_EQ(wb.vis.slot_blocks[static_cast<std::size_t>(b)].centripetal.centripetal_velocity, kspeed);
    EXPECT_EQ(wb.base.view.mouse_sensitivity, ms);
}

// The KML written through its cell carries the pseudo altitude the wheel set: each coordinate's
// height is the track's height plus that altitude.
TEST_F(MenuWheel, TheKmlCarriesThePseudoAltitudeSetByTheWheel) {
    const int v = make_engaged(VisKind::DeadReckoning);
    ASSERT_GE(v, 0);
    slot(v).dr_settings.dr_start_longitude = 8.5;
    slot(v).dr_settings.dr_start_latitude = 47.3;
    show_page(2);
    click(cell("which_3d_dr_use_pitch_ready"));
    ASSERT_FALSE(slot(v).dr_settings.dr_3d);
    const Px kml_cell = cell("which_3d_dr_kml_export_ready");
    const int before = slot(v).dr_pseudo_altitude;
    wheel(kml_cell, 5);         // + 50 m
    wheel(kml_cell, -3, ctrl);  // - 300 m
    const int pseudo = before + 50 - 300;
    ASSERT_EQ(slot(v).dr_pseudo_altitude, pseudo);
    click(kml_cell);
    const std::string kml = dir.file("dead_reckoned_walk_data_0.kml");
    ASSERT_TRUE(std::filesystem::exists(kml));

    const auto points = kml_line_points(kml);
    if (!points) GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
    const std::vector<std::array<double, 3>>& line = *points;
    const DrTrack& t = slot(v).dr_track;
    ASSERT_EQ(line.size(), t.longitude.size());
    for (std::size_t k = 0; k < line.size(); k += 37) EXPECT_NEAR(line[k][2], t.height[k] + pseudo, 1e-6) << k;
}

// The wheel-only cells lie on the grid beside the press cells without covering any press cell
// shown with them, for every kind and state.
TEST(MenuWheelLayout, TheWheelCellsCoverNoPressCellShownWithThem) {
    for_each_menu_state([](int kind, int bits, const MenuContext& ctx, const std::vector<const MenuCell*>& shown) {
            for (const MenuCell& w : settings_menu_wheel_cells()) {
                EXPECT_EQ(settings_menu_cell_index(w.flag), -1) << w.flag << " is a press cell too";
                if (!menu_cell_applies(w, ctx)) continue;
                for (const MenuCell* c : shown) {
                    const double dx = std::abs(0.08 * (w.column - c->column)), dy = std::abs(0.08 * (w.row - c->row));
                    EXPECT_FALSE(dx < w.hw + c->hw && dy < w.hh + c->hh)
                        << "kind " << kind << " state " << bits << ": " << w.flag << " overlaps " << c->flag;
                }
            }
    });
}

}  // namespace
}  // namespace vekt::testing
