#include "app/load/time_base.h"

#include "controls/number_text.h"
#include "store/parallel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

#include "app/common/workbench.h"
#include "controls/control_access.h"
#include "store/split_state.h"
#include "controls/control_names.h"
#include "store/touched_pages.h"
#include "input/clock_corrections.h"
#include "store/zero_channels.h"

namespace vekt {

namespace {

constexpr std::int64_t seconds_per_day = 86400;


// The split-relative sample of the left white line, kept inside the split. The trace window holds
// the line as the user placed it (an offset from its left edge).
std::int64_t white_line_in_split(const Workbench& wb) {
    const TraceWindow& tw = wb.traces.window;
    std::int64_t w = tw.values_slider_value + tw.Left_extreme_value;
    const std::int64_t n = wb.store.target_events;
    return std::clamp<std::int64_t>(w, 0, std::max<std::int64_t>(0, n - 1));
}

// Year, month and day from the three date boxes; unparsable boxes fall back to 2024-01-01 and
// the fallback is written back.
CivilDate read_date_boxes(Workbench& wb) {
    auto& c = wb.controls;
    auto read = [&](ControlId name, int fallback) {
        std::string t = control_text(c, name);
        int v = parse_int_or(t, -1);
        if (v < 0) {
            v = fallback;
            set_control_text(c, name, std::to_string(v));
        }
        return v;
    };
    int y = read(ctl::year_offset, 2024);
    int m = read(ctl::month_offset, 1);
    int d = read(ctl::day_offset, 1);
    if (m < 1 || m > 12) m = 1;
    d = std::clamp(d, 1, days_in_month(m, y));
    return {y, m, d};
}

// One sample of the file's clock, as the planes hold it now.
struct ClockSample {
    std::uint16_t day = 0;
    std::uint8_t hour = 0, minute = 0, second = 0, month = 0, year = 0;
};

ClockSample clock_at(const ChannelStore& s, std::int64_t i) {
    ClockSample c;
    s.copy_time_planes(i, 1, {&c.day, &c.hour, &c.minute, &c.second, &c.month, &c.year});
    return c;
}

// The day plane of the file's clock from sample `from` to its end.
DayChanges clock_day_changes(Workbench& wb, std::int64_t from) {
    ChannelStore& s = wb.store;
    const std::int64_t n = s.time_plane_samples();
    if (from >= n) return {};
    DayChanges r;
    if (s.wrap_time_plane_source([&](std::shared_ptr<TimePlaneSource> source) {
            r = source->day_changes(from, n);
            return std::shared_ptr<TimePlaneSource>();
        }))
        return r;
    const DayCounterInfo& p = s.day_counter_info();
    return scan_day_changes(p.day.data() + from, from, p.samples);
}

// The dates of the file: the samples before w take `date`; from w on the date starts there and
// advances with every change of the day counter (with a duty cycle, after every `on` recorded
// days the date also jumps `off` days; the jumps' samples are recorded when asked).
void walk_dates(Workbench& wb, std::int64_t w, CivilDate date, bool record_jumps) {
    const std::int64_t n = wb.store.time_plane_samples();
    if (n <= 0) return;
    w = std::clamp<std::int64_t>(w, 0, n);
    const DayChanges day = clock_day_changes(wb, w);
    correct_clock(wb, dates_correction(w, n, date, day, wb.time.duty_cycle_on_days, wb.time.duty_cycle_off_days,
                                       record_jumps ? &wb.time.daily_duty_cycle_jump_points : nullptr));
}

// Whole-file samples [from, to) moved by `delta` seconds with full calendar carries.
void shift_clock(Workbench& wb, std::int64_t from, std::int64_t to, std::int64_t delta) {
    ClockCorrection c;
    c.kind = ClockCorrection::Kind::Shift;
    c.from = std::max<std::int64_t>(0, from);
    c.to = std::min(to, wb.store.time_plane_samples());
    c.delta = delta;
    if (c.from < c.to) correct_clock(wb, std::move(c));
}

// Whole-file samples [from, to) re-timed along a line of `sps` seconds a sample through `origin`
// (seconds since 1970) at sample `anchor`.
void retime_clock(Workbench& wb, std::int64_t from, std::int64_t to, double origin, std::int64_t anchor, double sps,
                  bool backward) {
    ClockCorrection c;
    c.kind = ClockCorrection::Kind::Line;
    c.from = std::max<std::int64_t>(0, from);
    c.to = std::min(to, wb.store.time_plane_samples());
    c.origin = origin;
    c.anchor = anchor;
    c.seconds_per_sample = sps;
    c.backward = backward;
    if (c.from < c.to) correct_clock(wb, std::move(c));
}

void copy_split_dates(Workbench& wb, int k) {
    ChannelStore& s = wb.store;
    const std::int64_t base = split_first_sample(wb.split, k == 0);
    const std::int64_t n = std::min<std::int64_t>(s.target_events, std::max<std::int64_t>(0, s.time_plane_samples() - base));
    constexpr std::int64_t block = 64 * 1024;
    const auto m = static_cast<std::size_t>(std::min(std::max<std::int64_t>(n, 1), block));
    std::vector<std::uint16_t> day(m);
    std::vector<std::uint8_t> bytes(5 * m);
    const TimePlaneSlice out{day.data(), bytes.data(), bytes.data() + m, bytes.data() + 2 * m, bytes.data() + 3 * m,
                             bytes.data() + 4 * m};
    for (std::int64_t from = 0; from < n; from += block) {
        const std::int64_t len = std::min(block, n - from);
        s.copy_time_planes(base + from, len, out);
        for (std::int64_t j = 0; j < len; ++j) {
            const auto x = static_cast<std::size_t>(j);
            s.at(ch::day, from + j) = out.day[x];
            s.at(ch::month, from + j) = out.month[x];
            s.at(ch::year, from + j) = out.year[x] + 2000;
        }
    }
    recompute_seconds_of_day(s);
}

// Total seconds of a correction point since 1970.
std::int64_t point_epoch(const time_correction_points& t, int i) {
    return days_from_civil(t.year[i], t.month[i], t.day[i]) * seconds_per_day + t.hour[i] * 3600LL +
           t.minute[i] * 60LL + t.second[i];
}

}  // namespace

void correct_clock(Workbench& wb, ClockCorrection c) {
    ChannelStore& s = wb.store;
    if (s.wrap_time_plane_source([&](std::shared_ptr<TimePlaneSource> source) {
            return CorrectedClockSource::with(std::move(source), std::move(c));
        }))
        return;
    apply_correction(c, s.day_counter_info());
}

void create_synthetic_clock(Workbench& wb, ClockSource source) {
    const int rate = samples_per_second(wb.time.global_sampling_freq);
    if (source == ClockSource::SyntheticSplit) {
        write_synthetic_clock_split(wb.store, rate, wb.time.goose_ecg);
        const std::int64_t n = wb.store.target_events;
        wb.store.day_counter_info().allocate(n, 1, 24);
        DayCounterInfo& p = wb.store.day_counter_info();
        for (std::int64_t i = 0; i < n; ++i) {
            const auto s = static_cast<std::size_t>(i);
            p.second[s] = static_cast<std::uint8_t>(wb.store.at(ch::second, i));
            p.minute[s] = static_cast<std::uint8_t>(wb.store.at(ch::minute, i));
            p.hour[s] = static_cast<std::uint8_t>(wb.store.at(ch::hour, i));
            p.day[s] = static_cast<std::uint16_t>(wb.store.at(ch::day, i));
            p.month[s] = 1;
            p.year[s] = 24;
        }
        return;
    }
    if (source != ClockSource::SyntheticWhole) return;
    if (!wb.time.col_timing_created) {
        // Described, not stored: each split takes its own seconds from it.
        wb.store.defer_time_planes(wb.split.total_events, synthetic_clock_source(rate));
        wb.time.col_timing_created = true;
    }
    transfer_day_counter_and_create_accumulated_seconds(wb, 0);
    ChannelStore& s = wb.store;
    for (std::int64_t i = 0; i < s.target_events; ++i) {
        s.at(ch::decimal_seconds, i) = s.at(ch::seconds_of_day, i);
        s.at(ch::goose_block, i) = 0;
    }
}

void copy_split_annotations_in(Workbench& wb, int k) {
    ChannelStore& s = wb.store;
    const WholeFileArrays& w = wb.whole;
    const std::int64_t base = split_first_sample(wb.split, k == 0);
    const std::int64_t m = s.target_events;
    const auto within = [&](const auto& v, std::int64_t i) { return base + i < static_cast<std::int64_t>(v.size()); };
    const int lowbits = std::clamp(wb.time.combined_analogue_local, 0, 16);
    const std::int32_t high_mask = lowbits == 0 ? 0xFFFF : (0xFFFF & ~((1 << lowbits) - 1));
    // A channel that holds nothing takes only the samples that are not zero: copying a file's
    // unmarked samples would make its memory resident for zeros.
    const bool marks_empty = channel_holds_nothing(s, ch::marked_events);
    const bool nodes_empty = channel_holds_nothing(s, ch::cascade_node);
    // The marks are read only on pages of the whole-file array that were ever written: the others
    // hold zeros, and reading them could make them resident.
    {
        const auto& g = s.marked_events_global;
        const std::int64_t e = std::clamp<std::int64_t>(static_cast<std::int64_t>(g.size()) - base, 0, m);
        std::int32_t* marks = s.channel(ch::marked_events);
        std::int64_t done = 0;
        for_each_touched_run(g.data(), 1, base, base + e, [&](std::int64_t a, std::int64_t b) {
            if (!marks_empty) std::fill(marks + done, marks + (a - base), 0);
            for (std::int64_t i = a - base; i < b - base; ++i) {
                const std::uint8_t v = g[static_cast<std::size_t>(base + i)];
                if (!marks_empty || v != 0) marks[i] = v;
            }
            done = b - base;
        });
        if (!marks_empty) std::fill(marks + done, marks + e, 0);
    }
    for (std::int64_t i = 0; i < m; ++i) {
        const auto x = static_cast<std::size_t>(base + i);
        if (within(w.behavioural_cascade_array, i) && (!nodes_empty || w.behavioural_cascade_array[x] != 0))
            s.at(ch::cascade_node, i) = w.behavioural_cascade_array[x];
        if (within(w.global_bitwise_matrix, i)) {
            const std::int32_t whole_bits = w.global_bitwise_matrix[x];
            std::int32_t& ch = s.at(ch::bitwise, i);
            ch = lowbits == 0 ? whole_bits : ((ch & ~high_mask) | (whole_bits & high_mask));
        }
    }
}

void transfer_clock_channels(Workbench& wb, int k) {
    ChannelStore& s = wb.store;
    const std::int64_t base = split_first_sample(wb.split, k == 0);
    // Copy only what the planes hold: a split reaching past them keeps zeros there.
    const std::int64_t n = std::min<std::int64_t>(s.target_events, std::max<std::int64_t>(0, s.time_plane_samples() - base));
    // The split's samples only, in blocks: planes not built yet are not built for a split load.
    // The blocks go to the cores, each with its own buffers; the channels are written for the
    // first time here, and taking their fresh pages is shared out with them.
    constexpr std::int64_t block = 64 * 1024;
    std::int32_t* c_day = s.channel(ch::day);
    std::int32_t* c_second = s.channel(ch::second);
    std::int32_t* c_minute = s.channel(ch::minute);
    std::int32_t* c_hour = s.channel(ch::hour);
    std::int32_t* c_month = s.channel(ch::month);
    std::int32_t* c_year = s.channel(ch::year);
    std::int32_t* c_seconds_of_day = s.channel(ch::seconds_of_day);
    // A split the user loads reads the bytes its decoding has just read where they are mapped; a
    // run over every split copies them, which costs less.
    const PlaneBytes reach = wb.requests.load_and_save_all_data ? PlaneBytes::Copied : PlaneBytes::Mapped;
    parallel_blocks((n + block - 1) / block, 1, [&](std::int64_t b0, std::int64_t b1) {
        const auto m = static_cast<std::size_t>(std::min(n, block));
        std::vector<std::uint16_t> day(m);
        std::vector<std::uint8_t> bytes(5 * m);
        const TimePlaneSlice out{day.data(), bytes.data(), bytes.data() + m, bytes.data() + 2 * m, bytes.data() + 3 * m,
                                 bytes.data() + 4 * m};
        for (std::int64_t from = b0 * block; from < std::min(n, b1 * block); from += block) {
            const std::int64_t len = std::min(block, n - from);
            s.copy_time_planes(base + from, len, out, reach);
            for (std::int64_t j = 0; j < len; ++j) {
                const auto x = static_cast<std::size_t>(j);
                c_day[from + j] = out.day[x];
                c_second[from + j] = out.second[x];
                c_minute[from + j] = out.minute[x];
                c_hour[from + j] = out.hour[x];
                c_month[from + j] = out.month[x];
                c_year[from + j] = out.year[x] + 2000;
                c_seconds_of_day[from + j] = out.hour[x] * 3600 + out.minute[x] * 60 + out.second[x];
            }
        }
    });
    // The samples past the planes keep the times they hold.
    for (std::int64_t i = std::max<std::int64_t>(n, 0); i < s.target_events; ++i)
        c_seconds_of_day[i] = s.at(ch::hour, i) * 3600 + s.at(ch::minute, i) * 60 + s.at(ch::second, i);
}

void transfer_day_counter_and_create_accumulated_seconds(Workbench& wb, int k) {
    trace(wb, "transfer_day_counter_and_create_accumulated_seconds");
    transfer_clock_channels(wb, k);
    copy_split_annotations_in(wb, k);
}

void calculate_decimal_seconds(Workbench& wb, int k) {
    trace(wb, "calculate_decimal_seconds");
    ChannelStore& s = wb.store;
    bool general = true;
    if (wb.time.vekt_has_time_channels) {
        const auto& dec = wb.store.day_counter_info().decimals;
        const std::int64_t base = split_first_sample(wb.split, k == 0);
        for (std::int64_t i = 0; i < s.target_events && base + i < static_cast<std::int64_t>(dec.size()); ++i)
            s.at(ch::decimal_seconds, i) = dec[static_cast<std::size_t>(base + i)];
        // Files whose stored milliseconds are all zero at the start fall back to the general rule.
        bool all_zero = true;
        for (std::int64_t i = 0; i < std::min<std::int64_t>(4, s.target_events); ++i)
            all_zero = all_zero && s.at(ch::decimal_seconds, i) == 0;
        general = all_zero;
    }
    if (general)
        calculate_decimal_seconds_general(s, samples_per_second(wb.time.global_sampling_freq));
    if (wb.time.subtract_decimal_seconds > 0) subtract_decimal_seconds_from_split(s, wb.time.subtract_decimal_seconds);
}

void determine_actual_sampling_frequency(Workbench& wb) {
    TimeState& t = wb.time;
    if (t.best_guess_frequency_done || !t.best_guess_frequency_possible) return;
    t.best_guess_frequency_done = true;
    const std::optional<double> rate = estimate_sampling_frequency(wb.store);
    if (!rate) return;
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, *rate);
    set_control_text(wb.controls, ctl::estimated_sampling_freq_tb, std::string(buf, r.ptr));
    set_control_visible(wb.controls, ctl::estimated_sampling_freq_tb, true);
    set_control_visible(wb.controls, ctl::estimated_sampling_freq_label, true);
}

void set_start_date(Workbench& wb) {
    if (wb.time.date_has_been_set) return;
    trace(wb, "set_start_date");
    wb.time.date_has_been_set = true;
    walk_dates(wb, 0, read_date_boxes(wb), false);
    copy_split_dates(wb, 1);
}

void set_start_date_actual(Workbench& wb) {
    trace(wb, "set_start_date_actual");
    const CivilDate date = read_date_boxes(wb);
    const std::int64_t w = std::min<std::int64_t>(split_first_sample(wb.split) + white_line_in_split(wb), wb.store.time_plane_samples());
    wb.time.tdo_left_white_line_value = w;
    wb.time.daily_duty_cycle_jump_points.clear();
    walk_dates(wb, w, date, true);
    copy_split_dates(wb, 1);
}

void set_start_date_for_tdo(Workbench& wb) {
    trace(wb, "set_start_date_for_tdo");
    const CivilDate date = read_date_boxes(wb);
    wb.time.date_has_been_set = true;
    if (!wb.time.adjust_all_time) {
        const std::int64_t stored = wb.time.tdo_left_white_line_value;
        const std::int64_t w = std::clamp<std::int64_t>(stored == 0 ? 1 : stored, 0, wb.store.time_plane_samples());
        walk_dates(wb, w, date, false);
    }
    copy_split_dates(wb, 1);
}

void prepare_time_offset(Workbench& wb) {
    trace(wb, "prepare_time_offset");
    auto& c = wb.controls;
    for (ControlId name : {ctl::hour_offset, ctl::minute_offset, ctl::second_offset}) set_control_enabled(c, name, false);
    set_control_enabled(c, ctl::offset_set, false);
    TimeState& t = wb.time;
    t.hour_offset_val = control_int_or(c, ctl::hour_offset, 0);
    t.minute_offset_val = control_int_or(c, ctl::minute_offset, 0);
    t.second_offset_val = control_int_or(c, ctl::second_offset, 0);
    t.total_offset_val = (static_cast<std::int64_t>(t.hour_offset_val) * 60 + t.minute_offset_val) * 60 + t.second_offset_val;
    t.offset_day_counter = 0;
    do_time_offset(wb);
    t.time_date_offsets_applied = true;
}

void do_time_offset(Workbench& wb) {
    trace(wb, "do_time_offset");
    TimeState& t = wb.time;
    const bool zero_time = t.tdo_time_adjust_mode == 2;
    const bool ticked = control_checked(wb.controls, ctl::time_offset_at_whiteline_cb);
    if (!zero_time) t.tdo_time_adjust_mode = ticked ? 1 : 0;
    if (!t.loading_tdo) t.tdo_left_white_line_value = white_line_in_split(wb);
    const std::int64_t n = wb.store.time_plane_samples();

    if (t.loading_tdo && t.adjust_all_time) {
        shift_clock(wb, 0, n, t.tdo_diff_days * seconds_per_day + t.tdo_time_difference_in_seconds);
    } else if (zero_time || t.tdo_time_adjust_mode == 0) {
        // The offset moves every sample of the file (zero time: the white-line sample becomes
        // 00:00:00, whatever the "at white line" box says).
        shift_clock(wb, 0, n, t.total_offset_val);
        // The planes keep whole seconds; the decimal subtraction (zero time) is applied to each
        // split as it loads, with its borrow, by calculate_decimal_seconds.
        transfer_day_counter_and_create_accumulated_seconds(wb, 1);
        if (t.subtract_decimal_seconds > 0) calculate_decimal_seconds(wb);
        return;
    } else {
        // The entered time is the true time of the white-line sample W.
        const std::int64_t w = t.loading_tdo ? t.tdo_left_white_line_value
                                             : split_first_sample(wb.split) + t.tdo_left_white_line_value;
        if (w >= 0 && w < n) {
            const ClockSample at_w = clock_at(wb.store, w);
            ClockCorrection hold;
            hold.kind = ClockCorrection::Kind::HoldTime;
            hold.from = 0;
            hold.to = w;
            hold.hour = at_w.hour;
            hold.minute = at_w.minute;
            hold.second = at_w.second;
            if (w > 0) correct_clock(wb, std::move(hold));
            t.tdo_left_white_line_value_day = at_w.day;
            t.tdo_left_white_line_value_month = at_w.month;
            t.tdo_left_white_line_value_year = at_w.year + 2000;
            const std::int64_t w_time = at_w.hour * 3600LL + at_w.minute * 60LL + at_w.second;
            t.tdo_time_difference_in_seconds = t.total_offset_val - w_time;
            shift_clock(wb, w, n, t.tdo_time_difference_in_seconds);
            if (!t.loading_tdo) {
                // The white-line sample starts a whole second: take its decimals off the rest.
                const std::int64_t wl = t.tdo_left_white_line_value;
                if (wl < wb.store.target_events) {
                    // Refresh the split's clock first so that the borrow works on shifted times.
                    transfer_day_counter_and_create_accumulated_seconds(wb, 1);
                    subtract_decimal_seconds_from_split(wb.store, wb.store.at(ch::decimal_seconds, wl) / 1000.0, wl);
                    return;
                }
            }
        }
    }
    transfer_day_counter_and_create_accumulated_seconds(wb, 1);
}

void set_zero_time_fn(Workbench& wb) {
    trace(wb, "set_zero_time_fn");
    TimeState& t = wb.time;
    auto& c = wb.controls;
    const std::int64_t w = white_line_in_split(wb);
    t.tdo_left_white_line_value = w;
    t.tdo_time_adjust_mode = 2;
    if (w < wb.store.target_events) {
        set_control_text(c, ctl::hour_offset, int_text(-wb.store.at(ch::hour, w)));
        set_control_text(c, ctl::minute_offset, int_text(-wb.store.at(ch::minute, w)));
        set_control_text(c, ctl::second_offset, int_text(-wb.store.at(ch::second, w)));
        t.subtract_decimal_seconds = wb.store.at(ch::decimal_seconds, w) / 1000.0;
    }
    prepare_time_offset(wb);
    set_control_enabled(c, ctl::set_zero_time, false);
    set_control_enabled(c, ctl::offset_set, false);
}

void recalculate_global_timing(Workbench& wb) {
    trace(wb, "recalculate_global_timing");
    time_correction_points& t = wb.time.time_Correction_Points;
    const std::int64_t total = wb.store.time_plane_samples();
    const int count = std::clamp(t.count, 0, max_time_correction_points);
    auto console = [&](const std::string& line) {
        if (wb.platform.console != nullptr) wb.platform.console->write_line(line);
    };
    int first_good = -1, last_good = -1;
    for (int i = 0; i + 1 < count; ++i) {
        const std::int64_t n = t.sample[i + 1] - t.sample[i];
        console("number data points between markers --> " + std::to_string(n));
        const std::int64_t seconds = point_epoch(t, i + 1) - point_epoch(t, i);
        console("Number of seconds --> " + std::to_string(seconds));
        // Points without samples between them, or out of time order, give no rate: skip them.
        if (n <= 0 || seconds <= 0) {
            t.seconds_per_sample[i] = 0;
            console("Time correction points " + std::to_string(i + 1) + " and " + std::to_string(i + 2) +
                    " are not in increasing order; this segment is left unchanged");
            continue;
        }
        const double sps = static_cast<double>(seconds) / static_cast<double>(n);
        t.seconds_per_sample[i] = sps;
        retime_clock(wb, t.sample[i], std::min(total, t.sample[i + 1]), static_cast<double>(point_epoch(t, i)), t.sample[i],
                     sps, false);
        if (first_good < 0) first_good = i;
        last_good = i;
    }
    if (first_good >= 0 && t.extrapolate_back != 0) {
        // From the first point back to the file's first sample.
        retime_clock(wb, 0, std::min(total, t.sample[first_good]), static_cast<double>(point_epoch(t, first_good)),
                     t.sample[first_good], t.seconds_per_sample[first_good], true);
    }
    if (last_good >= 0 && t.extrapolate_forward != 0) {
        const int last = last_good + 1;
        retime_clock(wb, t.sample[last], total, static_cast<double>(point_epoch(t, last)), t.sample[last],
                     t.seconds_per_sample[last_good], false);
    }
    transfer_day_counter_and_create_accumulated_seconds(wb, 1);
    calculate_decimal_seconds(wb);
}

void offset_set_Click(Workbench& wb) {
    set_start_date_actual(wb);
    prepare_time_offset(wb);
}

void set_start_date_button_Click(Workbench& wb) { set_start_date_actual(wb); }

void set_zero_time_Click(Workbench& wb) { set_zero_time_fn(wb); }

void freq_det_val_changed(Workbench& wb) {
    wb.time.global_sampling_freq = sampling_freq_from_text(control_text(wb.controls, ctl::freq_det_val));
}

void set_acc_sampled_frequency_button_Click(Workbench& wb) { freq_det_val_changed(wb); }

void accept_manual_frequency_button_Click(Workbench& wb) {
    int v = parse_int_or(control_text(wb.controls, ctl::enter_frequency_tb), 40);
    if (v < 1) v = 1;
    set_control_text(wb.controls, ctl::freq_det_val, std::to_string(v));
    wb.time.global_sampling_freq = v;
    set_control_visible(wb.controls, ctl::finger_set_frequency_groupbox, false);
}

}  // namespace vekt
