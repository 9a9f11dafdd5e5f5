/*
 * Turns sample channels, or differentials already chosen, into differential rows, draws them as
 * traces and searches them for turning points that can go into channel 87 as marked events.
 * `wb.differentials.selected` holds the settings and `rows` the computed values under the same
 * index, which the view list, the chooser and the turning-point combo share. Adding only extends
 * `selected`; `differential_channels_process_actual` then rebuilds the rows and the lists that
 * name them. Handlers for range, smoothing and absolute end in that full run, while coefficient,
 * offset, amplitude and colour only rebuild the traces. The search reads finished rows, so
 * processing must come before it.
 */
#include "app/channels/differential_actions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/annotate/marked_events_actions.h"
#include "app/common/view_requests.h"
#include "app/common/workbench.h"
#include "channels/variance_ppam.h"
#include "annotate/bookmark_table.h"
#include "vis/axis_labels.h"
#include "vis/trace_data.h"
#include "channels/differentials.h"
#include "channels/smoothing.h"
#include "channels/turning_points.h"
#include "controls/control_access.h"
#include "controls/control_names.h"

namespace vekt {

namespace {

// The position of an item in this list is the number stored as `DifferentialSettings::source`: the
// fixed sources first, then one entry for each base differential.
constexpr ControlId available = ctl::differential_channels_channels_enable_cbl;
constexpr ControlId selected_list = ctl::differential_channels_channels_selected_cbl;
constexpr ControlId view_list = ctl::differential_channels_channels_view_cbl;
constexpr ControlId chooser = ctl::differential_channels_colour_select_combo;
// Chosen separately from `chooser`: the search uses this selection, the settings handlers use the
// other. A processing run sets both to the same entry.
constexpr ControlId tp_combo = ctl::diffs_turning_points_combo;

void say(Workbench& wb, const std::string& text) { wb.prompts().message(text); }

// Whole number in a box, `fallback` when unparsable or below `lo`, `hi` above it; written back.
int box_int(Workbench& wb, ControlId box, int fallback, int lo, int hi) {
    int v = control_int_or(wb.controls, box, fallback);
    // Too small and too large are treated differently: with fallback 5 and lower bound 1, a box
    // holding 0 becomes 5, not 1, while a value above `hi` is cut to `hi`. The fallback itself has
    // to lie within the bounds.
    if (v < lo) v = fallback;
    v = std::min(v, hi);
    wb.controls.set_text(box, std::to_string(v));
    return v;
}

// A finite number in a box; an unparsable box shows "1.0" and gives `fallback`.
double box_double(Workbench& wb, ControlId box, double fallback) {
    double v = fallback;
    // The text is fixed, so box and result agree only for a fallback of 1.0, which is what the
    // caller here passes.
    if (!control_number(wb.controls, box, v)) wb.controls.set_text(box, "1.0");
    return v;
}

// Names of the 63 sources, then "Diff of " + the text of each base differential.
std::string source_name(const DifferentialState& st, int s) {
    const auto& table = differential_sources();
    if (s < differential_channels_how_many_val_def) return table[static_cast<std::size_t>(s)].name;
    // `m` counts down over base differentials only, because the source test comes first and stops
    // `m--` for the others. With 63 fixed sources and selected sources 4, 63, 10, the number 64
    // gives m = 1: source 4 uses it up, 63 is passed over, and source 10 is the match.
    int m = s - differential_channels_how_many_val_def;
    for (const DifferentialSettings& d : st.selected)
        if (d.source < differential_channels_how_many_val_def && m-- == 0)
            return std::string("Diff of ") + table[static_cast<std::size_t>(d.source)].name + " (R=" + std::to_string(d.range) + ")";
    // Reached when fewer base differentials are selected than the number asks for.
    return "Diff of (none)";
}

// A differential of a differential shows two ranges, first that of its base and then its own, as
// in "Diff of X (R=5) (R=3)".
std::string view_text(const DifferentialState& st, const DifferentialSettings& d) {
    return source_name(st, d.source) + " (R=" + std::to_string(d.range) + ")";
}

std::vector<std::string> available_items(const DifferentialState& st) {
    std::vector<std::string> items;
    for (const DifferentialSource& s : differential_sources()) items.emplace_back(s.name);
    // Only base differentials are offered again, so nesting stops at one level. Their order here
    // must stay the order in which `source_name` and `compute_row` count them, or a stored source
    // would point to another base.
    for (const DifferentialSettings& d : st.selected)
        if (d.source < differential_channels_how_many_val_def) items.push_back("Diff of " + view_text(st, d));
    return items;
}

void set_checked_items(Workbench& wb, ControlId name, std::vector<std::string> items, bool ticked) {
    // Taken before the move, after which the length of `items` can no longer be relied on.
    const std::size_t n = items.size();
    wb.controls.set_items(name, std::move(items));
    wb.controls.state(name).item_checked.assign(n, ticked);
}

// Gives -1 both for no selection and for an index beyond `selected`; callers test for it before
// indexing.
int chosen(const Workbench& wb) {
    const int k = wb.controls.selected(chooser);
    return k >= 0 && k < static_cast<int>(wb.differentials.selected.size()) ? k : -1;
}

// Row k of the differentials; a "Diff of" source reads the row of its base differential.
void compute_row(Workbench& wb, std::size_t k, int m) {
    DifferentialState& st = wb.differentials;
    const DifferentialSettings& d = st.selected[k];
    const std::int64_t T = wb.store.target_events;
    std::vector<float>& row = st.rows[k];
    // The row starts as zeros over the whole split, so a source whose base cannot be found leaves
    // a flat row of full length instead of an empty one.
    row.assign(static_cast<std::size_t>(T), 0.0f);
    if (d.source < differential_channels_how_many_val_def) {
        const DifferentialSource& src = differential_sources()[static_cast<std::size_t>(d.source)];
        // Only these two channels are differenced as headings. A "Diff of" row passes false below
        // even if its base came from one of them, since its input is then a differential and no
        // longer an angle.
        const bool heading = src.channel == 133 || src.channel == 69;
        differential_row([&](std::int64_t i) { return differential_source_value(wb.store, src, i); }, T, d.range, m, heading,
                         d.absolute, row);
    } else {
        int base = d.source - differential_channels_how_many_val_def;
        // The size serves as "not found". The loop needs no break: once `base` has matched at 0 it
        // goes on below zero and cannot match again.
        std::size_t row_of_base = st.selected.size();
        for (std::size_t j = 0; j < st.selected.size(); ++j)
            if (st.selected[j].source < differential_channels_how_many_val_def && base-- == 0) row_of_base = j;
        if (row_of_base >= st.selected.size()) return;
        // The base row must already be computed in this run. It is read in its finished form, so
        // the base's own absolute setting and smoothing are part of what is differenced here.
        const std::vector<float> src = st.rows[row_of_base];
        differential_row([&](std::int64_t i) { return static_cast<double>(src[static_cast<std::size_t>(i)]); }, T, d.range, m,
                         false, d.absolute, row);
    }
    // A width of 1 leaves the row as it is. Smoothing comes after differencing and after the
    // absolute value, and writes to a separate buffer that then replaces the row.
    if (d.smoothing > 1) {
        std::vector<float> out(row.size(), 0.0f), scratch;
        channel_smooth_float(row.data(), 0, T, 1, d.smoothing, out.data(), T, scratch);
        row = std::move(out);
    }
}

// The in-view series of the differentials from their rows and display settings; the view list's
// ticks say which are drawn. Needs the trace table (built by the first load).
void show_differential_traces(Workbench& wb) {
    const DifferentialState& st = wb.differentials;
    if (wb.traces.table.rows() == 0) return;
    const std::vector<bool>& ticks = wb.controls.state(view_list).item_checked;
    std::vector<DifferentialDisplay> shown;
    // Both bounds are needed: after an add, `selected` is longer than `rows` until the next
    // processing run, and the new entries are left out until then.
    for (std::size_t k = 0; k < st.selected.size() && k < st.rows.size(); ++k) {
        const DifferentialSettings& d = st.selected[k];
        DifferentialDisplay x;
        x.values = st.rows[k];
        x.name = view_text(st, d);
        // Coefficient, offset and amplitude travel beside the values and are not multiplied into
        // the row, so changing them needs no new computation and does not affect the turning-point
        // search.
        x.coeff = d.coeff;
        x.offset = d.offset;
        x.amplitude = d.amplitude;
        x.colour = d.colour;
        // An entry without a tick of its own in the view list counts as not shown.
        x.shown = k < ticks.size() && ticks[k];
        shown.push_back(std::move(x));
    }
    create_3d_2d_smoothing_channels_diffs(wb.traces, shown);
    wb.requests.opengl_state_change = true;
}

// Copies the stored settings of the chosen differential into the panel's controls; with nothing
// chosen the controls keep what they show.
void show_chosen(Workbench& wb) {
    const int k = chosen(wb);
    if (k < 0) return;
    const DifferentialSettings& d = wb.differentials.selected[static_cast<std::size_t>(k)];
    wb.controls.set_value(ctl::differential_channels_offset_slider, d.offset);
    wb.controls.set_value(ctl::differential_channels_amplitude_slider, d.amplitude);
    // Packs red, green and blue into one number, so {255, 128, 0} becomes 0xFF8000. Each part must
    // lie in 0..255 or it would spill into its neighbour.
    wb.controls.set_background(ctl::differential_channels_colour_select_rect, (d.colour[0] << 16) | (d.colour[1] << 8) | d.colour[2]);
    wb.controls.set_text(ctl::differential_channels_smoothing_tb, std::to_string(d.smoothing));
    wb.controls.set_checked(ctl::differential_channels_absolute_cb, d.absolute);
    wb.controls.set_text(ctl::differentials_live_range_tb, std::to_string(d.range));
    char buf[32];
    // Without a format, `to_chars` writes the shortest text that reads back as the same double,
    // whatever the locale; 32 characters are enough for any double in that form.
    const auto r = std::to_chars(buf, buf + sizeof buf, d.coeff);
    wb.controls.set_text(ctl::differential_channels_coeffs_tb, std::string(buf, r.ptr));
}

// The choosers that offer the differentials as sources: the 1D/2D histogram's x (52 fixed
// entries) and y (50), the 3D histogram's three axes (48 each) and PPAM's source (65), each
// followed by "Diff " + the view-list text of every differential. The histogram choosers start
// on their first entry; PPAM keeps its source while that entry still exists.
void refill_source_choosers(Workbench& wb, const std::vector<std::string>& texts) {
    const std::pair<ControlId, AxisList> lists[] = {
        {ctl::opengl_box4_1d2d_histplot_x, AxisList::Hist1d2dX},       {ctl::opengl_box4_1d2d_histplot_y, AxisList::Hist1d2dY},
        {ctl::opengl_even_select_3d_graph_combo_x, AxisList::Hist3d}, {ctl::opengl_even_select_3d_graph_combo_y, AxisList::Hist3d},
        {ctl::opengl_even_select_3d_graph_combo_z, AxisList::Hist3d}};
    for (const auto& [name, list] : lists) {
        wb.controls.set_items(name, axis_label_list(list, texts));
        wb.controls.set_selected(name, 0);
    }
    // Read before the list is refilled. The index is kept, not the name: with 65 fixed sources and
    // one differential left, index 65 stays and 66 falls back to 0.
    const int ppam = wb.controls.selected(ctl::ppam_combo);
    std::vector<std::string> sources = source_names(ppam_sources());
    for (const std::string& t : texts) sources.push_back("Diff " + t);
    const int count = static_cast<int>(sources.size());
    wb.controls.set_items(ctl::ppam_combo, std::move(sources));
    wb.controls.set_selected(ctl::ppam_combo, ppam >= 0 && ppam < count ? ppam : 0);
}

}  // namespace

// Appends one entry for each ticked source, all with the range now in the box. The same source may
// be added again, for instance with another range. No row is computed here, and "Diff of" entries
// for the new bases appear only after processing.
void differential_channels_add_Click(Workbench& wb) {
    DifferentialState& st = wb.differentials;
    const int R = box_int(wb, ctl::differential_channels_stepping_tb, 5, 1, 1 << 30);
    ControlState& av = wb.controls.state(available);
    for (std::size_t i = 0; i < av.items.size(); ++i) {
        if (i >= av.item_checked.size() || !av.item_checked[i]) continue;
        // The tick is cleared before the limit is tested, so the item that meets the limit loses
        // its tick while ticked items after it keep theirs.
        av.item_checked[i] = false;
        if (static_cast<int>(st.selected.size()) >= max_differentials) {
            say(wb, "A maximum of " + std::to_string(max_differentials) + " differentials can be processed");
            break;
        }
        DifferentialSettings d;
        d.source = static_cast<int>(i);
        d.range = R;
        st.selected.push_back(d);
    }
    wb.controls.set_items(available, av.items);  // tells the window the ticks changed
    std::vector<std::string> texts;
    for (const DifferentialSettings& d : st.selected) texts.push_back(source_name(st, d.source) + " Range: " + std::to_string(d.range));
    set_checked_items(wb, selected_list, std::move(texts), false);
}

void differential_channels_process_actual(Workbench& wb) {
    DifferentialState& st = wb.differentials;
    // Called only for its write-back; the result is dropped because each entry keeps the range
    // stored with it.
    box_int(wb, ctl::differential_channels_stepping_tb, 5, 2, 1 << 30);
    // One step value from the box applies to all rows of this run.
    const int m = box_int(wb, ctl::differential_channels_moveon_tb, 1, 1, 1 << 30);
    const std::size_t n = st.selected.size();
    // Keep the view ticks across the call.
    std::vector<bool> ticks = wb.controls.state(view_list).item_checked;
    // Gives every entry a row at once, so `compute_row` can index by entry number and rows of
    // removed differentials disappear.
    st.rows.assign(n, {});
    // Base differentials first, so a "Diff of" entry finds its source whatever its position.
    for (std::size_t k = 0; k < n; ++k)
        if (st.selected[k].source < differential_channels_how_many_val_def) compute_row(wb, k, m);
    for (std::size_t k = 0; k < n; ++k)
        if (st.selected[k].source >= differential_channels_how_many_val_def) compute_row(wb, k, m);
    std::vector<std::string> texts;
    for (const DifferentialSettings& d : st.selected) texts.push_back(view_text(st, d));
    // Has to be read before the chooser is refilled further down.
    const int keep = chosen(wb);
    // New differentials start ticked, and existing ones keep their state: {true, false} grown to
    // three entries becomes {true, false, true}.
    ticks.resize(n, true);
    wb.controls.set_items(view_list, texts);
    wb.controls.state(view_list).item_checked = ticks;
    // The window shows the kept ticks.
    if (wb.controls.observer) wb.controls.observer(wb.controls.index_of(view_list));
    wb.controls.set_items(chooser, texts);
    wb.controls.set_items(tp_combo, texts);
    // The behaviour builder's chooser: entry k is differential row k; "Enter" only with one there.
    wb.controls.set_items(ctl::expression_build_diffchan_combo, texts);
    wb.controls.set_selected(ctl::expression_build_diffchan_combo, 0);
    wb.controls.set_enabled(ctl::expression_build_diffchan_button, n > 0);
    set_checked_items(wb, available, available_items(st), false);
    // The empty case is handled apart because `std::clamp` requires its lower bound not to exceed
    // the upper, and n = 0 would give 0 and -1. With entries present, a missing selection moves to
    // the first one.
    const int sel = n == 0 ? -1 : std::clamp(keep, 0, static_cast<int>(n) - 1);
    wb.controls.set_selected(chooser, sel);
    wb.controls.set_selected(tp_combo, sel);
    // Every processing run unticks these, so a search made afterwards writes no marked events
    // until that box is ticked again.
    for (ControlId cb : {ctl::diffs_turning_points_neg_cb, ctl::diffs_turning_points_pos_cb, ctl::diffs_turning_points_mark_events_cb,
                           ctl::diffs_turning_points_fix_max_cb})
        wb.controls.set_checked(cb, false);
    // Must follow the new selection, since it reads the chooser to decide whose settings to show.
    show_chosen(wb);
    // The differentials' traces, their rows enabled.
    show_differential_traces(wb);
    refill_source_choosers(wb, texts);
    // The axis lists offer the differentials by name; the slots that read them are rebuilt.
    reconstruct_all_axis_labels(wb.vis, wb.controls.state(view_list).items);
    request_view(wb, ViewRequest::RebuildAfterDifferentials);
    ++wb.requests.redraw_screen;
    wb.requests.opengl_state_change = true;
}

// Runs the normal processing with no entries, which empties the rows and the lists built from them
// in the same way as any other change.
void differential_channels_clear_Click(Workbench& wb) {
    wb.differentials.selected.clear();
    set_checked_items(wb, selected_list, {}, false);
    differential_channels_process_actual(wb);
}

void differential_chosen_changed(Workbench& wb) { show_chosen(wb); }

// The box is corrected to 1..300 even when no differential is chosen. The full run is needed
// because a "Diff of" row may be built on this one.
void differential_smoothing_set_Click(Workbench& wb) {
    const int w = box_int(wb, ctl::differential_channels_smoothing_tb, 1, 1, 300);
    const int k = chosen(wb);
    if (k < 0) return;
    wb.differentials.selected[static_cast<std::size_t>(k)].smoothing = w;
    differential_channels_process_actual(wb);
}

void differential_absolute_changed(Workbench& wb) {
    const int k = chosen(wb);
    if (k < 0) return;
    bool& a = wb.differentials.selected[static_cast<std::size_t>(k)].absolute;
    // Stops when box and setting already agree, as they do after `show_chosen` has written the
    // box, so a change notice without a real change starts no recomputation.
    if (a == wb.controls.checked(ctl::differential_channels_absolute_cb)) return;
    a = !a;
    differential_channels_process_actual(wb);
}

void differential_coeff_set_Click(Workbench& wb) {
    const double c = box_double(wb, ctl::differential_channels_coeffs_tb, 1.0);
    const int k = chosen(wb);
    if (k < 0) return;
    wb.differentials.selected[static_cast<std::size_t>(k)].coeff = c;
    show_differential_traces(wb);
    ++wb.requests.redraw_screen;
}

void differential_offset_changed(Workbench& wb) {
    const int k = chosen(wb);
    if (k < 0) return;
    wb.differentials.selected[static_cast<std::size_t>(k)].offset = wb.controls.value(ctl::differential_channels_offset_slider);
    show_differential_traces(wb);
}

void differential_amplitude_changed(Workbench& wb) {
    const int k = chosen(wb);
    if (k < 0) return;
    wb.differentials.selected[static_cast<std::size_t>(k)].amplitude =
        wb.controls.value(ctl::differential_channels_amplitude_slider);
    show_differential_traces(wb);
}

void differential_pick_colour_Click(Workbench& wb) {
    const int k = chosen(wb);
    if (k < 0) return;
    DifferentialSettings& d = wb.differentials.selected[static_cast<std::size_t>(k)];
    const std::optional<Rgb> c = wb.prompts().choose_colour("Pick colour", {d.colour[0], d.colour[1], d.colour[2]});
    // An empty result means that no colour was picked; the old one stays.
    if (!c) return;
    // Keeps each part in 0..255, which the packing in `show_chosen` relies on.
    for (std::size_t i = 0; i < 3; ++i) d.colour[i] = std::clamp((*c)[i], 0, 255);
    show_chosen(wb);
    show_differential_traces(wb);
}

// Passes the view ticks to the traces that already exist; rows and series are not rebuilt.
void differential_channels_remember_selected(Workbench& wb) {
    set_differential_traces_shown(wb.traces, wb.controls.state(view_list).item_checked);
    wb.requests.opengl_state_change = true;
    ++wb.requests.redraw_screen;
}

void differentials_live_range_Click(Workbench& wb) {
    // A range below 1 would read before the first sample: it takes the default 5.
    const int R = box_int(wb, ctl::differentials_live_range_tb, 5, 1, 1 << 30);
    const int k = chosen(wb);
    if (k < 0) return;
    DifferentialState& st = wb.differentials;
    // Changes only the chosen entry. Any "Diff of" entry based on it follows in the processing run
    // below, which computes bases first.
    st.selected[static_cast<std::size_t>(k)].range = R;
    std::vector<std::string> texts;
    for (const DifferentialSettings& d : st.selected)
        texts.push_back(view_text(st, d) + " Range: " + std::to_string(d.range));
    set_checked_items(wb, selected_list, std::move(texts), false);
    differential_channels_process_actual(wb);
}

namespace {

// The search over split samples a..b (both included) with the panel's settings; false when no
// differential is chosen.
bool find_in_range(Workbench& wb, std::int64_t a, std::int64_t b) {
    DifferentialState& st = wb.differentials;
    TurningPointSettings s;
    s.deviation = wb.controls.value(ctl::turning_points_deviation_slider);
    wb.controls.set_text(ctl::diff_deviation_percent, std::to_string(s.deviation));
    s.width = box_int(wb, ctl::turning_points_width_tb, 10, 1, 999);
    s.broaden = box_int(wb, ctl::turning_points_broaden_tb, 1, 1, 99);
    // Even widths go up to the next odd one, so 4 becomes 5; the limit still holds, because 98
    // becomes 99 and 99 is already odd.
    if (s.broaden % 2 == 0) {
        ++s.broaden;
        wb.controls.set_text(ctl::turning_points_broaden_tb, std::to_string(s.broaden));
    }
    s.bins = box_int(wb, ctl::turning_points_hist_bins_tb, 100, 5, 100);
    s.positive = wb.controls.checked(ctl::diffs_turning_points_neg_cb);
    s.negative = wb.controls.checked(ctl::diffs_turning_points_pos_cb);
    s.fix_max = wb.controls.checked(ctl::diffs_turning_points_fix_max_cb);
    // Keeps a zero or negative sampling rate from reaching the search.
    s.rate = wb.time.global_sampling_freq > 0 ? wb.time.global_sampling_freq : 1.0;
    const int c = wb.controls.selected(tp_combo);
    // Tested against the computed rows, not the selected entries, so a differential that was added
    // but not yet processed cannot be searched. The boxes above have been corrected by then even
    // if the search does not run.
    if (c < 0 || c >= static_cast<int>(st.rows.size())) return false;
    // The ends are put in order, so the two white lines may stand either way round. The largest
    // absolute value held from the previous search is passed in and then replaced by the one
    // returned.
    TurningPointResult r = find_turning_points(st.rows[static_cast<std::size_t>(c)], std::min(a, b), std::max(a, b), s,
                                               st.max_abs_diff_value);
    st.turning_point_array = std::move(r.marks);
    st.max_abs_diff_value = r.max_abs_diff_value;
    st.turning_point_hist_array = r.hist;
    st.min_gap = r.min_gap;
    st.max_gap = r.max_gap;
    st.hist_max = r.hist_max;
    st.peak_at = r.peak_at;
    st.mean = r.mean;
    st.stddev = r.stddev;
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, st.max_abs_diff_value, std::chars_format::fixed, 4);
    wb.controls.set_text(ctl::diff_deviation_max_value, std::string(buf, res.ptr));
    return true;
}

// Turning points into channel 87: the current marked-event value (0..8, written back) where
// the differential turns positive, one more where it turns negative.
void convert_to_marked_events(Workbench& wb, bool clear_first) {
    // The shared current value (unparsable or outside 0..9 -> 1), held to 0..8 so that v + 1 is
    // still a marked-event value; all three boxes that show it take the value used.
    const ControlId box = ctl::expression_build_marked_events_category_value_tb;
    marked_event_value_box_changed(wb, box);
    // A shared value of 9 is lowered to 8 here, so the second mark is 9 at most. The call after
    // this one passes the corrected value on to the other boxes.
    const int v = box_int(wb, box, 1, 0, 8);
    marked_event_value_box_changed(wb, box);
    const std::vector<std::int32_t>& tp = wb.differentials.turning_point_array;
    std::int32_t* me = wb.store.channel(87);
    // The marks may be shorter than the split, and are empty before the first search; samples
    // beyond them are neither cleared nor marked.
    const std::int64_t T = std::min<std::int64_t>(wb.store.target_events, static_cast<std::int64_t>(tp.size()));
    for (std::int64_t i = 0; i < T; ++i) {
        // With a value of 3, a negative mark writes 3 and a positive one 4. Samples without a mark
        // become 0 when clearing and otherwise keep the event they had.
        if (clear_first) me[i] = 0;
        if (tp[static_cast<std::size_t>(i)] < 0) me[i] = v;
        if (tp[static_cast<std::size_t>(i)] > 0) me[i] = v + 1;
    }
    marked_events_write_back(wb);
    refresh_marked_events(wb);
}

}  // namespace

void differentials_turning_points_find(Workbench& wb) {
    const TraceWindow& w = wb.traces.window;
    // The slider values count from the left edge of the view: an edge at sample 1000 and a slider
    // at 200 mean split sample 1200.
    const std::int64_t a = w.Left_extreme_value + w.values_slider_value, b = w.Left_extreme_value + w.values2_slider_value;
    if (!find_in_range(wb, a, b)) return;
    if (wb.controls.checked(ctl::diffs_turning_points_mark_events_cb)) convert_to_marked_events(wb, true);
    ++wb.requests.redraw_screen;
}

void mark_events_current_bookmark_diff_tp(Workbench& wb) {
    // Each bookmark of a category shown in 2D that lies wholly in the loaded split is searched on
    // its own; the marks of earlier bookmarks are kept (channel 87 is not cleared).
    const std::int64_t base = split_first_sample(wb.split), T = wb.store.target_events;
    const BookmarkTable& table = wb.bookmarks.table;
    for (const Bookmark& bm : table) {
        // Keeps the category usable as an index into the table on the next line.
        if (bm.category < 0 || bm.category >= bookmark_category_total) continue;
        if (!table.categories[static_cast<std::size_t>(bm.category)].enabled_2d) continue;
        // Bookmarks count samples over the whole recording, and both ends belong to them. For a
        // split starting at 10000 with 5000 samples, 12000..12500 is searched as 2000..2500, while
        // a bookmark stopping at 15000 is skipped because the last sample is 14999.
        if (bm.start < base || bm.stop > base + T - 1) continue;
        // A failed search means that no computed differential is chosen, which would be the same
        // for the remaining bookmarks, so the loop ends here.
        if (!find_in_range(wb, bm.start - base, bm.stop - base)) return;
        // Must happen inside the loop, because the next search replaces the marks of this one.
        if (wb.controls.checked(ctl::diffs_turning_points_mark_events_cb)) convert_to_marked_events(wb, false);
    }
    ++wb.requests.redraw_screen;
}

// The search reads and corrects its boxes itself, so setting the width, broadening or bin count is
// the same as searching again between the white lines.
void turning_point_width_set_Click(Workbench& wb) { differentials_turning_points_find(wb); }
void turning_point_broaden_set_Click(Workbench& wb) { differentials_turning_points_find(wb); }
void turning_point_hist_bins_set_Click(Workbench& wb) { differentials_turning_points_find(wb); }

// Writes the marks of the latest search without searching again. The tick box here decides whether
// channel 87 is cleared first or keeps its earlier events.
void turning_points_convert_to_marked_events_button_actual(Workbench& wb) {
    convert_to_marked_events(wb, wb.controls.checked(ctl::diffs_turning_points_mark_events_cb));
}

// The chosen differentials outlast a split change, but their rows belong to the old samples, so
// they are recomputed from the store, which must already hold the new split. With none chosen only
// the rows are dropped and the lists stay untouched.
void differential_channels_after_load(Workbench& wb) {
    if (wb.differentials.selected.empty()) {
        wb.differentials.rows.clear();
        return;
    }
    differential_channels_process_actual(wb);
}

}  // namespace vekt
