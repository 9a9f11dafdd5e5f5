/*
 * Builds the drawn scene of a slot that shows the loaded GPS fixes: positions, colours and a
 * shadow, held in the slot's blocks. A rebuild sizes the arrays, picks the range of fixes, fills
 * the scene, derives the shadow from it and then asks for a redraw. The wheel row changes the
 * vertical scale kept in the same blocks and uses that rebuild as its follow-up.
 */
#include "app/kinds/gps_scene.h"

#include "app/kinds/menu_wheel_rows.h"
#include "app/common/tracking_slot.h"
#include "app/common/workbench.h"
#include "app/tracks/gps_display_actions.h"
#include "vis/gps_display.h"

namespace vekt {

void create_gps_graph_arrays_new_vis(Workbench& wb, int v) {
    Visualisation* const slot = tracking_slot(wb, v, VisKind::GpsScene);
    if (slot == nullptr) return;
    Visualisation& z = *slot;
    const GpsState& g = wb.gps;
    const GpsTable& t = g.table;
    // Without fixes the slot keeps what it held and no redraw is requested.
    if (!g.gps || t.GPS_coords <= 0) return;
    VisSlotBlocks& b = wb.vis.slot_blocks[static_cast<std::size_t>(v)];
    const auto n = static_cast<std::size_t>(t.GPS_coords);
    // Arrays only grow, with three values a fix for positions and shadow and four for colour.
    // After a smaller table they are longer than needed, so gps_coord_count tells how much is
    // valid.
    if (b.new_3d_data_array_gps.size() < 3 * n) b.new_3d_data_array_gps.resize_zeroed(3 * n);
    if (b.new_3d_data_array_gps_colour.size() < 4 * n) b.new_3d_data_array_gps_colour.resize_zeroed(4 * n);
    if (b.new_3d_data_array_shadow_gps.size() < 3 * n) b.new_3d_data_array_shadow_gps.resize_zeroed(3 * n);
    // The GPS window holds fix numbers from 1; none yet means every fix.
    std::int32_t first = 0, last = static_cast<std::int32_t>(t.GPS_coords - 1);
    // Fix numbers become indices with both ends included: a window of 5 to 20 gives 4 to 19. A
    // last number below the first also falls back to the whole table.
    if (g.gps_first_coord > 0 && g.gps_last_coord >= g.gps_first_coord) {
        first = g.gps_first_coord - 1;
        last = g.gps_last_coord - 1;
    }
    const GpsSceneResult r = build_gps_scene(t, first, last, b.gps_scene, {b.new_3d_data_array_gps.data(), b.new_3d_data_array_gps.size()},
                                             {b.new_3d_data_array_gps_colour.data(), b.new_3d_data_array_gps_colour.size()});
    z.gps_coord_count = b.gps_scene.gps_coord_count;
    // Must follow build_gps_scene, which fills the positions and sets the count read here.
    build_gps_shadow({b.new_3d_data_array_gps.data(), b.new_3d_data_array_gps.size()}, b.gps_scene.gps_coord_count,
                     {b.new_3d_data_array_shadow_gps.data(), b.new_3d_data_array_shadow_gps.size()});
    z.point_count = b.gps_scene.gps_coord_count;
    show_gps_scene_limits(wb, r);
    wb.requests.opengl_state_change = true;
}

// ---- The wheel over its menu cells ------------------------------------------------------------

namespace {

void gps_rebuild(Workbench& wb, int v) { create_gps_graph_arrays_new_vis(wb, v); }
double gps_vert_scale(Workbench& wb, int v) { return menu_blocks(wb, v).gps_scene.gps_vert_scale; }
// The scale is a whole number, so a fraction is cut off: 7.8 is stored as 7.
void set_gps_vert_scale(Workbench& wb, int v, double x) { menu_blocks(wb, v).gps_scene.gps_vert_scale = static_cast<std::int32_t>(x); }

constexpr MenuWheelRow wheel_rows[] = {
    {"which_3d_gps_vert_scale_ready", MenuMods::Any, "GPS vertical scale", MenuWheelStep::Add, 1, 3, true, true, 0, 100,
     false, gps_vert_scale, set_gps_vert_scale, gps_rebuild, nullptr, nullptr},
};

}  // namespace

std::span<const MenuWheelRow> gps_scene_wheel_rows() { return wheel_rows; }

}  // namespace vekt
