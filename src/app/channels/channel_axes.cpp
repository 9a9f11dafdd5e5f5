/*
 * Collects from the workbench what an axis lookup needs and hands it, with the settings of one
 * slot, to the get_channel_axes overload that takes no workbench.
 */
#include "app/channels/channel_axes.h"

#include "app/common/workbench.h"

namespace vekt {

ChannelSelectionSources channel_selection_sources(const Workbench& wb) {
    ChannelSelectionSources s;
    // This is the address of the workbench's own store, so the result must not outlive the
    // workbench.
    s.store = &wb.store;
    s.magxoff = wb.derived.magxoff;
    s.magyoff = wb.derived.magyoff;
    s.magzoff = wb.derived.magzoff;
    s.differentials = wb.differentials.rows;
    s.second_smoothed_acc = wb.traces.feeds.second_smoothed_acc;
    return s;
}

ChannelAxes get_channel_axes(const Workbench& wb, int slot, std::int64_t sample, int select_x, int select_y, int select_z) {
    // Both the created count and the vector size are tested before indexing.
    if (slot < 0 || slot >= wb.vis.myVizCreated || slot >= static_cast<int>(wb.vis.myViz.size())) return {};
    const Visualisation& v = wb.vis.myViz[static_cast<std::size_t>(slot)];
    ChannelAxesSlot a;
    a.scale_mode = v.scale_mode;
    a.subtract_smoothed_acc = v.subtract_smoothed_acc;
    a.auto_limits = v.auto_limits;
    a.user_limits = v.user_limits;
    return get_channel_axes(channel_selection_sources(wb), a, sample, select_x, select_y, select_z);
}

}  // namespace vekt
