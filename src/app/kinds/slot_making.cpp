/*
 * Supplies what making and placing a slot needs from the workbench: a snapshot of window, data,
 * view size and platform services, a routine that centres and engages a slot, and the message for
 * a full board.
 */
#include "app/kinds/slot_making.h"

#include <algorithm>

#include "app/common/workbench.h"
#include "app/kinds/vis_rebuild.h"
#include "platform/platform.h"

namespace vekt {

VisEnv vis_env(const Workbench& wb) {
    VisEnv e;
    const TraceWindow& w = wb.traces.window;
    e.Left_extreme_value = static_cast<std::int32_t>(w.Left_extreme_value);
    e.Right_extreme_value = static_cast<std::int32_t>(w.Right_extreme_value);
    e.target_events = static_cast<std::int32_t>(wb.store.target_events);
    // Never less than the samples loaded, even if the split's own figure is smaller.
    e.events_per_file = std::max<std::int64_t>(wb.split.events_per_file, wb.store.target_events);
    e.GPS_coords = wb.gps.table.GPS_coords;
    e.split_loaded = std::max(wb.split.split_loaded_tb_value, 1);
    // At least 1, so that a view without a size yet doesn't pass on zero.
    e.W = std::max(wb.vis.opengl_3d_width_val, 1);
    e.H = std::max(wb.vis.opengl_3d_height_val, 1);
    e.device_orientation_selection_value = wb.magcal.device_orientation_selection_value;
    e.device_24_orientation_value = wb.magcal.device_24_orientation_value;
    e.random = wb.platform.random;
    e.console = wb.platform.console;
    return e;
}

void place_in_middle_engaged(Workbench& wb, int slot) {
    VisState& vs = wb.vis;
    const VisEnv env = vis_env(wb);
    Visualisation& z = vs.myViz[static_cast<std::size_t>(slot)];
    z.desk_x = z.desk_y = 0.0;
    z.screen_x = env.W / 2;
    z.screen_y = env.H / 2;
    z.auto_wobble = z.auto_rotate = false;
    // Holds the slot number plus one, so slot 0 is engaged as 1.
    vs.which_3d_engaged = slot + 1;
    vs._2d_graphs_controllable = false;
    // Comes last so that the build sees the new position.
    rebuild_one_slot(wb, slot, all_builder_kinds());
}

void show_vis_limit_message(Workbench& wb) {
    const std::int32_t limit = std::clamp(wb.vis.maxNumberOfVisualisations, 1, max_vis_slots);
    // Without a prompt service the message is left out silently.
    if (wb.platform.prompts != nullptr) wb.platform.prompts->message(vis_limit_message(limit), "Visualisations");
}

}  // namespace vekt
