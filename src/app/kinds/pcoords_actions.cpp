/*
 * Turns a slot's sample range and channel selections into parallel-coordinates lines, and turns
 * brushes on the axes into marked events. A full build goes through build, which reads the range,
 * creates the lines, draws the frame and then lets brush_marks write or propose marks. A drag
 * takes the shorter path through parallel_coordinates_intensity_adjust, which reuses the lines of
 * the last build. The brushes live in the slot's pcoords_axis_values, so they outlast a rebuild;
 * the proposed marks are one set shared by the slots in wb.vis.pcoords_marks. Marking and
 * filtering exclude each other: the press that switches one on switches the other off.
 */
#include "app/kinds/pcoords_actions.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/kinds/menu_wheel_rows.h"
#include "app/annotate/marked_events_actions.h"
#include "app/channels/channel_axes.h"
#include "app/common/workbench.h"
#include "app/kinds/slot_range.h"
#include "app/kinds/vis_rebuild.h"
#include "controls/control_names.h"
#include "vis/axis_labels.h"
#include "vis/interaction_state.h"
#include "vis/parallel_coords.h"
#include "vis/trace_data.h"
#include "frame/view_hit_cells.h"

namespace vekt {

namespace {

constexpr int ch_marked_events = 87;

bool live(const Workbench& wb, int v) { return v >= 0 && v < wb.vis.myVizCreated; }
// No range check is made here; callers first test the index with is_pcoords, against the engaged
// slot's bounds or by a loop over the created slots.
Visualisation& slot_of(Workbench& wb, int v) { return wb.vis.myViz[static_cast<std::size_t>(v)]; }
bool is_pcoords(Workbench& wb, int v) { return live(wb, v) && slot_of(wb, v).kind == VisKind::ParallelCoordinates; }
bool left(const MenuPress& p) { return p.button == PressButton::Left; }

// The value of one axis: the magnitudes (selections 0-3) to a 4096th, rounded down; the table's
// channel over its divisor (4-48); a differential channel from selection 49 on.
double axis_value(const ChannelSelectionSources& src, std::int64_t sample, int selection) {
    if (selection < 0) return 0;
    // Floor keeps the step uniform through zero: 0.3 x 4096 = 1228.8 gives 1228 / 4096, about
    // 0.2998, and -0.1 goes down to -410 / 4096, about -0.1001.
    if (selection < 4) return std::floor(channel_selection_value(src, sample, selection, false) * 4096) / 4096;
    if (selection <= 48) return channel_selection_value(src, sample, selection, false);
    // Selection 49 is differential row 0. A row that does not exist, or a sample outside its row,
    // reads as 0, so a selection that outlives its channel still yields a value.
    const auto d = static_cast<std::size_t>(selection - 49);
    if (d >= src.differentials.size()) return 0;
    const std::vector<float>& row = src.differentials[d];
    return sample >= 0 && sample < static_cast<std::int64_t>(row.size()) ? row[static_cast<std::size_t>(sample)] : 0.0;
}

// The slot's build input over samples [first, last) and its brushes.
struct SlotInput {
    ChannelSelectionSources src;
    ParallelCoordsInput in;
    std::vector<PcoordsBrush> brushes;
};

void fill_input(Workbench& wb, const Visualisation& z, std::int64_t first, std::int64_t last, SlotInput& s) {
    s.src = channel_selection_sources(wb);
    ParallelCoordsInput& in = s.in;
    in.axes = z.pcoords_channel_count;
    // The callback holds references to s.src and to z, not copies. The SlotInput therefore has to
    // stay where it is, and the slot has to remain alive, for as long as in.value may be called;
    // copying or moving s afterwards would leave the callback pointing at the old object.
    in.value = [&src = s.src, &z](int a, std::int64_t i) { return axis_value(src, i, z.pcoords_channels[static_cast<std::size_t>(a)]); };
    in.event_start = first;
    in.event_end = last;
    in.marks = wb.store.channel_span(ch_marked_events);
    in.filter_by_marked_events = z.pcoords_filter_by_mark_events;
    in.marked_event_filter = z.pcoords_mark_event_filter;
    in.all_data = z.pcoords_all_data;
    in.opacity = z.pcoords_opacity;
    s.brushes.assign(static_cast<std::size_t>(std::max(in.axes, 0)), {});
    // Each axis owns two neighbouring values, the upper end at 2a and the lower end at 2a + 1; an
    // open brush is {1, -1}.
    for (std::size_t a = 0; a < s.brushes.size(); ++a) s.brushes[a] = {z.pcoords_axis_values[2 * a], z.pcoords_axis_values[2 * a + 1]};
}

// Marks written by the brushes (with "mark events") or proposed (with the filter) over the range.
void brush_marks(Workbench& wb, int v, const SlotInput& s) {
    const Visualisation& z = slot_of(wb, v);
    const ParallelCoords& pc = wb.vis.slot_blocks[static_cast<std::size_t>(v)].pcoords.pc;
    if (wb.store.target_events <= 0 || pc.axes == 0) return;
    // The test reads the sample's values through s.in, so the input has to be filled even when the
    // lines themselves are not created again.
    const auto passes = [&](std::int64_t i) { return pcoords_passes(pc, s.in, s.brushes, i); };
    PcoordsMarks& m = wb.vis.pcoords_marks;
    // Marking wins over proposing when both switches are set. The refresh and the second
    // write-back run only if a mark really changed, which spares that work on drag moves that
    // change no mark.
    if (z.pcoords_mark_events) {
        marked_events_write_back(wb);
        if (pcoords_write_marks(wb.store.channel_span(ch_marked_events), m, s.in.event_start, s.in.event_end, passes,
                                z.pcoords_mark_event_value)) {
            marked_events_write_back(wb);
            refresh_marked_events(wb);
        }
    } else if (z.pcoords_filter_by_mark_events) {
        // Proposals go into the shared temporary marks and onto the traces; the marked-events
        // channel is not written in this branch. filter_cell turns them into real marks later.
        pcoords_propose_marks(wb.store.channel_span(ch_marked_events), m, s.in.event_start, s.in.event_end, passes,
                              z.pcoords_mark_event_filter, z.pcoords_filter_value);
        _3d_2d_temp_marked_events_graph_data_transfer(wb.traces, m.parallel_coordinates_temp_marked_events);
        ++wb.requests.redraw_screen;
    }
}

// The axes with the slot's brushes and, when the slot asks, the histograms.
void redraw_frame(Workbench& wb, int v) {
    const Visualisation& z = slot_of(wb, v);
    PcoordsScene& scene = wb.vis.slot_blocks[static_cast<std::size_t>(v)].pcoords;
    // Sized by the axes of the last build and not by the slot's channel count, so the brushes
    // match the scene being drawn.
    std::vector<PcoordsBrush> brushes(static_cast<std::size_t>(std::max(scene.pc.axes, 0)));
    for (std::size_t a = 0; a < brushes.size(); ++a) brushes[a] = {z.pcoords_axis_values[2 * a], z.pcoords_axis_values[2 * a + 1]};
    pcoords_scene_frame(scene, brushes, z.pcoords_histograms);
    wb.requests.opengl_state_change = true;
}

void clear_proposals(Workbench& wb) {
    auto& t = wb.vis.pcoords_marks.parallel_coordinates_temp_marked_events;
    // The values are zeroed while the length stays, so the traces receive an empty set of
    // proposals of the same size.
    std::fill(t.begin(), t.end(), 0);
    _3d_2d_temp_marked_events_graph_data_transfer(wb.traces, t);
    ++wb.requests.redraw_screen;
}

// After the brushes wrote marks, the other slots with data follow the visible window and the
// new marks.
void rebuild_others(Workbench& wb, int v) {
    // Without "mark events" the brushes change no stored marks, so the other slots have nothing to
    // follow. The pass leaves out the parallel-coordinates kind as a whole, not just slot v.
    if (slot_of(wb, v).pcoords_mark_events)
        rebuild_pass(wb, RebuildPass::VisibleWindow, builder_kinds_without({VisKind::ParallelCoordinates}));
}

// Replaces the slot's scene from scratch. The order matters: the lines have to exist before the
// frame is drawn over them, and the marks come last because brush_marks reads the new scene. A
// range that cannot be read still goes through the drawing steps, so the old lines disappear and
// the reason is put in the status.
void build(Workbench& wb, int v, bool apply_marks) {
    Visualisation& z = slot_of(wb, v);
    PcoordsScene& scene = wb.vis.slot_blocks[static_cast<std::size_t>(v)].pcoords;
    scene = {};
    // Clamped in the slot itself, before fill_input sizes the brushes and the callback indexes
    // pcoords_channels with it.
    z.pcoords_channel_count = std::clamp(z.pcoords_channel_count, 1, pcoords_max_axes);
    // The axes' names as glyph labels, once the slot has none (the label rebuild keeps them).
    if (z.pcoords_labels.empty())
        fill_parallel_coords_labels(z, wb.controls.state(ctl::differential_channels_channels_view_cbl).items);
    std::int64_t first = 0, last = 0;
    std::string why;
    SlotInput s;
    if (slot_samples(wb, z, first, last, why)) {
        fill_input(wb, z, first, last, s);
        scene.pc = create_parallel_coords(s.in, s.brushes);
        if (scene.pc.mode == 0)
            why = z.pcoords_filter_by_mark_events ? "No sample of the range carries the marked event " + std::to_string(z.pcoords_mark_event_filter) + ": nothing drawn"
                                                  : "The range holds no line to draw";
    }
    scene.status = scene.pc.mode == 0 ? why : std::string();
    pcoords_scene_lines(scene);
    redraw_frame(wb, v);
    // Copied to the slot because pcoords_drag_press refuses a brush while this mode is 0.
    z.pcoords_mode = scene.pc.mode;
    z.pcoords_axis_range.fill(0);
    for (int a = 0; a < scene.pc.axes; ++a) {
        // The range is stored minimum first, the reverse of pcoords_axis_values, where the upper
        // end comes first.
        z.pcoords_axis_range[static_cast<std::size_t>(2 * a)] = scene.pc.axis_min[static_cast<std::size_t>(a)];
        z.pcoords_axis_range[static_cast<std::size_t>(2 * a + 1)] = scene.pc.axis_max[static_cast<std::size_t>(a)];
    }
    // The build is shown at once: a transition that was pending or running is marked as finished.
    z.transition_pending = z.transition_started = false;
    z.transition_progress = 100;
    if (apply_marks && !scene.pc.vertices.empty()) brush_marks(wb, v, s);
    wb.requests.opengl_state_change = true;
}

// ---- Cells ------------------------------------------------------------------------------------

bool press_of(Workbench& wb, const MenuPress& p) { return left(p) && is_pcoords(wb, p.slot); }

// The wheel on this cell steps the opacity, but a press opens the brushes of the slot and leaves
// the opacity alone.
bool opacity_cell(Workbench& wb, const MenuPress& p) {
    if (!press_of(wb, p)) return false;
    parallel_coordinates_reset_manual_limits(wb, p.slot);
    return true;
}

// The lines do not depend on this switch, so the frame is redrawn without reading the range again.
bool histograms_cell(Workbench& wb, const MenuPress& p) {
    if (!press_of(wb, p)) return false;
    Visualisation& z = slot_of(wb, p.slot);
    z.pcoords_histograms = !z.pcoords_histograms;
    redraw_frame(wb, p.slot);
    return true;
}

bool all_data_cell(Workbench& wb, const MenuPress& p) {
    if (!press_of(wb, p)) return false;
    Visualisation& z = slot_of(wb, p.slot);
    z.pcoords_all_data = !z.pcoords_all_data;
    create_parallel_coords_new_vis(wb, p.slot);
    return true;
}

// Switching on drops the filter and rebuilds, so brushes already set write their marks at once and
// the other slots follow. Switching off just clears the flag: marks written earlier stay in the
// channel.
bool mark_events_cell(Workbench& wb, const MenuPress& p) {
    if (!press_of(wb, p)) return false;
    Visualisation& z = slot_of(wb, p.slot);
    z.pcoords_mark_events = !z.pcoords_mark_events;
    if (z.pcoords_mark_events) {
        z.pcoords_filter_by_mark_events = false;
        create_parallel_coords_new_vis(wb, p.slot);
        rebuild_others(wb, p.slot);
    }
    wb.requests.opengl_state_change = true;
    return true;
}

// The filter by marked events. What the brushes proposed is written into the marked events as
// it stands at the press (the proposals of the samples of the range), then the proposals are
// cleared, the filter switched and the brushes opened.
bool filter_cell(Workbench& wb, const MenuPress& p) {
    if (!press_of(wb, p)) return false;
    // A press with Ctrl is taken but changes nothing; with Ctrl held this cell answers the wheel,
    // which steps the proposed value.
    if (p.mods.ctrl) return true;
    Visualisation& z = slot_of(wb, p.slot);
    // This has to be a copy taken first: clear_proposals zeroes the shared vector, and the rebuild
    // inside the reset may fill it with new proposals.
    std::vector<std::int32_t> proposed = wb.vis.pcoords_marks.parallel_coordinates_temp_marked_events;
    z.pcoords_filter_by_mark_events = !z.pcoords_filter_by_mark_events;
    if (z.pcoords_filter_by_mark_events) z.pcoords_mark_events = false;
    clear_proposals(wb);
    parallel_coordinates_reset_manual_limits(wb, p.slot);
    std::int64_t first = 0, last = 0;
    std::string why;
    const std::int64_t T = wb.store.target_events;
    // The copied proposals are used only if they hold one entry for each event in the store;
    // otherwise an index would not name the same sample. The filter has already been switched by
    // this point, so the press still counts as handled.
    if (!slot_samples(wb, z, first, last, why) || static_cast<std::int64_t>(proposed.size()) != T) return true;
    marked_events_write_back(wb);
    bool changed = false;
    std::span<std::int32_t> marks = wb.store.channel_span(ch_marked_events);
    for (std::int64_t i = std::max<std::int64_t>(first, 0); i < std::min(last, T); ++i) {
        const std::int32_t t = proposed[static_cast<std::size_t>(i)];
        // A value of 0 or less means no proposal, and the sample keeps the mark it has.
        if (t <= 0) continue;
        changed |= marks[static_cast<std::size_t>(i)] != t;
        marks[static_cast<std::size_t>(i)] = t;
    }
    if (changed) {
        marked_events_write_back(wb);
        refresh_marked_events(wb);
    }
    return true;
}

// The channel-count cell answers the wheel only: a press on it is its own and does nothing.
bool wheel_only(Workbench& wb, const MenuPress& p) { return press_of(wb, p); }

constexpr MenuActionRow pcoords_actions[] = {
    {"which_3d_parallel_coords_opacity_ready", opacity_cell},
    {"which_3d_parallel_coords_histograms_ready", histograms_cell},
    {"which_3d_parallel_coords_all_data_ready", all_data_cell},
    {"which_3d_parallel_coords_mark_events_ready", mark_events_cell},
    {"which_3d_parallel_coords_filter_by_mark_events_ready", filter_cell},
    {"which_3d_parallel_coords_num_channels", wheel_only},
};

// ---- Drag -------------------------------------------------------------------------------------

// Axis k of n stands at x = (k - n/2 (+ 0.5 when n is even)) 2/n in the slot's units.
double axis_x(int k, int n) { return (k - n / 2 + (n % 2 == 0 ? 0.5 : 0.0)) * 2.0 / n; }

}  // namespace

void create_parallel_coords_new_vis(Workbench& wb, int v) {
    if (!is_pcoords(wb, v)) return;
    build(wb, v, true);
}

// Applies changed brushes to the lines already built, which is why each drag move can call it. A
// slot without vertices is left alone. The input is filled again for brush_marks, and the other
// slots are rebuilt last so that they see the marks just written.
void parallel_coordinates_intensity_adjust(Workbench& wb, int v) {
    if (!is_pcoords(wb, v)) return;
    const Visualisation& z = slot_of(wb, v);
    PcoordsScene& scene = wb.vis.slot_blocks[static_cast<std::size_t>(v)].pcoords;
    if (scene.pc.vertices.empty()) return;
    std::int64_t first = 0, last = 0;
    std::string why;
    if (!slot_samples(wb, z, first, last, why)) return;
    SlotInput s;
    fill_input(wb, z, first, last, s);
    parallel_coordinates_intensity_adjust(scene.pc, s.brushes);
    pcoords_scene_lines(scene);
    redraw_frame(wb, v);
    brush_marks(wb, v, s);
    rebuild_others(wb, v);
    wb.requests.opengl_state_change = true;
}

void parallel_coordinates_reset_manual_limits(Workbench& wb, int v) {
    if (!is_pcoords(wb, v)) return;
    Visualisation& z = slot_of(wb, v);
    // Opens the pairs of the whole array, not just those of the axes in use, so an axis added
    // later starts without an old brush.
    for (std::size_t k = 0; k < z.pcoords_axis_values.size(); k += 2) {
        z.pcoords_axis_values[k] = 1;
        z.pcoords_axis_values[k + 1] = -1;
    }
    build(wb, v, true);
    rebuild_others(wb, v);
}

std::span<const MenuActionRow> settings_menu_pcoords_actions() { return pcoords_actions; }

bool pcoords_marking(Workbench& wb, int v) { return is_pcoords(wb, v) && slot_of(wb, v).pcoords_mark_events; }
bool pcoords_filtering(Workbench& wb, int v) { return is_pcoords(wb, v) && slot_of(wb, v).pcoords_filter_by_mark_events; }
// The axis count takes the wheel only while the reset cell is held; otherwise this row's condition
// fails.
bool pcoords_channels_row(Workbench& wb, int v) { return is_pcoords(wb, v) && wb.interaction().menu.which_3d_reset_ready_hold; }
void pcoords_rebuild(Workbench& wb, int v) { create_parallel_coords_new_vis(wb, v); }

// Starts a brush but does not change it: the press records the axis and the height, and the limits
// move with the first pcoords_drag_move. The engaged number counts from 1, hence e - 1 for the
// slot index.
bool pcoords_drag_press(Workbench& wb, const PointerInput& in) {
    const std::int32_t e = wb.vis.which_3d_engaged;
    if (e < 1 || e > wb.vis.myVizCreated || !in.mods.none()) return false;
    const int v = e - 1;
    Visualisation& z = slot_of(wb, v);
    if (z.kind != VisKind::ParallelCoordinates || z.pcoords_mode == 0) return false;
    double x = 0, y = 0;
    if (!pointer_in_slot(z, in.px, in.py, in.W, in.H, x, y) || y < -1.0 || y > 1.0) return false;
    const int n = std::clamp(z.pcoords_channel_count, 1, pcoords_max_axes);
    // The axis nearest the pointer, within a quarter of the gap between two axes.
    const double gap = 2.0 / n;
    // The inverse of axis_x, rounded to the nearest axis. With n = 4 the gap is 0.5 and the axes
    // stand at -0.75, -0.25, 0.25 and 0.75; x = 0.3 gives 0.6 + 2 - 0.5 = 2.1, so axis 2, which is
    // 0.05 away and within 0.125. At x = 0.45 axis 2 is still nearest, but 0.2 away, and the press
    // is refused.
    int k = static_cast<int>(std::lround(x / gap + n / 2 - (n % 2 == 0 ? 0.5 : 0.0)));
    k = std::clamp(k, 0, n - 1);
    if (std::abs(x - axis_x(k, n)) > gap / 4) return false;
    z.pcoords_axis_dragging = z.pcoords_drag_active = true;
    z.pcoords_drag_axis = k;
    // The height of the press is the fixed end of the brush until the release.
    z.pcoords_drag_offset = static_cast<float>(y);
    return true;
}

bool pcoords_drag_move(Workbench& wb, const PointerInput& in) {
    const std::int32_t e = wb.vis.which_3d_engaged;
    if (e < 1 || e > wb.vis.myVizCreated || !in.left) return false;
    const int v = e - 1;
    Visualisation& z = slot_of(wb, v);
    if (z.kind != VisKind::ParallelCoordinates || !z.pcoords_drag_active) return false;
    double x = 0, y = 0;
    // When the pointer maps to no place in the slot the brush keeps its last limits, but the move
    // is still taken, so the drag goes on when the pointer comes back.
    if (!pointer_in_slot(z, in.px, in.py, in.W, in.H, x, y)) return true;
    y = std::clamp(y, -1.0, 1.0);
    const double from = z.pcoords_drag_offset;
    const auto k = static_cast<std::size_t>(std::clamp(z.pcoords_drag_axis, 0, pcoords_max_axes - 1));
    // Ordering the two ends lets the drag run either way: a press at 0.2 moved to -0.5 stores 0.2
    // and -0.5, and moved to 0.7 it stores 0.7 and 0.2.
    z.pcoords_axis_values[2 * k] = static_cast<float>(std::max(from, y));
    z.pcoords_axis_values[2 * k + 1] = static_cast<float>(std::min(from, y));
    parallel_coordinates_intensity_adjust(wb, v);
    wb.requests.opengl_state_change = true;
    return true;
}

// Clears the drag in every created slot, not just the engaged one, so none stays active if another
// slot was engaged before the release. The brush limits are kept.
void pcoords_drag_release(Workbench& wb) {
    for (int i = 0; i < wb.vis.myVizCreated; ++i) {
        Visualisation& z = slot_of(wb, i);
        z.pcoords_axis_dragging = z.pcoords_drag_active = false;
        z.pcoords_drag_offset = 0.0f;
    }
}

// ---- The wheel over its menu cells ------------------------------------------------------------

namespace {

// Unlike is_pcoords this does not test the index, so the row's caller has to pass an existing
// slot.
bool is_pcoords_slot(Workbench& wb, int v) { return menu_slot(wb, v).kind == VisKind::ParallelCoordinates; }

// The two rows of the filter cell share a flag and are told apart by Ctrl alone, so one event
// matches just one of them. The row for the brushed marks has no follow-up: its new value is used
// the next time the brushes are applied, and marks already written keep theirs.
constexpr MenuWheelRow wheel_rows[] = {
    // Parallel coordinates: the value the brushes mark, the event filtered and the value it
    // proposes, the number of axes while the reset cell is held.
    {"which_3d_parallel_coords_opacity_ready", MenuMods::Any, "line opacity", MenuWheelStep::Add, 1, 300, false, false,
     0.01, 1, false, MENU_SLOT_FIELD(pcoords_opacity), pcoords_rebuild, is_pcoords_slot, nullptr},
    {"which_3d_parallel_coords_mark_events_ready", MenuMods::Any, "value of the brushed marks", MenuWheelStep::Add, 1, 3,
     true, true, 0, 9, false, MENU_SLOT_FIELD(pcoords_mark_event_value), nullptr, pcoords_marking, nullptr},
    {"which_3d_parallel_coords_filter_by_mark_events_ready", MenuMods::NoCtrl, "marked event filtered",
     MenuWheelStep::Add, 1, 3, true, true, 0, 9, false, MENU_SLOT_FIELD(pcoords_mark_event_filter), pcoords_rebuild,
     pcoords_filtering, nullptr},
    {"which_3d_parallel_coords_filter_by_mark_events_ready", MenuMods::Ctrl, "value of the proposed marks",
     MenuWheelStep::Add, 1, 3, true, true, 0, 9, false, MENU_SLOT_FIELD(pcoords_filter_value), pcoords_rebuild, pcoords_filtering,
     nullptr},
    {"which_3d_parallel_coords_num_channels", MenuMods::Any, "number of axes", MenuWheelStep::Add, 1, 3, false, true, 2,
     10, false, MENU_SLOT_FIELD(pcoords_channel_count), pcoords_rebuild, pcoords_channels_row, nullptr},
};

}  // namespace

std::span<const MenuWheelRow> pcoords_wheel_rows() { return wheel_rows; }

}  // namespace vekt
