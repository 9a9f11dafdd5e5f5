#include "app/kinds/full_mag_actions.h"

#include <algorithm>
#include <cmath>

#include "app/kinds/menu_wheel_rows.h"
#include "app/common/workbench.h"
#include "frame/view_hit_cells.h"
#include "vis/full_mag.h"
#include "vis/mag_ellipsoid.h"

namespace vekt {

namespace {

bool is_full_mag(const Workbench& wb, int v) {
    return v >= 0 && v < wb.vis.myVizCreated && wb.vis.myViz[static_cast<std::size_t>(v)].kind == VisKind::FullMagnetometry;
}

// The hard-iron offsets in force, field units.
Vec3 offsets_units(const Workbench& wb) {
    const DerivedState& d = wb.derived;
    return {d.magxoff / 4096.0, d.magyoff / 4096.0, d.magzoff / 4096.0};
}

// Flips the flag of sub-sphere k and draws the indicators again.
void toggle(Workbench& wb, std::int64_t k) {
    FullMagData& d = wb.vis.full_mag;
    if (k < 0 || k >= std::min(d.sub_spheres(), all_mag_select_flags)) return;
    if (d.all_mag_loaded_select.size() < static_cast<std::size_t>(all_mag_select_flags))
        d.all_mag_loaded_select.resize(static_cast<std::size_t>(all_mag_select_flags), 0);
    auto& f = d.all_mag_loaded_select[static_cast<std::size_t>(k)];
    f = f != 0 ? 0 : 1;
    rebuild_full_mag_slots(wb);
}

// The alignment cell: the whole file's magnetometer loaded (again when the file, the sub-sphere
// size or the sample step changed); once loaded, the flag of the sub-sphere at the slot's centre
// (the alignment index) toggles.
bool alignment_cell(Workbench& wb, const MenuPress& p) {
    if (p.button != PressButton::Left || p.mods.ctrl || !is_full_mag(wb, p.slot)) return false;
    const Visualisation& z = wb.vis.myViz[static_cast<std::size_t>(p.slot)];
    const FullMagData& d = wb.vis.full_mag;
    if (!d.defined_total_mag_dr_data || !z.all_mag_loaded) {
        run_step(wb.loop.hooks.load_all_mag, wb);
        return true;
    }
    toggle(wb, static_cast<std::int64_t>(std::lround(-z.all_mag_alignment_angle)));
    return true;
}

// The push cell: the chosen sub-spheres become the whole-file offsets; nothing without data.
bool push_cell(Workbench& wb, const MenuPress& p) {
    if (p.button != PressButton::Left || !is_full_mag(wb, p.slot)) return false;
    if (!wb.vis.full_mag.defined_total_mag_dr_data) return true;
    run_step(wb.loop.hooks.all_mag_send_to_offsets, wb);
    return true;
}

constexpr MenuActionRow full_mag_actions[] = {
    {"which_3d_all_mag_alignment_ready", alignment_cell},
    {"which_3d_all_mag_align_push_ready", push_cell},
};

}  // namespace

void create_full_mag_new_vis(Workbench& wb, int v) {
    if (!is_full_mag(wb, v)) return;
    Visualisation& z = wb.vis.myViz[static_cast<std::size_t>(v)];
    const FullMagData& d = wb.vis.full_mag;
    // The synthetic sphere of the current scale about each chosen sub-sphere (radius half the
    // scale), thinned to a few hundred points.
    std::vector<Vec3> synth;
    const std::vector<Vec3> all = synthetic_sphere(wb.base.view.which_3d_mag_synth_scale, {0, 0, 0});
    const std::size_t stride = std::max<std::size_t>(1, all.size() / 600);
    for (std::size_t i = 0; i < all.size(); i += stride) synth.push_back(all[i]);
    z.all_mag_loaded = d.defined_total_mag_dr_data;
    z.all_mag_count = static_cast<std::int32_t>(std::min<std::int64_t>(d.points(), INT32_MAX));
    z.all_mag_selected = static_cast<std::int32_t>(std::min(d.sub_spheres(), all_mag_select_flags));
    z.all_mag_alignment_angle = std::clamp(z.all_mag_alignment_angle, std::min(0.0f, 1.0f - static_cast<float>(z.all_mag_selected)), 0.0f);
    build_full_mag_scene(d, std::max(1, z.all_mag_spacing), z.all_mag_alignment_angle, offsets_units(wb), synth,
                         wb.vis.slot_blocks[static_cast<std::size_t>(v)].full_mag);
    wb.requests.opengl_state_change = true;
}

void rebuild_full_mag_slots(Workbench& wb) {
    for (int v = 0; v < wb.vis.myVizCreated; ++v)
        if (is_full_mag(wb, v)) create_full_mag_new_vis(wb, v);
}

std::span<const MenuActionRow> settings_menu_full_mag_actions() { return full_mag_actions; }

bool full_mag_press(Workbench& wb, const PointerInput& in) {
    const std::int32_t e = wb.vis.which_3d_engaged;
    if (e < 1 || e > wb.vis.myVizCreated || !in.mods.none()) return false;
    const int v = e - 1;
    if (!is_full_mag(wb, v)) return false;
    const Visualisation& z = wb.vis.myViz[static_cast<std::size_t>(v)];
    double x = 0, y = 0;
    if (!pointer_in_slot(z, in.px, in.py, in.W, in.H, x, y)) return false;
    const std::int64_t k =
        full_mag_sub_sphere_at(wb.vis.full_mag, std::max(1, z.all_mag_spacing), z.all_mag_alignment_angle, x, y);
    if (k < 0) return false;
    toggle(wb, k);
    return true;
}

bool full_mag_slot_engaged(Workbench& wb, int v) { return is_full_mag(wb, v); }

void full_mag_rebuild(Workbench& wb, int v) { create_full_mag_new_vis(wb, v); }

void full_mag_alignment_toggled(Workbench& wb, int v) {
    if (!is_full_mag(wb, v)) return;
    Visualisation& z = wb.vis.myViz[static_cast<std::size_t>(v)];
    z.rotation_sphere_size = z.all_mag_alignment_on ? z.rotation_sphere_size * 5.0f : z.rotation_sphere_size / 5.0f;
    create_full_mag_new_vis(wb, v);
}

// ---- The wheel over its menu cells ------------------------------------------------------------

namespace {

// Full magnetometry: the alignment angle from 1 - sub-spheres to 0, a third of a step a notch; the
// row is drawn again about the sub-sphere it brings to the centre.
void full_mag_alignment_angle(Workbench& wb, int v, int s) {
    Visualisation& z = menu_slot(wb, v);
    const double lo = std::min(0.0, 1.0 - static_cast<double>(z.all_mag_selected));
    z.all_mag_alignment_angle = static_cast<float>(std::clamp(std::trunc(z.all_mag_alignment_angle + s / 3.0), lo, 0.0));
    full_mag_rebuild(wb, v);
}

constexpr MenuWheelRow wheel_rows[] = {
    // Full magnetometry: the spacing of the sub-spheres, the alignment angle, the alignment
    // option, the sample step of the whole-file load.
    {"which_3d_all_mag_alignment_ready", MenuMods::CtrlShift, "sub-sphere spacing", MenuWheelStep::Add, 1, 3, false, true,
     1, 10, false, MENU_SLOT_FIELD(all_mag_spacing), full_mag_rebuild, full_mag_slot_engaged, nullptr},
    {"which_3d_all_mag_alignment_ready", MenuMods::CtrlNoShift, "alignment angle", MenuWheelStep::Custom, 0, 1, false,
     false, 0, 0, false, nullptr, nullptr, nullptr, full_mag_slot_engaged, full_mag_alignment_angle},
    {"which_3d_all_mag_alignment_ready", MenuMods::None, "alignment option", MenuWheelStep::Toggle, 0, 1, false, false, 0,
     1, false, MENU_SLOT_FIELD(all_mag_alignment_on), full_mag_alignment_toggled, full_mag_slot_engaged, nullptr},
    {"which_3d_all_mag_alignment_ready", MenuMods::AltNoShift, "whole-file sample step", MenuWheelStep::Add, 1, 3, false,
     true, 1, 1e9, false, MENU_SLOT_FIELD(option_count_10), nullptr, full_mag_slot_engaged, nullptr},
};

}  // namespace

std::span<const MenuWheelRow> full_mag_wheel_rows() { return wheel_rows; }

}  // namespace vekt
