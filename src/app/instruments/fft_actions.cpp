// The FFT tools as the window runs them. The sweep channel (Hz x 100 per sample) and the scrape
// rows come from "Generate": consecutive windows of the scrape width over the scrape range of the
// chosen channel, each window's spectrum a row and its predominant frequency on its samples.
#include "app/instruments/fft_actions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/common/control_areas.h"
#include "app/common/pipeline_hooks.h"
#include "app/common/trace.h"
#include "app/common/workbench.h"
#include "app/instruments/instruments_state.h"
#include "channels/fft_tools.h"
#include "controls/control_access.h"
#include "controls/control_names.h"
#include "controls/number_text.h"
#include "input/clock.h"
#include "store/channel_table.h"

namespace vekt {

namespace {

// Handlers read the controls and white lines through the workbench, leave results in the FFT tools
// state and write channels 36 and 139. The scrape runs in steps: setting the range enables the
// width button, setting a width enables "Generate", and "Generate" fills channel 36 and the stored
// spectrum that the band integral reads. The histogram counts channel 36 between the white lines,
// so it shows what "Generate" last wrote there. A pointer click or a moved filter only rewrites
// the labels from the stored counts and maximum. add_fft_controls ties the handlers to their
// controls.
constexpr const char* kSweepPage = "Sweep";
constexpr const char* kScrapePage = "Scrape";
constexpr int kSweepChannel = 36;         // "FFT sweep", Hz x 100
constexpr int kManualCrossings = 139;     // "FFT zero crossings manual"
constexpr double kSweepScale = 100;

// What "Generate" may sweep: caption and channel.
const std::pair<const char*, int> kSources[] = {{"Accel X", 0}, {"Accel Y", 1}, {"Accel Z", 2}, {"VeDBA", 9}};


// Parsing stops at the first character that does not fit, so " 20 Hz" gives 20. An empty box, a
// leading plus sign, an out-of-range number, and "inf" or "nan", which from_chars accepts, all
// give the fallback.
double number_or(const std::string& text, double fallback) {
    double v = 0;
    const char* b = text.data();
    const char* e = b + text.size();
    while (b < e && *b == ' ') ++b;
    const auto r = std::from_chars(b, e, v);
    if (r.ec != std::errc() || !std::isfinite(v)) return fallback;
    return v;
}

// Handlers that index samples call this first and return on false. Passing it also guarantees
// target_events >= 1, so that T - 1 is a valid sample index further down.
bool data_loaded(Workbench& wb) {
    if (wb.loop.phase == LoopPhase::Running && wb.store.target_events > 0 && !wb.store.graph_data.empty()) return true;
    wb.prompts().message("Please load a data file first.");
    return false;
}

// The white lines as split samples, lower first, each within [0, T].
std::pair<std::int64_t, std::int64_t> white_lines(const Workbench& wb) {
    const TraceWindow& w = wb.traces.window;
    const std::int64_t T = std::max<std::int64_t>(0, wb.store.target_events);
    // The slider values count from the left edge of the window: with an edge of 1000 and sliders
    // at 200 and 50 the result is (1050, 1200). T itself is allowed so that a half-open span can
    // still take in the last sample.
    const std::int64_t a = std::clamp<std::int64_t>(w.Left_extreme_value + w.values_slider_value, 0, T);
    const std::int64_t b = std::clamp<std::int64_t>(w.Left_extreme_value + w.values2_slider_value, 0, T);
    return {std::min(a, b), std::max(a, b)};
}

// The clamp box in Hz; 1 when it does not hold a positive number.
double clamp_hz(const Workbench& wb) {
    const double c = number_or(control_text(wb.controls, ctl::hist_max_clamp), 1);
    return c > 0 ? c : 1;
}

// The labels at the picture's pointer: frequency = x / width x the histogram's maximum (Hz x 100)
// / 100, its period, and the count of the bin under x. A pointer at frequency 0 has no period:
// written as 0 rather than infinity.
void fft_hist_write_labels(FftToolsState& st) {
    // A negative x means that no pointer has been placed yet. The width is a divisor below, so it
    // must be positive.
    if (st.fft_hist_pointer_x < 0 || st.fft_hist_width <= 0) return;
    const int x = std::clamp(st.fft_hist_pointer_x, 0, st.fft_hist_width - 1);
    // With a width of 300, x = 150 and a maximum of 2000, this is 0.5 x 2000 / 100 = 10 Hz, and
    // the period is 0.1 s.
    const double hz = static_cast<double>(x) / st.fft_hist_width * st.hist_max_val / kSweepScale;
    const double period = hz > 0 ? 1 / hz : 0;
    st.fft_hist_frequency_label = number_text(hz) + " Hz, " + number_text(period) + " s";
    std::int32_t count = 0;
    if (!st.fft_hist_counts.empty()) {
        const auto bins = static_cast<std::int64_t>(st.fft_hist_counts.size());
        // The same x chooses the bin: with 20 bins on a width of 300, x = 150 gives bin 10. The
        // product is taken in 64 bits, and the minimum keeps the index on the last bin.
        count = st.fft_hist_counts[static_cast<std::size_t>(std::min<std::int64_t>(bins - 1, std::int64_t{x} * bins / st.fft_hist_width))];
    }
    st.fft_hist_value_label = "Value: " + std::to_string(count);
    ++st.fft_hist_revision;
}

}  // namespace

// The click is ignored until a histogram has been drawn. The column is remembered, so the next
// histogram writes its labels at the same place.
void fft_hist_point_at(Workbench& wb, int x) {
    FftToolsState& st = instruments(wb).fft;
    if (st.fft_filtered_hist.empty()) return;
    st.fft_hist_pointer_x = std::clamp(x, 0, std::max(0, st.fft_hist_width - 1));
    fft_hist_write_labels(st);
}

void fft_hist_display_graphs(Workbench& wb) {
    trace(wb, "fft_hist_display_graphs");
    if (!data_loaded(wb)) return;
    ControlModel& c = wb.controls;
    const double clamp = clamp_hz(wb);
    // The filters reach ten times the clamp, so 20 Hz gives 0 .. 200, the range they start with.
    // The cap of 1e9 keeps the conversion to int in range when a huge number is typed.
    const int filter_max = static_cast<int>(std::min(10 * clamp, 1e9));
    c.set_range(ctl::filter_low, 0, filter_max);
    c.set_range(ctl::filter_high, 0, filter_max);
    const auto [a, b] = white_lines(wb);
    if (a == b) {
        wb.prompts().message("Move the white lines apart to choose the samples of the FFT histogram.");
        return;
    }
    // The counts cover samples a .. b - 1 of the split, the span between the white lines.
    const std::span<const std::int32_t> all = wb.store.channel_span(kSweepChannel);
    const std::span<const std::int32_t> range = all.subspan(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a));
    // The bin count comes from the box, not from the slider, which is why the slider's handler
    // writes the box before it draws.
    const int bins = std::clamp(control_int_or(c, ctl::fft_hist_bins_tb, 1), 1, 300);
    // The histogram works in the channel's unit, so a clamp of 20 Hz becomes 2000. The address is
    // passed only while the lock box is checked; a null pointer means no locked maximum.
    const double locked = clamp * kSweepScale;
    const FftHistogram h = fft_histogram(range, bins, control_checked(c, ctl::lock_hist_20Hz) ? &locked : nullptr);

    FftToolsState& st = instruments(wb).fft;
    std::vector<std::int32_t>& counts = wb.fixed.fft_hist_array;
    // Start-up gives the counts their room; a workbench made without it gets the bins it shows.
    if (counts.size() < 1000) counts.resize(1000);
    // The shared array keeps its size while the bin count changes. Without the zeros, going from
    // 300 bins to 20 would leave old counts in entries 20 .. 299.
    std::fill_n(counts.begin(), std::min<std::size_t>(counts.size(), 1000), 0);
    std::copy_n(h.counts.begin(), std::min(h.counts.size(), counts.size()), counts.begin());
    st.hist_min_val = h.min;
    st.hist_max_val = h.max;
    // This picture also serves as the sign that a histogram exists: clicks and the filter sliders
    // test whether it is empty.
    st.fft_filtered_hist = fft_histogram_picture(h, st.fft_hist_width, st.fft_hist_height);
    st.fft_hist_counts = h.counts;
    // The labels depend on the new maximum and counts, so they are written after both are stored.
    // They raise the revision only if a pointer is placed; the increment below counts the new
    // picture in either case.
    fft_hist_write_labels(st);
    ++st.histograms_drawn;
    ++st.fft_hist_revision;
}

// Works on the spectrum kept from the last "Generate", so moving a band or row slider gives a new
// integral without another sweep. The per-row values stay in the state, and only the sum goes to
// the box.
void fft_scrape_fft_integral(Workbench& wb) {
    FftToolsState& st = instruments(wb).fft;
    const ControlModel& c = wb.controls;
    const FftBandIntegral b =
        fft_band_integral(st.fft_scrape_array, st.fft_scrape_width_of_array, c.value(ctl::fft_scrape_width_start),
                          c.value(ctl::fft_scrape_width_stop), c.value(ctl::fft_scrape_line_start), c.value(ctl::fft_scrape_line_stop));
    st.fft_integral = b.per_row;
    set_control_text(wb.controls, ctl::fft_scrape_integral_sum_tb, number_text(b.sum));
}

void fft_scrape_range_set_Click(Workbench& wb) {
    trace(wb, "fft_scrape_range_set_Click");
    if (!data_loaded(wb)) return;
    const auto [a, b] = white_lines(wb);
    if (a == b) {
        wb.prompts().message("Move the white lines apart to choose the range of the scrape.");
        return;
    }
    FftToolsState& st = instruments(wb).fft;
    st.fft_scrape_range_start_val = a;
    // The stop is inclusive, while a white line may stand at T, one past the last sample. With T =
    // 1000 and lines at 200 and 1000, the range is 200 .. 999. Since the lines differ, the start
    // is below T and never passes the stop.
    st.fft_scrape_range_stop_val = std::min<std::int64_t>(b, wb.store.target_events - 1);
    set_control_text(wb.controls, ctl::fft_scrape_range_start_tb, std::to_string(st.fft_scrape_range_start_val));
    set_control_text(wb.controls, ctl::fft_scrape_range_stop_tb, std::to_string(st.fft_scrape_range_stop_val));
    set_control_enabled(wb.controls, ctl::fft_scrape_width_set, true);
}

void fft_scrape_width_set_Click(Workbench& wb) {
    trace(wb, "fft_scrape_width_set_Click");
    if (!data_loaded(wb)) return;
    const auto [a, b] = white_lines(wb);
    FftToolsState& st = instruments(wb).fft;
    // Both lines count as part of the window, so lines at 200 and 299 give a width of 100. Lines
    // on the same sample give 1, and "Generate" is then disabled.
    st.fft_scrape_width_val = b - a + 1;
    set_control_text(wb.controls, ctl::fft_scrape_width_tb, std::to_string(st.fft_scrape_width_val));
    set_control_enabled(wb.controls, ctl::fft_scrape_generate, a != b);
}

// Reads the range and width from the state, where the two Set buttons left them, and not from the
// text boxes. Only the source channel is taken from its control at this point.
void fft_scrape_generate_Click(Workbench& wb) {
    trace(wb, "fft_scrape_generate_Click");
    if (!data_loaded(wb)) return;
    FftToolsState& st = instruments(wb).fft;
    const std::int64_t T = wb.store.target_events;
    // The range is fitted to the present event count again, because it may have been set while
    // another amount of data was loaded. If nothing of it remains, hi is below lo and the list of
    // values stays empty.
    const std::int64_t lo = std::clamp<std::int64_t>(st.fft_scrape_range_start_val, 0, T);
    const std::int64_t hi = std::clamp<std::int64_t>(st.fft_scrape_range_stop_val, -1, T - 1);
    // The selected position is used as an index into kSources, so it is held to 0 .. 3 even when
    // the control reports no selection.
    const int k = std::clamp(wb.controls.selected(ctl::fft_scrape_source), 0, static_cast<int>(std::size(kSources)) - 1);
    const int channel = kSources[static_cast<std::size_t>(k)].second;
    const double scale = channel_info(channel).scale;
    std::vector<double> values;
    if (hi >= lo) {
        values.reserve(static_cast<std::size_t>(hi - lo + 1));
        for (std::int64_t i = lo; i <= hi; ++i) values.push_back(wb.store.at(channel, i) / scale);
    }
    const double rate = samples_per_second(wb.time.global_sampling_freq);
    const FftSweep s = fft_sweep(values, st.fft_scrape_width_val, rate);
    // A refused sweep returns before anything is stored, so the earlier spectrum, its integral and
    // the sweep channel stay as they were.
    if (!s.error.empty()) {
        wb.prompts().message(s.error);
        return;
    }
    st.fft_scrape_array = s.spectrum;
    st.fft_scrape_width_of_array = s.width;
    std::int32_t* sweep = wb.store.channel(kSweepChannel);
    // Entry i belongs to sample lo + i, and 2.5 Hz is stored as 250. Samples before lo or beyond
    // the last entry keep what an earlier sweep wrote.
    for (std::size_t i = 0; i < s.frequency_hz.size(); ++i)
        sweep[lo + static_cast<std::int64_t>(i)] = static_cast<std::int32_t>(std::lround(s.frequency_hz[i] * kSweepScale));
    // The integral reads the array and its row width from the state, so both must already be
    // replaced here.
    fft_scrape_fft_integral(wb);
    wb.requests.redraw_screen = 1;
}

void manual_zero_crossing_button_Click(Workbench& wb) {
    trace(wb, "manual_zero_crossing_button_Click");
    if (!data_loaded(wb)) return;
    const TraceWindow& w = wb.traces.window;
    // Takes the first slider as it stands instead of calling white_lines, which would move a line
    // outside the data to the nearest edge. Here such a position is refused, so no crossing lands
    // on a sample the user did not choose.
    const std::int64_t i = w.values_slider_value + w.Left_extreme_value;
    if (i < 0 || i >= wb.store.target_events) {
        wb.prompts().message("The left white line lies outside the loaded data.");
        return;
    }
    std::int32_t& v = wb.store.at(kManualCrossings, i);
    // A second click on the same sample takes the mark away; a value other than 1 becomes 1.
    v = v == 1 ? 0 : 1;
    wb.requests.redraw_screen = 1;
}

void manual_zero_crossing_clear_button_Click(Workbench& wb) {
    trace(wb, "manual_zero_crossing_clear_button_Click");
    if (!data_loaded(wb)) return;
    // The clearing takes the channel's whole span, not just the samples between the white lines or
    // in the window.
    const std::span<std::int32_t> ch = wb.store.channel_span(kManualCrossings);
    std::fill(ch.begin(), ch.end(), 0);
    wb.requests.redraw_screen = 1;
}

void goose_zero_vedba_at_18s_set_Click(Workbench& wb) {
    trace(wb, "goose_zero_vedba_at_18s_set_Click");
    if (!data_loaded(wb)) return;
    // The box is read as the page's setting; the VeDBA family is then computed anew.
    instruments(wb).goose_zero_vedba_seconds = std::clamp(control_int_or(wb.controls, ctl::goose_zero_vedba_at_18s_tb, 50), 1, 100);
    // The hook receives only the workbench, so the seconds must be in the instruments state before
    // it runs.
    run_step(wb.loop.hooks.recalc_vedba, wb);
    wb.requests.redraw_screen = 1;
}

// Controls made here go in through add; those taken with find must already be in the table, since
// a missing one is skipped and then gets no page, items or handler from here.
void add_fft_controls(ControlTable& t) {
    // The sweep page: the histogram of the sweep channel and the manual zero crossings.
    t.add(check_box(ctl::fft_filter_hist, "Histogram", kSweepPage, false)).on_change = [](Workbench& wb) {
        if (control_checked(wb.controls, ctl::fft_filter_hist)) fft_hist_display_graphs(wb);
    };
    t.add(slider(ctl::fft_hist_bins, "Bins", kSweepPage, 1, 300, 300)).on_change = [](Workbench& wb) {
        set_control_text(wb.controls, ctl::fft_hist_bins_tb, std::to_string(wb.controls.value(ctl::fft_hist_bins)));
        if (control_checked(wb.controls, ctl::fft_filter_hist)) fft_hist_display_graphs(wb);
    };
    // The box has no handler of its own: a typed count takes effect the next time the histogram is
    // drawn.
    t.add(text_box(ctl::fft_hist_bins_tb, "Bins", kSweepPage, "300"));
    t.add(slider(ctl::fft_sweep_hist_range_slider, "Histogram", kSweepPage, 0, 1000, 0)).on_change = [](Workbench& wb) {
        if (control_checked(wb.controls, ctl::fft_filter_hist)) fft_hist_display_graphs(wb);
    };
    t.add(check_box(ctl::lock_hist_20Hz, "Lock max @", kSweepPage, false)).on_change = [](Workbench& wb) {
        if (control_checked(wb.controls, ctl::fft_filter_hist)) fft_hist_display_graphs(wb);
    };
    t.add(text_box(ctl::hist_max_clamp, "Hz", kSweepPage, "20"));
    for (auto [s, box, caption, start] : {std::tuple{ctl::filter_low, ctl::filter_low_tb, "Filter low", 0},
                                          std::tuple{ctl::filter_high, ctl::filter_high_tb, "Filter high", 20}}) {
        // The handler outlives this loop, so it captures copies of the two ids. The range of 0 ..
        // 200 holds until the first histogram sets it from the clamp box.
        t.add(slider(s, caption, kSweepPage, 0, 200, start)).on_change = [slider_id = s, box_id = box](Workbench& wb) {
            set_control_text(wb.controls, box_id, std::to_string(wb.controls.value(slider_id)));
            // A moved filter writes the labels at the pointer, at the picture's left edge before any click.
            FftToolsState& st = instruments(wb).fft;
            if (st.fft_hist_pointer_x < 0 && !st.fft_filtered_hist.empty()) st.fft_hist_pointer_x = 0;
            fft_hist_write_labels(st);
        };
        t.add(text_box(box, caption, kSweepPage, std::to_string(start)));
    }
    // The click computes nothing here; it only ticks the display box.
    t.add(button(ctl::window_fft_button, "Run FFT sweep", kSweepPage, false)).on_click = [](Workbench& wb) {
        set_control_checked(wb.controls, ctl::display_fft_sweep_cb, true);
    };
    t.add(check_box(ctl::display_fft_sweep_cb, "Display FFT sweep", kSweepPage, false, false));
    t.add(button(ctl::manual_zero_crossing_button, "Add manual zero crossing", kSweepPage)).on_click =
        manual_zero_crossing_button_Click;
    t.add(button(ctl::manual_zero_crossing_clear_button, "Clear all manual crossings", kSweepPage)).on_click =
        manual_zero_crossing_clear_button_Click;

    // The scrape page.
    if (ControlDef* d = t.find(ctl::fft_scrape_source)) {
        d->page = kScrapePage;
        d->caption = "Channel";
        d->initial.visible = true;
        d->initial.items.clear();
        // The items must follow the order of kSources, because "Generate" turns the selected
        // position straight into an entry of that table.
        for (const auto& s : kSources) d->initial.items.push_back(s.first);
        d->initial.value = 0;
    }
    t.add(button(ctl::fft_scrape_range_set, "Set", kScrapePage)).on_click = fft_scrape_range_set_Click;
    t.add(text_box(ctl::fft_scrape_range_start_tb, "Range start", kScrapePage, "100000"));
    t.add(text_box(ctl::fft_scrape_range_stop_tb, "Range stop", kScrapePage, "0"));
    // Starts disabled, and fft_scrape_range_set_Click enables it. "Generate" below waits in the
    // same way for fft_scrape_width_set_Click, which keeps the steps in order.
    ControlDef& width = t.add(button(ctl::fft_scrape_width_set, "Set", kScrapePage));
    width.initial.enabled = false;
    width.on_click = fft_scrape_width_set_Click;
    t.add(text_box(ctl::fft_scrape_width_tb, "Width", kScrapePage, "0"));
    ControlDef& generate = t.add(button(ctl::fft_scrape_generate, "Generate", kScrapePage));
    generate.initial.enabled = false;
    generate.on_click = fft_scrape_generate_Click;
    for (auto [name, caption, start] : {std::tuple{ctl::fft_scrape_width_start, "Band start", 0},
                                        std::tuple{ctl::fft_scrape_width_stop, "Band stop", 0},
                                        std::tuple{ctl::fft_scrape_line_start, "First row", 0},
                                        std::tuple{ctl::fft_scrape_line_stop, "Last row", 0}})
        t.add(slider(name, caption, kScrapePage, 0, 1000, start)).on_change = fft_scrape_fft_integral;
    // The box only shows a result, so it is disabled for typing.
    t.add(text_box(ctl::fft_scrape_integral_sum_tb, "Integral", kScrapePage, "0")).initial.enabled = false;

    // "Zero geese VeDBA": the rows a comma file shows stand with the other pages' rows.
    if (ControlDef* d = t.find(ctl::goose_zero_vedba_at_18s_tb)) d->initial.text = "3";
    if (ControlDef* d = t.find(ctl::goose_zero_vedba_at_18s_set)) d->on_click = goose_zero_vedba_at_18s_set_Click;
}

}  // namespace vekt
