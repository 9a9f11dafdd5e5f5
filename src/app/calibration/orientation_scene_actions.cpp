#include "app/calibration/orientation_scene_actions.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

#include "app/calibration/rotation_actions.h"
#include "app/channels/channel_settings.h"
#include "app/channels/derived_channels.h"
#include "app/common/view_requests.h"
#include "app/common/workbench.h"
#include "channels/acceleration.h"
#include "channels/orientation.h"
#include "channels/range_rotation.h"
#include "controls/control_names.h"
#include "controls/control_table.h"
#include "platform/platform.h"
#include "vis/device_orientation.h"

namespace vekt {

namespace {

constexpr const char* scene_page = "QM Orientation / mag offsets";
constexpr const char* rotation_page = "Acc/Mag rotation correction";

constexpr ControlId axis_combos[5] = {ctl::mag_heading_combo1, ctl::mag_heading_combo2, ctl::mag_heading_combo3,
                                      ctl::mag_heading_pitch_combo, ctl::mag_heading_roll_combo};
constexpr ControlId sign_buttons[5] = {ctl::compass_1_neg_button, ctl::compass_2_neg_button, ctl::compass_3_neg_button,
                                       ctl::compass_4_neg_button, ctl::compass_5_neg_button};
constexpr ControlId angle_sliders[3] = {ctl::opengl_rotate_selected_adjust_rotx, ctl::opengl_rotate_selected_adjust_roty,
                                        ctl::opengl_rotate_selected_adjust_rotz};
constexpr ControlId angle_boxes[3] = {ctl::opengl_rotate_selected_adjust_rotx_tb, ctl::opengl_rotate_selected_adjust_roty_tb,
                                      ctl::opengl_rotate_selected_adjust_rotz_tb};

constexpr int lime = 0x00FF00, red = 0xFF0000;

void say(Workbench& wb, const std::string& text) { wb.prompts().message(text, "Rotation correction", MessageIcon::Warning); }

// The table's row into the heading settings; returns the row.
int apply_scene(Workbench& wb) {
    ControlModel& c = wb.controls;
    const int row = orientation_scene_row_index(c.selected(ctl::orientation_scene_QM_orient),
                                                c.checked(ctl::orientation_scene_QM_rot_x_cb),
                                                c.checked(ctl::orientation_scene_QM_rot_y180_cb),
                                                c.checked(ctl::orientation_scene_QM_rot_y90_cb));
    const OrientationSceneRow& r = orientation_scene_row(row);
    for (std::size_t k = 0; k < 5; ++k) c.set_selected(axis_combos[k], r.axes[k]);
    c.set_checked(ctl::mag_compass_final_roll_invert_cb, true);
    c.set_checked(ctl::mag_compass_final_pitch_invert_cb, false);
    // The mirrors take the new settings now, so the change pass does not read them as a manual
    // change (which would end the automatic orientation).
    resync_channel_mirrors(wb);
    ChannelMirrors& m = wb.mirrors;
    int* signs[5] = {&m.compass_1_neg_val, &m.compass_2_neg_val, &m.compass_3_neg_val, &m.compass_4_neg_val,
                     &m.compass_5_neg_val};
    for (std::size_t k = 0; k < 5; ++k) {
        *signs[k] = r.signs[k] < 0 ? -1 : 1;
        c.set_background(sign_buttons[k], r.signs[k] < 0 ? red : lime);
    }
    wb.derived.qm_orientation_auto = true;
    return row;
}

// A whole number (sign allowed, spaces around it) or nothing.
bool whole_number(const std::string& text, std::int64_t& out) {
    const auto b = text.find_first_not_of(' '), e = text.find_last_not_of(' ');
    if (b == std::string::npos) return false;
    const char* first = text.data() + b;
    const char* last = text.data() + e + 1;
    const auto [p, ec] = std::from_chars(first, last, out);
    return ec == std::errc{} && p == last;
}

// The three angle boxes as numbers; false (and says which) when one holds none.
bool angles_typed(Workbench& wb, std::array<double, 3>& deg) {
    for (std::size_t k = 0; k < 3; ++k) {
        const std::string& t = wb.controls.text(angle_boxes[k]);
        deg[k] = parse_double_or(t, std::nan(""));
        if (!std::isfinite(deg[k])) {
            say(wb, "The rotation angle \"" + t + "\" is not a number: nothing is rotated");
            return false;
        }
    }
    return true;
}

// The white lines' samples, smaller first, into a start and a stop box.
void white_lines_into(Workbench& wb, ControlId start, ControlId stop) {
    const WhiteLineRange w = white_line_range(wb);
    const std::int64_t a = w.Left_extreme_value + w.values_slider_value, b = w.Left_extreme_value + w.values2_slider_value;
    wb.controls.set_text(start, std::to_string(std::min(a, b)));
    wb.controls.set_text(stop, std::to_string(std::max(a, b)));
}

}  // namespace

void add_orientation_scene_controls(ControlTable& t) {
    t.add(combo_box(ctl::orientation_scene_QM_orient, "Logger turn", scene_page,
                    {"Rotate Z 0", "Rotate Z 90", "Rotate Z 180", "Rotate Z 270"}, 0));
    t.add(check_box(ctl::orientation_scene_QM_rot_x_cb, "Rot X -90", scene_page, false));
    t.add(check_box(ctl::orientation_scene_QM_rot_y180_cb, "Rot Y +180", scene_page, false));
    t.add(check_box(ctl::orientation_scene_QM_rot_y90_cb, "Rot Y +90", scene_page, false));
    t.add(button(ctl::orientation_scene_apply_button, "Apply", scene_page)).on_click = orientation_scene_apply_button_actual;
    // The scene's drawing: shown or not, its place (percent of the view from the left and from the
    // top), its scale, the view's three turns (a tenth of a degree a step), its rings and arrow.
    t.add(check_box(ctl::orientation_scene_show_cb, "Show orientation", scene_page, false));
    t.add(slider(ctl::orientation_scene_QM_horiz, "Horizontal position", scene_page, 0, 100, 75));
    t.add(slider(ctl::orientation_scene_QM_vert, "Vertical position", scene_page, 0, 100, 45));
    t.add(slider(ctl::orientation_scene_QM_scale, "Scale", scene_page, 1, 500, 10));
    t.add(slider(ctl::orientation_scene_QM_rotate_x, "Rotate X", scene_page, 0, 5400, 300));
    t.add(slider(ctl::orientation_scene_QM_rotate_y, "Rotate Y", scene_page, 0, 5400, 200));
    t.add(slider(ctl::orientation_scene_QM_rotate_z, "Rotate Z", scene_page, 0, 5400, 0));
    t.add(check_box(ctl::orientation_scene_QM_discs_cb, "Show rings", scene_page, true));
    t.add(check_box(ctl::orientation_scene_show_3d_arrow_cb, "3D windows show arrow", scene_page, true));
    // The view draws the scene from these controls and the logger's turn: a change asks for a frame.
    for (ControlId n : {ctl::orientation_scene_show_cb, ctl::orientation_scene_QM_horiz, ctl::orientation_scene_QM_vert,
                        ctl::orientation_scene_QM_scale, ctl::orientation_scene_QM_rotate_x, ctl::orientation_scene_QM_rotate_y,
                        ctl::orientation_scene_QM_rotate_z, ctl::orientation_scene_QM_discs_cb,
                        ctl::orientation_scene_show_3d_arrow_cb, ctl::orientation_scene_QM_orient,
                        ctl::orientation_scene_QM_rot_x_cb, ctl::orientation_scene_QM_rot_y180_cb,
                        ctl::orientation_scene_QM_rot_y90_cb})
        if (ControlDef* d = t.find(n); d != nullptr && !d->on_change)
            d->on_change = [](Workbench& wb) { wb.requests.opengl_state_change = true; };

    for (ControlId n : {ctl::opengl_rotate_selected_stad_start, ctl::opengl_rotate_selected_stad_stop,
                        ctl::opengl_rotate_selected_adjust_start, ctl::opengl_rotate_selected_adjust_stop})
        t.add(text_box(n, "Samples", rotation_page, "0"));
    t.add(button(ctl::opengl_rotate_selected_stad_start_stop_set, "Set", rotation_page)).on_click =
        opengl_rotate_selected_stad_start_stop_set;
    t.add(button(ctl::opengl_rotate_selected_adjust_start_stop_set, "Set", rotation_page)).on_click =
        opengl_rotate_selected_adjust_start_stop_set;
    t.add(button(ctl::opengl_rotate_selected_apply_button, "Apply rotation to adjustment range only", rotation_page))
        .on_click = opengl_rotate_selected_apply_actual;
    t.add(button(ctl::opengl_rotate_selected_apply_whole_button, "Apply rotation to whole dataset", rotation_page))
        .on_click = opengl_rotate_selected_apply_whole_actual;
}

void orientation_scene_apply_button_actual(Workbench& wb) {
    apply_scene(wb);
    wb.derived.orientation_qm_rev_roll = false;
    if (wb.store.target_events > 0) calculate_magnetic_heading(wb);
    ++wb.requests.redraw_screen;
    wb.requests.opengl_state_change = true;
}

void orientation_scene_after_load(Workbench& wb) {
    if (wb.derived.qm_orientation_auto) apply_scene(wb);
}

void opengl_rotate_selected_adjust_start_stop_set(Workbench& wb) {
    white_lines_into(wb, ctl::opengl_rotate_selected_adjust_start, ctl::opengl_rotate_selected_adjust_stop);
}

void opengl_rotate_selected_stad_start_stop_set(Workbench& wb) {
    white_lines_into(wb, ctl::opengl_rotate_selected_stad_start, ctl::opengl_rotate_selected_stad_stop);
}

void opengl_rotate_selected_apply_whole_actual(Workbench& wb) {
    std::array<double, 3> deg{};
    if (!angles_typed(wb, deg)) return;
    if (wb.store.target_events <= 0) {
        say(wb, "No data is loaded: nothing is rotated");
        return;
    }
    ControlModel& c = wb.controls;
    for (std::size_t k = 0; k < 3; ++k) {
        c.set_value(angle_sliders[k], 0);
        c.set_text(angle_boxes[k], "0");
    }
    // Every sample of the file is assigned this turn; the split is read again and turned as it
    // loads, as is every split loaded after it, and what follows the acceleration and the
    // magnetometer is derived again with the load.
    assign_whole_file_rotation(wb, deg);
}

void opengl_rotate_selected_apply_actual(Workbench& wb) {
    ControlModel& c = wb.controls;
    std::array<double, 3> deg{};
    if (!angles_typed(wb, deg)) return;
    std::int64_t start = 0, stop = 0;
    if (!whole_number(c.text(ctl::opengl_rotate_selected_adjust_start), start) ||
        !whole_number(c.text(ctl::opengl_rotate_selected_adjust_stop), stop)) {
        say(wb, "The adjustment range needs a whole sample number in its start and stop boxes: nothing is rotated");
        return;
    }
    if (wb.store.target_events <= 0) {
        say(wb, "No data is loaded: nothing is rotated");
        return;
    }
    if (start > stop) {
        say(wb, "The adjustment range starts at sample " + std::to_string(start) + ", after its stop " +
                    std::to_string(stop) + ": nothing is rotated");
        return;
    }
    DerivedState& d = wb.derived;
    MagOffsetsHeld mag;
    mag.offsets = {d.magxoff, d.magyoff, d.magzoff};
    if (!rotate_channel_range(wb.store, {deg[0], deg[1], deg[2]}, start, stop, mag, false)) {
        say(wb, "The adjustment range " + std::to_string(start) + " to " + std::to_string(stop) +
                    " lies outside the loaded split (samples 0 to " + std::to_string(wb.store.target_events - 1) +
                    "): nothing is rotated");
        return;
    }
    for (std::size_t k = 0; k < 3; ++k) {
        c.set_value(angle_sliders[k], 0);
        c.set_text(angle_boxes[k], "0");
    }
    // Channels 0-2 as every offset recompute makes them: the decoded axes minus the offsets the
    // sliders show (position - 250 = thousandths of a g).
    std::array<double, 3> off{};
    const ControlId offset_sliders[3] = {ctl::accx_offset_slider, ctl::accy_offset_slider, ctl::accz_offset_slider};
    for (std::size_t a = 0; a < 3; ++a) off[a] = (c.value(offset_sliders[a]) - 250) / 1000.0;
    apply_acc_offsets(wb.store, off);
    // What follows the acceleration and the magnetometer: smoothing, VeDBA, the normalised field,
    // the compass acceleration and the heading, the traces and every slot following the window.
    d.acc_smoothing_level_adjusted = true;
    d.mag_smoothing_changed = true;
    smooth_acc_for_compass_heading(wb.store, wb.mirrors, d);
    recalc_vedba(wb);  // the heading follows the re-smoothed magnetometer there
    request_view(wb, ViewRequest::RebuildAfterGlobalRotation);
    ++wb.requests.redraw_screen;
    wb.requests.opengl_state_change = true;
}

}  // namespace vekt
