#include "app/load/view_after_load.h"

#include <algorithm>

#include "app/common/view_requests.h"
#include "app/common/workbench.h"
#include "frame/trace_planes.h"
#include "vis/trace_data.h"
#include "vis/trace_table.h"
#include "vis/value_readouts.h"
#include "vis/interaction_state.h"

namespace vekt {

namespace {

void initialise_trace_table(TraceDataState& tr) {
    if (tr.table.rows() != 0) return;
    initialise_3d_2d_amp_offs_sliders(tr.table, 0);
    create_3d_2d_smoothing_channels(tr.table, false, {}, {});
    create_2d_in_3d_channel_labels(tr.overlay, false, {});
}

// The pitch, roll and heading traces plot angle / 360, or the angle's cosine where their row's
// circular box (field 25) is ticked.
TraceFeedSettings trace_feed(const TraceDataState& tr) {
    TraceFeedSettings feed;
    feed.pitch_cosine = tr.table.has_row(8) && tr.table.at(8, tf_group3_ticks) != 0.0f;
    feed.roll_cosine = tr.table.has_row(9) && tr.table.at(9, tf_group3_ticks) != 0.0f;
    feed.heading_cosine = tr.table.has_row(10) && tr.table.at(10, tf_group3_ticks) != 0.0f;
    return feed;
}

}  // namespace

void attach_traces_for_first_frame(Workbench& wb) {
    const std::int32_t n = wb.store.target_events;
    if (n <= 0) return;
    initialise_trace_table(wb.traces);
    wb.vis.trace_planes.allocate(n, 0);
    transfer_graph_data_to_double(wb.vis.trace_planes, wb.store, trace_feed(wb.traces));
    // The automatic scales and baselines of the rows the first frame draws over the whole split
    // (the window the chain has reset), so the traces sit in the view from the first frame on.
    // The view's refresh after the rest of the chain gives every row its scale.
    recalc_auto_scales(wb.traces, wb.store, true);
    wb.requests.opengl_state_change = true;
}

void refresh_view_after_load(Workbench& wb) {
    const std::int32_t n = wb.store.target_events;
    if (n <= 0) return;
    VisState& vs = wb.vis;
    // The settings menu starts each load at its place beside the traces.
    wb.interaction().menu.anchor.menu_x = -1.5;
    wb.interaction().menu.anchor.menu_y = 0.8;
    TraceDataState& tr = wb.traces;
    initialise_trace_table(tr);
    const TraceFeedSettings feed = trace_feed(tr);
    vs.trace_planes.allocate(n, 0);
    // The parallel-coordinates brushes own no mark of a newly loaded split and propose none.
    vs.pcoords_marks = {};
    // Addresses wider than channel 169 belong to the split they were given in.
    vs.cascade.wide.clear();
    vs.cascade.cascade_rings.clear();
    transfer_graph_data_to_double(vs.trace_planes, wb.store, feed);
    tr.opengl_3d_width_val = vs.opengl_3d_width_val > 0 ? vs.opengl_3d_width_val : 1111;
    // A freshly loaded split is shown whole, with the white lines a quarter in from each end.
    tr.window.Left_extreme_value = 0;
    tr.window.Right_extreme_value = n - 1;
    tr.window.Centre_bar_value = n / 2;
    tr.window.values_slider_value = n / 4;
    tr.window.values2_slider_value = std::max(n - 1 - n / 4, n / 4);
    // Strips, x positions and the automatic scales and baselines follow the new window; without
    // them the pressure, acceleration and magnetometer traces sit far outside the view.
    recalc_3d_accel_trace(tr, wb.store, wb.colours2d.scheme);
    request_view(wb, ViewRequest::WhiteLinesOnSliders);
    request_view(wb, ViewRequest::WhiteLineReadouts);
    wb.requests.opengl_state_change = true;
}

}  // namespace vekt
