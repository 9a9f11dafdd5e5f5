/*
 * Edits, saves and loads the marked events and bitwise flags, which exist twice: as channels of
 * the loaded split and as whole-file arrays. Edits between the white lines change the split's
 * channel, and a later write-back carries them to the whole-file array. Whole-file edits go the
 * other way round: write back first, change the array, then reload the split, since a reload
 * without the write-back would replace newer split edits with older values. A refresh then brings
 * the drawn copies up to date. Exports start from a write-back too, and a successful one records a
 * fingerprint that later tells whether anything is unsaved.
 */
#include "app/annotate/marked_events_actions.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "annotate/annotation_fingerprint.h"
#include "annotate/bitwise_flags_file.h"
#include "annotate/global_marked_events.h"
#include "annotate/marked_events.h"
#include "app/common/view_requests.h"
#include "app/common/workbench.h"
#include "app/common/file_reports.h"
#include "export/save_inputs.h"
#include "app/load/time_base.h"
#include "platform/paths.h"
#include "app/annotate/split_annotations.h"
#include "app/common/long_step.h"
#include "controls/control_access.h"
#include "frame/trace_planes.h"
#include "vis/trace_data.h"
#include "controls/control_groups.h"
#include "controls/control_names.h"
#include "platform/fresh_file.h"

namespace vekt {

namespace {

// The three boxes that show the current marked-event value (this page, the behaviour builder, the
// bookmarks page).
constexpr ControlId value_boxes[] = {ctl::marked_events_category_value_tb, ctl::expression_build_marked_events_category_value_tb,
                                       ctl::bookmarks_me_value_tb};

// The size test guards the channel pointers handed out below: with a sample count but too little
// graph data, a span over a channel would run past the buffer.
bool split_loaded(const Workbench& wb) {
    const ChannelStore& s = wb.store;
    return s.target_events > 0 &&
           s.graph_data.size() >= static_cast<std::size_t>(number_of_channels) * static_cast<std::size_t>(s.target_events);
}

// An empty span when no split is loaded, so filling or looping over the whole channel does
// nothing. Code that adds offsets to begin() must check for a split first, as
// marked_events_white_line_range does.
std::span<std::int32_t> marks_channel(Workbench& wb) {
    if (!split_loaded(wb)) return {};
    return {wb.store.channel(ch::marked_events), static_cast<std::size_t>(wb.store.target_events)};
}

std::span<std::int32_t> flags_channel(Workbench& wb) {
    if (!split_loaded(wb)) return {};
    return {wb.store.channel(ch::bitwise), static_cast<std::size_t>(wb.store.target_events)};
}

std::span<std::uint8_t> marks_global(Workbench& wb) { return wb.store.marked_events_global; }

// The whole-file flags, given memory on first use (zeros = no flag set anywhere yet).
std::span<std::uint16_t> flags_global(Workbench& wb) {
    // The array only grows here, to one entry per sample of the whole-file marks, and flags
    // already set are kept. The returned span is invalid once the vector is resized again.
    std::vector<std::uint16_t>& g = wb.whole.global_bitwise_matrix;
    const std::size_t n = wb.store.marked_events_global.size();
    if (g.size() < n) g.resize(n, 0);
    return g;
}

// When the split is not tied to the file, write-back and reload do nothing and the actions here
// that check this leave the whole-file arrays alone.
bool tied_to_whole_file(const Workbench& wb) { return !wb.exporting.load_and_split_by_day_max_events; }

// The flag layers the user sets: those above the layers the data file brings.
std::uint16_t user_flag_layers(const Workbench& wb) {
    // With 3 embedded layers, (1 << 3) - 1 is 7 and the mask is 0xFFF8, so layers 4 to 16 belong
    // to the user. With 16 embedded layers the mask is 0 and no layer does.
    const int embedded = std::clamp(wb.time.combined_analogue_local, 0, 16);
    return static_cast<std::uint16_t>(0xFFFF & ~((1u << embedded) - 1));
}

// A whole number from a box; `fallback` when it is unparsable or outside lo..hi. The value used
// is written back into the box.
int box_value(Workbench& wb, ControlId box, int fallback, int lo, int hi) {
    // A number out of range is replaced by the fallback, not moved to the nearest bound: 12 in a
    // 0..9 box with fallback 1 becomes 1, not 9.
    int v = control_int_or(wb.controls, box, fallback);
    if (v < lo || v > hi) v = fallback;
    wb.controls.set_text(box, std::to_string(v));
    return v;
}

// Passed as lo and hi, these two bounds let every int through, so the range test in box_value
// never replaces a number and any further checks are up to the caller.
constexpr int any_low = std::numeric_limits<int>::min();
constexpr int any_high = std::numeric_limits<int>::max();

void say(Workbench& wb, const std::string& text) { wb.prompts().message(text); }

// Builds the name from the file-name box, the kind, the export counter and the extension: "run"
// and "4" give "run_global_marked_events_4.gme". `shown` receives the bare name for the overwrite
// question, the return value the path in the chosen folder.
std::string export_path(const Workbench& wb, const std::string& kind, const std::string& ext, std::string& shown) {
    const std::string name = control_text(wb.controls, ctl::split_filename);
    const std::string counter = control_text(wb.controls, ctl::split_counter);
    shown = safe_name_part(name + kind + counter + ext);
    return join_in_folder(control_text(wb.controls, ctl::textBox3), shown);
}

// The error_code overload does not throw; a path that cannot be examined counts as not existing.
bool exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

}  // namespace

// The sliders hold offsets from the left edge of the window, in either order. With the edge at
// 1000 and sliders at 250 and 40, a is 1040 and b is 1250. Both are inclusive sample indices
// within the split, clamped to its ends. On false, a and b are left as they were.
bool marked_events_white_line_range(const Workbench& wb, std::int64_t& a, std::int64_t& b) {
    if (!split_loaded(wb)) return false;
    const TraceWindow& w = wb.traces.window;
    const std::int64_t last = wb.store.target_events - 1;
    a = std::clamp<std::int64_t>(w.Left_extreme_value + std::min(w.values_slider_value, w.values2_slider_value), 0, last);
    b = std::clamp<std::int64_t>(w.Left_extreme_value + std::max(w.values_slider_value, w.values2_slider_value), 0, last);
    return true;
}

// Must come before any read or change of the whole-file arrays, or they lack the edits made in the
// split since the last write-back.
void marked_events_write_back(Workbench& wb) {
    if (tied_to_whole_file(wb)) write_back_split_annotations(wb);
}

// The counterpart of the write-back, for after a change to the whole-file arrays. It overwrites
// the split's copy, so edits that were not written back beforehand are lost.
void marked_events_reload(Workbench& wb) {
    if (tied_to_whole_file(wb) && split_loaded(wb)) copy_split_annotations_in(wb, 1);
}

// Every change to the marks ends here. The cached runs are dropped even with no split loaded,
// while the transfer to the drawn data needs the channel to exist.
void refresh_marked_events(Workbench& wb) {
    invalidate_marked_event_runs(wb.traces);
    if (split_loaded(wb)) {
        _3d_2d_marked_events_graph_data_transfer(wb.traces, wb.store);
        request_view(wb, ViewRequest::MarkedEventShares);
    }
    // The whole-file shares count their own copy of the marks: it follows the whole-file array.
    MarkedEventShares& sh = wb.traces.shares;
    // An empty copy is left empty, as nothing has asked for whole-file shares yet. The copy takes
    // the array as it stands, so edits made only in the split's channel appear in it after a
    // write-back.
    if (!sh.marked_events_global.empty() && tied_to_whole_file(wb)) {
        const auto& g = wb.store.marked_events_global;
        sh.marked_events_global.assign(g.begin(), g.end());
    }
    wb.requests.redraw_screen = 1;
}

// The flags' counterpart of refresh_marked_events, to be called once the split's flag channel
// holds the new values.
void refresh_bitwise_flags(Workbench& wb) {
    if (split_loaded(wb)) transfer_graph_data_to_double_bitwise(wb.vis.trace_planes, wb.store);
    wb.requests.redraw_screen = 1;
}

// The first box decides and the others are made to match it. 0 is accepted, and marking with it
// erases; anything outside 0..9 becomes 1.
int current_marked_event_value(Workbench& wb) {
    const int v = box_value(wb, value_boxes[0], 1, 0, 9);
    for (ControlId other : value_boxes) wb.controls.set_text(other, std::to_string(v));
    wb.marks.marked_event_value = v;
    return v;
}

// Here the box just edited decides, whichever of the three it is. It takes part in the loop as
// well, so a typed 12 is turned into 1 there too, while boxes already showing the text are not set
// again.
void marked_event_value_box_changed(Workbench& wb, ControlId box) {
    int v = control_int_or(wb.controls, box, 1);
    if (v < 0 || v > 9) v = 1;
    wb.marks.marked_event_value = v;
    const std::string text = std::to_string(v);
    for (ControlId name : value_boxes)
        if (wb.controls.text(name) != text) wb.controls.set_text(name, text);
}

// The value is read before the range is checked, so the boxes are put in order even with no split
// loaded.
void manual_create_marked_events_selected(Workbench& wb) {
    const int v = current_marked_event_value(wb);
    std::int64_t a = 0, b = 0;
    if (!marked_events_white_line_range(wb, a, b)) return;
    std::span<std::int32_t> ch = marks_channel(wb);
    // b is the last sample to mark, hence the + 1 for the end iterator: a = 10 and b = 12 mark
    // three samples.
    std::fill(ch.begin() + a, ch.begin() + b + 1, v);
    refresh_marked_events(wb);
    request_view(wb, ViewRequest::RebuildAfterMarkedEvents);
}

// The coverage is counted on the whole-file array, so start and stop are positions in that array,
// and the write-back makes the count include fresh edits in the split.
void hist_of_marked_events(Workbench& wb, std::int64_t start, std::int64_t stop) {
    marked_events_write_back(wb);
    wb.marks.hist_of_marked_events_split = marked_event_coverage(wb.store.marked_events_global, start, stop);
}

// Copies the label boxes into the array that the export writes. marked_event_label_boxes needs at
// least as many entries as there are labels.
void update_ME_label_array(Workbench& wb) {
    for (std::size_t k = 0; k < wb.marks.MarkedEvents_labels.size(); ++k)
        wb.marks.MarkedEvents_labels[k] = control_text(wb.controls, marked_event_label_boxes[k]);
}

// ---- Clearing and marking ----------------------------------------------------------------------

void clear_all_marked_events_Click(Workbench& wb) {
    // Both copies are zeroed directly, so neither a write-back nor a reload is needed. A split not
    // tied to the file is cleared on its own.
    std::span<std::int32_t> ch = marks_channel(wb);
    std::fill(ch.begin(), ch.end(), 0);
    if (tied_to_whole_file(wb)) std::fill(wb.store.marked_events_global.begin(), wb.store.marked_events_global.end(), 0);
    refresh_marked_events(wb);
}

// Changes the split's channel alone; the cleared stretch reaches the whole-file array with the
// next write-back.
void clear_marked_events_white_lines_Click(Workbench& wb) {
    std::int64_t a = 0, b = 0;
    if (!marked_events_white_line_range(wb, a, b)) return;
    std::span<std::int32_t> ch = marks_channel(wb);
    std::fill(ch.begin() + a, ch.begin() + b + 1, 0);
    refresh_marked_events(wb);
}

// The value is cleared from each copy in turn, which spares a reload. With no split loaded the
// channel is empty and its range runs from 0 to -1.
void clear_all_marked_events_value_Click(Workbench& wb) {
    const int v = box_value(wb, ctl::expression_build_clear_all_marked_events_value_tb, 1, any_low, any_high);
    marked_events_write_back(wb);
    std::span<std::int32_t> ch = marks_channel(wb);
    clear_marked_value(ch, 0, static_cast<std::int64_t>(ch.size()) - 1, v);
    if (tied_to_whole_file(wb))
        clear_marked_value(marks_global(wb), 0, static_cast<std::int64_t>(wb.store.marked_events_global.size()) - 1, v);
    refresh_marked_events(wb);
}

// The number is read first, so its box is corrected even when there is no range to clear.
void clear_marked_events_value_white_lines_Click(Workbench& wb) {
    const int v = box_value(wb, ctl::expression_build_clear_marked_events_value_tb, 1, any_low, any_high);
    std::int64_t a = 0, b = 0;
    if (!marked_events_white_line_range(wb, a, b)) return;
    clear_marked_value(marks_channel(wb), a, b, v);
    refresh_marked_events(wb);
}

void merge_marked_events_Click(Workbench& wb) {
    const int v = current_marked_event_value(wb);
    const int gap = box_value(wb, ctl::expression_build_marked_events_merge_tb, 1, any_low, any_high);
    if (!split_loaded(wb)) return;
    bool whole = false;
    // While the raw flag is set the question is not asked, and the merge stays between the white
    // lines.
    if (!wb.input.flags.raw)
        whole = wb.prompts().ask_yes_no("Global merge of Marked Events (Yes) or just between the mouse white lines (No)?",
                                        "Global merge of Marked Events?") == Answer::Yes;
    // A Yes counts only for a split tied to the file; otherwise the merge falls through to the
    // range between the white lines.
    if (whole && tied_to_whole_file(wb)) {
        marked_events_write_back(wb);
        merge_marked_events(marks_global(wb), 0, static_cast<std::int64_t>(wb.store.marked_events_global.size()) - 1, v, gap);
        marked_events_reload(wb);
    } else {
        // A split is known to be loaded at this point, so the range is always filled in and its
        // result needs no check.
        std::int64_t a = 0, b = 0;
        marked_events_white_line_range(wb, a, b);
        merge_marked_events(marks_channel(wb), a, b, v, gap);
    }
    refresh_marked_events(wb);
}

// X and Y count samples from 1, across the whole file. The checks run in order and the first that
// fails gives its message, with nothing changed by then except the boxes.
void mark_global_events_xyz_Click(Workbench& wb) {
    const int x = box_value(wb, ctl::mark_global_events_xyz_tbx, 1, any_low, any_high);
    const int y = box_value(wb, ctl::mark_global_events_xyz_tby, 1, any_low, any_high);
    const int z = box_value(wb, ctl::mark_global_events_xyz_tbz, 1, any_low, any_high);
    const std::int64_t total = wb.split.total_events;
    if (x > y) return say(wb, "Please ensure that X < Y");
    if (x == y) return say(wb, "Please ensure that X is not the same as Y");
    if (x < 1 || y < 1) return say(wb, "Please ensure your values are both > 0");
    if (x > total || y > total)
        return say(wb, "Please ensure your values are both <= total events within the file (" + std::to_string(total) + ")");
    if (z < 1 || z > 9) return say(wb, "Please ensure that the Marked Events value is 1-9");
    marked_events_write_back(wb);
    auto& g = wb.store.marked_events_global;
    // With X = 5 and Y = 8 the loop marks indices 4, 5 and 6, and stops before index Y - 1. The
    // minimum keeps it inside the array when that is shorter than the file's sample count.
    const std::int64_t last = std::min<std::int64_t>(y - 1, static_cast<std::int64_t>(g.size()));
    for (std::int64_t i = x - 1; i < last; ++i) g[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(z);
    marked_events_reload(wb);
    refresh_marked_events(wb);
}

// ---- Clearing by band width --------------------------------------------------------------------

namespace {

struct ProximityBoxes {
    ControlId value_box;
    ControlId width_box;
};

// The value Y (1..9) and width X (at least 1) of a band-width clearing; false (the value box
// reset to 1) when Y is not a marked-event class.
bool proximity_settings(Workbench& wb, const ProximityBoxes& p, int& value, std::int64_t& width) {
    // The fallback 0 lies outside 1..9, so text that is no number is turned away in the same way
    // as a number out of range.
    value = control_int_or(wb.controls, p.value_box, 0);
    if (value < 1 || value > 9) {
        wb.controls.set_text(p.value_box, "1");
        return false;
    }
    // Unlike the value, a bad width does not stop the action: 0, a negative number or unreadable
    // text becomes 1 and is shown in the box.
    int x = control_int_or(wb.controls, p.width_box, 1);
    if (x < 1) x = 1;
    wb.controls.set_text(p.width_box, std::to_string(x));
    width = x;
    return true;
}

}  // namespace

// Works on the split's channel first and writes back afterwards, so the whole-file array already
// holds the result when the refresh copies it for the shares.
void clear_me_proximity_white_lines_Click(Workbench& wb) {
    int value = 0;
    std::int64_t width = 0;
    if (!proximity_settings(wb, {ctl::clear_me_white_lines_proximity_me_val_tb, ctl::clear_me_white_lines_proximity_tb}, value,
                            width))
        return;
    std::int64_t a = 0, b = 0;
    if (!marked_events_white_line_range(wb, a, b)) return;
    clear_marked_runs_by_width(marks_channel(wb), a, b, value, width, wb.marks.band_width_less);
    marked_events_write_back(wb);
    refresh_marked_events(wb);
}

// Whole-file order: write back, clear, reload. The settings are checked before the tie to the
// file, so the boxes are corrected in either case.
void clear_me_proximity_whole_file_Click(Workbench& wb) {
    int value = 0;
    std::int64_t width = 0;
    if (!proximity_settings(wb, {ctl::clear_me_whole_file_proximity_me_val_tb, ctl::clear_me_whole_file_proximity_tb}, value, width))
        return;
    if (!tied_to_whole_file(wb)) return;
    marked_events_write_back(wb);
    // The length is held to the smaller of the sample count and the array size, and below to 0.
    // Without that, first() could reach past the array, and a negative count would turn into a
    // huge unsigned one.
    const std::int64_t n = std::min<std::int64_t>(wb.split.total_events, static_cast<std::int64_t>(wb.store.marked_events_global.size()));
    clear_marked_runs_by_width(marks_global(wb).first(static_cast<std::size_t>(std::max<std::int64_t>(n, 0))), 0, n, value,
                               width, wb.marks.band_width_less);
    marked_events_reload(wb);
    refresh_marked_events(wb);
}

// The flag steers both band-width clearings, so the two captions must change with it or the
// buttons would announce the opposite of what they do.
void set_band_width_mode(Workbench& wb, bool less) {
    wb.marks.band_width_less = less;
    ControlModel& c = wb.controls;
    const char* word = less ? "less" : "greater";
    set_control_text(c, ctl::clear_me_white_lines_proximity_button,
                std::string("Clear Marked Events between white lines with band-width ") + word + " than X of ME value Y");
    set_control_text(c, ctl::clear_me_whole_file_proximity_button,
                std::string("Clear Marked Events whole file with band-width ") + word + " than X of ME value Y");
}

// ---- Banding -----------------------------------------------------------------------------------

namespace {

// Each box is read with fallback 1 and without a range limit, so zero and negative numbers reach
// band_marked_events unchanged.
BandSettings band_settings(Workbench& wb) {
    BandSettings s;
    s.a_value = box_value(wb, ctl::marked_events_banding_panel_ame_tb, 1, any_low, any_high);
    s.b_value = box_value(wb, ctl::marked_events_banding_panel_bme_tb, 1, any_low, any_high);
    s.c_value = box_value(wb, ctl::marked_events_banding_panel_cme_tb, 1, any_low, any_high);
    s.a_width = box_value(wb, ctl::marked_events_banding_panel_a_tb, 1, any_low, any_high);
    s.b_width = box_value(wb, ctl::marked_events_banding_panel_b_tb, 1, any_low, any_high);
    s.c_width = box_value(wb, ctl::marked_events_banding_panel_c_tb, 1, any_low, any_high);
    s.conflict_value = box_value(wb, ctl::marked_events_banding_conflict_tb, 1, any_low, any_high);
    return s;
}

}  // namespace

void banding_white_lines_Click(Workbench& wb) {
    const BandSettings s = band_settings(wb);
    std::int64_t a = 0, b = 0;
    if (!marked_events_white_line_range(wb, a, b)) return;
    band_marked_events(marks_channel(wb), a, b - 1, s, true);
    refresh_marked_events(wb);
}

// Bands the split's channel from its first to its last sample. Nothing is written back here; that
// happens with the next action that needs the whole-file array.
void banding_split_Click(Workbench& wb) {
    const BandSettings s = band_settings(wb);
    std::span<std::int32_t> ch = marks_channel(wb);
    band_marked_events(ch, 0, static_cast<std::int64_t>(ch.size()) - 1, s, false);
    refresh_marked_events(wb);
}

void banding_whole_file_Click(Workbench& wb) {
    const BandSettings s = band_settings(wb);
    if (!tied_to_whole_file(wb)) return;
    marked_events_write_back(wb);
    const auto n = static_cast<std::int64_t>(wb.store.marked_events_global.size());
    // The last index is one below the smaller of array size and sample count, so entries beyond
    // the file's samples take no part.
    band_marked_events(marks_global(wb), 0, std::min(n, wb.split.total_events) - 1, s, false);
    marked_events_reload(wb);
    refresh_marked_events(wb);
}

// ---- Flags -------------------------------------------------------------------------------------

void bitwise_send_me_button_actual(Workbench& wb) {
    const int layer = box_value(wb, ctl::bitwise_send_val_tb, 1, 1, 16);
    const int value = box_value(wb, ctl::bitwise_marked_event_tb, 1, 1, 16);
    const int embedded = std::clamp(wb.time.combined_analogue_local, 0, 16);
    // Embedded layers are the lowest ones: with 4 of them, layers 1 to 4 are refused and layer 5,
    // stored in bit 4, is the first that can be written.
    if (layer <= embedded) {
        say(wb, "Cannot transfer Marked Events over the top of embedded Bitwise data layers (layers 1 - " +
                    std::to_string(embedded) + ")");
        return;
    }
    if (!tied_to_whole_file(wb)) return;
    // The transfer reads the whole-file marks, so marks just made in the split must get there
    // first. The reload afterwards brings the new flags into the split, where the refresh picks
    // them up.
    marked_events_write_back(wb);
    send_marks_to_flag_layer(wb.store.marked_events_global, flags_global(wb), layer, value,
                             control_checked(wb.controls, ctl::bitwise_send_merge_cb));
    marked_events_reload(wb);
    refresh_bitwise_flags(wb);
}

void bitwise_clear_bit_Click(Workbench& wb) {
    // The fallback 0 fails the check below, so unreadable text gets the same message as a layer
    // out of range.
    const int layer = control_int_or(wb.controls, ctl::bitwise_clear_bit_tb, 0);
    const int embedded = std::clamp(wb.time.combined_analogue_local, 0, 16);
    if (layer < 1 || layer > 16 || layer <= embedded) {
        wb.controls.set_text(ctl::bitwise_clear_bit_tb, "1");
        say(wb, "Bitwise bit out of range (1 - 16) or trying to clear embedded bitwise data layers");
        return;
    }
    marked_events_write_back(wb);
    // An empty matrix means no flag has been set yet, so it is not given memory just to clear a
    // layer.
    if (tied_to_whole_file(wb) && !wb.whole.global_bitwise_matrix.empty()) clear_flag_layer(wb.whole.global_bitwise_matrix, layer);
    // Layer 3 sits in bit 2: 1 << 2 is 4, and its complement keeps every bit except that one.
    const std::int32_t keep = ~(std::int32_t{1} << (layer - 1));
    // The split's flags are cleared directly as well, because the reload does nothing for a split
    // not tied to the file.
    for (std::int32_t& f : flags_channel(wb)) f &= keep;
    marked_events_reload(wb);
    refresh_bitwise_flags(wb);
}

// ---- Files -------------------------------------------------------------------------------------

namespace {

// "Export Global Marked Events" off the window thread: the whole file's marks (a copy taken when
// the button was pressed) into the ".gme" file and, with "Omit column header labels", the listing
// of every sample beside it. Both go to ".part" files first and take their names once both are
// whole, so a stopped or failed export leaves no file behind and an existing file stays as it was.
// The save bar follows the listing; "Stop export" ends the step at its next stretch.
class GlobalMarkedEventsExport final : public LongStep {
public:
    // The parameter `values` is moved from, so the fingerprint must be taken from the member
    // values_.
    GlobalMarkedEventsExport(std::vector<std::uint8_t> values, const std::array<std::string, 9>& labels, std::int64_t total,
                             std::string gme, std::string csv)
        : values_(std::move(values)), labels_(labels), total_(total), gme_(std::move(gme)), csv_(std::move(csv)),
          fingerprint_(marks_fingerprint(values_)) {}

    // Works on the step's own members and never on the Workbench, so the marks can be edited
    // meanwhile. Each failure sets error_, discards the parts and returns with ended_ still false.
    void run() override {
        report();
        std::string error;
        if (!write_global_marked_events(part_path(gme_), values_, labels_, error)) {
            // The user knows the file by its own name, not by its ".part".
            error_ = error;
            const std::string part = part_path(gme_);
            // The replacement depends on the message containing the exact part path; if it does
            // not, the message stays as it is.
            if (const auto at = error_.find(part); at != std::string::npos) error_.replace(at, part.size(), gme_);
            drop_parts();
            return;
        }
        // False means either a failure with error_ set or a stop with error_ empty, and finish
        // tells the two apart by that.
        if (!csv_.empty() && !write_listing()) {
            drop_parts();
            return;
        }
        // The listing takes its name first, an earlier listing of that name set aside until the
        // ".gme" has taken its own: when either cannot, the earlier files stay as they were.
        const std::string aside = csv_ + ".earlier";
        std::error_code missing;  // a listing not there yet is no error
        const bool had_listing = !csv_.empty() && std::filesystem::is_regular_file(csv_, missing);
        std::error_code ec;
        if (had_listing) std::filesystem::rename(csv_, aside, ec);
        // If the earlier listing could not be set aside, the test ends there and the new one is
        // not committed over it. commit_part reports success as 0.
        if (ec || (!csv_.empty() && commit_part(csv_) != 0)) {
            error_ = "Unable to write " + csv_;
            put_back(had_listing, aside);
            drop_parts();
            return;
        }
        if (commit_part(gme_) != 0) {
            error_ = "Unable to write " + gme_;
            // By now the new listing already has its final name, so it is removed before the
            // earlier one can return to that name.
            if (!csv_.empty()) std::filesystem::remove(csv_, ec);
            put_back(had_listing, aside);
            drop_parts();
            return;
        }
        // The earlier listing is given up only here, once both new files are in place.
        if (had_listing) std::filesystem::remove(aside, ec);
        percent_ = 100;
        // Set last, as the one sign of success that finish goes by.
        ended_ = true;
    }

    // The percent is atomic because run updates it on another thread while this reads it.
    void show(Workbench& wb) override { set_control_value(wb.controls, ctl::save_data_progress_bar, percent_.load()); }

    void finish(Workbench& wb) override {
        // The button goes away whatever the outcome, as there is no longer a step to stop.
        set_control_visible(wb.controls, ctl::stop_export_button, false);
        if (!ended_) {
            set_control_value(wb.controls, ctl::save_data_progress_bar, 0);
            say(wb, error_.empty() ? "Marked events export stopped: " + gme_ + " was not written." : error_);
            return;
        }
        // This is the fingerprint of the copy that was written, not of the present marks. Marks
        // changed while the export ran therefore still count as unsaved.
        wb.marks.saved_marks_fingerprint = fingerprint_;
        report_files_created(wb, gme_);
        raise_export_counter(wb);
    }

private:
    // The earlier listing set aside goes back under its own name.
    void put_back(bool had_listing, const std::string& aside) const {
        // If nothing lies under the set-aside name, there is nothing to restore and the call has
        // no effect.
        std::error_code ec;
        if (had_listing && std::filesystem::exists(aside, ec)) std::filesystem::rename(aside, csv_, ec);
    }

    // Discards both parts whichever step failed. The listing is skipped when none was asked for,
    // as its path is then empty.
    void drop_parts() const {
        discard_part(gme_);
        if (!csv_.empty()) discard_part(csv_);
    }

    // The listing a stretch of samples at a time; false when stopped or unwritable.
    bool write_listing() {
        // The unique_ptr closes the file on every early return, so the part is closed by the time
        // run discards it.
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(fopen_fresh_file(part_path(csv_)), &std::fclose);
        if (!f) {
            error_ = "Unable to create " + csv_;
            return false;
        }
        constexpr std::size_t stretch = std::size_t{1} << 16;
        // The head goes out together with the first stretch. The loop tests for the end after
        // writing, so an empty array still yields a listing with its head.
        std::string text = marked_events_listing_head(values_, labels_, total_);
        for (std::size_t from = 0;; from += stretch) {
            append_marked_events_lines(text, values_, from, from + stretch);
            if (std::fwrite(text.data(), 1, text.size(), f.get()) != text.size()) {
                error_ = "Unable to write " + csv_;
                return false;
            }
            text.clear();
            // With 100000 samples the stretches end at 65536 and 131072; the second is past the
            // end and finishes the loop.
            if (from + stretch >= values_.size()) break;
            // After the first of those stretches this gives 99 * 65536 / 100000 = 64. The factor
            // 99 keeps the bar short of 100 until both files have their names.
            const int percent = static_cast<int>(99 * (from + stretch) / values_.size());
            // exchange returns the previous percent, so a report is made only when the whole
            // number has changed, not for each stretch.
            if (percent != percent_.exchange(percent)) report();
            if (stopped()) return false;
        }
        // release() comes first so that the unique_ptr does not close the file a second time. The
        // result matters because buffered text may fail to reach the disk only at closing.
        if (std::fclose(f.release()) != 0) {
            error_ = "Unable to write " + csv_;
            return false;
        }
        // The last look at a stop request; after this, run names both files without checking
        // again.
        return !stopped();
    }

    // Must stay declared ahead of fingerprint_: members are initialised in declaration order, and
    // the fingerprint is computed from this vector.
    const std::vector<std::uint8_t> values_;
    const std::array<std::string, 9> labels_;
    const std::int64_t total_;
    const std::string gme_, csv_;
    const std::uint64_t fingerprint_;  // of the marks written
    std::atomic<int> percent_{0};
    // A plain string without a lock, so it may be read by finish only after run has returned.
    std::string error_;
    std::atomic<bool> ended_{false};
};

}  // namespace

void global_marked_events_export_actual(Workbench& wb) {
    // One long step at a time: a second would share the progress bar and the stop button with the
    // first.
    if (wb.loop.long_step) return say(wb, "An export is running; press \"Stop export\" to end it first.");
    // The marks and the labels are brought up to date before they are copied for the step; later
    // edits do not reach the file being written.
    marked_events_write_back(wb);
    update_ME_label_array(wb);
    std::string shown;
    const std::string path = export_path(wb, "_global_marked_events_", ".gme", shown);
    if (exists(path) && wb.prompts().ask_yes_no("Overwrite existing global marked events file? " + shown, "Overwrite?") ==
                            Answer::No)
        return;
    const auto& g = wb.store.marked_events_global;
    const bool listing = control_checked(wb.controls, ctl::save_omit_headers_cb);
    ControlModel& c = wb.controls;
    set_control_value(c, ctl::save_data_progress_bar, 0);
    set_control_visible(c, ctl::stop_export_button, true);
    set_control_enabled(c, ctl::stop_export_button, true);
    // The step receives its own copy of the marks. The listing's path swaps the four characters
    // ".gme" for ".csv", so the extension given to export_path must keep that length; an empty
    // path means no listing.
    start_long_step(wb, std::make_shared<GlobalMarkedEventsExport>(std::vector<std::uint8_t>(g.begin(), g.end()),
                                                                   wb.marks.MarkedEvents_labels, wb.split.total_events, path,
                                                                   listing ? path.substr(0, path.size() - 4) + ".csv" : ""));
}

void load_global_marked_events_actual(Workbench& wb) {
    const FileChoice choice =
        wb.platform.files->open_file("Load Global Marked Events", {"Global Marked Events files (*.gme)"}, paths::home_folder());
    if (!choice.accepted) {
        refresh_marked_events(wb);
        return;
    }
    // The chosen path is not put in the data-file box: the next "Load data" must open the data.
    const GlobalMarkedEventsFile f = read_global_marked_events(choice.path);
    if (!f.ok) {
        say(wb, "The marked events file cannot be read: " + f.error);
        refresh_marked_events(wb);
        return;
    }
    // Bounded by both sizes, so a file with fewer labels leaves the remaining ones as they are.
    for (std::size_t k = 0; k < f.labels.size() && k < wb.marks.MarkedEvents_labels.size(); ++k) {
        wb.marks.MarkedEvents_labels[k] = f.labels[k];
        set_control_text(wb.controls, marked_event_label_boxes[k], f.labels[k]);
    }
    auto& g = wb.store.marked_events_global;
    // A shorter file is accepted, and samples beyond its end keep their marks. The test also keeps
    // g[i] within bounds in the merge below.
    if (f.values.size() > g.size()) {
        say(wb, "Marked events file larger than the current data file");
        refresh_marked_events(wb);
        return;
    }
    const bool overwrite =
        wb.prompts().ask_yes_no("Merge (+overwrite) existing Marked Events (incoming Marked Events > 0 will overwrite existing "
                                "Marked Events)? (If NO selected, then only existing Marked Events with value = 0 will be "
                                "overwritten)",
                                "Overwrite Existing Marked Events?") == Answer::Yes;
    // The merge must see the split's latest edits, both to judge which samples are still 0 and
    // because the reload below replaces the split's marks.
    marked_events_write_back(wb);
    // Marks read into a file without any are that file's marks: already saved.
    const bool none_before = wb.marks.saved_marks_fingerprint == 0 && marks_fingerprint(g) == 0;
    // An incoming 0 never erases. Where the file has 5 and the sample holds 2, Yes gives 5 and No
    // keeps 2; a sample holding 0 takes the 5 either way.
    for (std::size_t i = 0; i < f.values.size(); ++i) {
        const std::uint8_t in = f.values[i];
        if (in > 0 && (overwrite || g[i] == 0)) g[i] = in;
    }
    // If there were marks before, the saved fingerprint is left alone, so a mixture of old and
    // loaded marks can still count as unsaved.
    if (none_before) wb.marks.saved_marks_fingerprint = marks_fingerprint(g);
    marked_events_reload(wb);
    refresh_marked_events(wb);
}

void export_global_bitwise_actual(Workbench& wb) {
    // Unlike the marks, the flags are written within this call, so no copy is needed and the
    // result is known on return.
    marked_events_write_back(wb);
    std::string shown;
    const std::string path = export_path(wb, "_global_bitwise_events_", ".gbw", shown);
    if (exists(path) && wb.prompts().ask_yes_no("Overwrite existing global bitwise events file? " + shown, "Overwrite?") ==
                            Answer::No)
        return;
    std::string error;
    if (!write_global_bitwise(path, flags_global(wb), error)) return say(wb, error);
    // Only the user's layers enter the fingerprint, since the embedded ones come with the data
    // file and are not the user's to save.
    wb.marks.saved_flags_fingerprint = flags_fingerprint(flags_global(wb), user_flag_layers(wb));
    report_files_created(wb, path);
    // Raised only after a successful write, so a failed or declined export keeps its number for
    // the next try.
    raise_export_counter(wb);
}

void load_global_bitwise_actual(Workbench& wb) {
    ControlModel& c = wb.controls;
    // Ticked before the dialog opens, so the flag display stays on even when the dialog is
    // cancelled.
    c.set_checked(ctl::graph_bitwise_cb, true);
    c.set_checked(ctl::disp_bitwise, true);
    const FileChoice choice = wb.platform.files->open_file("Load Global Bitwise matrix", {"Global Bitwise Events files (*.gbw)"},
                                                           paths::home_folder());
    if (!choice.accepted) return;
    const GlobalBitwiseFile f = read_global_bitwise(choice.path);
    if (!f.ok) return say(wb, "The bitwise file cannot be read: " + f.error);
    if (f.flags.size() > wb.store.marked_events_global.size()) return say(wb, "Bitwise file larger than the current data file");
    if (!tied_to_whole_file(wb)) return;
    const int embedded = std::clamp(wb.time.combined_analogue_local, 0, 16);
    marked_events_write_back(wb);
    std::span<std::uint16_t> g = flags_global(wb);
    const auto user = static_cast<std::uint16_t>(0xFFFF & ~((1u << embedded) - 1));
    // The loop covers the whole array, not just the file's length: samples beyond the file's end
    // get 0, which clears their user layers.
    for (std::size_t i = 0; i < g.size(); ++i) {
        const std::uint16_t in = i < f.flags.size() ? f.flags[i] : 0;
        // Replaces the user layers and keeps the embedded ones. With 4 embedded layers, 0x0013 in
        // memory and 0x0025 in the file give 0x0003 | 0x0020 = 0x0023.
        g[i] = static_cast<std::uint16_t>((g[i] & ~user) | (in & user));
    }
    // The user layers now hold exactly the file's.
    wb.marks.saved_flags_fingerprint = flags_fingerprint(g, user);
    marked_events_reload(wb);
    refresh_bitwise_flags(wb);
}

// Asking has a side effect: the split's edits are written back first, so that unsaved changes
// there are counted.
std::uint64_t current_marks_fingerprint(Workbench& wb) {
    marked_events_write_back(wb);
    return marks_fingerprint(marks_global(wb));
}

// Reads the matrix directly rather than through flags_global, so the question itself does not
// allocate whole-file flags.
std::uint64_t current_flags_fingerprint(Workbench& wb) {
    marked_events_write_back(wb);
    return flags_fingerprint(wb.whole.global_bitwise_matrix, user_flag_layers(wb));
}

}  // namespace vekt
