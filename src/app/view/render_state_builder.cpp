// Gathers the frame's drawing state from the workbench.
#include <algorithm>
#include <span>
#include <cmath>
#include <string>

#include "app/common/workbench.h"
#include "app/view/frame_request.h"
#include "app/view/panel_actions.h"
#include "app/view/settings_menu_actions.h"
#include "app/kinds/dr_panel_actions.h"
#include "app/kinds/hist_limits_panel.h"
#include "controls/control_names.h"
#include "vis/axis_labels.h"
#include "vis/interaction_state.h"
#include "vis/orientation_scene.h"
#include "vis/trace_render_builder.h"
#include "frame/stroke_text.h"
#include "frame/trace_plane_prepare.h"

namespace vekt {

namespace {

// The traces shown after a load until the trace table takes over their layout: trace row,
// plane, amplitude, scale, offset, baseline, colour; `auto_scale` rows scale the visible window's
// range to one view unit.
struct DefaultTrace {
    int row;
    int plane;
    float amplitude, scale, offset, baseline;
    Rgba colour;
    bool auto_scale;
};

constexpr DefaultTrace default_traces[] = {
    {0, 0, 0.087f, 1.f, 0.443f, 0.f, {1.f, 0.3f, 0.3f, 1.f}, false},   // acceleration x, y, z (g)
    {0, 1, 0.087f, 1.f, 0.443f, 0.f, {0.3f, 1.f, 0.3f, 1.f}, false},
    {0, 2, 0.087f, 1.f, 0.443f, 0.f, {0.4f, 0.6f, 1.f, 1.f}, false},
    {2, 12, 0.15f, 1.f, 0.25f, 0.f, {1.f, 0.6f, 0.2f, 1.f}, true},     // temperature
    {3, 13, 0.24f, 1.f, 0.25f, 0.f, {0.3f, 0.9f, 0.9f, 1.f}, true},    // pressure
    {4, 15, 0.1f, 1.f, 0.033f, 0.f, {0.9f, 0.9f, 0.3f, 1.f}, false},   // VeDBA
};

// Why a slot draws nothing (or less than asked), written across its top from `y` down, as wide
// as the slot allows.
void say_why(TrackSceneDraw& d, const std::string& why, double y) {
    if (why.empty()) return;
    TrackText t;
    t.text = why;
    t.x = -1.0;
    t.y = y;
    t.height = std::min(0.08, 2.0 / std::max(track_text_width(t.text, 1.0), 1.0));
    t.colour = {1.f, 0.6f, 0.4f, 1.f};
    d.texts.push_back(std::move(t));
}

TrackPointsDraw points_of(const ZeroBuffer<double>& xyz, const ZeroBuffer<float>& rgba, std::int32_t count, float size) {
    return {{xyz.data(), xyz.size()}, {rgba.data(), rgba.size()}, 0, count, size};
}

// The layers of a dead-reckoned track its switches show: the curtain (the white-line position
// "stack"), one line every `dr_stack_step` points; the height profile of a profile mode; the
// correction hairs; the error graph and the speed plot when they were built.
void dr_layers_of(const Visualisation& z, const VisSlotBlocks& b, TrackSceneDraw& d) {
    const DrSceneLayers& L = b.dr_layers;
    if (z.dr_show_white_line_position == 2)
        d.curtain = {{b.new_3d_data_array_dr_stack.data(), b.new_3d_data_array_dr_stack.size()},
                     {b.new_3d_data_array_dr_stack_colour.data(), b.new_3d_data_array_dr_stack_colour.size()},
                     L.stack_count, std::max(z.dr_stack_step, 1), 3, 4, 1.f, 1.f, {}};
    if (z.dr_profile_mode == 1 || z.dr_profile_mode == 2)
        d.profile = {{b.new_3d_data_array_dr_height_map.data(), b.new_3d_data_array_dr_height_map.size()},
                     {b.new_3d_data_array_dr_height_map_colour.data(), b.new_3d_data_array_dr_height_map_colour.size()},
                     L.height_map_count, 1, 2, 3, 0.8f, 1.f, dr_profile_box};
    if (z.dr_correction_hairs_b)
        d.hairs = {L.dr_correction_hairs_3d, L.dr_correction_hairs_3d_colour,
                   static_cast<std::int32_t>(L.dr_correction_hairs_3d.size() / 6), 1, 3, 4, 1.f, 2.f, {}};
    const DrErrorGraph& g = L.error_graph;
    if (z.dr_bearing_range_error_graph && g.segments > 0) {
        const std::span<const float> colour(g.dr_bearing_range_error_data_colour);
        d.error_bearing = {g.dr_bearing_range_error_data, colour.first(4), 0, g.segments, true, 2.f, dr_error_graph_box};
        d.error_range = {g.dr_bearing_range_error_data, colour.last(4), g.segments, g.segments, true, 2.f, dr_error_graph_box};
    }
    const DrSpeedPlot& sp = L.speed_plot;
    if (z.dr_vedba_gps_speed)
        d.speed_plot = {sp.vedba_gps_spd_plot_data, sp.vedba_gps_spd_plot_data_colour, 0, sp.dr_speed_plot_count, false, 4.f,
                        dr_speed_plot_box};
    const auto add = [&d](const std::vector<TrackText>& t) { d.texts.insert(d.texts.end(), t.begin(), t.end()); };
    if (z.dr_long_lat_labels_2) add(L.axis_texts);
    if (z.dr_bearing_range_error_graph || z.dr_vedba_gps_speed) add(L.graph_texts);
    if (z.dr_show_bookmark_categories) add(L.bookmark_texts);
    if (z.turning_points_shown) add(L.turning_texts);
}

// The magnetometer sphere over a dot plot of the magnetometer axes: its points over the plot's,
// the reference sphere's circles, and what is missing across the top, below the plot's own line.
void mag_scene_of(const Visualisation& z, const MagSlotScene& m, TrackSceneDraw& d) {
    if (!m.on) return;
    d.overlay = {{m.points.data(), m.points.size()}, {m.colours.data(), m.colours.size()}, 0, m.point_count(),
                 static_cast<float>(std::max(z.point_size, 3))};
    d.hairs = {{m.lines.data(), m.lines.size()}, {m.line_colours.data(), m.line_colours.size()}, m.line_count(), 1, 3, 4, 1.f, 2.f, {}};
    say_why(d, m.status, 0.8);
}

// The points a track slot (GPS 9, dead-reckoned 11, centripetal 17) shows; a GPS track stands on
// the terrain of a loaded elevation grid and casts its shadow when the slot's switch is on.
TrackSceneDraw track_scene_of(const VisState& vs, const GpsDisplayState& gd, std::size_t i) {
    const Visualisation& z = vs.myViz[i];
    const VisSlotBlocks& b = vs.slot_blocks[i];
    TrackSceneDraw d;
    const auto px = [](std::int32_t v) { return static_cast<float>(std::max(v, 1)); };
    switch (z.kind) {
        case VisKind::GpsScene:
            d.shown = true;
            d.track = points_of(b.new_3d_data_array_gps, b.new_3d_data_array_gps_colour, b.gps_scene.gps_coord_count, px(z.point_size));
            if (gd.elevation.elevation_data_loaded) d.terrain = {gd.elev_vertices, gd.elev_vertices_col};
            if (z.gps_shadow) {
                d.shadow = d.track;
                d.shadow.points = {b.new_3d_data_array_shadow_gps.data(), b.new_3d_data_array_shadow_gps.size()};
                d.shadow.colours = gps_shadow_colour;
                d.shadow.one_colour = true;
            }
            break;
        case VisKind::DeadReckoning:
            d.shown = true;
            d.track = points_of(b.new_3d_data_array, b.new_3d_data_colour_array, z.point_count, px(z.glyph_size));
            if (z.dr_overlay_gps)
                d.overlay = points_of(b.new_3d_data_array_gps, b.new_3d_data_array_gps_colour, b.gps_scene.gps_coord_count,
                                      px(z.dr_gps_point_size));
            dr_layers_of(z, b, d);
            break;
        case VisKind::CentripetalTrack:
            // Point 0 is the origin, then one point per sample of the track.
            d.shown = true;
            d.track = points_of(b.new_3d_data_array, b.new_3d_data_colour_array, b.centripetal.point_count + 1, px(z.point_size));
            break;
        case VisKind::DotPlot2d:
        case VisKind::DotPlot3d:
        case VisKind::RotationCorrection: {
            // The dot plot's points; a slot that draws nothing says why, across its top.
            d.shown = true;
            d.track = points_of(b.new_3d_data_array, b.new_3d_data_colour_array, z.point_count, px(std::max(z.point_size, 2)));
            if (z.point_count > 0) {
                const DotHistBars& h = b.dots.hist_bars;
                d.profile.ends = h.ends;
                d.profile.colours = h.colours;
                d.profile.count = static_cast<std::int32_t>(h.ends.size() / 6);
                d.profile.every_line = true;
                d.profile.width = 2.f;
            }
            say_why(d, b.dots.status, 0.9);
            mag_scene_of(z, b.mag, d);
            break;
        }
        case VisKind::Histogram: {
            // The histogram's cells; a slot that draws nothing says why, across its top.
            d.shown = true;
            d.terrain = {b.hist.mesh.vertices, b.hist.mesh.colours};
            // The cumulative frequency (1D) or the hull's outline (2D) over the cells.
            d.profile.ends = b.hist.lines.ends;
            d.profile.colours = b.hist.lines.colours;
            d.profile.count = static_cast<std::int32_t>(b.hist.lines.ends.size() / 6);
            d.profile.every_line = true;
            d.profile.width = 2.f;
            say_why(d, b.hist.status, 0.9);
            break;
        }
        case VisKind::Histogram3d:
        case VisKind::Dubai: {
            // The 3D histogram's boxes or the Dubai plot's raised patches; a slot that draws
            // nothing says why, across its top.
            d.shown = true;
            const bool hist3d = z.kind == VisKind::Histogram3d;
            if (hist3d) d.terrain = {b.hist3d.mesh.vertices, b.hist3d.mesh.colours};
            else d.terrain = {b.sphere.mesh.vertices, b.sphere.mesh.colours};
            const std::string& why = hist3d ? b.hist3d.status : b.sphere.status;
            say_why(d, why, 0.9);
            break;
        }
        case VisKind::FullMagnetometry: {
            // The row of whole-file sub-spheres, their synthetic spheres and the indicators of
            // the chosen ones; without data it says why.
            d.shown = true;
            const FullMagScene& f = b.full_mag;
            d.track = {{f.points.data(), f.points.size()}, {f.colours.data(), f.colours.size()}, 0,
                       static_cast<std::int32_t>(f.points.size() / 3), px(std::max(z.point_size, 2))};
            d.profile.ends = f.lines;
            d.profile.colours = f.line_colours;
            d.profile.count = static_cast<std::int32_t>(f.lines.size() / 6);
            d.profile.every_line = true;
            d.profile.width = 3.f;
            say_why(d, f.status, 0.9);
            break;
        }
        case VisKind::DeviceOrientation:
            // The housing turned to its orientation, the animal below it.
            d.shown = true;
            d.terrain = {b.devori.vertices, b.devori.colours, true};
            break;
        case VisKind::Rose: {
            // The rose's wedges and mean needles; the mean directions written beside it when
            // asked; a rose with nothing binned says why, across its top.
            d.shown = true;
            d.terrain = {b.rose.mesh.vertices, b.rose.mesh.colours};
            if (z.roseplot_heading_mean_show) {
                for (std::size_t g = 0; g < b.rose.rose.group_samples.size(); ++g) {
                    if (b.rose.rose.group_samples[g] == 0) continue;
                    TrackText t;
                    t.text = "Group " + std::to_string(g) + ": " + std::to_string(static_cast<int>(std::lround(z.rose_mean_angle[g]))) +
                             " deg, r " + std::to_string(static_cast<int>(std::lround(z.rose_group_r[g] * 100))) + "%";
                    t.x = 1.05;
                    t.y = 0.9 - 0.1 * static_cast<double>(d.texts.size());
                    t.height = 0.06;
                    const auto c = rose_group_colour(static_cast<int>(g));
                    t.colour = {static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]), 1.f};
                    d.texts.push_back(std::move(t));
                }
            }
            say_why(d, b.rose.status, 0.9);
            break;
        }
        case VisKind::ParallelCoordinates: {
            // Parallel coordinates: every segment in its own colour, the highlighted lines raised
            // in front; a build with nothing to draw says why.
            d.shown = true;
            const PcoordsScene& p = b.pcoords;
            // Each segment: two ends of x, y, z and two RGBA colours, none thinned out.
            const auto segments = [](std::span<const double> ends, std::span<const float> colours) {
                TrackLinesDraw l;
                l.ends = ends;
                l.colours = colours;
                l.count = static_cast<std::int32_t>(ends.size() / 6);
                l.every_line = true;
                return l;
            };
            d.curtain = segments(p.ends, p.colours);
            // The axes, their brushes and histograms, behind the lines.
            d.hairs = segments(p.frame_ends, p.frame_colours);
            d.hairs.width = 2.f;
            // Each axis's name from the slot's glyph labels, under its foot.
            if (!z.pcoords_labels.empty())
                for (int a = 0; a < p.pc.axes; ++a) {
                    const int sel = z.pcoords_channels[static_cast<std::size_t>(std::clamp(a, 0, 49))];
                    TrackText t;
                    t.text = glyph_label_text({z.pcoords_labels.data(), z.pcoords_labels.size()}, pcoords_label_record, sel);
                    if (t.text.empty()) continue;
                    const int n = p.pc.axes;
                    t.height = std::min(0.06, 1.6 / n / std::max<double>(static_cast<double>(t.text.size()), 1.0) * 1.4);
                    t.x = (a - n / 2 + (n % 2 == 0 ? 0.5 : 0.0)) * 2.0 / n - 0.35 * t.height * static_cast<double>(t.text.size());
                    t.y = -1.12;
                    d.texts.push_back(std::move(t));
                }
            say_why(d, p.status, 0.9);
            break;
        }
        case VisKind::BehaviouralCascade: {
            // The behavioural cascade: its tree, and the address rings when shown; a cascade
            // without an opened root says so.
            d.shown = true;
            const CascadeScene& c = b.cascade;
            const auto segments = [](std::span<const double> ends, std::span<const float> colours) {
                TrackLinesDraw l;
                l.ends = ends;
                l.colours = colours;
                l.count = static_cast<std::int32_t>(ends.size() / 6);
                l.dims = 3;
                l.colour_dims = 4;
                l.every_line = true;
                return l;
            };
            d.hairs = segments(c.ends, c.colours);
            d.hairs.width = 2.f;
            d.curtain = segments(c.ring_ends, c.ring_colours);
            say_why(d, c.status, 0.9);
            break;
        }
        case VisKind::NodeToNode: {
            // The node-to-node graph's discs and bands, each node's value beside its disc; a graph
            // without sequences says what is missing.
            d.shown = true;
            d.terrain = {b.node_graph.mesh.vertices, b.node_graph.mesh.colours};
            for (const NodeLabel& l : b.node_graph.mesh.labels) {
                TrackText t;
                t.text = std::to_string(l.node);
                t.x = l.x * 1.3 - 0.03;
                t.y = l.y * 1.3 - 0.03;
                t.height = 0.07;
                d.texts.push_back(std::move(t));
            }
            // The table of the distinct sequences, below the graph.
            for (std::size_t r = 0; r < b.node_graph.mesh.table.size(); ++r) {
                TrackText t;
                t.text = b.node_graph.mesh.table[r];
                t.x = -0.95;
                t.y = -1.1 - b.node_graph.mesh.table_spacing * static_cast<double>(r);
                t.height = 0.05;
                d.texts.push_back(std::move(t));
            }
            say_why(d, b.node_graph.status, 0.9);
            break;
        }
        case VisKind::Ball:
        case VisKind::OrientationSphere: {
            // The ball's and the orientation sphere's points.
            d.shown = true;
            d.track = points_of(b.new_3d_data_array, b.new_3d_data_colour_array, z.point_count, px(std::max(z.point_size, 2)));
            say_why(d, b.sphere.status, 0.9);
            break;
        }
        default: break;
    }
    return d;
}

// Why the white lines stay put while a band-height mode is on: the presses that would move them
// set the band's edges instead.
std::string band_mode_notice(const VisState& vs) {
    const char* band = vs.white_lines_adjust_height ? "White lines"
                       : vs.bookmarks_adjust_height ? "Bookmarks"
                       : vs.marked_events_adjust_height ? "Marked Events"
                                                        : nullptr;
    const char* button = vs.white_lines_adjust_height ? "WL" : vs.bookmarks_adjust_height ? "BM" : "ME";
    if (band == nullptr) return {};
    return std::string("White lines held: the ") + band + " band height controls are on (clicks set the band edges). Left click \"" +
           button + "\" to end them.";
}

// The strip under the traces stands for the whole split; its help says how to get all of it back.
constexpr const char* time_strip_help =
    "Time strip = whole split: Left click sets the window start, Right click the window end   "
    "Whole split: drag Left past the strip left end, then Right past its right end";

constexpr const char* trace_control_help =
    "Left click to enable amplitude/offset/smoothing and individual channel toggle controls   "
    "Ctrl + Left click to toggle graph item   Ctrl + Right click to toggle off all channels in list";

}  // namespace

namespace {

// The orientation scene from its page's controls, when "Show orientation" is ticked.
void orientation_scene_of(const ControlModel& c, OrientationSceneDraw& d) {
    d.shown = c.checked(ctl::orientation_scene_show_cb);
    if (!d.shown) return;
    d.horiz = c.value(ctl::orientation_scene_QM_horiz) / 100.0;
    d.vert = c.value(ctl::orientation_scene_QM_vert) / 100.0;
    OrientationSceneInputs in;
    in.z_turn = c.selected(ctl::orientation_scene_QM_orient);
    in.rot_x_m90 = c.checked(ctl::orientation_scene_QM_rot_x_cb);
    in.rot_y_180 = c.checked(ctl::orientation_scene_QM_rot_y180_cb);
    in.rot_y_90 = c.checked(ctl::orientation_scene_QM_rot_y90_cb);
    in.view_x = orientation_scene_slider_degrees(c.value(ctl::orientation_scene_QM_rotate_x));
    in.view_y = orientation_scene_slider_degrees(c.value(ctl::orientation_scene_QM_rotate_y));
    in.view_z = orientation_scene_slider_degrees(c.value(ctl::orientation_scene_QM_rotate_z));
    in.scale = orientation_scene_scale(c.value(ctl::orientation_scene_QM_scale));
    in.rings = c.checked(ctl::orientation_scene_QM_discs_cb);
    in.arrow = c.checked(ctl::orientation_scene_show_3d_arrow_cb);
    OrientationSceneDrawing out;
    build_orientation_scene(in, out);
    d.vertices = std::move(out.vertices);
    d.colours = std::move(out.colours);
    d.ring_ends = std::move(out.ring_ends);
    d.ring_colours = std::move(out.ring_colours);
}

}  // namespace

RenderState make_render_state(const Workbench& wb) {
    const VisState& vs = wb.vis;
    const TraceViewState& tv = vs.trace_view;
    RenderState s;
    s.W = vs.opengl_3d_width_val;
    s.H = vs.opengl_3d_height_val;
    s.font = &vs.font;
    s.target_events = wb.store.target_events;
    const TraceWindow& w = wb.traces.window;
    const std::int64_t last = std::max(s.target_events - 1, 0);
    s.Left_extreme_value = static_cast<std::int32_t>(std::clamp<std::int64_t>(w.Left_extreme_value, 0, last));
    s.Right_extreme_value = static_cast<std::int32_t>(std::clamp<std::int64_t>(w.Right_extreme_value, s.Left_extreme_value, last));
    s.values_slider_value = static_cast<std::int32_t>(w.values_slider_value);
    s.values2_slider_value = static_cast<std::int32_t>(w.values2_slider_value);
    s.trace_left = tv._3d_2d_trace_left;
    s.trace_width = tv._3d_2d_trace_width;
    s.white_lines_end1 = tv._3d_white_lines_end1;
    s.white_lines_end2 = tv._3d_white_lines_end2;
    s.white_line_fill = static_cast<float>(tv.white_line_fill_strength) / 100.f;
    s.line_thickness = std::max(1, wb.shell.thickness_value);
    s.bookmarks_end1 = tv._3d_bookmarks_end1;
    s.bookmarks_end2 = tv._3d_bookmarks_end2;
    s.show_traces = tv.which_3d_show_2d_trace && s.target_events > 0;
    s.buttons = tv.buttons;
    s.bar_shown = vs.which_3d_engaged == 0;
    s.white_lines_mode = vs.white_lines_adjust_height;
    s.bookmarks_mode = vs.bookmarks_adjust_height;
    s.marked_events_mode = vs.marked_events_adjust_height;
    {
        const TraceTable& t = wb.traces.table;
        const int row = tv.which_3d_2d_graphs_controls;
        s.trace_control_hovered = tv.which_3d_2d_graphs_controls_ready;
        s.trace_control_locked = tv.which_3d_2d_graphs_controls_locked;
        if (row >= 0 && static_cast<std::size_t>(row) < t._3d_2d_smoothing_channels.size())
            s.trace_control_row = t._3d_2d_smoothing_channels[static_cast<std::size_t>(row)];
        s.trace_control_row_on = row >= 0 && static_cast<std::size_t>(row) < t._3d_2d_channels_enabled.size() &&
                                 t._3d_2d_channels_enabled[static_cast<std::size_t>(row)] != 0;
    }

    const TracePlanes& tp = vs.trace_planes;
    const bool table_layout = wb.traces.table.rows() > 0;
    if (s.show_traces && !table_layout && !tp.graph_data_d.empty() && tp.stride >= s.target_events) {
        std::vector<int> shown;
        for (const auto& d : default_traces)
            if (d.plane < tp.plane_count()) shown.push_back(d.plane);
        prepare_planes(tp, shown);
        for (const auto& d : default_traces) {
            if (d.plane >= tp.plane_count()) continue;
            TraceDraw t;
            t.y = tp.plane(d.plane);
            t.summary = &tp.summary(d.plane);
            t.count = s.target_events;
            t.amplitude = d.amplitude;
            t.scale = d.scale;
            t.offset = d.offset;
            t.baseline = d.baseline;
            t.colour = d.colour;
            if (d.auto_scale) {
                const ColumnRange r = t.summary->size() > s.Right_extreme_value
                                          ? t.summary->range(t.y, s.Left_extreme_value, s.Right_extreme_value + 1)
                                          : ColumnRange{*std::min_element(t.y + s.Left_extreme_value, t.y + s.Right_extreme_value + 1),
                                                        *std::max_element(t.y + s.Left_extreme_value, t.y + s.Right_extreme_value + 1)};
                const float span = r.hi - r.lo;
                t.baseline = r.lo;
                // A flat window gets one unit of span instead of an infinite scale.
                t.scale = span > 0.f ? 1.f / span : 1.f;
            }
            s.traces.push_back(t);
        }
    }

    // Once the trace table is initialised it lays the traces out and colours them from the 2D
    // colour scheme; strips, captions, value boxes and white-line times come with it.
    if (s.show_traces && table_layout && !tp.graph_data_d.empty() && tp.stride >= s.target_events) {
        s.traces = build_trace_draws(wb.traces, tp, wb.colours2d.scheme);
        for (TraceDraw& t : s.traces) t.count = s.target_events;
        build_trace_overlay(wb.traces, wb.colours2d.scheme, s.trace_overlay, readable_text_scale(s.H));
    }

    const BookmarkDisplay& bd = tv.bookmark_display;
    if (!bd.hidden)
        for (const auto& b : tv.bookmark_bands) s.bookmarks.push_back({b.first, b.last, b.rgba, b.tag});
    // Time-series markers as bands of their own: green where the segment held at the last test.
    for (std::size_t k = 0; k < wb.rules.markers.size(); ++k) {
        const TimeSeriesMarker& m = wb.rules.markers[k];
        const Rgba colour = m.matches ? Rgba{0.2f, 0.9f, 0.3f, 0.35f} : Rgba{1.0f, 0.55f, 0.1f, 0.35f};
        s.bookmarks.push_back({m.sample, m.sample + m.length - 1, colour, "TS " + std::to_string(k + 1)});
    }
    s.bookmark_limit_lines = bd.limit_lines;
    s.bookmark_fill = bd.fill;
    s.bookmark_enhance = bd.enhance;
    s.bookmark_tags = bd.tags;
    // A horizontal line at the view's top edge (1.5, where a reset puts both) has not been placed.
    const HorizLineState& hz = wb.traces.horiz;
    const float heights[2] = {hz.horiz_white_line1_f, hz.horiz_white_line2_f};
    for (int k = 0; k < 2; ++k) {
        if (!(std::abs(heights[k]) < 1.5f)) continue;
        const auto c = wb.colours2d.scheme.role_f(75 + k);  // "Left horizontal line", "Right horizontal line"
        s.horiz_lines.push_back({heights[k], {c[0], c[1], c[2], 1.f}});
    }

    NavigatorDraw& nv = s.navigator;
    nv.enabled = tv._3d_2d_split_navigate_enabled;
    nv.selected = tv.which_3d_2d_graphs_split_navigate_split_hit_val_sel;
    nv.hovered = tv.which_3d_2d_graphs_split_navigate_split_hit_val;
    nv.load_ready = tv.which_3d_2d_graphs_split_navigate_load_controls_ready;
    nv.cancel_ready = tv.which_3d_2d_graphs_split_navigate_cancel_controls_ready;
    nv.left_tri_ready = tv.which_3d_2d_graphs_split_navigate_left_tri_ready;
    nv.right_tri_ready = tv.which_3d_2d_graphs_split_navigate_right_tri_ready;
    nv.start_text = vs.split_start_text;
    nv.bookmark_hist = tv.hist_of_bookmarks_split;
    nv.marked_events_hist = wb.marks.hist_of_marked_events_split;
    nv.audio_triggers_present = !wb.input.audio_trigger_samples.empty();
    nv.audio_triggers_hist = wb.audio.hist_of_audio_triggers_split;
    {
        const AudioVariables& av = wb.audio.audio_variables;
        AudioStripDraw& as = s.audio_strip;
        as.open = av.panel_open && nv.audio_triggers_present;
        as.left_marker = av.left_marker;
        as.right_marker = av.right_marker;
        as.window_left = av.window_left;
        as.window_right = av.window_right;
        as.fill_alpha = s.white_line_fill;
        const auto f = static_cast<std::size_t>(std::max(av.file_index, 0));
        as.waveform = f < wb.audio.wave_data_f_array.size() ? std::span<const float>(wb.audio.wave_data_f_array[f])
                                                             : std::span<const float>();
    }
    if (wb.loop.hooks.network_draw) s.network = wb.loop.hooks.network_draw(wb);
    nv.number_of_files = static_cast<std::int32_t>(std::max<std::int64_t>(wb.split.number_of_files, 1));
    nv.loaded = std::max(wb.split.split_loaded_tb_value - 1, 0);

    s.vis_slots = std::span<const Visualisation>(vs.myViz.data(), static_cast<std::size_t>(std::max(vs.myVizCreated, 0)));
    s.track_scenes.resize(s.vis_slots.size());
    for (std::size_t i = 0; i < s.vis_slots.size(); ++i) s.track_scenes[i] = track_scene_of(vs, wb.gps_display, i);
    s.dr_panel = dr_panel_draw(wb);
    if (!s.dr_panel.open) s.dr_panel = hist_limits_panel_draw(wb);
    orientation_scene_of(wb.controls, s.orientation_scene);
    s.which_3d_engaged = vs.which_3d_engaged;
    const InteractionState& ist = wb.interaction();
    s.ring_open = vs.which_3d_main_menu && vs.new_selector_menu;
    s.ring_hovered = ist.ring.new_selector_menu_button_val - 1;
    s.ring_previewed = ist.ring.new_selector_menu_found_val == 999 ? -1 : ist.ring.new_selector_menu_found_val;
    s.menu_context = settings_menu_context(wb);
    s.menu_shown = !s.ring_open && s.menu_context.slot != nullptr;
    s.menu_anchor = ist.menu.anchor;
    s.menu_hovered = ist.menu.hovered;
    if (s.ring_open) {
        if (!ist.ring.refused.empty()) s.help_line = ist.ring.refused;
        else if (s.ring_hovered >= 0) s.help_line = ring_item_caption(s.ring_hovered);
    } else if (s.menu_shown && s.menu_hovered >= 0) {
        s.help_line = settings_menu_cells()[static_cast<std::size_t>(s.menu_hovered)]->caption;
    }
    // The open panel beside the traces and the corner buttons.
    const std::optional<Panel> panel = open_panel(wb);
    s.panel_open = panel.has_value() && s.show_traces && vs.which_3d_engaged == 0;
    if (panel) s.open_panel = *panel;
    s.panel_pages = panel_pages(wb);
    s.panels = &ist.panels;
    s.corners_shown = true;
    // The background from the corner's mode and the values its wheel sets.
    const CornerState& corner = ist.panels.corner;
    const ViewStart& view = wb.base.view;
    BackgroundSettings bg;
    bg.mode = corner.which_3d_bkgd_enabled;
    bg.intensity = view.which_3d_bkgd_intensity;
    bg.red = view.which_3d_bkgd_col1;
    bg.green = view.which_3d_bkgd_col2;
    bg.blue = view.which_3d_bkgd_col3;
    bg.gradient = view.which_3d_bkgd_grad;
    bg.fading = corner.which_3d_bkgd_enabled_first;
    bg.fade_value = corner.which_3d_bkgd_intensity_first_val;
    s.background = background_draw(bg);
    if (s.help_line.empty() && s.panel_open && ist.panels.hovered > 0)
        s.help_line = panel_widget(ist.panels.hovered).caption;
    if (s.help_line.empty() && ist.panels.hovered_corner >= 0)
        s.help_line = corner_cells()[static_cast<std::size_t>(ist.panels.hovered_corner)].caption;
    if (s.help_line.empty() && s.show_traces && s.bar_shown && s.trace_control_hovered) s.help_line = trace_control_help;
    if (s.help_line.empty() && s.show_traces) s.help_line = band_mode_notice(vs);
    if (s.help_line.empty() && s.show_traces && s.bar_shown && ist.time_strip_hovered) s.help_line = time_strip_help;
    // The pointer sensitivity the wheel just set, until the pointer moves.
    if (wb.base.view.which_3d_adjust_wheel_sensitivity)
        s.help_line = "Mouse sensitivity: " + std::to_string(std::max(wb.base.view.mouse_sensitivity, 1));
    s.read_pixels = vs.read_pixels;
    // While input is refused the view says why.
    if (!wb.interaction().notice.empty()) s.help_line = wb.interaction().notice;
    return s;
}

}  // namespace vekt
