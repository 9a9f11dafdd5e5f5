/*
 * Rebuilds a slot's parallel-coordinates scene from the workbench's samples, then copies the
 * resulting mode and axis limits back into the slot. The sample range comes first; each axis then
 * reads its values through a callback while the lines are built, with the slot's brushes passed
 * alongside. A range that fails or yields no line still runs to the end, leaving a reason in the
 * scene's status.
 */
#include "app/view/pcoords_actions.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/channels/channel_axes.h"
#include "app/common/workbench.h"
#include "app/view/slot_range.h"
#include "vis/parallel_coords.h"

namespace vekt {

namespace {

constexpr int ch_marked_events = 87;

// The value of one axis: the magnitudes (selections 0-3) to a 4096th, rounded down; the table's
// channel over its divisor (4-48); a differential channel from selection 49 on.
double axis_value(const ChannelSelectionSources& src, std::int64_t sample, int selection) {
    if (selection < 0) return 0;
    // For example, 0.3 * 4096 = 1228.8 is floored to 1228, giving 0.2998046875.
    if (selection < 4) return std::floor(channel_selection_value(src, sample, selection, false) * 4096) / 4096;
    if (selection <= 48) return channel_selection_value(src, sample, selection, false);
    // Selection 49 is row 0 and 52 is row 3; a missing row or a sample outside the row reads as 0.
    const auto d = static_cast<std::size_t>(selection - 49);
    if (d >= src.differentials.size()) return 0;
    const std::vector<float>& row = src.differentials[d];
    return sample >= 0 && sample < static_cast<std::int64_t>(row.size()) ? row[static_cast<std::size_t>(sample)] : 0.0;
}

}  // namespace

void create_parallel_coords_new_vis(Workbench& wb, int v) {
    if (v < 0 || v >= wb.vis.myVizCreated) return;
    Visualisation& z = wb.vis.myViz[static_cast<std::size_t>(v)];
    if (z.kind != 16) return;
    PcoordsScene& scene = wb.vis.slot_blocks[static_cast<std::size_t>(v)].pcoords;
    scene = {};
    // The limited count is written back to the slot, since it bounds the indexing of channels and
    // brushes below.
    z.pcoords_channel_count = std::clamp(z.pcoords_channel_count, 1, pcoords_max_axes);
    std::int64_t first = 0, last = 0;
    std::string why;
    if (slot_samples(wb, z, first, last, why)) {
        const ChannelSelectionSources src = channel_selection_sources(wb);
        ParallelCoordsInput in;
        in.axes = z.pcoords_channel_count;
        // The callback holds src and z by reference, so it must not be called after this block
        // ends.
        in.value = [&src, &z](int a, std::int64_t i) { return axis_value(src, i, z.pcoords_channels[static_cast<std::size_t>(a)]); };
        in.event_start = first;
        in.event_end = last;
        in.marks = wb.store.channel_span(ch_marked_events);
        in.filter_by_marked_events = z.pcoords_filter_by_mark_events;
        in.marked_event_filter = z.pcoords_mark_event_filter;
        in.all_data = z.pcoords_all_data;
        in.opacity = z.pcoords_opacity;
        // Each axis owns two neighbouring values: axis 3 takes entries 6 and 7.
        std::vector<PcoordsBrush> brushes(static_cast<std::size_t>(in.axes));
        for (std::size_t a = 0; a < brushes.size(); ++a)
            brushes[a] = {z.pcoords_axis_values[2 * a], z.pcoords_axis_values[2 * a + 1]};
        scene.pc = create_parallel_coords(in, brushes);
        if (scene.pc.mode == 0)
            why = z.pcoords_filter_by_mark_events ? "No sample of the range carries the marked event " + std::to_string(z.pcoords_mark_event_filter) + ": nothing drawn"
                                                  : "The range holds no line to draw";
    }
    // Here why holds either the range's failure or the reason set just above.
    scene.status = scene.pc.mode == 0 ? why : std::string();
    pcoords_scene_lines(scene);
    z.pcoords_mode = scene.pc.mode;
    // Cleared first so that a build with fewer axes keeps no limits from an earlier, wider one.
    z.pcoords_axis_range.fill(0);
    for (int a = 0; a < scene.pc.axes; ++a) {
        z.pcoords_axis_range[static_cast<std::size_t>(2 * a)] = scene.pc.axis_min[static_cast<std::size_t>(a)];
        z.pcoords_axis_range[static_cast<std::size_t>(2 * a + 1)] = scene.pc.axis_max[static_cast<std::size_t>(a)];
    }
    z.transition_pending = z.transition_started = false;
    z.transition_progress = 100;
    wb.requests.opengl_state_change = true;
}

}  // namespace vekt
