/*
 * Translates a request value into the rebuild, window or readout function that answers it, and
 * runs that function before returning to the caller. Nothing is queued or merged here, so raising
 * the same request twice does the work twice. Most cases are a single call; the magnetometer case
 * instead picks out the slots concerned and rebuilds them one by one.
 */
#include "app/view/view_request_server.h"

#include "app/annotate/marked_event_shares.h"
#include "app/common/workbench.h"
#include "app/view/trace_window_actions.h"
#include "app/kinds/dead_reckoning.h"
#include "app/kinds/vis_rebuild.h"

namespace vekt {

// Every case returns and there is no default, so a value without a case falls through the switch
// and does nothing. A new enumerator needs its own case here to have an effect.
void serve_view_request(Workbench& wb, ViewRequest r) {
    switch (r) {
        case ViewRequest::RebuildAfterLoad: rebuild_after_load(wb); return;
        case ViewRequest::RebuildAfterVisibleWindow: rebuild_after_visible_window_change(wb); return;
        case ViewRequest::RebuildAfterWhiteLines: rebuild_after_white_lines_moved(wb); return;
        case ViewRequest::RebuildAfterVedba: rebuild_after_vedba(wb); return;
        case ViewRequest::RebuildAfterVedbaWindow: rebuild_after_vedba_window(wb); return;
        case ViewRequest::RebuildAfterAngularVelocityStepping: rebuild_after_angular_velocity_stepping(wb); return;
        case ViewRequest::RebuildAfterPpam: rebuild_after_ppam(wb); return;
        case ViewRequest::RebuildAfterHeadingSmoothing: rebuild_after_heading_smoothing(wb); return;
        case ViewRequest::RebuildAfterPressure: rebuild_after_pressure(wb); return;
        case ViewRequest::RebuildAfterDifferentials: rebuild_after_differentials(wb); return;
        case ViewRequest::RebuildAfterGlobalRotation: rebuild_after_global_rotation(wb); return;
        case ViewRequest::RebuildAfterMarkedEvents: rebuild_after_marked_events(wb); return;
        case ViewRequest::RebuildAfterBookmarkCategory: rebuild_after_bookmark_category(wb); return;
        case ViewRequest::RebuildMagnetometerSlots:
            // Slots are visited by 0-based index up to the number created, and those with `mag.on`
            // unset are left alone. The kind set passed on names DotPlot3d only.
            for (int v = 0; v < wb.vis.myVizCreated; ++v)
                if (wb.vis.slot_blocks[static_cast<std::size_t>(v)].mag.on) rebuild_one_slot(wb, v, kind_set({VisKind::DotPlot3d}));
            return;
        case ViewRequest::RebuildDeadReckoningSlots: rebuild_dead_reckoning_slots(wb); return;
        case ViewRequest::WindowFromLeftBar: update_slider_bar_checkboxes(wb, WindowBar::Left); return;
        case ViewRequest::WindowFromRightBar: update_slider_bar_checkboxes(wb, WindowBar::Right); return;
        case ViewRequest::WholeSplitWindow: reset_slider_bars(wb); return;
        case ViewRequest::WhiteLinesOnSliders: show_white_lines_on_sliders(wb); return;
        case ViewRequest::WhiteLineReadouts: update_text_value_boxes_with_slider_and_time_position(wb); return;
        case ViewRequest::MarkedEventShares: create_marked_events_new_vis(wb); return;
    }
}

}  // namespace vekt
