#include "app/kinds/flywire_scene_actions.h"

#include <numbers>

#include "app/common/pipeline_hooks.h"
#include "app/common/workbench.h"
#include "channels/quaternion.h"
#include "vis/interaction_state.h"

namespace vekt {

namespace {

bool is_correction_slot(const Workbench& wb, const MenuPress& p) {
    return p.button == PressButton::Left && p.slot >= 0 && p.slot < wb.vis.myVizCreated &&
           wb.vis.myViz[static_cast<std::size_t>(p.slot)].kind == VisKind::RotationCorrection;
}

// One sensor at a time: choosing one lets the other go; choosing it again hands the Ctrl drag
// back to the slot's correction.
bool choose_sensor_1(Workbench& wb, const MenuPress& p) {
    if (!is_correction_slot(wb, p)) return false;
    SettingsMenuState& m = wb.interaction().menu;
    m.which_3d_newflywire_fw1_sel = !m.which_3d_newflywire_fw1_sel;
    m.which_3d_newflywire_fw2_sel = false;
    return true;
}

bool choose_sensor_2(Workbench& wb, const MenuPress& p) {
    if (!is_correction_slot(wb, p)) return false;
    SettingsMenuState& m = wb.interaction().menu;
    m.which_3d_newflywire_fw2_sel = !m.which_3d_newflywire_fw2_sel;
    m.which_3d_newflywire_fw1_sel = false;
    return true;
}

// A plain press arms or disarms the store; Ctrl while it is armed turns every saved point of the
// first sensor by the slot's view (turn, tilt and spin as yaw, pitch and roll) and puts the view
// back to the identity, so the next store starts from the stored points.
bool store_orientation(Workbench& wb, const MenuPress& p) {
    if (!is_correction_slot(wb, p)) return false;
    // The press is the cell's without the second sensor's data too; there is nothing to store.
    if (!wb.input.flags.new_flywire_2) return true;
    SettingsMenuState& m = wb.interaction().menu;
    if (!p.mods.ctrl) {
        m.which_3d_newflywire_store_sel = !m.which_3d_newflywire_store_sel;
        return true;
    }
    if (p.mods.alt || !m.which_3d_newflywire_store_sel) return false;
    Visualisation& v = wb.vis.myViz[static_cast<std::size_t>(p.slot)];
    constexpr double to_radians = std::numbers::pi / 180.0;
    Quat q{};
    quat_1x4_from_yaw_pitch_roll(v.turn * to_radians, v.tilt * to_radians, v.spin * to_radians, q);
    Mat4 turn{};
    quat_4x4_from_1x4(q, turn);
    if (wb.loop.hooks.turn_fly_wire_saved_points) wb.loop.hooks.turn_fly_wire_saved_points(wb, turn);
    v.rotation = identity_mat4;
    v.rotation_at_press = identity_mat4;
    wb.requests.opengl_state_change = true;
    return true;
}

constexpr MenuActionRow flywire_actions[] = {
    {"which_3d_newflywire_fw1_ready", choose_sensor_1},
    {"which_3d_newflywire_fw2_ready", choose_sensor_2},
    {"which_3d_newflywire_store_ready", store_orientation},
};

}  // namespace

std::span<const MenuActionRow> settings_menu_flywire_actions() { return flywire_actions; }

}  // namespace vekt
