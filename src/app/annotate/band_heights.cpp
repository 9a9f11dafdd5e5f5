#include "app/annotate/band_heights.h"

#include <algorithm>

#include "app/common/workbench.h"
#include "vis/trace_data.h"

namespace vekt {

namespace {

struct Extent {
    float lower, upper;
};

// The two horizontal lines in either order, lower first.
Extent between_horiz_lines(const Workbench& wb) {
    const HorizLineState& h = wb.traces.horiz;
    return {std::min(h.horiz_white_line1_f, h.horiz_white_line2_f), std::max(h.horiz_white_line1_f, h.horiz_white_line2_f)};
}

void redraw(Workbench& wb) {
    wb.requests.opengl_state_change = true;
    wb.vis.mouse_move = true;
}

}  // namespace

void bookmark_set_height_button_Click(Workbench& wb) {
    // `bookmark_start` is the band's first edge, `bookmark_stop` its second.
    const Extent e = between_horiz_lines(wb);
    TraceViewState& tv = wb.vis.trace_view;
    tv._3d_bookmarks_end1 = e.lower;
    tv._3d_bookmarks_end2 = e.upper;
    redraw(wb);
}

void marked_events_set_height_button_Click(Workbench& wb) {
    // The marked-event band keeps its top in end1 and its bottom in end2: `marked_events_start`
    // (the lower line) is the bottom, `marked_events_stop` the top.
    const Extent e = between_horiz_lines(wb);
    wb.traces._3d_marked_events_end2 = e.lower;
    wb.traces._3d_marked_events_end1 = e.upper;
    _3d_2d_marked_events_graph_height_adjust(wb.traces);
    redraw(wb);
}

void set_visual_height_bc_button_Click(Workbench& wb) {
    const Extent e = between_horiz_lines(wb);
    wb.traces.bc_events_start = e.lower;
    wb.traces.bc_events_stop = e.upper;
    redraw(wb);
}

}  // namespace vekt
