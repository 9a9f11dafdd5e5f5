/*
 * Manages the visualisation slots of the view: creates, copies and deletes them, moves and resizes
 * them, and blends their data from one state to the next. The first myVizCreated entries of myViz,
 * slot_blocks and slot_animation are in use, without gaps, and equal indices belong together. New
 * slots go at the end and deletion shifts later ones down, so an index can change while an ident
 * stays. which_3d_engaged counts from 1, with 0 for none. step_vis_animations and
 * check_3d_transitions advance one step per call and report whether anything changed.
 */
#include "vis/vis_slots.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "platform/platform.h"

namespace vekt {

namespace {

struct KindName {
    VisKind kind;
    const char* name;
};

// Searched by kind, so the order is free. A kind without an entry here is named "General vis".
constexpr KindName kind_names[] = {
    {VisKind::General, "General vis"},
    {VisKind::DotPlot2d, "X or XY"},
    {VisKind::DotPlot3d, "XYZ"},
    {VisKind::Ball, "XYZ Norm'd + Height mod"},
    {VisKind::Histogram, "1D/2D histogram"},
    {VisKind::Dubai, "Dubai plot"},
    {VisKind::OrientationSphere, "Orientation sphere"},
    {VisKind::Rose, "Rose plot"},
    {VisKind::Histogram3d, "3D histogram"},
    {VisKind::GpsScene, "GPS"},
    {VisKind::PointCompass, "Point compass"},
    {VisKind::DeadReckoning, "Dead reckoning"},
    {VisKind::RotationCorrection, "Rotation correction"},
    {VisKind::DeviceOrientation, "Device orientation"},
    {VisKind::BehaviouralCascade, "Behavioural cascade"},
    {VisKind::FullMagnetometry, "Full magnetometry"},
    {VisKind::ParallelCoordinates, "Parallel coordinates"},
    {VisKind::CentripetalTrack, "Centripetal track"},
    {VisKind::NodeToNode, "Node-to-node"},
};

// Unlike the table above, this one is read by position and copied into visualisation_names; its
// length has to agree with the loop bound in set_visualisation_names.
constexpr const char* names_by_index[15] = {
    "Deleted",        "1D/2D Plot",          "3D Plot",           "3D Plot + Height",
    "1D/2D Histogram", "Orientation Sphere",  "Rose Plot",         "3D Histogram",
    "GPS",            "Point Compass",       "Dead Reckoning",    "Rotation Correction",
    "Device Orientation", "Behavioural Cascade", "Full Magnetometry",
};

// Start sizes with the new selector ring; other kinds start at 0.7.
float ring_start_size(VisKind kind) {
    switch (kind) {
        case VisKind::Ball:
        case VisKind::Histogram3d:
        case VisKind::GpsScene:
        case VisKind::PointCompass:
        case VisKind::DeadReckoning: return 0.35f;
        case VisKind::Histogram:
        case VisKind::Rose: return 0.5f;
        case VisKind::DeviceOrientation: return 0.15f;
        case VisKind::ParallelCoordinates: return 0.25f;
        case VisKind::CentripetalTrack: return 0.1f;
        default: return 0.7f;
    }
}

float rotation_sphere_size_for(VisKind kind) {
    switch (kind) {
        case VisKind::Ball:
        case VisKind::OrientationSphere:
        case VisKind::Rose:
        case VisKind::Histogram3d:
        case VisKind::PointCompass: return 1.0f;
        case VisKind::DeviceOrientation: return 1.5f;
        case VisKind::BehaviouralCascade:
        case VisKind::NodeToNode: return 3.0f;
        case VisKind::FullMagnetometry: return 5.0f;
        default: return 0.5f;
    }
}

bool in(VisKind k, std::initializer_list<VisKind> set) {
    return std::find(set.begin(), set.end(), k) != set.end();
}

// Indices 0, 5, 10 and 15 are the diagonal of a 4 x 4 matrix held in 16 floats. Another array size
// is refused at compile time.
template <std::size_t N>
void set_identity(std::array<float, N>& m) {
    static_assert(N == 16);
    m.fill(0.f);
    m[0] = m[5] = m[10] = m[15] = 1.f;
}

// A null console is allowed and drops the message.
void say(Console* c, const std::string& s) {
    if (c) c->write_line(s);
}

// The slot named by except is left out, so the slot that is being given an ident does not collide
// with its own old value.
bool ident_in_use(const VisState& vs, std::int32_t ident, int except) {
    for (int i = 0; i < vs.myVizCreated; ++i)
        if (i != except && vs.myViz[i].ident == ident) return true;
    return false;
}

// Draws numbers from 0 to 9999999 until one is free among the slots in use. Without a generator
// the number is 0 on every pass, so it is returned even when taken; repeating the draw would loop
// for ever.
std::int32_t fresh_ident(const VisState& vs, RandomSource* random, int slot) {
    for (;;) {
        std::uint32_t r = random ? random->next() : 0u;
        auto id = static_cast<std::int32_t>(r % 10000000u);
        if (!ident_in_use(vs, id, slot)) return id;
        if (!random) return id;  // no generator: nothing better to draw
    }
}

// Links to other slots that a copy must not inherit.
void clear_links(Visualisation& v) {
    v.source_slot = 0;
    v.bearing_error_link = false;
    v.n2n_source_slot = 0;
    v.n2n_target_slot = 0;
    v.n2n_linked = false;
    v.kmeans_consecutive = false;
    v.kmeans_consecutive_exists = false;
    v.subtract_partner_ident = 0;
    v.subtract_owner_ident = 0;
    v.difference_ident = 0;
    v.hist_subtract_on = false;
    v.is_hist_difference = false;
}

}  // namespace

// The bearing-error flag has an effect on rose plots alone; other kinds ignore it.
std::string kind_name(VisKind kind, bool bearing_error_roseplot) {
    if (kind == VisKind::Rose && bearing_error_roseplot) return "Bearing error";
    for (const auto& k : kind_names)
        if (k.kind == kind) return k.name;
    return "General vis";
}

void set_visualisation_names(VisState& vs) {
    for (int i = 0; i < 15; ++i) vs.visualisation_names[i] = names_by_index[i];
    vs.number_of_visualisation_types = 17;
}

// The text must be a whole number after leading spaces, otherwise 8 is used: "12" gives 12, while
// "12a", "12 " with a trailing space, an empty text or a number too large for 32 bits gives 8. The
// result is then held to 1..max_vis_slots, so "0" and "-3" give 1.
std::int32_t parse_slot_limit(const std::string& text, Console* console) {
    std::int32_t v = 8;
    std::int32_t parsed = 0;
    const char* b = text.data();
    const char* e = b + text.size();
    while (b < e && *b == ' ') ++b;
    auto r = std::from_chars(b, e, parsed);
    if (r.ec == std::errc() && r.ptr == e) v = parsed;
    v = std::clamp(v, 1, max_vis_slots);
    say(console, "maxNumberOfVisualisations --> " + std::to_string(v));
    return v;
}

// Sizes a slot's arrays for the loaded file: the first group grows with the samples, the GPS group
// with the coordinates, and the 3D histogram and sky arrays have fixed sizes. Negative counts are
// taken as 0. The last four members are replaced by empty ones, so results of a slot's earlier use
// do not show up in a new visualisation.
void VisSlotBlocks::allocate(std::int64_t epf, std::int64_t gps) {
    auto n = static_cast<std::size_t>(std::max<std::int64_t>(epf, 0));
    auto g = static_cast<std::size_t>(std::max<std::int64_t>(gps, 0));
    new_3d_data_array.resize_zeroed(3 * n);
    new_3d_data_colour_array.resize_zeroed(4 * n);
    new_3d_temp_data_array.resize_zeroed(3 * n);
    new_3d_temp_data_array_origin.resize_zeroed(3 * n);
    new_3d_data_array_dr_height_map.resize_zeroed(4 * n);
    new_3d_data_array_dr_height_map_colour.resize_zeroed(6 * n);
    new_3d_data_array_dr_stack.resize_zeroed(6 * n);
    new_3d_data_array_dr_stack_colour.resize_zeroed(8 * n);
    new_3d_data_array_gps.resize_zeroed(3 * g);
    new_3d_data_array_shadow_gps.resize_zeroed(3 * g);
    new_3d_data_array_gps_colour.resize_zeroed(4 * g);
    opengl_3d_graph_array_new_vis.resize_zeroed(hist3d_cells);
    opengl_3d_graph_array_new_vis_temp.resize_zeroed(hist3d_cells);
    opengl_3d_graph_array_new_vis_temp_origin.resize_zeroed(hist3d_cells);
    const std::size_t sky = std::size_t(sky_sphere_planes) * sky_sphere_patches;
    sky_sphere_new_vis.resize_zeroed(sky);
    sky_sphere_log_new_vis.resize_zeroed(sky);
    sky_sphere_selected_new_vis.resize_zeroed(sky);
    sky_sphere_log_bool_new_vis.resize_zeroed(sky);
    hist = {};
    rose = {};
    node_graph = {};
    pcoords = {};
}

// Counts the arrays sized in allocate but not hist, rose, node_graph and pcoords. An array added
// there has to be added to this sum by hand.
std::size_t VisSlotBlocks::allocated_bytes() const {
    return new_3d_data_array.bytes() + new_3d_data_colour_array.bytes() + new_3d_temp_data_array.bytes() +
           new_3d_temp_data_array_origin.bytes() + new_3d_data_array_dr_height_map.bytes() +
           new_3d_data_array_dr_height_map_colour.bytes() + new_3d_data_array_dr_stack.bytes() +
           new_3d_data_array_dr_stack_colour.bytes() + new_3d_data_array_gps.bytes() +
           new_3d_data_array_shadow_gps.bytes() + new_3d_data_array_gps_colour.bytes() +
           opengl_3d_graph_array_new_vis.bytes() + opengl_3d_graph_array_new_vis_temp.bytes() +
           opengl_3d_graph_array_new_vis_temp_origin.bytes() + sky_sphere_new_vis.bytes() +
           sky_sphere_log_new_vis.bytes() + sky_sphere_selected_new_vis.bytes() +
           sky_sphere_log_bool_new_vis.bytes();
}

// Desk coordinates have their origin at the window centre with y upwards, and 3 units span the
// window height on both axes. In a window of 1200 x 900, desk (1, 1) lies at x = 300 + 600 = 900
// and y = 900 - (300 + 450) = 150. create_new_visualisation uses the same formula, so change both
// together.
void calculate_xy_object_position(VisState& vs, int W, int H) {
    for (int i = 0; i < vs.myVizCreated; ++i) {
        auto& v = vs.myViz[i];
        v.screen_x = static_cast<std::int32_t>(v.desk_x * H / 3.0 + W / 2);
        v.screen_y = static_cast<std::int32_t>(H - (v.desk_y * H / 3.0 + H / 2));
    }
}

// delete_visualisation merely raises the flag when it refuses; the message is shown here and the
// flag lowered, so one refusal is not reported again on the next call.
void show_pending_vis_warnings(VisState& vs, Prompts& prompts) {
    if (!vs.which_3d_warn_user_delete_linked_roseplot_first_before_delete_dr_vis_go) return;
    prompts.message(delete_linked_roseplot_message);
    vs.which_3d_warn_user_delete_linked_roseplot_first_before_delete_dr_vis_go = false;
}

// Looks a slot up by its ident, which survives the index shift of a deletion; -1 when no slot in
// use has it.
int slot_of_ident(const VisState& vs, std::int32_t ident) {
    for (int i = 0; i < vs.myVizCreated; ++i)
        if (vs.myViz[i].ident == ident) return i;
    return -1;
}

std::string vis_limit_message(std::int32_t limit) {
    return "There is no room for another visualisation: the view holds at most " + std::to_string(limit) +
           ". Please delete one first.";
}

// Returns the index of the new slot, or -1 when the limit is reached or a second
// parallel-coordinates plot is asked for. Both tests come before the first change, so a refusal
// leaves the state as it was. After that the record is reset, given an ident, memory and defaults
// by kind, then placed, given its channels, linked, and finally engaged.
int create_new_visualisation(VisState& vs, const VisEnv& env, const CreateArgs& a) {
    const VisKind kind = a.kind;
    if (kind == VisKind::ParallelCoordinates)
        for (int i = 0; i < vs.myVizCreated; ++i)
            if (vs.myViz[i].kind == VisKind::ParallelCoordinates) return -1;
    const std::int32_t limit = std::clamp(vs.maxNumberOfVisualisations, 1, max_vis_slots);
    if (vs.myVizCreated >= limit) return -1;

    // The count is raised at once, so from here on it includes the new slot, and code below that
    // derives an index from it has to allow for that.
    const int slot = vs.myVizCreated;
    vs.myVizCreated += 1;
    vs.settings_menus_on = true;

    // A reused slot starts from a fresh record: nothing of a deleted visualisation survives.
    Visualisation& v = vs.myViz[slot];
    v = Visualisation{};
    vs.slot_animation[slot] = SlotAnimation{};

    v.ident = fresh_ident(vs, env.random, slot);
    say(env.console, "Vis ident #" + std::to_string(v.ident));

    vs.which_3d_tracking_enabled = false;
    vs.which_3d_delete_ready = false;
    vs.which_3d_selected_reset_ready1_hold = false;

    v.kind = kind;
    v.event_start = env.Left_extreme_value;
    // Holds the end to the last sample of the split: with 1000 samples a right edge of 1500
    // becomes 999. An empty split gives at most 0.
    v.event_end = std::min(env.Right_extreme_value, std::max(env.target_events - 1, 0));

    set_identity(v.rotation);
    set_identity(v.rotation_at_press);
    set_identity(v.flywire1_rotation);
    set_identity(v.flywire2_rotation);
    set_identity(v.flywire1_rotation_at_press);
    set_identity(v.flywire2_rotation_at_press);
    set_identity(v.view_table_2);
    set_identity(v.view_table_3);

    vs.which_3d_main_menu_ready = false;
    if (!vs.new_selector_menu) vs.which_3d_main_menu = false;
    say(env.console, "Structs created: " + std::to_string(vs.myVizCreated) + " Type: " + std::to_string(kind_number(kind)));

    vs.slot_blocks[slot].allocate(env.events_per_file, env.GPS_coords);

    v.menu_open = true;
    v.name = kind_name(kind, a.bearing_error_roseplot);
    // The count already includes this slot, so minus 2 is the slot just before it: for the third
    // slot the count is 3 and the source is index 1. In the first slot this yields -1, which
    // delete_visualisation tests for.
    if (a.bearing_error_roseplot) v.source_slot = vs.myVizCreated - 2;

    // Kind-dependent defaults.
    const bool ring = vs.new_selector_menu;
    v.rotation_sphere_size = rotation_sphere_size_for(kind);
    const double tilt = kind == VisKind::Rose ? 0.0 : -75.0;
    const double turn = kind == VisKind::Rose ? 0.0 : 315.0;
    v.tilt = v.tilt_base = tilt;
    v.turn = v.turn_base = turn;
    v.spin = v.spin_base = 0.0;
    v.auto_rotate = ring;
    v.auto_wobble = ring;
    v.view_mode = kind == VisKind::General ? 2 : 0;
    v.colour_channel = 22;
    v.axes_shown = !in(kind, {VisKind::Histogram, VisKind::Histogram3d, VisKind::FullMagnetometry});
    v.sphere_frame = (kind == VisKind::DotPlot3d && !ring) ? 1 : 0;
    // check_3d_transitions skips a slot at 100, so with the ring menu the new slot starts settled;
    // at 0 it starts a run on the next call.
    v.transition_progress = ring ? 100.0 : 0.0;
    v.bearing_error_link = a.bearing_error_roseplot;
    v.kmeans_consecutive = a.kmeans_is_consecutive_visual;
    v.marked_events_value = a.marked_events_tf ? a.marked_events_val : 0;
    v.instance_label_offset = kind == VisKind::DeadReckoning ? 0.25 : 0.0;
    // The start sizes by kind belong to the ring menu. Without it the size is 0.7, which the
    // growth step near the end replaces with 0 unless lidar is on.
    v.size = ring ? ring_start_size(kind) : 0.7f;
    // The arrays hold min, max pairs, hence the step of 2; the i + 1 test keeps an odd length from
    // being overrun.
    for (std::size_t i = 0; i + 1 < v.hist_limits.size(); i += 2) {
        v.hist_limits[i] = 0.0;
        v.hist_limits[i + 1] = 1.0;
        v.auto_limits[i] = -0.5;
        v.auto_limits[i + 1] = 0.5;
    }
    for (std::size_t i = 0; i + 1 < v.dr_step_table.size(); i += 2) {
        v.dr_step_table[i] = 0.1;
        v.dr_step_table[i + 1] = 0.05;
    }
    v.lidar_bins = env.lidar_bins;
    v.gps_coord_count = static_cast<std::int32_t>(env.GPS_coords);

    // Place the slot.
    const int W = env.W, H = std::max(env.H, 1);
    if (ring) {
        v.desk_x = v.desk_y = 0.0;
    } else {
        // Inverse of the desk-to-screen formula: in a 1200 x 900 window a menu at x = 900 gives
        // (900 - 600) / 900 * 3 = 1. The cast comes before the division, as an integer division
        // would drop the fraction, and H is at least 1 so it cannot divide by zero.
        v.desk_x = static_cast<double>(vs.which_3d_main_menu_x - W / 2) / H * 3.0;
        v.desk_y = -static_cast<double>(vs.which_3d_main_menu_y - H / 2) / H * 3.0;
    }
    v.screen_x = static_cast<std::int32_t>(v.desk_x * H / 3.0 + W / 2);
    v.screen_y = static_cast<std::int32_t>(H - (v.desk_y * H / 3.0 + H / 2));

    v.selection_divider_2 = v.bins_x + v.bins_y - 1;

    v.cluster_names.reserve(200);
    for (int i = 1; i <= 200; ++i) v.cluster_names.push_back("Cluster #" + std::to_string(i));

    // Channel defaults, then the one-shot requests, then explicit axes.
    const bool plotted_axes =
        in(kind, {VisKind::DotPlot2d, VisKind::DotPlot3d, VisKind::Histogram, VisKind::Histogram3d, VisKind::RotationCorrection});
    v.channel_1 = in(kind, {VisKind::Ball, VisKind::Dubai}) ? 0 : plotted_axes ? 5 : 1;
    v.channel_2 = kind == VisKind::Ball ? 23 : kind == VisKind::Dubai ? 0 : 7;
    v.channel_3 = 9;
    auto set3 = [&](std::int32_t x, std::int32_t y, std::int32_t z) {
        v.channel_1 = x;
        v.channel_2 = y;
        v.channel_3 = z;
    };
    // The three requests are used up by the next visualisation created, whatever its kind. If
    // several are raised the last one tested decides the channels, yet each of them is cleared.
    if (vs.magnetometry_sphere_request) {
        set3(11, 15, 19);
        vs.magnetometry_sphere_request = false;
    }
    if (vs.magnetometry_sphere_request_ctrl) {
        set3(10, 14, 18);
        vs.magnetometry_sphere_request_ctrl = false;
    }
    if (vs.acceleration_sphere_request_ctrl) {
        set3(4, 6, 8);
        vs.acceleration_sphere_request_ctrl = false;
    }
    // Comes after the requests and so overrides their channels; axes given by the caller still
    // replace these in turn.
    if (kind == VisKind::DeviceOrientation) {
        set3(0, 1, 2);
        v.orientation_axis_1 = 0;
        v.orientation_axis_2 = 2;
        v.orientation_axis_3 = 4;
        v.housing_model = std::clamp(env.device_orientation_selection_value, 0, 4);
        v.device_orientation_index = std::clamp(env.device_24_orientation_value, 0, 23);
        v.orientation_match_index = 0;
        v.orientation_surge_match = v.orientation_heave_match = v.orientation_sway_match = false;
    }
    if (a.assign_axes) set3(a.assign_axis_1, a.assign_axis_2, a.assign_axis_3);
    if (kind == VisKind::Dubai) {
        auto& sel = vs.slot_blocks[slot].sky_sphere_selected_new_vis;
        // Marks the first plane of sky patches as selected and leaves the other planes at zero.
        // The minimum keeps the fill inside the array.
        std::fill(sel.begin(), sel.begin() + std::min<std::size_t>(sel.size(), sky_sphere_patches), 1);
    }

    // A node-to-node graph links to the slot it is built from: the one named, else the slot before it.
    v.n2n_linked = false;
    // A named source counts only if it is an earlier slot. For the first slot the fallback is -1
    // and no link is made. Otherwise the link is written on both sides: the graph keeps its
    // source, and the source keeps the graph as target with n2n_linked raised.
    const int n2n_from = a.n2n_source >= 0 && a.n2n_source < slot ? a.n2n_source : slot - 1;
    if (kind == VisKind::NodeToNode && n2n_from >= 0) {
        v.n2n_source_slot = n2n_from;
        vs.myViz[static_cast<std::size_t>(n2n_from)].n2n_target_slot = slot;
        vs.myViz[static_cast<std::size_t>(n2n_from)].n2n_linked = true;
    }

    v.split_origin = env.split_loaded;
    v.dr_export_split = env.split_loaded;

    // Engages the new slot, as a number counted from 1, and takes control away from the 2D graphs.
    // delete_visualisation gives it back once no slot is left.
    vs.which_3d_engaged = vs.myVizCreated;
    vs._2d_graphs_controllable = false;
    vs.white_lines_adjust_height = vs.bookmarks_adjust_height = vs.marked_events_adjust_height = false;

    // Growth: 14 frames at sizes 0.00 .. 0.65, driven by the frame timer.
    if (!vs.lidar && !ring) {
        // Replaces the size chosen above; step_vis_animations then sets it on its next 13 calls
        // and ends at 0.65, not at 0.7.
        v.size = 0.0f;
        vs.slot_animation[slot].grow_steps_left = 13;
    }
    vs.opengl_window_enter = true;
    return slot;
}

// Appends a copy of a slot and returns its index, or -1. The room test is stricter than in
// creation: with a limit of 8, seven existing slots already refuse a copy. The engaged slot is not
// changed, so a caller that wants the copy selected must do that itself.
int which_3d_copy_instance(VisState& vs, const VisEnv& env, int slot) {
    const std::int32_t limit = std::clamp(vs.maxNumberOfVisualisations, 1, max_vis_slots);
    if (vs.myVizCreated >= limit - 1) return -1;
    if (slot < 0 || slot >= vs.myVizCreated) return -1;
    const int to = vs.myVizCreated;
    vs.myViz[to] = vs.myViz[slot];
    vs.slot_blocks[to] = vs.slot_blocks[slot];
    // The animation is not copied, so a copy of a slot still in motion stays at the position and
    // size it had at that moment.
    vs.slot_animation[to] = SlotAnimation{};
    Visualisation& c = vs.myViz[to];
    c.name += " (Copy)";
    vs.myVizCreated += 1;
    // Links between slots are by ident: a copy is a new visualisation with no partners.
    c.ident = fresh_ident(vs, env.random, to);
    clear_links(c);
    return to;
}

// Removes a slot, or returns false with the slot kept when the index is not in use or the deletion
// is refused. The order of the work matters: links held by other slots are undone first, while the
// record can still be read, then later slots move down, then links by position are renumbered, and
// last the engaged slot is corrected.
bool delete_visualisation(VisState& vs, int slot) {
    if (slot < 0 || slot >= vs.myVizCreated) return false;
    Visualisation& v = vs.myViz[slot];
    // A dead-reckoning slot that a bearing-error rose plot reads cannot go first. Deleting the
    // rose plot clears this flag, after which the slot can be deleted.
    if (v.kind == VisKind::DeadReckoning && v.bearing_error_link) {
        vs.which_3d_warn_user_delete_linked_roseplot_first_before_delete_dr_vis_go = true;
        return false;
    }
    // Refused without a message while the plot is being processed.
    if (v.kind == VisKind::Dubai && vs.which_3d_dubai_plot_processing) return false;

    // Histogram subtraction: no remaining slot keeps a link to the deleted ident.
    const std::int32_t gone = v.ident;
    // v refers to myViz[slot], which the shift below overwrites, so everything that reads v has to
    // stay ahead of it.
    if (v.is_hist_difference || v.subtract_owner_ident > 0 || v.subtract_partner_ident > 0 || v.hist_subtract_on) {
        for (int i = 0; i < vs.myVizCreated; ++i) {
            if (i == slot) continue;
            auto& o = vs.myViz[i];
            bool touched = false;
            if (o.subtract_partner_ident == gone) o.subtract_partner_ident = 0, touched = true;
            if (o.subtract_owner_ident == gone) o.subtract_owner_ident = 0, touched = true;
            if (o.difference_ident == gone) o.difference_ident = 0, touched = true;
            if (touched) {
                o.hist_subtract_on = false;
                // A difference histogram that loses a linked slot stays in place but stops being a
                // difference, so its remaining link is cleared as well.
                if (o.is_hist_difference) {
                    o.is_hist_difference = false;
                    o.subtract_owner_ident = o.subtract_partner_ident = 0;
                }
            }
        }
    }
    // A bearing-error rose plot frees the dead-reckoning slot it reads.
    if (v.kind == VisKind::Rose && v.bearing_error_link && v.source_slot >= 0 && v.source_slot < vs.myVizCreated &&
        vs.myViz[v.source_slot].kind == VisKind::DeadReckoning)
        vs.myViz[v.source_slot].bearing_error_link = false;
    if (v.kmeans_consecutive) {
        // which_3d_engaged counts from 1, so minus 2 is the index of the slot before the engaged
        // one. The range test covers the first slot, where it is -1.
        const int src = vs.which_3d_engaged - 2;
        if (src >= 0 && src < vs.myVizCreated && src != slot) vs.myViz[src].kmeans_consecutive_exists = false;
    }
    vs.which_3d_view_dr_threshold_coeff = false;
    vs.hist_limits_panel = {};

    // Shift the later slots down with everything that belongs to them.
    const int n = vs.myVizCreated;
    // With four slots and slot 1 deleted, 2 moves to 1 and 3 to 2. Going upwards means an entry is
    // moved away before it is overwritten, and moving instead of copying avoids duplicating the
    // large arrays.
    for (int i = slot; i < n - 1; ++i) {
        vs.myViz[i] = std::move(vs.myViz[i + 1]);
        vs.slot_blocks[i] = std::move(vs.slot_blocks[i + 1]);
        vs.slot_animation[i] = vs.slot_animation[i + 1];
    }
    // The last place was moved from, or was itself the deleted slot. Resetting it drops its arrays
    // and leaves no old ident or link behind.
    vs.myViz[n - 1] = Visualisation{};
    vs.slot_blocks[n - 1] = VisSlotBlocks{};
    vs.slot_animation[n - 1] = SlotAnimation{};
    vs.myVizCreated = std::max(n - 1, 0);

    // Slot-position links follow the shift; links to the deleted slot are dropped.
    for (int i = 0; i < vs.myVizCreated; ++i) {
        auto& o = vs.myViz[i];
        // Renumbers one link and returns false when it named the deleted slot. After slot 1 is
        // deleted, a link to 3 becomes 2, a link to 0 stays and a link to 1 is reported as lost.
        auto follow = [&](std::int32_t& s) -> bool {
            if (s == slot) return false;
            if (s > slot) --s;
            return true;
        };
        // follow changes the link it tests, so it stands last in the condition: the kind and flag
        // tests must pass first, or a number that is not a live link would be altered.
        if (o.kind == VisKind::Rose && o.bearing_error_link && !follow(o.source_slot)) {
            o.bearing_error_link = false;
            o.source_slot = 0;
        }
        if (o.kind == VisKind::NodeToNode && o.n2n_linked && !follow(o.n2n_source_slot)) {
            o.n2n_source_slot = 0;
        }
        if (o.n2n_linked && o.kind != VisKind::NodeToNode && !follow(o.n2n_target_slot)) {
            o.n2n_target_slot = 0;
            o.n2n_linked = false;
        }
    }

    vs.which_3d_tracking_enabled = false;
    vs.which_3d_delete_ready = false;
    vs.which_3d_selected_reset_ready1_hold = false;
    // Lowered whichever slot was deleted, then brought back into range: at most the new count, and
    // at least 1 while a slot remains. Deleting with slot 1 of 3 engaged gives 0 and then 1, so
    // the slot that moved into first place is engaged.
    vs.which_3d_engaged -= 1;
    if (vs.which_3d_engaged < 0) {
        vs.which_3d_engaged = 0;
        vs.which_3d_view_dr_threshold_coeff = false;
    vs.hist_limits_panel = {};
    }
    if (vs.which_3d_engaged > vs.myVizCreated) vs.which_3d_engaged = vs.myVizCreated;
    if (vs.myVizCreated > 0 && vs.which_3d_engaged == 0) vs.which_3d_engaged = 1;
    if (vs.myVizCreated == 0 || vs.which_3d_engaged == 0) vs._2d_graphs_controllable = true;
    return true;
}

namespace {

// Number of step_vis_animations calls a board move takes.
constexpr int board_steps = 25;

// Stores a move as equal steps plus its end values; nothing moves until step_vis_animations runs.
// size_factor covers only part of the way to ts: from 0.5 towards 0.25 with 0.8 the target is 0.3,
// at -0.008 a step. Steps are computed for the unused axes too, but the flags keep them from being
// applied.
void plan_move(SlotAnimation& a, const Visualisation& v, bool move_x, double tx, bool move_y, double ty,
               bool move_size, float ts, float size_factor) {
    a.board_steps_left = board_steps;
    a.board_move_x = move_x;
    a.board_move_y = move_y;
    a.board_move_size = move_size;
    a.board_dx = (tx - v.desk_x) / board_steps;
    a.board_dy = (ty - v.desk_y) / board_steps;
    a.board_dsize = (ts - v.size) / board_steps * size_factor;
    a.board_target_x = tx;
    a.board_target_y = ty;
    a.board_target_size = v.size + (ts - v.size) * size_factor;
}

}  // namespace

// Plans new places for the slots. Type 0 lays them out in a row; type 1 keeps their x and, with
// several slots, goes 80 % of the way to the row size. Type 2 puts spare in the centre, mother to
// its left and the others in a row, and type 3 lifts the slots with board order 1 to 4. Difference
// histograms stay put but still count in n, so the row keeps a gap for them.
void which_3d_clear_the_board(VisState& vs, int type, int spare, int mother) {
    const int n = vs.myVizCreated;
    for (int i = 0; i < n; ++i) vs.myViz[i].dr_profile_mode = 0;
    // Spreads the slots evenly from -1.4 to 1.4: three slots stand at -1.4, 0 and 1.4. A single
    // slot would divide by zero, so the callers handle n = 1 themselves.
    auto row_x = [n](int i) { return (2.8 / (n - 1)) * i - 1.4; };
    for (int i = 0; i < n; ++i) {
        const auto& v = vs.myViz[i];
        if (v.is_hist_difference) continue;
        auto& a = vs.slot_animation[i];
        if (type == 0 || type == 1) {
            const bool keep_x = type == 1;
            const float f = type == 1 ? 0.8f : 1.0f;
            if (n == 1)
                plan_move(a, v, !keep_x, 0.0, true, 0.8, type == 0, 0.5f, 1.0f);
            else
                plan_move(a, v, !keep_x, row_x(i), true, 1.2, true, 1.0f / n, f);
        } else if (type == 2) {
            // The engaged slot gets no move unless it is spare or mother; i + 1 is compared
            // because which_3d_engaged counts from 1.
            if (i == spare)
                plan_move(a, v, true, 0.0, true, 0.0, true, 0.7f, 1.0f);
            else if (i == mother)
                plan_move(a, v, true, -1.5, true, 0.0, true, 0.7f, 1.0f);
            else if (i + 1 != vs.which_3d_engaged)
                plan_move(a, v, true, n > 1 ? row_x(i) : 0.0, true, 0.8, true, 1.0f / n, 1.0f);
        } else if (type == 3) {
            if (v.board_order >= 1 && v.board_order <= 4) plan_move(a, v, false, v.desk_x, true, 0.7, true, 0.25f, 0.8f);
        }
    }
}

// Advances growth and board moves by one frame. The result is true if a slot changed in this call,
// the last step included, so that final state can be drawn too.
bool step_vis_animations(VisState& vs) {
    bool moving = false;
    for (int i = 0; i < vs.myVizCreated; ++i) {
        auto& v = vs.myViz[i];
        auto& a = vs.slot_animation[i];
        if (a.grow_steps_left > 0) {
            a.grow_steps_left -= 1;
            // With 13 steps left the first call gives 0.05, the twelfth 0.60 and the last 0.65.
            v.size = a.grow_steps_left == 0 ? 0.65f : 0.05f * static_cast<float>(13 - a.grow_steps_left);
            moving = true;
        }
        if (a.board_steps_left > 0) {
            a.board_steps_left -= 1;
            const bool last = a.board_steps_left == 0;
            // The last step assigns the target instead of adding the increment, so rounding over
            // 25 additions leaves no offset.
            if (a.board_move_x) v.desk_x = last ? a.board_target_x : v.desk_x + a.board_dx;
            if (a.board_move_y) v.desk_y = last ? a.board_target_y : v.desk_y + a.board_dy;
            if (a.board_move_size) v.size = last ? a.board_target_size : v.size + a.board_dsize;
            moving = true;
        }
    }
    return moving;
}

namespace {

// An empty buffer keeps the old range, since there would be no element for the two iterators to
// point at.
void recompute_hist3d_range(Visualisation& v, const ZeroBuffer<std::int32_t>& cells) {
    if (cells.empty()) return;
    auto [mn, mx] = std::minmax_element(cells.begin(), cells.end());
    v.hist3d_min = *mn;
    v.hist3d_max = *mx;
}

void recompute_hist_max(Visualisation& v, const ZeroBuffer<double>& shown, std::int64_t n) {
    const auto m = static_cast<std::size_t>(std::clamp<std::int64_t>(n, 0, static_cast<std::int64_t>(shown.size())));
    double best = 0.0;
    // The first value replaces the starting 0, so heights that are all negative still give their
    // true maximum. With no values the result is 0.
    for (std::size_t j = 0; j < m; ++j) best = j == 0 ? shown[j] : std::max(best, shown[j]);
    v.hist_max_height = best;
}

}  // namespace

// Moves the slots whose progress is below 100 one step from the origin arrays towards the temp
// arrays, writing the mix to the arrays that are shown. At 100 the target is copied over both,
// which makes it the start of the next transition. The result is true if at least one slot
// advanced and the view needs drawing.
bool check_3d_transitions(VisState& vs, std::int32_t target_events, std::int64_t events_per_file) {
    bool frame = false;
    for (int i = 0; i < vs.myVizCreated; ++i) {
        auto& v = vs.myViz[i];
        if (v.transition_progress >= 100.0) continue;
        auto& b = vs.slot_blocks[i];
        const bool blended = in(v.kind, {VisKind::DotPlot2d, VisKind::DotPlot3d, VisKind::Ball, VisKind::Histogram,
                                         VisKind::OrientationSphere, VisKind::Histogram3d, VisKind::RotationCorrection});
        // Kinds without blended arrays just run the counter, in steps of 2: from 0 it takes 50
        // calls, against 20 for the blended kinds.
        if (!blended) {
            v.transition_progress = std::min(v.transition_progress + 2.0, 100.0);
            frame = true;
            continue;
        }
        // A transition that started off the 5-step grid still ends at exactly 100.
        v.transition_progress = std::min(v.transition_progress + 5.0, 100.0);
        const double p = v.transition_progress;
        // s is the weight of the origin and follows an S curve: about 0.995 at progress 5, 0.5 at
        // 50 and 0.005 at 95. It does not reach 0, which is why the end state is copied instead of
        // blended.
        const double s = 1.0 / (std::exp((p - 50.0) * 0.12) + 1.0);
        const bool points =
            in(v.kind, {VisKind::DotPlot2d, VisKind::DotPlot3d, VisKind::Ball, VisKind::OrientationSphere, VisKind::RotationCorrection});
        // Three values per point, held to the shorter of the shown and target arrays; a negative
        // point count gives none.
        auto point_values = [&]() {
            return std::min<std::size_t>(static_cast<std::size_t>(std::max(v.point_count, 0)) * 3,
                                         std::min(b.new_3d_data_array.size(), b.new_3d_temp_data_array.size()));
        };
        if (p < 100.0 || v.kind == VisKind::Histogram3d) {
            if (points) {
                const std::size_t m = point_values();
                for (std::size_t j = 0; j < m; ++j) {
                    const double t = b.new_3d_temp_data_array[j], o = b.new_3d_temp_data_array_origin[j];
                    b.new_3d_data_array[j] = t + s * (o - t);
                }
            } else if (v.kind == VisKind::Histogram) {
                const std::size_t m = std::min<std::size_t>(static_cast<std::size_t>(std::max(target_events, 0)),
                                                            std::min(b.new_3d_data_array.size(), b.new_3d_temp_data_array.size()));
                for (std::size_t j = 0; j < m; ++j) {
                    const double t = b.new_3d_temp_data_array[j], o = b.new_3d_temp_data_array_origin[j];
                    b.new_3d_data_array[j] = t + s * (o - t);
                }
                recompute_hist_max(v, b.new_3d_data_array, events_per_file);
            } else if (v.kind == VisKind::Histogram3d) {
                const std::size_t m = b.opengl_3d_graph_array_new_vis.size();
                for (std::size_t j = 0; j < m; ++j) {
                    const double t = b.opengl_3d_graph_array_new_vis_temp[j];
                    const double o = b.opengl_3d_graph_array_new_vis_temp_origin[j];
                    // The cells are integers, so the mix is cut towards zero: from 0 to 5 at the
                    // halfway point it shows 2.
                    b.opengl_3d_graph_array_new_vis[j] = static_cast<std::int32_t>(t + s * (o - t));
                }
                // The blended counts differ from both end states, so their range is taken anew on
                // each step and matches what is shown.
                recompute_hist3d_range(v, b.opengl_3d_graph_array_new_vis);
            }
        }
        frame = true;
        if (p >= 100.0) {
            if (points) {
                const std::size_t m = point_values();
                for (std::size_t j = 0; j < m; ++j) {
                    // Without this copy the next transition would start from the state before this
                    // one and the points would jump back.
                    b.new_3d_temp_data_array_origin[j] = b.new_3d_temp_data_array[j];
                    b.new_3d_data_array[j] = b.new_3d_temp_data_array[j];
                }
            } else if (v.kind == VisKind::Histogram) {
                const std::size_t m = std::min<std::size_t>(static_cast<std::size_t>(std::max<std::int64_t>(events_per_file, 0)),
                                                            std::min(b.new_3d_data_array.size(), b.new_3d_temp_data_array.size()));
                for (std::size_t j = 0; j < m; ++j) {
                    b.new_3d_temp_data_array_origin[j] = b.new_3d_temp_data_array[j];
                    b.new_3d_data_array[j] = b.new_3d_temp_data_array[j];
                }
                recompute_hist_max(v, b.new_3d_data_array, events_per_file);
            } else if (v.kind == VisKind::Histogram3d) {
                const std::size_t m = b.opengl_3d_graph_array_new_vis.size();
                for (std::size_t j = 0; j < m; ++j) {
                    b.opengl_3d_graph_array_new_vis_temp_origin[j] = b.opengl_3d_graph_array_new_vis_temp[j];
                    b.opengl_3d_graph_array_new_vis[j] = static_cast<std::int32_t>(b.opengl_3d_graph_array_new_vis_temp[j]);
                }
                recompute_hist3d_range(v, b.opengl_3d_graph_array_new_vis);
            }
            v.transition_pending = false;
            v.transition_started = false;
        }
    }
    return frame;
}

// Gives the slots up to the limit, in use or not, their base display settings, leaving
// myVizCreated and the data blocks alone. create_new_visualisation replaces the whole record, so a
// value set here does not carry over to a new visualisation; a default meant for those belongs
// there or in the type itself.
void initialise_ab_store(VisState& vs) {
    const int n = std::clamp(vs.maxNumberOfVisualisations, 1, max_vis_slots);
    for (int i = 0; i < n; ++i) {
        auto& v = vs.myViz[i];
        set_identity(v.rotation);
        set_identity(v.rotation_last);
        set_identity(v.rotation_at_press);
        v.size = 1.0f;
        v.rotation_sphere_size = 1.0f;
        v.axes_shown = true;
        v.axes_labels_shown = true;
        v.view_mode = 0;
        v.grid_intensity = 0;
        v.cogs_on = false;
        v.draw_mode = 0;
        v.point_size = 1;
        v.sphere_point_size = 1;
        v.sphere_divisions = 50;
        v.sphere_scale_percent = 70;
        v.cog_radius_percent = 5;
        v.cog_teeth = 50;
        v.cog_depth_percent = 50;
        v.vector_line_width = 1;
        v.vector_flag = false;
        v.vector_offset_percent = 30;
        v.vector_centre_percent = 50;
        v.vector_scale_percent = 35;
        v.vector_flag_b = true;
        v.frame_scale_percent = 100;
        v.frame_colour_percent = 70;
        v.frame_alpha_percent = 60;
    }
}

}  // namespace vekt
