/*
 * Fills the values overlay with what the channels hold at the two white lines and with figures for
 * the stretch between them. Fixed tables give each row its captions and, for simple rows, its
 * channels and divisors; the label function turns the captions into rows, and the update function
 * clears and refills their values. A row is known only by its position, so the tables and the
 * update function must agree on the numbers. Within a row, values are appended in caption order,
 * which makes the order of the pushes part of the result. The time texts are built from the clock
 * channels of the same two samples.
 */
#include "vis/value_readouts.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "store/channel_store.h"
#include "store/zero_channels.h"
#include "vis/trace_data.h"

namespace vekt {

namespace {

// One overlay row. Captions, codes and colours run in parallel, one entry per line. When a line is
// filled, the update function pushes one value for code 1 and two values for code 2 or 3.
struct OverlayRowDef {
    std::vector<const char*> captions;
    std::vector<int> codes;
    std::vector<int> colours;
    std::vector<const char*> power_captions;  // empty when the power option changes nothing
};

// The fixed rows of the values overlay: captions, value-column codes, colour indexes and, where
// the power option renames lines, the captions used then.
const std::vector<OverlayRowDef>& overlay_defs() {
    // The position of an entry is its row number in line_rows() and in the update function. An
    // entry inserted in the middle would shift the later rows and send their values to the wrong
    // captions.
    static const std::vector<OverlayRowDef> defs = {
    {{"Selected data point", "Data point whole file", "Extreme data point"}, {3, 3, 3}, {0, 0, 0}, {}},  // 0
    {{"Datapoint date/times / HH:MM:SS.ddd"}, {3}, {0}, {}},  // 1
    {{"Data point at sector"}, {2}, {0}, {}},  // 2
    {{"Acceleration X", "Acceleration Y", "Acceleration Z"}, {3, 3, 3}, {1, 2, 3}, {}},  // 3
    {{"Acceleration mean X", "Acceleration mean Y", "Acceleration mean Z", "Acc X Variance, Stand Dev", "Acc Y Variance, Stand Dev", "Acc Z Variance, Stand Dev"}, {1, 1, 1, 2, 2, 2}, {0, 0, 0, 0, 0, 0}, {}},  // 4
    {{"Acc Vectorial sum", "Acc Vec sum+ mean", "Acc Vec sum min / max", "Acc Vec sum mean", "Acc Vec sum+"}, {2, 1, 2, 1, 2}, {69, 0, 0, 0, 0}, {}},  // 5
    {{"Acceleration smoothed X", "Acceleration smoothed Y", "Acceleration smoothed Z"}, {3, 3, 3}, {4, 5, 6}, {}},  // 6
    {{"Acc sm Vec sum", "Acc sm Vec sum+", "Acc sm Vec sum mean"}, {2, 2, 1}, {105, 93, 0}, {"Power", "Acc sm Vec sum+", "Acc sm Vec sum mean"}},  // 7
    {{"VeDBA", "VeDBA smoothed"}, {3, 3}, {26, 27}, {}},  // 8
    {{"VeDBA sum raw / smoothed", "VeDBA mean raw / smoothed", "VeDBA raw variance / Stand Dev", "VeDBA smoothed min / max", "VeDBA smoothed mean"}, {2, 2, 2, 2, 1}, {0, 0, 0, 0, 0}, {}},  // 9
    {{"VeSBA", "VeSBA smoothed"}, {3, 3}, {28, 102}, {}},  // 10
    {{"VeSBA raw sum / mean", "VeSBA Variance / Stand Dev", "(GPS) Vel/VeDBA", "VeSBA raw min / max", "VeSBA raw mean"}, {2, 2, 2, 2, 1}, {0, 0, 0, 0, 0}, {}},  // 11
    {{"ODBA", "ODBA smoothed"}, {3, 3}, {30, 104}, {}},  // 12
    {{"ODBA raw / smoothed sum", "ODBA raw / smoothed mean"}, {2, 2}, {0, 0}, {}},  // 13
    {{"VeSBA+", "VeSBA+ smoothed", "VeSBA+ raw / smoothed sum", "VeSBA+ raw / smoothed mean", "VeSBA+ raw Variance / Stand Dev"}, {3, 3, 2, 2, 2}, {29, 103, 0, 0, 0}, {}},  // 14
    {{"Geomag X", "Geomag Y", "Geomag Z"}, {3, 3, 3}, {7, 8, 9}, {}},  // 15
    {{"Geomag smoothed X", "Geomag smoothed Y", "Geomag smoothed Z"}, {3, 3, 3}, {10, 11, 12}, {}},  // 16
    {{"Geomag normalised X", "Geomag normalised Y", "Geomag normalised Z"}, {3, 3, 3}, {13, 14, 15}, {}},  // 17
    {{"Geomag Vectorial sum", "Geomag smoothed Vectorial sum"}, {3, 3}, {54, 55}, {}},  // 18
    {{"Temperature"}, {3}, {20}, {}},  // 19
    {{"Pressure", "Pressume raw min / max"}, {3, 2}, {21, 0}, {}},  // 20
    {{"Pressure smoothed", "Pressure smoothed min / max"}, {3, 2}, {22, 0}, {}},  // 21
    {{"Pressure smoothed altitude (m)"}, {3}, {0}, {}},  // 22
    {{"Acceleration smoothed compass X", "Acceleration smoothed compass Y", "Acceleration smoothed compass Z"}, {3, 3, 3}, {78, 79, 80}, {}},  // 23
    {{"Heading", "Heading smoothed", "Heading raw / smoothed mean"}, {3, 3, 2}, {82, 88, 0}, {}},  // 24
    {{"Pitch", "Pitch smoothed"}, {3, 3}, {46, 86}, {}},  // 25
    {{"Pitch raw min / max", "Pitch raw mean"}, {2, 1}, {0, 0}, {}},  // 26
    {{"Roll", "Roll smoothed"}, {3, 3}, {83, 87}, {}},  // 27
    {{"Roll raw min / max", "Roll raw mean"}, {2, 1}, {0, 0}, {}},  // 28
    {{"Absolute angular velocity (Mag XYZ)"}, {2}, {84}, {}},  // 29
    {{"Angular velocity"}, {3}, {0}, {}},  // 30
    {{"Marked Events"}, {2}, {0}, {}},  // 31
    {{"Variance", "Variance smoothed"}, {3, 2}, {90, 106}, {}},  // 32
    {{"PPAM", "PPAM smoothed"}, {2, 2}, {94, 101}, {}},  // 33
    {{"Gyro X", "Gyro Y", "Gyro Z"}, {2, 2, 2}, {95, 96, 97}, {}},  // 34
    {{"Euler X", "Euler Y", "Euler Z"}, {2, 2, 2}, {98, 99, 100}, {}},  // 35
    {{"GPS Longitude", "GPS Latitude", "GPS Altitude"}, {2, 2, 2}, {0, 0, 0}, {}},  // 36
    {{"GPS present", "GPS velocity", "GPS mean velocity", "GPS ground speed"}, {2, 3, 3, 3}, {33, 31, 0, 91}, {}},  // 37
    {{"Behavioural Cascade node"}, {2}, {0}, {}},  // 38
    {{"Dead-Reckoning Longitude", "Dead-Reckoning Latitude", "Dead-Reckoning Altitude"}, {2, 2, 2}, {0, 0, 0}, {}},  // 39
    {{"Analogue", "Analogue smoothed"}, {3, 3}, {24, 25}, {}},  // 40
    {{"Battery voltage"}, {3}, {38}, {}},  // 41
    {{"Turning point detected", "Turning point angle"}, {2, 2}, {0, 0}, {}},  // 42
    {{"Light level"}, {3}, {37}, {}},  // 43
    {{"Pressure 2 bar", "Pressure 2 smoothed bar"}, {3, 3}, {108, 109}, {"Pressure 2", "Pressure 2 smoothed"}},  // 44
    {{"Temperature 2"}, {3}, {110}, {}},  // 45
    {{"Pressure diff bar (P1-P2)", "Pressure diff (P1-P2) smoothed"}, {3, 3}, {111, 112}, {"Pressure diff (P1-P2)", "Pressure diff (P1-P2) smoothed"}},  // 46
    {{"Activity"}, {3}, {72}, {}},  // 47
    {{"User channel 1"}, {3}, {0}, {}},  // 48
    {{"User channel 2"}, {3}, {0}, {}},  // 49
    {{"User channel 3"}, {3}, {0}, {}},  // 50
    };
    return defs;
}

// Channel c / k at a sample.
struct ChanDiv {
    int channel;
    // Divisor from the stored number to the shown one: 2048 with k 4096 shows as 0.5, and 2150
    // with k 100 as 21.5.
    double k;
};

// Rows whose values are only channels read at the two white lines (left then right per line).
struct LineRow {
    // Channels stand in the order of the row's captions, since each one appends its left and right
    // value in turn.
    int row;
    std::vector<ChanDiv> channels;
};

// The order of the rows here is free, as each entry appends to its own row only. A divisor may
// also hide a factor: 4096 / 6.6 for row 41 turns a stored 2048 into 3.3.
const std::vector<LineRow>& line_rows() {
    static const std::vector<LineRow> rows = {
        {3, {{0, 4096}, {1, 4096}, {2, 4096}}},
        {6, {{14, 4096}, {15, 4096}, {16, 4096}}},
        {8, {{9, 4096}, {111, 4096}}},
        {10, {{28, 4096}, {65, 4096}}},
        {12, {{57, 4096}, {128, 4096}}},
        {18, {{137, 4096}, {138, 4096}}},
        {19, {{6, 100}}},
        {22, {{33, 100}}},
        {23, {{130, 4096}, {131, 4096}, {132, 4096}}},
        {25, {{140, 500}, {67, 500}}},
        {27, {{61, 500}, {68, 500}}},
        {29, {{114, 4096}}},
        {30, {{119, 4096}}},
        {31, {{87, 1}}},
        {32, {{156, 4096}, {171, 4096}}},
        {33, {{162, 4096}, {170, 4096}}},
        {34, {{163, 4096}, {164, 4096}, {165, 4096}}},
        {35, {{166, 4096}, {167, 4096}, {168, 4096}}},
        {36, {{79, 10000000}, {80, 10000000}, {81, 4096}}},
        {37, {{18, 1}, {22, 4096}, {154, 4096}, {157, 4096}}},
        {38, {{169, 1}}},
        {14, {{47, 4096}, {66, 4096}}},
        // Analogue channels hold the converter's counts: shown as they are.
        {40, {{8, 1}, {141, 1}}},
        {41, {{38, 4096.0 / 6.6}}},
        {44, {{173, 100000}, {174, 100000}}},
        {45, {{175, 100}}},
        {46, {{176, 100000}, {177, 100000}}},
        {47, {{146, 4096}}},
    };
    return rows;
}

// A readout of a channel the file does not have is 0 without reading it: reading one sample of
// a page nobody wrote would take a whole zeroed page (or a huge page) for it.
double ch(const SampleReader& st, int c, std::int64_t i) { return static_cast<double>(st(c, i)); }

// Pads to two digits but never cuts: 7 gives "07" and 123 stays "123".
std::string two_digits(std::int64_t v) { return (v < 10 ? "0" : "") + std::to_string(v); }

// Seconds plus milliseconds written as a number ("5", "5.25"), with a leading "0" below 10.
std::string seconds_text(std::int64_t seconds, std::int64_t ms) {
    std::string s = two_digits(seconds);
    if (ms > 0) {
        // Adding 1000 keeps the leading zeros that a plain conversion would lose: 50 ms becomes
        // "1050", then "050", then "05" once the trailing zero goes, so 5 s and 50 ms read
        // "05.05". This needs ms below 1000.
        std::string f = std::to_string(1000 + ms).substr(1);
        while (!f.empty() && f.back() == '0') f.pop_back();
        s += "." + f;
    }
    return s;
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t days_from_civil(std::int64_t y, std::int64_t m, std::int64_t d) {
    // January and February count to the year before, so a year starts in March and the leap day
    // falls at its end, where it shifts no later month.
    y -= m <= 2 ? 1 : 0;
    // Division truncates towards zero; taking off 399 first makes it round down for negative
    // years, so year -1 falls in era -1 and yoe stays within 0 to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // Days since 1 March. The 153 / 5 step follows the month lengths: April gives 155 / 5 = 31 and
    // May 308 / 5 = 61.
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days, and 719468 moves the origin to 1970. For 1 March 2000
    // the era is 5 and doe is 0, giving 730485 - 719468 = 11017.
    return era * 146097 + doe - 719468;
}

}  // namespace

// Shifts the one-based colour index to a zero-based role. Index 0, used by many fixed rows, and
// the 200 and up of the differential rows both give -1.
int overlay_colour_role(int colour_index) {
    return colour_index >= 1 && colour_index <= 113 ? colour_index - 1 : -1;
}

// Rebuilds the rows from nothing, so values held in them are lost until the next update. The power
// option swaps captions only; codes and colours stay the same. Differential rows go after the
// fixed ones, which is where the update function looks for them.
void create_2d_in_3d_channel_labels(OverlayState& o, bool power_option,
                                    const std::vector<std::string>& differential_names) {
    o.rows.clear();
    for (const OverlayRowDef& d : overlay_defs()) {
        OverlayRow r;
        r.codes = d.codes;
        r.colours = d.colours;
        const auto& caps = power_option && !d.power_captions.empty() ? d.power_captions : d.captions;
        for (const char* c : caps) r.captions.emplace_back(c);
        o.rows.push_back(std::move(r));
    }
    for (std::size_t k = 0; k < differential_names.size(); ++k) {
        OverlayRow r;
        r.codes = {3};
        // From 200 up, clear of the fixed rows' indexes, so the row can be told from a fixed one
        // by its colour.
        r.colours = {200 + static_cast<int>(k)};
        r.captions = {"Diff " + differential_names[k]};
        o.rows.push_back(std::move(r));
    }
}

namespace {

// Hours, minutes, seconds and milliseconds come from channels 12, 11, 10 and 40. 9 h 5 min 7 s and
// 250 ms read "09:05:07.25".
std::string sample_time_text(const SampleReader& st, std::int64_t i) {
    const auto h = static_cast<std::int64_t>(ch(st, 12, i));
    const auto m = static_cast<std::int64_t>(ch(st, 11, i));
    const auto s = static_cast<std::int64_t>(ch(st, 10, i));
    const auto ms = static_cast<std::int64_t>(ch(st, 40, i));
    return two_digits(h) + ":" + two_digits(m) + ":" + seconds_text(s, ms);
}

// Day, month and year from channels 17, 58 and 59. The year is written as stored, so a two-digit
// year stays short here although sample_absolute_ms() expands it.
std::string sample_date_text(const SampleReader& st, std::int64_t i) {
    return two_digits(static_cast<std::int64_t>(ch(st, 17, i))) + "/" +
           two_digits(static_cast<std::int64_t>(ch(st, 58, i))) + "/" +
           std::to_string(static_cast<std::int64_t>(ch(st, 59, i)));
}

// Milliseconds on a scale meant for differences: with a usable date they count from 1970, without
// one from day 0 of the clock. Two results can therefore be compared only if both samples have a
// date or neither has.
std::int64_t sample_absolute_ms(const SampleReader& st, std::int64_t i) {
    const auto day = static_cast<std::int64_t>(ch(st, 17, i));
    const auto month = static_cast<std::int64_t>(ch(st, 58, i));
    auto year = static_cast<std::int64_t>(ch(st, 59, i));
    if (year >= 0 && year < 100) year += 2000;  // two-digit years of the logger clock
    std::int64_t days = day;
    // Within a million years of year 0 the milliseconds below fit 64 bits; a year beyond that is
    // no date, and the day counts on its own as for a clock without a calendar.
    constexpr std::int64_t year_limit = 1'000'000;
    // The day is tested against 31 for every month. A 30 February 2023 passes and simply runs on
    // to 2 March.
    if (month >= 1 && month <= 12 && day >= 1 && day <= 31 && year >= -year_limit && year <= year_limit)
        days = days_from_civil(year, month, day);
    const std::int64_t secs = ((days * 24 + static_cast<std::int64_t>(ch(st, 12, i))) * 60 +
                               static_cast<std::int64_t>(ch(st, 11, i))) * 60 +
                              static_cast<std::int64_t>(ch(st, 10, i));
    return secs * 1000 + static_cast<std::int64_t>(ch(st, 40, i));
}

std::string time_difference_text(const SampleReader& st, std::int64_t a, std::int64_t b) {
    // The samples may come in either order; the later index is taken as the later time.
    if (b < a) std::swap(a, b);
    std::int64_t d = sample_absolute_ms(st, b) - sample_absolute_ms(st, a);
    // A clock that stepped back within a day (no date to tell the days apart) wraps once.
    if (d < 0) d += 86'400'000;
    // Still negative after the one wrap means a step back of more than a day, shown as no time at
    // all. An undated clock going from 23:59:59 to 00:00:01 gives -86398000, which the wrap has
    // already turned into 2000 ms.
    if (d < 0) d = 0;
    // Splits the difference from the largest unit down: 93784250 ms is 93784 s and 250 ms, then 1
    // day, 2 hours, 3 minutes and 4 seconds, written "1:02:03:04.25".
    const std::int64_t ms = d % 1000;
    std::int64_t s = d / 1000;
    const std::int64_t days = s / 86400;
    s %= 86400;
    const std::int64_t hours = s / 3600;
    s %= 3600;
    const std::int64_t minutes = s / 60;
    s %= 60;
    return std::to_string(days) + ":" + two_digits(hours) + ":" + two_digits(minutes) + ":" + seconds_text(s, ms);
}

}  // namespace

// The public forms wrap the store in a reader and pass on to the overloads above. The update
// function calls those directly, with one reader for all its single-sample reads.
std::string sample_time_text(const ChannelStore& st, std::int64_t i) { return sample_time_text(SampleReader(st), i); }

std::string sample_date_text(const ChannelStore& st, std::int64_t i) { return sample_date_text(SampleReader(st), i); }

std::int64_t sample_absolute_ms(const ChannelStore& st, std::int64_t i) { return sample_absolute_ms(SampleReader(st), i); }

std::string time_difference_text(const ChannelStore& st, std::int64_t a, std::int64_t b) {
    return time_difference_text(SampleReader(st), a, b);
}

// Refreshes the overlay for the current line positions. It returns false before touching the
// overlay when a line lies outside the split, so the earlier texts and values then stay in place.
bool update_text_value_boxes_with_slider_and_time_position(TraceDataState& s, const ChannelStore& st,
                                                           const ReadoutInputs& in) {
    OverlayState& o = s.overlay;
    const std::int64_t n = st.target_events;
    const std::int64_t L = s.window.Left_extreme_value, R = s.window.Right_extreme_value;
    const std::int64_t iL = L + s.window.values_slider_value;
    const std::int64_t iR = L + s.window.values2_slider_value;
    // Both white-line samples must lie inside the split (the lines are offsets from L).
    if (n <= 0 || iL < 0 || iR < 0 || iL >= n || iR >= n) return false;
    const SampleReader rd(st);
    // Makes sure that each fixed row exists before it is indexed. Rows built here have the plain
    // captions and no differential rows.
    if (o.rows.size() < overlay_fixed_rows) create_2d_in_3d_channel_labels(o, false, {});
    // Captions stay and only the values go; most code below appends, so old values would otherwise
    // pile up with each update.
    for (OverlayRow& r : o.rows) r.values.clear();
    // Hands out a reference into o.rows, which holds because no row is added or removed from here
    // on.
    auto row = [&](int r) -> std::vector<double>& { return o.rows[static_cast<std::size_t>(r)].values; };
    auto at_lines = [&](int r, int c, double k) {
        row(r).push_back(ch(rd, c, iL) / k);
        row(r).push_back(ch(rd, c, iR) / k);
    };
    // The left line may stand to the right of the other one. Values at the lines keep the order
    // left, right, while figures between them need lo <= hi.
    const std::int64_t lo = std::min(iL, iR), hi = std::max(iL, iR);
    // With neither option on, the min, max and mean values are left out, and rows 26 and 28, which
    // hold nothing else, stay empty.
    const bool between = in.min_max_mean_options || s.which_3d_show_2d_trace;

    // Sample numbers.
    row(0) = {static_cast<double>(iL + 1), static_cast<double>(iR + 1),
              static_cast<double>(in.split_start + iL + 1), static_cast<double>(in.split_start + iR + 1),
              static_cast<double>(L + 1), static_cast<double>(R + 1)};
    // Counted from 1, as in row 0: index 4 shows as sample 5.
    row(1) = {static_cast<double>(iL + 1), static_cast<double>(iR + 1)};
    // A divisor of 0 or less becomes 1, which avoids a division by zero.
    const std::int64_t div = std::max<std::int64_t>(in.file_sector_divisor, 1);
    // The division is done on integers before the cast, giving whole sectors: file sample 1001
    // with a divisor of 512 gives 1.
    row(2) = {static_cast<double>((in.split_start + iL + 1) / div), static_cast<double>((in.split_start + iR + 1) / div)};

    // Must come before the later pushes to row 14, whose first two captions take their four values
    // from this table.
    for (const LineRow& lr : line_rows())
        for (const ChanDiv& cd : lr.channels) at_lines(lr.row, cd.channel, cd.k);
    // Channel 39 is shown as stored for these files and divided by 4096 for the others.
    if (in.orv_file) {
        row(43) = {ch(rd, 39, iL), ch(rd, 39, iR)};
    } else {
        at_lines(43, 39, 4096);
    }

    // These figures come ready-made with the inputs and are not recomputed here, so the caller has
    // to supply them for the current line positions.
    const WhiteLineStats& w = in.stats;
    for (int a = 0; a < 3; ++a) row(4).push_back(w.acc_sm_mean[static_cast<std::size_t>(a)]);
    // Variance and standard deviation alternate axis by axis, because each of these captions shows
    // the pair for one axis.
    for (int a = 0; a < 3; ++a) {
        row(4).push_back(w.acc_variance[static_cast<std::size_t>(a)]);
        row(4).push_back(w.acc_stddev[static_cast<std::size_t>(a)]);
    }

    // Appends three values, all divided by k, or nothing at all; so it has to come after any
    // assignment to the same row.
    auto min_max_mean = [&](int r, int c, double k) {
        if (!between) return;
        RangeStats m = channel_range(s, st, c, lo, hi);
        row(r).push_back(m.min / k);
        row(r).push_back(m.max / k);
        row(r).push_back(m.mean() / k);
    };

    at_lines(5, 145, 4096);
    row(5).push_back(w.vecsum_plus_mean);
    if (between) {
        // The magnitude figures go in undivided, unlike those that min_max_mean() scales by k.
        RangeStats m = acc_magnitude_range(s, st, lo, hi);
        row(5).push_back(m.min);
        row(5).push_back(m.max);
        row(5).push_back(m.mean());
    }
    at_lines(5, 158, 4096);

    at_lines(7, 143, 4096);
    at_lines(7, 159, 4096);
    row(7).push_back(w.sm_vecsum_plus_mean);

    // Assigns the whole row, so the min, max and mean must be appended afterwards or they would be
    // overwritten.
    row(9) = {w.vedba_sum, w.vedba_sm_sum, w.vedba_mean, w.vedba_sm_mean, w.vedba_variance, w.vedba_stddev};
    min_max_mean(9, 111, 4096);

    row(11) = {w.vesba_sum, w.vesba_mean, w.vesba_variance, w.vesba_stddev};
    // Stands between the sums and the min and max because its caption is the third of the row.
    at_lines(11, 23, 4096);
    min_max_mean(11, 65, 4096);

    row(13) = {w.odba_sum, w.odba_sm_sum, w.odba_mean, w.odba_sm_mean};
    // Appended rather than assigned, since row 14 already holds the values at the lines.
    for (double v : {w.vesbap_sum, w.vesbap_sm_sum, w.vesbap_mean, w.vesbap_sm_mean, w.vesbap_variance, w.vesbap_stddev})
        row(14).push_back(v);

    // The offsets are in the channel's stored units and come off before the scaling: a stored 5096
    // with an offset of 1000 shows as 1.
    const double offs[3] = {in.magxoff, in.magyoff, in.magzoff};
    // Row and first channel of each triple; the y and z channels follow directly, so row 16 reads
    // 108, 109 and 110.
    const int mag_rows[3][2] = {{15, 3}, {16, 108}, {17, 73}};
    for (const auto& mr : mag_rows)
        for (int a = 0; a < 3; ++a) {
            row(mr[0]).push_back((ch(rd, mr[1] + a, iL) - offs[a]) / 4096.0);
            row(mr[0]).push_back((ch(rd, mr[1] + a, iR) - offs[a]) / 4096.0);
        }

    // Pressure: bar, or metres with a Keller sensor, or pressure altitude without one.
    const double p0 = in.ground_pressure != 0.0 && std::isfinite(in.ground_pressure) ? in.ground_pressure : 1000.0;
    auto pressure = [&](double raw) {
        if (!in.disp_press_metres) return raw / 100000.0;
        if (in.keller == 1) return raw / 10000.0;
        // At ground pressure the result is 0. A stored 90000000 is 900, and with p0 at 1000 the
        // ratio 0.9 gives about 880 m. The lower limit of 0 keeps pow() from a negative base,
        // which would give NaN.
        if (in.keller == 0) return (1.0 - std::pow(std::max(raw / 100000.0 / p0, 0.0), 0.19029495718363465)) * 44330.0;
        return raw / 100000.0;
    };
    // Only the values at the lines are converted here. The min and max go in as given, so they
    // have to arrive in the unit being shown.
    row(20) = {pressure(ch(rd, 7, iL)), pressure(ch(rd, 7, iR)), w.pressure_min, w.pressure_max};
    row(21) = {pressure(ch(rd, 32, iL)), pressure(ch(rd, 32, iR)), w.pressure_sm_min, w.pressure_sm_max};

    at_lines(24, 133, 4096);
    at_lines(24, 69, 4096);
    row(24).push_back(w.heading_mean);
    row(24).push_back(w.heading_sm_mean);

    min_max_mean(26, 140, 500);
    min_max_mean(28, 61, 500);

    // The array holds four floats per sample, of which the first three are shown: sample 2 with k
    // 1 is element 9. An array that is empty or too short reads as 0.
    auto at4 = [&](std::span<const float> a, std::int64_t i, int k) -> double {
        const std::size_t idx = static_cast<std::size_t>(i) * 4 + static_cast<std::size_t>(k);
        return idx < a.size() ? a[idx] : 0.0;
    };
    for (int k = 0; k < 3; ++k) {
        row(39).push_back(at4(in.new_3d_dr_array_export, iL, k));
        row(39).push_back(at4(in.new_3d_dr_array_export, iR, k));
    }
    // The same rule for one value per sample, whatever the element type.
    auto at1 = [](auto a, std::int64_t i) -> double {
        return static_cast<std::size_t>(i) < a.size() ? static_cast<double>(a[static_cast<std::size_t>(i)]) : 0.0;
    };
    row(42) = {at1(in.turning_points_detected, iL), at1(in.turning_points_detected, iR),
               at1(in.turning_points_detected_angle, iL), at1(in.turning_points_detected_angle, iR)};
    for (std::size_t k = 0; k < 3; ++k) {
        std::vector<double>& r = row(48 + static_cast<int>(k));
        // A channel without burst data leaves its row empty, while a series that is merely too
        // short puts zeros in it.
        if (k < in.burst_data.size()) r = {at1(in.burst_data[k], iL), at1(in.burst_data[k], iR)};
    }

    // Differential channels: value at each line, mean and mean absolute value between them.
    o.differential_channels_left_right_whitelines_values.assign(in.differentials.size(), {0, 0, 0, 0});
    // When neither option is on, the four values per series stay at the zeros just assigned and
    // the differential rows stay empty.
    if (in.differential_channels_display_on_overlay_cb_val || s.which_3d_show_2d_trace) {
        for (std::size_t d = 0; d < in.differentials.size(); ++d) {
            const DifferentialSeries& ds = in.differentials[d];
            auto& v = o.differential_channels_left_right_whitelines_values[d];
            // An unticked series keeps 0 at both lines, but its two means are still worked out.
            if (ds.ticked) {
                v[0] = at1(ds.values, iL);
                v[1] = at1(ds.values, iR);
            }
            double sum = 0, sum_abs = 0;
            // Stops at the end of the series; for an empty one top is -1 and the loop does not
            // run.
            const std::int64_t top = std::min<std::int64_t>(hi, static_cast<std::int64_t>(ds.values.size()) - 1);
            for (std::int64_t i = lo; i <= top; ++i) {
                sum += ds.values[static_cast<std::size_t>(i)];
                sum_abs += std::abs(ds.values[static_cast<std::size_t>(i)]);
            }
            // Divides by the full count between the lines, both included, so samples the series
            // lacks count as 0. Lines at 10 and 13 over 2, -2, 4, -4 give a mean of 0 and a mean
            // absolute value of 3. The count is at least 1, even with both lines on one sample.
            v[2] = sum / static_cast<double>(hi - lo + 1);
            v[3] = sum_abs / static_cast<double>(hi - lo + 1);
            const std::size_t orow = overlay_fixed_rows + d;
            // A row receives only the two line values; the means are kept in the array alone. A
            // series with no row, because the labels were built with fewer names, is skipped here.
            if (orow < o.rows.size()) o.rows[orow].values = {v[0], v[1]};
        }
    }

    // Time texts.
    o.trace_slider_time = sample_time_text(rd, iL);
    o.trace2_slider_time = sample_time_text(rd, iR);
    o.time_delta = time_difference_text(rd, iL, iR);
    // Reuses the time texts set just above, so it has to follow them.
    o.trace_slider_time_extd = {sample_date_text(rd, iL) + " " + o.trace_slider_time,
                                sample_date_text(rd, iR) + " " + o.trace2_slider_time, o.time_delta};
    // The distance in samples, not the count used for the means: lines at 10 and 13 give 3, not 4.
    o.trace_delta_Text = std::to_string(hi - lo);
    return true;
}

}  // namespace vekt
