#include "app/view/view_drag.h"

#include <array>
#include <cstddef>

#include "app/channels/channel_settings.h"
#include "app/kinds/vis_rebuild.h"
#include "app/common/workbench.h"
#include "controls/control_names.h"
#include "channels/acceleration.h"
#include "channels/orientation_bake.h"
#include "channels/quaternion_orient.h"
#include "vis/interaction_state.h"
#include "vis/slot_drag.h"
#include "vis/trackball.h"

namespace vekt {

namespace {

Visualisation* engaged_slot(Workbench& wb) {
    const std::int32_t e = wb.vis.which_3d_engaged;
    if (e < 1 || e > wb.vis.myVizCreated) return nullptr;
    return &wb.vis.myViz[static_cast<std::size_t>(e - 1)];
}

// Calls f on every other slot linked to `v` (both linked, same group).
template <class F>
void for_linked(Workbench& wb, const Visualisation& v, F f) {
    if (!v.vis_link) return;
    for (int i = 0; i < wb.vis.myVizCreated; ++i) {
        Visualisation& o = wb.vis.myViz[static_cast<std::size_t>(i)];
        if (&o != &v && o.vis_link && o.vis_link_group == v.vis_link_group) f(o);
    }
}

void frame(Workbench& wb) {
    wb.requests.opengl_state_change = true;
    wb.vis.mouse_move = true;
}

bool alt_alone(const Modifiers& m) { return m.alt && !m.ctrl && !m.shift; }

RotationCorrection& correction_of(Workbench& wb) {
    return wb.vis.slot_blocks[static_cast<std::size_t>(wb.vis.which_3d_engaged - 1)].rotation_correction;
}

// The press of a rotation-correction slot: the second trackball starts at the pointer and the
// correction and both fly-wire matrices are kept as they stand, whichever the drag then turns.
void start_correction(Workbench& wb, Visualisation& v, double dx, double dy, int H) {
    SlotDragState& d = wb.interaction().drag;
    RotationCorrection& c = correction_of(wb);
    c.correction_at_press = c.correction;
    v.flywire1_rotation_at_press = v.flywire1_rotation;
    v.flywire2_rotation_at_press = v.flywire2_rotation;
    d.ab_start2 = d.ab_curr2 = trackball_point(dx, dy, trackball_radius(v, H));
    d.ab_next2 = identity_mat4;
}

// A Ctrl move of a rotation-correction slot: the matrix of the chosen fly-wire sensor (a file
// with both sensors loaded), otherwise the correction, turns by the second trackball from its
// orientation at the press; the difference of what turned from the slot's orientation follows,
// and the linked slots take the three correction matrices.
void turn_correction(Workbench& wb, Visualisation& v, double dx, double dy, int H) {
    SlotDragState& d = wb.interaction().drag;
    RotationCorrection& c = correction_of(wb);
    d.ab_curr2 = trackball_point(dx, dy, trackball_radius(v, H));
    trackball_turn(d.ab_start2, d.ab_curr2, d.ab_next2);
    const SettingsMenuState& m = wb.interaction().menu;
    const bool sensors = wb.input.flags.new_flywire_2;
    Mat4 turned{}, orientation{};
    if (sensors && m.which_3d_newflywire_fw1_sel) {
        quatnext(v.flywire1_rotation, v.flywire1_rotation_at_press, d.ab_next2);
        turned = v.flywire1_rotation;
    } else if (sensors && m.which_3d_newflywire_fw2_sel) {
        quatnext(v.flywire2_rotation, v.flywire2_rotation_at_press, d.ab_next2);
        turned = v.flywire2_rotation;
    } else {
        quatnext(c.correction, c.correction_at_press, d.ab_next2);
        turned = c.correction;
    }
    Quat q1{}, q2{}, qd{}, snapped{};
    bool roll_change = false, pitch_change = false, yaw_change = false;
    quat_diff(false, v.rotation, turned, q1, q2, qd, c.difference, c.roll, c.pitch, c.yaw, roll_change, pitch_change,
              yaw_change, orientation, snapped);
    for (int i = 0; i < wb.vis.myVizCreated; ++i) {
        const Visualisation& o = wb.vis.myViz[static_cast<std::size_t>(i)];
        if (&o == &v || !v.vis_link || !o.vis_link || o.vis_link_group != v.vis_link_group) continue;
        RotationCorrection& oc = wb.vis.slot_blocks[static_cast<std::size_t>(i)].rotation_correction;
        oc.correction = c.correction;
        oc.correction_at_press = c.correction_at_press;
        oc.difference = c.difference;
    }
}

// A Shift drag takes an open number panel along instead of the slot: the dead-reckoned scene's
// step-table panel first, then its start-position panel, then the histogram's limits panel, each only while none of its boxes is
// chosen and no selection handle lies under the pointer. Its place becomes the pointer in scene
// units. False when no panel went.
bool move_open_panel(Workbench& wb, const PointerInput& in) {
    if (wb.interaction().menu.which_3d_selected != 0) return false;
    DrPanels& d = wb.vis.dr_panels;
    const ScenePoint p = pointer_to_scene(in.px, in.py, in.W, in.H);
    if (wb.vis.which_3d_view_dr_threshold_coeff && d.which_3d_view_dr_threshold_coeff_box == 0) {
        d.which_3d_dr_threshold_coeff_panel_x = p.x;
        d.which_3d_dr_threshold_coeff_panel_y = p.y;
        return true;
    }
    if (d.which_3d_dr_define_long_lat_alt && d.which_3d_dr_define_long_lat_alt_box == 0) {
        d.which_3d_dr_define_long_lat_alt_panel_x = p.x;
        d.which_3d_dr_define_long_lat_alt_panel_y = p.y;
        return true;
    }
    // The 1D/2D histogram's limits panel likewise.
    HistLimitsPanel& h = wb.vis.hist_limits_panel;
    if (h.which_3d_view_1d2d_hist_limits && h.which_3d_view_1d2d_hist_limits_box == 0) {
        h.which_3d_1d2d_hist_limits_panel_x = p.x;
        h.which_3d_1d2d_hist_limits_panel_y = p.y;
        return true;
    }
    return false;
}

// Dot plots show the acceleration itself: only their orientation means something for it.
bool bakes_into_acceleration(VisKind kind) {
    return kind == VisKind::DotPlot3d || kind == VisKind::Ball || kind == VisKind::RotationCorrection;
}

}  // namespace

void slot_drag_press(Workbench& wb, const PointerInput& in, PressButton button) {
    InteractionState& s = wb.interaction();
    SlotDragState& d = s.drag;
    d.active = d.on_handle = d.rotated = false;
    Visualisation* v = engaged_slot(wb);
    if (button != PressButton::Left || v == nullptr) return;
    const Modifiers& m = in.mods;
    const double dx = in.px - v->screen_x, dy = v->screen_y - in.py;
    if (v->kind == VisKind::RotationCorrection) start_correction(wb, *v, dx, dy, in.H);
    // Ctrl alone engages slots and starts no drag, but on a rotation-correction slot it turns the
    // correction (the second trackball, started above).
    if (m.ctrl && !m.shift && !m.alt) {
        d.active = v->kind == VisKind::RotationCorrection;
        return;
    }
    d.active = true;
    d.on_handle = s.menu.which_3d_selected == wb.vis.which_3d_engaged;
    start_angle_drag(*v, dx, dy, alt_alone(m), tilt_floor(v->kind));
    v->rotation_at_press = v->rotation;
    d.ab_start = d.ab_curr = trackball_point(dx, dy, trackball_radius(*v, in.H));
    d.ab_next = identity_mat4;
    for_linked(wb, *v, [&](Visualisation& o) {
        o.drag_mode = v->drag_mode;
        copy_angle_drag(o, *v);
        o.rotation_at_press = o.rotation;
    });
}

void slot_drag_move(Workbench& wb, const PointerInput& in) {
    InteractionState& s = wb.interaction();
    SlotDragState& d = s.drag;
    if (in.right && !in.left && s.mouse_right_down) {
        camera_drag(d, in.px - s.mouse_x_location_store, in.py - s.mouse_y_location_store);
        frame(wb);
    }
    Visualisation* v = engaged_slot(wb);
    if (!in.left || !d.active || !s.mouse_left_down || v == nullptr || s.menu.title_drag) return;
    // A pointer outside the view ends the drag for this move; the next move inside goes on from
    // the press.
    if (in.px < 0 || in.py < 0 || in.px >= in.W || in.py >= in.H) return;
    const Modifiers& m = in.mods;
    if (m.shift && !m.alt && !d.on_handle && move_open_panel(wb, in)) {
        frame(wb);
        return;
    }
    if ((d.on_handle && !m.shift) || (m.shift && !m.alt)) {
        s.which_3d_translating = true;
        move_slot_to(*v, in.px, in.py, in.W, in.H);
        frame(wb);
        return;
    }
    const double dx = in.px - v->screen_x, dy = v->screen_y - in.py;
    if (m.ctrl && v->kind == VisKind::RotationCorrection && !d.on_handle) {
        turn_correction(wb, *v, dx, dy, in.H);
        frame(wb);
        return;
    }
    if (m.ctrl || m.shift || d.on_handle || v->kind == VisKind::DotPlot2d) return;
    move_angle_drag(*v, dx, dy, tilt_floor(v->kind));
    d.ab_curr = trackball_point(dx, dy, trackball_radius(*v, in.H));
    trackball_turn(d.ab_start, d.ab_curr, d.ab_next);
    if (!m.alt) {
        turn_from_press(*v, d.ab_next);
        d.rotated = true;
    }
    for_linked(wb, *v, [&](Visualisation& o) {
        if (!m.alt) turn_from_press(o, d.ab_next);
        copy_angle_drag(o, *v);
    });
    frame(wb);
}

void slot_drag_release(Workbench& wb, const PointerInput& in, PressButton button) {
    SlotDragState& d = wb.interaction().drag;
    if (button != PressButton::Left) return;
    const bool rotated = d.active && d.rotated;
    d.active = d.on_handle = d.rotated = false;
    Visualisation* v = engaged_slot(wb);
    if (v == nullptr) return;
    commit_angle_drag(*v);
    if (!alt_alone(in.mods))
        for_linked(wb, *v, [&](Visualisation& o) {
            copy_angle_drag(o, *v);
            o.drag_mode = 0;
        });
    // Never into a split that is still being decoded.
    if (rotated && wb.controls.checked(ctl::auto_quads_cb) && !view_input_refused(wb)) do_quat(wb);
    frame(wb);
}

bool do_quat(Workbench& wb) {
    Visualisation* v = engaged_slot(wb);
    if (v == nullptr || !bakes_into_acceleration(v->kind) || wb.store.target_events <= 0) return false;
    bake_orientation(wb.store, v->rotation);
    // Channels 0-2 as every offset recompute makes them: the decoded axes minus the offsets the
    // sliders show (position - 250 = thousandths of a g).
    std::array<double, 3> off{};
    const ControlId sliders[3] = {ctl::accx_offset_slider, ctl::accy_offset_slider, ctl::accz_offset_slider};
    for (std::size_t a = 0; a < 3; ++a) off[a] = (wb.controls.value(sliders[a]) - 250) / 1000.0;
    apply_acc_offsets(wb.store, off);

    SlotDragState& d = wb.interaction().drag;
    d.ab_next = d.ab_last = d.ab_quat = identity_mat4;
    v->rotation = d.ab_next;
    v->rotation_at_press = d.ab_last;
    v->rotation_last = d.ab_quat;
    v->tilt = v->turn = v->spin = v->tilt_base = v->turn_base = v->spin_base = 0.0;
    v->drag_press_x = v->drag_press_y = v->drag_press_x_spin = v->drag_x = v->drag_y = v->drag_x_spin = 0.0;

    // What follows the acceleration: smoothing, VeDBA and attitude, the traces and the scene.
    wb.derived.acc_smoothing_level_adjusted = true;
    recalc_vedba(wb);
    rebuild_one_slot(wb, wb.vis.which_3d_engaged - 1, all_builder_kinds());
    ++wb.requests.redraw_screen;
    frame(wb);
    return true;
}

}  // namespace vekt
