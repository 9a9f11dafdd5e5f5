/*
 * Maps each change in the program to the visualisation slots that have to be rebuilt after it. A
 * table ties every built kind to its builder function; make_vis_builders binds these to the
 * workbench, and rebuild_pass runs them over the slots with the current trace window. The
 * rebuild_after functions hold no logic beyond their choice of pass, kind set and guard. The
 * animated white line and the derived channels' request use the same builders, and both are driven
 * by flags that are cleared here.
 */
#include "app/kinds/vis_rebuild.h"

#include <algorithm>
#include <utility>

#include "app/kinds/gps_scene.h"
#include "app/kinds/centripetal.h"
#include "app/tracks/gps_actions.h"
#include "app/kinds/dead_reckoning.h"
#include "app/tracks/gps_display_actions.h"
#include "app/tracks/track_actions.h"
#include "app/kinds/cascade_actions.h"
#include "app/kinds/devori_actions.h"
#include "app/kinds/full_mag_actions.h"
#include "app/kinds/dot_plot_actions.h"
#include "app/kinds/dot_subtract_actions.h"
#include "app/kinds/hist_1d2d_actions.h"
#include "app/kinds/hist_3d_actions.h"
#include "app/kinds/pcoords_actions.h"
#include "app/kinds/rose_node_actions.h"
#include "app/kinds/sphere_actions.h"
#include "app/annotate/marked_event_shares.h"
#include "app/common/workbench.h"
#include "controls/control_names.h"

namespace vekt {

namespace {

using SlotBuilder = void (*)(Workbench&, int);

// Kinds whose builder exists. Kinds of vis_builder_names() missing here are passed over.
constexpr std::pair<VisKind, SlotBuilder> built_kinds[] = {
    {VisKind::DotPlot2d, create_dot_plot_new_vis},
    {VisKind::DotPlot3d, create_dot_plot_new_vis},
    {VisKind::Ball, calculate_opengl_ball_array_new_vis},
    {VisKind::Histogram, create_1d2d_hist_new_vis},
    {VisKind::Dubai, sky_scraper_adjust_range_actual_function_new_vis},
    {VisKind::OrientationSphere, create_osphere_arrays_new_vis},
    {VisKind::Rose, create_rose_plot_new_vis},
    {VisKind::Histogram3d, determine_3d_hist_graph_arrays_new_vis},
    {VisKind::GpsScene, create_gps_graph_arrays_new_vis},
    {VisKind::DeadReckoning, create_dead_reckoned_arrays_new_vis},
    {VisKind::RotationCorrection, create_dot_plot_new_vis},
    {VisKind::BehaviouralCascade, create_cascade_new_vis},
    {VisKind::DeviceOrientation, create_device_orientation_new_vis},
    {VisKind::FullMagnetometry, create_full_mag_new_vis},
    {VisKind::ParallelCoordinates, create_parallel_coords_new_vis},
    {VisKind::CentripetalTrack, create_centripetal_vis},
    {VisKind::NodeToNode, create_node_to_node_new_vis},
};

// The two guards of the sites below. A site without them runs its pass whatever the state, so
// adding or dropping one changes when the slots are refreshed.
bool system_on(const Workbench& wb) { return wb.vis.opengl_new_system_enable; }
bool before_main_loop(const Workbench& wb) { return wb.loop.pre_enter_main_loop; }

}  // namespace

// The registered closures hold the workbench by reference, so a registry must not outlive it. The
// callers here make a fresh one for each pass and drop it afterwards.
VisBuilderRegistry make_vis_builders(Workbench& wb) {
    VisBuilderRegistry r;
    for (const auto& entry : built_kinds) {
        const SlotBuilder fn = entry.second;
        // The function pointer is captured by value; only the workbench is shared.
        r.register_builder(entry.first, [&wb, fn](int slot) { fn(wb, slot); });
    }
    return r;
}

RebuildWindow rebuild_window(const Workbench& wb) {
    const TraceWindow& t = wb.traces.window;
    // Clamps before narrowing, so the 64-bit positions cannot wrap: -5 becomes 0 and 3000000000
    // becomes 2147483647.
    const auto i32 = [](std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, INT32_MAX)); };
    // Filled by position: left edge, right edge, first white line, second white line. The order
    // must follow the fields of RebuildWindow.
    return {i32(t.Left_extreme_value), i32(t.Right_extreme_value), i32(t.values_slider_value), i32(t.values2_slider_value)};
}

// Common path of all the sites: gathers what the pass needs beyond the window, then runs the
// builders of the given kinds.
int rebuild_pass(Workbench& wb, RebuildPass pass, const VisKindSet& kinds, bool marked_events) {
    RebuildExtras x;
    x.marked_events = marked_events;
    // A colour map pass always brings the marked events along, even when the caller leaves
    // marked_events false.
    if (marked_events || pass == RebuildPass::ColourMap) x.rebuild_marked_events = [&wb] { create_marked_events_new_vis(wb); };
    // Only the heading pass is given the last heading, pitch and roll; for other passes these
    // extras keep their defaults.
    if (pass == RebuildPass::Heading) {
        const DerivedState& d = wb.derived;
        x.last_heading = d.compass_heading_to3d;
        x.last_pitch = d.compass_heading_pitch;
        x.last_roll = d.compass_heading_roll;
        x.before_main_loop = before_main_loop(wb);
    }
    const VisBuilderRegistry reg = make_vis_builders(wb);
    // The extras are moved in and must not be used after this call.
    return run_rebuild_pass(wb.vis, reg, pass, kinds, rebuild_window(wb), std::move(x));
}

// Rebuilds one slot with the same builders and window as a full pass, but without the marked-event
// and heading extras.
bool rebuild_one_slot(Workbench& wb, int slot, const VisKindSet& kinds) {
    const VisBuilderRegistry reg = make_vis_builders(wb);
    return rebuild_single_slot(wb.vis, reg, slot, kinds, rebuild_window(wb));
}

// Does nothing while the 3D system is off, so the slots then keep what they held before the load.
void rebuild_after_load(Workbench& wb) {
    if (system_on(wb))
        rebuild_pass(wb, RebuildPass::Tracking, builder_kinds_without({VisKind::ParallelCoordinates, VisKind::CentripetalTrack}));
}
void rebuild_after_visible_window_change(Workbench& wb) {
    rebuild_pass(wb, RebuildPass::VisibleWindowSphere, all_builder_kinds());
}
// The pass comes first and the device-orientation slots are turned afterwards, over all created
// slots; the kind is not checked here.
void rebuild_after_white_lines_moved(Workbench& wb) {
    rebuild_pass(wb, RebuildPass::WhiteLines, all_builder_kinds());
    // The device-orientation slots show the animal turned to the heading at the left white line.
    for (int v = 0; v < wb.vis.myVizCreated; ++v) devori_follow_left_line(wb, v);
}
// Also the path by which serve_rebuild_request rebuilds, so a change of pass or guard here affects
// every derived channel that raises that request.
void rebuild_after_vedba(Workbench& wb) {
    if (system_on(wb) && !before_main_loop(wb)) rebuild_pass(wb, RebuildPass::VisibleWindow, all_builder_kinds());
}
// The final true has the marked events rebuilt as well, which the otherwise equal angular velocity
// site leaves out.
void rebuild_after_vedba_window(Workbench& wb) {
    rebuild_pass(wb, RebuildPass::AllSlots, builder_kinds_without({VisKind::Rose}), true);
}
void rebuild_after_angular_velocity_stepping(Workbench& wb) {
    rebuild_pass(wb, RebuildPass::AllSlots, builder_kinds_without({VisKind::Rose}));
}
void rebuild_after_gps_velocity(Workbench& wb) {
    if (system_on(wb)) rebuild_pass(wb, RebuildPass::AllSlots, builder_kinds_without({VisKind::Dubai, VisKind::Rose, VisKind::GpsScene}));
}
void rebuild_after_ppam(Workbench& wb) {
    if (!before_main_loop(wb))
        rebuild_pass(wb, RebuildPass::AllSlots,
                     builder_kinds_without({VisKind::Rose, VisKind::ParallelCoordinates, VisKind::CentripetalTrack}));
}
void rebuild_after_heading(Workbench& wb) {
    if (system_on(wb)) rebuild_pass(wb, RebuildPass::Heading, all_builder_kinds());
}
void rebuild_after_heading_smoothing(Workbench& wb) {
    rebuild_pass(wb, RebuildPass::VisibleWindow, builder_kinds_without({VisKind::ParallelCoordinates, VisKind::CentripetalTrack}));
}
void rebuild_after_pressure(Workbench& wb) {
    if (system_on(wb) && !before_main_loop(wb))
        rebuild_pass(wb, RebuildPass::Tracking, builder_kinds_without({VisKind::ParallelCoordinates, VisKind::CentripetalTrack}));
}
void rebuild_after_analogue_smoothing(Workbench& wb) {
    if (system_on(wb)) rebuild_pass(wb, RebuildPass::Tracking, all_builder_kinds());
}
void rebuild_after_differentials(Workbench& wb) { rebuild_pass(wb, RebuildPass::AllSlots, builder_kinds_without({VisKind::Rose})); }
void rebuild_after_global_rotation(Workbench& wb) {
    rebuild_pass(wb, RebuildPass::VisibleWindow, builder_kinds_without({VisKind::ParallelCoordinates, VisKind::CentripetalTrack}));
}
// Lists its kinds instead of excluding some, so a kind added to the table later takes no part here
// until it is named.
void rebuild_after_marked_events(Workbench& wb) {
    if (system_on(wb))
        rebuild_pass(wb, RebuildPass::AllSlots,
                     kind_set({VisKind::DotPlot2d, VisKind::DotPlot3d, VisKind::Ball, VisKind::Histogram, VisKind::OrientationSphere,
                               VisKind::Histogram3d, VisKind::DeadReckoning, VisKind::RotationCorrection, VisKind::NodeToNode}),
                     true);
}
void rebuild_after_bookmark_category(Workbench& wb) {
    rebuild_pass(wb, RebuildPass::VisibleWindowSphere, builder_kinds_without({VisKind::ParallelCoordinates, VisKind::CentripetalTrack}));
}
void rebuild_after_time_offsets_file(Workbench& wb) { rebuild_pass(wb, RebuildPass::Tracking, all_builder_kinds()); }
// Needs no marked-event argument, because rebuild_pass adds that rebuild for this pass by itself.
void rebuild_after_colour_map(Workbench& wb) {
    if (system_on(wb)) rebuild_pass(wb, RebuildPass::ColourMap, builder_kinds_without({VisKind::Rose}));
}

// Advances the animation by one step per call and then brings the trace window and the sliders
// into line with the result. Returns at once when no animation is requested.
void animate_left_white_line_pass(Workbench& wb) {
    Requests& r = wb.requests;
    if (!r.animate_left_white_line) return;
    ControlModel& c = wb.controls;
    TraceWindow& t = wb.traces.window;
    // A working copy: the step moves the lines in it, and nothing reaches the workbench until the
    // values are written back below.
    RebuildWindow w = rebuild_window(wb);
    // The step box of the animation page is not built: its start value "1".
    WhiteLineAnimation a;
    a.animate_step = "1";
    // The slider's own maximum is handed over as the limit for the moving line.
    a.slider_max = c.state(ctl::values_slider).maximum;
    const VisBuilderRegistry reg = make_vis_builders(wb);
    const bool running = animate_white_line_step(wb.vis, reg, w, a);
    // Both lines go back to the trace window and to the sliders. Updating only one of the two
    // would leave the controls and the traces showing different positions.
    t.values_slider_value = w.values_slider_value;
    t.values2_slider_value = w.values2_slider_value;
    c.set_value(ctl::values_slider, w.values_slider_value);
    c.set_value(ctl::values2_slider, w.values2_slider_value);
    // Cleared after the write-back, so the final position is kept before the animation ends.
    if (!running) r.animate_left_white_line = false;
    // Raised on every step, the last one included, since that step may have moved the line too.
    wb.requests.opengl_state_change = true;
}

void serve_rebuild_request(Workbench& wb) {
    if (!wb.derived.rebuild_visualisations) return;
    // Cleared before the work starts, so a request raised during the rebuild survives for the next
    // call. It is also used up when the guards of rebuild_after_vedba then skip the pass.
    wb.derived.rebuild_visualisations = false;
    // Has to precede the rebuild, so that the dot plots are not built again from series kept from
    // before the channels changed.
    forget_dot_plot_series(wb);
    rebuild_after_vedba(wb);
}

}  // namespace vekt
