// The cytometry pages as the window runs them. Channel 0 carries the counter's pulses (value /
// 4096 against the thresholds) and channel 76 marks the counted cells; the light channels are
// 125-128, measured as dips below 0 when a match runs.
#include "app/instruments/cyto_actions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "app/common/control_areas.h"
#include "app/common/trace.h"
#include "app/common/file_reports.h"
#include "app/common/workbench.h"
#include "app/instruments/instruments_state.h"
#include "channels/cytometry.h"
#include "controls/control_access.h"
#include "controls/control_names.h"
#include "export/gps_export.h"
#include "export/save_inputs.h"
#include "platform/paths.h"

namespace vekt {

namespace {

// Registers the cytometry controls and runs their handlers on the loaded split. Handlers read
// their settings from the control model when clicked, work on channels of the store, and keep
// results in the `CytometryState` that `cyto` returns, so one click can build on another. Loading
// the models leaves their features there, and running a match compares them with the cells
// measured in one light channel. Counting and matching share the thresholds of `counter_settings`.
// Results go back to text boxes, lists, the console and CSV files, and an existing file is
// replaced only after a yes.
constexpr const char* kCytoPage = "Cyto";
constexpr const char* kPeakPage = "Peak Det";
constexpr const char* kModelPage = "Load models";
constexpr int kCellMarkers = 76;
constexpr int kFirstLight = 125;   // "Cyto 1" .. channel 128
constexpr int kFirstFlyWire = 104;  // the smoothed fly-wire channels "Reset channels" copies
constexpr int kHeading = 133;
constexpr int kLime = 0x00FF00;  // the models are in
const char* const kModelFile = "Cyto_model_data.csv";

// The index here is also the index into `cyto_offset_val` and the number in the caption less one,
// so the order must stay.
const ControlId kOffsetBoxes[4] = {ctl::cyto_ch0_offset_tb, ctl::cyto_ch1_offset_tb, ctl::cyto_ch2_offset_tb,
                                   ctl::cyto_ch3_offset_tb};

void console(Workbench& wb, const std::string& line) {
    if (wb.platform.console != nullptr) wb.platform.console->write_line(line);
}

// Gate for the handlers that index channel samples. The loop must be running, the split must have
// samples and the channel memory must exist. On false the user has already been told, so callers
// just return.
bool data_loaded(Workbench& wb) {
    if (wb.loop.phase == LoopPhase::Running && wb.store.target_events > 0 && !wb.store.graph_data.empty()) return true;
    wb.prompts().message("Please load a data file first.");
    return false;
}

CytometryState& cyto(Workbench& wb) { return instruments(wb).cyto; }

// The fallbacks 2, 2 and 150 repeat the initial texts given in `add_cyto_controls`; change both
// together, or an unreadable box will count with other settings than a fresh one.
CellCountSettings counter_settings(const Workbench& wb) {
    const ControlModel& c = wb.controls;
    return {control_int_or(c, ctl::cell_start_threshold, 2), control_int_or(c, ctl::cell_stop_threshold, 2),
            control_int_or(c, ctl::max_laser_pulse_gap, 150)};
}

// The white lines as split samples (lower, higher), window start included.
std::pair<std::int64_t, std::int64_t> white_lines(const Workbench& wb) {
    // The slider values are offsets from the left edge of the window. With the edge at 5000 and
    // sliders at 300 and 120 the result is (5120, 5300), whichever line was dragged past the
    // other.
    const TraceWindow& w = wb.traces.window;
    const std::int64_t a = w.Left_extreme_value + w.values_slider_value;
    const std::int64_t b = w.Left_extreme_value + w.values2_slider_value;
    return {std::min(a, b), std::max(a, b)};
}

// Asks before an existing file is replaced; true when it may be written.
bool may_write(Workbench& wb, const std::string& path, const std::string& question) {
    // With an error code the check does not throw. A path that cannot be examined counts as free
    // here, and a write that then fails is reported by `write_text`.
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return true;
    // The window leaves keep-on-top while it asks, so the question is not hidden behind it.
    const bool on_top = wb.shell.keep_on_top;
    wb.shell.keep_on_top = false;
    const Answer a = wb.prompts().ask_yes_no(question, "Overwrite?", MessageIcon::Question);
    // Puts back the value found on entry rather than plain true, so a window that was not kept on
    // top stays that way.
    wb.shell.keep_on_top = on_top;
    return a == Answer::Yes;
}

// On failure the message is shown here; callers only decide whether the steps after the write
// still make sense.
bool write_text(Workbench& wb, const std::string& path, const std::string& text) {
    std::string error;
    if (write_file_replacing(path, text, error)) return true;
    wb.prompts().message(error);
    return false;
}

}  // namespace

// Counts on channel 0 and lets the four-argument overload of the same name fill the markers and
// channel 76. The markers stay in the state between counts.
void count_cells(Workbench& wb) {
    trace(wb, "count_cells");
    if (!data_loaded(wb)) return;
    CytometryState& st = cyto(wb);
    const std::int64_t T = wb.store.target_events;
    // The markers hold one entry per split sample, so they are allocated again only when the split
    // length has changed; a recount with other thresholds reuses them.
    if (st.cell_marker.entries != T) {
        try {
            st.cell_marker.allocate(T);
        } catch (const std::bad_alloc&) {
            // Drops whatever the failed allocation left, so that a later count does not work on
            // half-built markers.
            st.cell_marker = CellMarkers{};
            wb.prompts().message("Memory allocation error:  cell_marker");
            return;
        }
    }
    const CellCount n = count_cells(wb.store.channel_span(0), wb.store.channel_span(kCellMarkers), st.cell_marker,
                                    counter_settings(wb));
    // The count is stored and shown even when there were too many cells; the message tells the
    // user to adjust and recount.
    st.cell_count_value = n.cells;
    if (n.too_many) wb.prompts().message("Too many cells detected. Adjust parameters and recount");
    set_control_text(wb.controls, ctl::cell_counted, std::to_string(n.cells));
    wb.requests.redraw_screen = 1;
}

// Takes over all four boxes at once. A box without a usable number counts as 0, and each box is
// rewritten with the value taken, so the page shows what is in force. The channel samples
// themselves are not changed.
void set_cyto_offsets_Click(Workbench& wb) {
    trace(wb, "set_cyto_offsets_Click");
    CytometryState& st = cyto(wb);
    for (std::size_t k = 0; k < 4; ++k) {
        const int v = control_int_or(wb.controls, kOffsetBoxes[k], 0);
        st.cyto_offset_val[k] = v;
        set_control_text(wb.controls, kOffsetBoxes[k], std::to_string(v));
    }
    wb.requests.redraw_screen = 1;
}

// Copies channels 104-107 over 125-128 in order, for example 106 onto 127 for `k` = 2. Whatever
// the light channels held before is overwritten for the whole split, not just the visible window.
void cyto_reset_channels_button_Click(Workbench& wb) {
    trace(wb, "cyto_reset_channels_button_Click");
    if (!data_loaded(wb)) return;
    for (int k = 0; k < 4; ++k) {
        const std::span<const std::int32_t> from = wb.store.channel_span(kFirstFlyWire + k);
        std::copy(from.begin(), from.end(), wb.store.channel_span(kFirstLight + k).begin());
    }
    wb.loop.reset_graphics = true;
}

void cyto_hist_find_dcs_Click(Workbench& wb) {
    trace(wb, "cyto_hist_find_dcs_Click");
    wb.shell.main_page = kPeakPage;
}

// Only copies the white lines into the search boxes, lower sample first; no search starts here.
void cyto_positive_negative_cell_search_set_limits_button_Click(Workbench& wb) {
    trace(wb, "cyto_positive_negative_cell_search_set_limits_button_Click");
    const auto [a, b] = white_lines(wb);
    set_control_text(wb.controls, ctl::cyto_positive_negative_cell_search_start_tb, std::to_string(a));
    set_control_text(wb.controls, ctl::cyto_positive_negative_cell_search_stop_tb, std::to_string(b));
}

void xcorr_data_window_start_stop_set_Click(Workbench& wb) {
    trace(wb, "xcorr_data_window_start_stop_set_Click");
    const auto [a, b] = white_lines(wb);
    set_control_text(wb.controls, ctl::xcorr_data_window_start_tb, std::to_string(a));
    set_control_text(wb.controls, ctl::xcorr_data_window_stop_tb, std::to_string(b));
}

// Takes the window from the boxes into the state and arms the slider when the window is long
// enough. The white lines play no part until "Set" has copied them into the boxes.
void xcorr_data_window_start_stop_sweep_Click(Workbench& wb) {
    trace(wb, "xcorr_data_window_start_stop_sweep_Click");
    ControlModel& c = wb.controls;
    set_control_checked(c, ctl::cyto_xcorr_breakout_cb, false);
    CytometryState& st = cyto(wb);
    st.xcorr_window_start = control_int_or(c, ctl::xcorr_data_window_start_tb, 0);
    st.xcorr_window_stop = control_int_or(c, ctl::xcorr_data_window_stop_tb, 0);
    // The span must exceed 2000 samples: 5000 to 7000 leaves the slider as it was, 5000 to 7001
    // enables it.
    if (st.xcorr_window_stop - st.xcorr_window_start > 2000) {
        const int size = control_int_or(c, ctl::xcorr_data_slide_window_size_tb, 0);
        // The slider runs to twice the slide window, so a size of 1000 gives 0 to 2000. Doubling
        // in 64 bits keeps a large entry from overflowing before the clamp, and a negative size
        // ends as 0.
        c.set_range(ctl::xcorr_slider, 0, static_cast<int>(std::clamp<std::int64_t>(2LL * size, 0, 1 << 30)));
        set_control_value(c, ctl::xcorr_slider, 1);
        set_control_enabled(c, ctl::xcorr_slider, true);
    }
    wb.requests.redraw_screen = 1;
}

// Deletes the selected snippet and rebuilds the series of the one selected next. Three lists run
// in parallel: the combo's items and `xcorr_pair_channel` have one entry per snippet,
// `xcorr_pairs` has two, its first and last sample.
void xcorr_clear_snippet_button_Click(Workbench& wb) {
    trace(wb, "xcorr_clear_snippet_button_Click");
    ControlModel& c = wb.controls;
    CytometryState& st = cyto(wb);
    const int count = static_cast<int>(st.xcorr_pair_channel.size());
    const int k = c.selected(ctl::xcorr_snippet_list_combo);
    // With nothing selected, `k` is -1 and no snippet is removed, but the rest still runs and
    // selects the first one left.
    if (k >= 0 && k < count) {
        // Snippet `k` owns elements 2k and 2k + 1; deleting snippet 1 removes elements 2 and 3.
        // Its channel and item must go in the same step, or later snippets would pair with the
        // wrong channel.
        st.xcorr_pairs.erase(st.xcorr_pairs.begin() + 2 * k, st.xcorr_pairs.begin() + 2 * k + 2);
        st.xcorr_pair_channel.erase(st.xcorr_pair_channel.begin() + k);
        std::vector<std::string> items = c.state(ctl::xcorr_snippet_list_combo).items;
        if (k < static_cast<int>(items.size())) items.erase(items.begin() + k);
        c.set_items(ctl::xcorr_snippet_list_combo, items);
    }
    // Cleared before the early return below, so deleting the last snippet leaves no old curve
    // behind.
    st.snippet_series.clear();
    const int left = static_cast<int>(st.xcorr_pair_channel.size());
    if (left == 0) {
        set_control_text(c, ctl::xcorr_snippet_list_combo, " ");
        return;
    }
    // The snippet that moved into the freed place is selected, or the new last one: deleting index
    // 2 of three leaves two, and index 1 is chosen.
    const int sel = std::min(std::max(k, 0), left - 1);
    c.set_selected(ctl::xcorr_snippet_list_combo, sel);
    const std::int64_t T = wb.store.graph_data.empty() ? 0 : wb.store.target_events;
    const std::int64_t a = std::clamp<std::int64_t>(st.xcorr_pairs[static_cast<std::size_t>(2 * sel)], 0, T);
    const std::int64_t b = std::clamp<std::int64_t>(st.xcorr_pairs[static_cast<std::size_t>(2 * sel + 1)], 0, T - 1);
    const int channel = st.xcorr_pair_channel[static_cast<std::size_t>(sel)];
    // Both ends of the pair belong to the snippet, so samples 10 to 14 give five values. The
    // channel number is checked first because it is used as an index into the store.
    if (channel >= 0 && channel < number_of_channels)
        for (std::int64_t i = a; i <= b; ++i) st.snippet_series.push_back(wb.store.at(channel, i));
}

// Prepares the model storage, reads the chosen folder into it, derives the features that a match
// compares against, and writes them as a CSV file. A failed read returns before the features are
// replaced.
void cyto_load_models_button_Click(Workbench& wb) {
    trace(wb, "cyto_load_models_button_Click");
    CytometryState& st = cyto(wb);
    const auto values = static_cast<std::size_t>(cyto_curves * cyto_curve_values);
    try {
        // Storage of the right size is kept with its contents; `assign` runs only when the size
        // differs and then fills with zeros.
        if (st.cyto_models_data.size() != values) st.cyto_models_data.assign(values, 0.0);
        if (st.cyto_models_data_3d.size() != values) st.cyto_models_data_3d.assign(values, 0.0);
    } catch (const std::bad_alloc&) {
        wb.prompts().message("Memory allocation error:  cyto_models_data");
        return;
    }
    const FileChoice folder = wb.platform.files->choose_folder("Select the folder of the models", paths::home_folder());
    if (folder.accepted) {
        const std::string error = read_model_folder(folder.path, st.cyto_models_data);
        if (!error.empty()) {
            wb.prompts().message(error);
            return;
        }
        wb.controls.set_background(ctl::cyto_load_models_button, kLime);
        // The match button starts disabled in `add_cyto_controls` and is released here, once a
        // folder has been read without error.
        set_control_enabled(wb.controls, ctl::cyto_models_run_a_match_button, true);
    }
    st.cyto_models_loaded = true;

    // Kept in the state because `cyto_models_run_a_match_button_Click` passes these features to
    // `match_cells`; they must be recomputed whenever `cyto_models_data` changes.
    st.features = model_features(st.cyto_models_data);
    console(wb, "Largest model triple ratio: " + std::to_string(st.features.max_triple_ratio));
    for (int m = 0; m < cyto_first_single_curve; ++m) console(wb, "m: " + std::to_string(st.features.at(m, 4)));
    console(wb, "Largest model single dip: " + std::to_string(st.features.single_dip_max));

    const std::string path = join_in_folder(control_text(wb.controls, ctl::textBox3), kModelFile);
    const std::string shown = std::string(1, std::filesystem::path::preferred_separator) + kModelFile;
    // Declining only skips the CSV file; the models and their features are already in place for a
    // match.
    if (!may_write(wb, path, "Overwrite existing output file? (" + shown + ", txt)")) return;
    write_text(wb, path, model_features_csv(st.features));
}

// Measures the cells of one light channel, matches them to the model features, then fills the list
// and writes the CSV file. It returns without a message while the visible window starts at sample
// 0.
void cyto_models_run_a_match_button_Click(Workbench& wb) {
    trace(wb, "cyto_models_run_a_match_button_Click");
    if (wb.traces.window.Left_extreme_value <= 0) return;
    if (!data_loaded(wb)) return;
    ControlModel& c = wb.controls;
    CytometryState& st = cyto(wb);
    // The combo index is added to 125, so "Cyto 3" (index 2) reads channel 127. The clamp turns
    // "nothing selected" (-1) into "Cyto 1" and keeps the channel within 125-128.
    const int channel = kFirstLight + std::clamp(c.selected(ctl::cyto_peak_det_channel_combo), 0, 3);
    const std::span<const std::int32_t> light = wb.store.channel_span(channel);
    MatchSettings s;
    s.set_max_triple = control_checked(c, ctl::cyto_models_set_max_triple_to_cb);
    s.max_triple_to = control_int_or(c, ctl::cyto_models_match_normalise_max_tb, 0);
    s.ratios = control_checked(c, ctl::cyto_models_ratios_cb);
    try {
        // Both results are built in locals and moved into the state only when both are complete.
        // If memory runs out in either call, the state keeps the earlier measurement and match,
        // which belong together.
        MeasuredCells measured = measure_cells(light, counter_settings(wb));
        if (measured.too_many) wb.prompts().message("Too many cells detected. Adjust parameters and recount");
        CellMatch match = match_cells(measured, light, st.features, s);
        st.measured = std::move(measured);
        st.match = std::move(match);
    } catch (const std::bad_alloc&) {
        wb.prompts().message("Memory allocation error:  cyto_normalised_real_data");
        return;
    }
    for (const std::string& line : st.match.console) console(wb, line);
    c.set_items(ctl::cyto_models_cells_list_combo, st.match.list);
    if (!st.match.list.empty()) c.set_selected(ctl::cyto_models_cells_list_combo, 0);
    set_control_enabled(c, ctl::cyto_models_show_match_map_button, true);

    const std::string name = "cyto_normalised_match_" + control_text(c, ctl::split_filename) + "_data_" +
                             control_text(c, ctl::split_counter) + ".csv";
    const std::string path = join_in_folder(control_text(c, ctl::textBox3), name);
    // The list and the map button are already updated, so declining or a failed write costs only
    // the file and the two steps after it.
    if (!may_write(wb, path, "Overwrite existing frequency file? (" + path + ", csv)")) return;
    if (!write_text(wb, path, match_csv(st.match, st.measured))) return;
    // Raised only after a successful write, so a declined or failed export does not use up a
    // number.
    raise_export_counter(wb);
    if (!st.match.list.empty()) st.cyto_match_made = true;
}

// Prints the heading channel and the four light channels at one sample of the split, to compare
// stored values with the drawing.
void button7_Click(Workbench& wb) {
    trace(wb, "button7_Click");
    if (!data_loaded(wb)) return;
    const std::string text = control_text(wb.controls, ctl::debug_event_tb);
    std::int64_t i = -1;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), i);
    // Text without leading digits, such as an empty box or one starting with a space, and numbers
    // too large for 64 bits give an error code. The range check keeps the index within the split,
    // whose last sample is `target_events` - 1.
    if (r.ec != std::errc() || i < 0 || i >= wb.store.target_events) {
        wb.prompts().message("Enter a sample of the split, 0 to " + std::to_string(wb.store.target_events - 1) + ".");
        return;
    }
    std::string line = "ii: " + std::to_string(i) + " : " + std::to_string(wb.store.at(kHeading, i));
    for (int k = 0; k < 4; ++k) line += " " + std::to_string(wb.store.at(kFirstLight + k, i));
    console(wb, line);
}

void add_cyto_controls(ControlTable& t) {
    // The cell counter.
    t.add(button(ctl::cell_count_cells, "Count cells", kPeakPage)).on_click = [](Workbench& wb) { count_cells(wb); };
    t.add(text_box(ctl::cell_start_threshold, "Start threshold", kPeakPage, "2"));
    t.add(text_box(ctl::cell_stop_threshold, "Stop threshold", kPeakPage, "2"));
    t.add(text_box(ctl::cell_max_events, "Max events", kPeakPage, "600"));
    t.add(text_box(ctl::max_laser_pulse_gap, "Max pulse gap", kPeakPage, "150"));
    // Disabled because it is an output: `count_cells` writes the number here.
    t.add(text_box(ctl::cell_counted, "Cells", kPeakPage, "0")).initial.enabled = false;

    // "Cyto": the four channel offsets, the channel reset.
    for (int k = 0; k < 4; ++k)
        t.add(text_box(kOffsetBoxes[k], "Cyto " + std::to_string(k + 1) + " offset", kCytoPage, "0"));
    t.add(button(ctl::set_cyto_offsets, "Set", kCytoPage)).on_click = set_cyto_offsets_Click;
    t.add(button(ctl::cyto_reset_channels_button, "Reset channels", kCytoPage)).on_click = cyto_reset_channels_button_Click;
    t.add(button(ctl::cyto_hist_find_dcs, "Find DC's and apply", kCytoPage)).on_click = cyto_hist_find_dcs_Click;

    // Peak detection: the light channel, the search limits and the cross-correlation window.
    if (ControlDef* d = t.find(ctl::cyto_peak_det_channel_combo)) {
        // This combo is looked up, not added, so its row must already be in the table when this
        // function runs; without it nothing is set up here. The items must stay in channel order,
        // since the match adds their index to 125.
        d->page = kPeakPage;
        d->caption = "Channel";
        d->initial.visible = true;
        d->initial.items = {"Cyto 1", "Cyto 2", "Cyto 3", "Cyto 4"};
        d->initial.value = 0;
    }
    t.add(button(ctl::cyto_positive_negative_cell_search_set_limits_button, "Set limits", kPeakPage)).on_click =
        cyto_positive_negative_cell_search_set_limits_button_Click;
    t.add(text_box(ctl::cyto_positive_negative_cell_search_start_tb, "Search start", kPeakPage, "1000000"));
    t.add(text_box(ctl::cyto_positive_negative_cell_search_stop_tb, "Search stop", kPeakPage, "0"));
    // "Scan" has no action of its own.
    t.add(button(ctl::cyto_positive_negative_cell_search_button, "Scan", kPeakPage)).on_click = [](Workbench&) {};
    t.add(button(ctl::xcorr_data_window_start_stop_set, "Set", kPeakPage)).on_click = xcorr_data_window_start_stop_set_Click;
    t.add(text_box(ctl::xcorr_data_window_start_tb, "XCorr start", kPeakPage, "0"));
    t.add(text_box(ctl::xcorr_data_window_stop_tb, "XCorr stop", kPeakPage, "0"));
    t.add(button(ctl::xcorr_data_window_start_stop_sweep, "Sweep", kPeakPage)).on_click =
        xcorr_data_window_start_stop_sweep_Click;
    t.add(check_box(ctl::cyto_xcorr_breakout_cb, "Break out", kPeakPage, false));
    // The range 0 to 100 is a placeholder until "Sweep" sets one from the slide window and enables
    // the slider.
    t.add(slider(ctl::xcorr_slider, "XCorr slide", kPeakPage, 0, 100, 0)).initial.enabled = false;
    t.add(text_box(ctl::xcorr_data_slide_window_size_tb, "Slide window", kPeakPage, "1000"));
    // Starts empty with no selection (-1), a state `xcorr_clear_snippet_button_Click` has to cope
    // with.
    t.add(combo_box(ctl::xcorr_snippet_list_combo, "Snippets", kPeakPage, {}, -1));
    t.add(button(ctl::xcorr_clear_snippet_button, "Delete", kPeakPage)).on_click = xcorr_clear_snippet_button_Click;
    t.add(button(ctl::button7, "Find val", kPeakPage)).on_click = button7_Click;
    t.add(text_box(ctl::debug_event_tb, "Sample", kPeakPage, "0"));

    // The models.
    t.add(button(ctl::cyto_load_models_button, "Load models", kModelPage)).on_click = cyto_load_models_button_Click;
    ControlDef& run = t.add(button(ctl::cyto_models_run_a_match_button, "Run a match", kModelPage));
    run.initial.enabled = false;
    run.on_click = cyto_models_run_a_match_button_Click;
    t.add(check_box(ctl::cyto_models_set_max_triple_to_cb, "Set max triple to:", kModelPage, false));
    t.add(text_box(ctl::cyto_models_match_normalise_max_tb, "Max triple", kModelPage, "16534"));
    t.add(check_box(ctl::cyto_models_ratios_cb, "Switch real data analysis to ratios", kModelPage, false));
    t.add(combo_box(ctl::cyto_models_cells_list_combo, "Cells", kModelPage, {}, -1));
    // Enabled by the first match that completes; until then there is no match to show.
    t.add(button(ctl::cyto_models_show_match_map_button, "Show match map", kModelPage)).initial.enabled = false;
}

}  // namespace vekt
