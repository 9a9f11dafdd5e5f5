/*
 * Rebuilds visualisation slots by calling the builder registered for each slot's kind. A table of
 * kinds and builder names decides which kinds may register, and kind sets made from it or from a
 * list narrow a pass. Full passes, single-slot rebuilds and the white-line animation all end in
 * build_vis_slot, which checks tracking and registration and settles a white-line range before the
 * registry calls the builder. The builder receives only the slot number, so whatever it should see
 * must be stored in the slot beforehand.
 */
#include "vis/rebuild_registry.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "vis/vis_state.h"

namespace vekt {

// This table is also the gate for registration: a kind that is absent here makes register_builder
// throw. Names are not unique keys, since RotationCorrection shares its name with DotPlot3d.
const std::array<VisBuilderName, 17>& vis_builder_names() {
    static const std::array<VisBuilderName, 17> t{{
        {VisKind::DotPlot2d, "opengl_1d2d_dotplot_arrays_new_vis"},
        {VisKind::DotPlot3d, "opengl_1d2d3d_dotplot_arrays_new_vis"},
        {VisKind::Ball, "calculate_opengl_ball_array_new_vis"},
        {VisKind::Histogram, "create_1d2d_hist_new_vis"},
        {VisKind::Dubai, "sky_scraper_adjust_range_actual_function_new_vis"},
        {VisKind::OrientationSphere, "create_osphere_arrays_new_vis"},
        {VisKind::Rose, "create_rose_plot_new_vis"},
        {VisKind::Histogram3d, "determine_3d_hist_graph_arrays_new_vis"},
        {VisKind::GpsScene, "create_gps_graph_arrays_new_vis"},
        {VisKind::DeadReckoning, "create_dead_reckoned_arrays_new_vis"},
        {VisKind::RotationCorrection, "opengl_1d2d3d_dotplot_arrays_new_vis"},
        {VisKind::BehaviouralCascade, "create_cascade_new_vis"},
        {VisKind::DeviceOrientation, "create_device_orientation_new_vis"},
        {VisKind::FullMagnetometry, "create_full_mag_new_vis"},
        {VisKind::ParallelCoordinates, "create_parallel_coords"},
        {VisKind::CentripetalTrack, "create_centripetal_vis"},
        {VisKind::NodeToNode, "create_node_to_node_new_vis"},
    }};
    return t;
}

VisKindSet all_builder_kinds() {
    VisKindSet s;
    for (const VisBuilderName& b : vis_builder_names()) s.set(kind_bit(b.kind));
    return s;
}

VisKindSet builder_kinds_without(std::initializer_list<VisKind> kinds) {
    VisKindSet s = all_builder_kinds();
    for (VisKind k : kinds) s.reset(kind_bit(k));
    return s;
}

VisKindSet kind_set(std::initializer_list<VisKind> kinds) {
    VisKindSet s;
    for (VisKind k : kinds) s.set(kind_bit(k));
    return s;
}

// Registering a kind again replaces its earlier builder. An empty function is accepted but leaves
// the kind unregistered, because registered() tests the stored function itself.
void VisBuilderRegistry::register_builder(VisKind kind, Builder b) {
    if (!all_builder_kinds().test(kind_bit(kind)))
        throw std::logic_error("no visualisation builder belongs to kind " + std::to_string(kind_number(kind)));
    builders_[kind_bit(kind)] = std::move(b);
}

bool VisBuilderRegistry::registered(VisKind kind) const { return static_cast<bool>(builders_[kind_bit(kind)]); }

bool VisBuilderRegistry::build(VisKind kind, int slot) const {
    if (!registered(kind)) return false;
    builders_[kind_bit(kind)](slot);
    return true;
}

namespace {

// Limits the count to the slots that exist, so a negative or too large myVizCreated cannot lead a
// loop or an index check outside myViz.
int created(const VisState& vs) { return std::clamp<int>(vs.myVizCreated, 0, static_cast<int>(vs.myViz.size())); }

bool in_set(const VisKindSet& kinds, VisKind kind) { return kinds.test(kind_bit(kind)); }

}  // namespace

bool build_vis_slot(VisState& vs, const VisBuilderRegistry& reg, int slot, const RebuildWindow& w) {
    if (slot < 0 || slot >= created(vs)) return false;
    Visualisation& v = vs.myViz[static_cast<std::size_t>(slot)];
    if (!v.tracking || !reg.registered(v.kind)) return false;
    // The two lines may stand in either order, so the smaller offset becomes the start: offsets
    // 300 and 120 in a window starting at 1000 give 1120 to 1300. Slots that do not follow the
    // lines keep the range they have.
    if (v.use_white_lines && v.kind != VisKind::GpsScene) {
        v.event_start = std::min(w.values_slider_value, w.values2_slider_value) + w.Left_extreme_value;
        v.event_end = std::max(w.values_slider_value, w.values2_slider_value) + w.Left_extreme_value;
    }
    return reg.build(v.kind, slot);
}

int run_rebuild_pass(VisState& vs, const VisBuilderRegistry& reg, RebuildPass pass, const VisKindSet& kinds,
                     const RebuildWindow& w, RebuildExtras extras) {
    int built = 0;
    const auto build = [&](int s) {
        if (build_vis_slot(vs, reg, s, w)) ++built;
    };
    const auto marked_events = [&] {
        if (extras.rebuild_marked_events) extras.rebuild_marked_events();
    };
    for (int s = 0; s < created(vs); ++s) {
        // The reference is used again after the build, so a builder must not move or remove the
        // elements of myViz.
        Visualisation& v = vs.myViz[static_cast<std::size_t>(s)];
        const bool wanted = in_set(kinds, v.kind);
        switch (pass) {
            case RebuildPass::VisibleWindow:
            case RebuildPass::VisibleWindowSphere:
                if (!v.tracking) break;
                // The visible window is only the default range: build_vis_slot replaces it for a
                // slot that follows the white lines. It is stored even when the kind is not
                // wanted.
                v.event_start = w.Left_extreme_value;
                v.event_end = w.Right_extreme_value;
                if (pass == RebuildPass::VisibleWindowSphere && v.kind == VisKind::DotPlot3d && v.sphere_on) {
                    // Both flags are set ahead of the build so that they are in place when the
                    // builder runs.
                    v.sphere_share_on = true;
                    v.centroid_pending = true;
                }
                if (wanted) build(s);
                // Set whether or not a builder ran, so a tracking slot whose kind is left out of
                // this pass also counts as current.
                v.data_current = true;
                break;
            case RebuildPass::Tracking:
                if (!v.tracking) break;
                if (wanted) build(s);
                v.data_current = true;
                break;
            case RebuildPass::Heading:
                if (!v.tracking) break;
                if (v.kind == VisKind::PointCompass) {
                    // The callback writes into copies, so when it returns false the previous
                    // orientation survives, even if some of the copies were changed. Without a
                    // callback the compass simply takes the last values.
                    double h = extras.last_heading, p = extras.last_pitch, r = extras.last_roll;
                    if (extras.orientation_at_left_line && extras.orientation_at_left_line(h, p, r)) {
                        extras.last_heading = h;
                        extras.last_pitch = p;
                        extras.last_roll = r;
                    }
                    v.compass_heading = extras.last_heading;
                    v.compass_pitch = extras.last_pitch;
                    v.compass_roll = extras.last_roll;
                }
                // Leaves before data_current is touched, so the slot's state still says whether a
                // build is due.
                if (extras.before_main_loop) break;
                if (wanted) build(s);
                v.data_current = true;
                break;
            case RebuildPass::WhiteLines:
                if (!v.tracking) break;
                // A tracking slot that does not follow the lines is marked current without a
                // build, as its range does not depend on them.
                if (v.use_white_lines && wanted) build(s);
                v.data_current = true;
                break;
            case RebuildPass::AllSlots:
                if (!wanted) break;
                // The marked-event data come before a node-to-node graph's own build, which reads them.
                if (extras.marked_events && v.kind == VisKind::NodeToNode) marked_events();
                // Tracking is not tested in this pass; build_vis_slot refuses the slot instead.
                // The marked-event step still runs for such a slot, and data_current is left as it
                // was.
                build(s);
                if (extras.marked_events && v.kind != VisKind::NodeToNode) marked_events();
                break;
            case RebuildPass::ColourMap:
                if (!v.dynamic_colour) break;
                if (wanted) build(s);
                // Runs for each slot with dynamic colour, even when its kind is not wanted, and
                // does not depend on extras.marked_events.
                marked_events();
                break;
        }
    }
    return built;
}

// Unlike a pass, this leaves data_current alone and changes the range only where build_vis_slot
// takes it from the white lines.
bool rebuild_single_slot(VisState& vs, const VisBuilderRegistry& reg, int slot, const VisKindSet& kinds, const RebuildWindow& w) {
    if (slot < 0 || slot >= created(vs)) return false;
    if (!in_set(kinds, vs.myViz[static_cast<std::size_t>(slot)].kind)) return false;
    return build_vis_slot(vs, reg, slot, w);
}

bool animate_white_line_step(VisState& vs, const VisBuilderRegistry& reg, RebuildWindow& w, const WhiteLineAnimation& a) {
    std::int32_t step = 1;
    const std::string_view t = a.animate_step;
    // Leading digits are enough: "12abc" gives 12, while "abc", "0", "-3" and a number too large
    // for 32 bits give 1.
    if (std::from_chars(t.data(), t.data() + t.size(), step).ec != std::errc() || step < 1) step = 1;
    const std::int32_t top = std::max(a.slider_max, 0);
    // Offsets are kept as 64-bit while moving so a large step cannot wrap past the maximum.
    const bool left_moves = w.values_slider_value < w.values2_slider_value;
    if (left_moves) {
        w.values_slider_value = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{w.values_slider_value} + step, top));
        const VisKindSet marking = kind_set({VisKind::DotPlot2d, VisKind::DotPlot3d, VisKind::OrientationSphere, VisKind::DeadReckoning});
        for (int s = 0; s < created(vs); ++s) {
            const Visualisation& v = vs.myViz[static_cast<std::size_t>(s)];
            // The offset has already moved, so a slot that also takes its range from the lines is
            // built with the new position.
            if (v.tracking && (v.track_white_line || v.dr_track_white_line) && in_set(marking, v.kind)) build_vis_slot(vs, reg, s, w);
        }
    } else {
        w.values2_slider_value = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{w.values2_slider_value} + step, top));
    }
    // The moving line stops where it meets the other one; one that can go no further (the slider
    // maximum) stops the animation too, so it never runs on without moving.
    if (left_moves) return w.values_slider_value < w.values2_slider_value && w.values_slider_value < top;
    return w.values2_slider_value < w.values_slider_value && w.values2_slider_value < top;
}

}  // namespace vekt
