// The header pass over the files that are not logger sector files: `vekt` containers, LAS points,
// column text, comma accelerometer text and hex text.
#include <algorithm>
#include <array>
#include <cstring>
#include <charconv>
#include <cstring>
#include <cmath>
#include <limits>

#include "controls/control_groups.h"
#include "input/header_internal.h"
#include "input/vekt_reader.h"

namespace vekt::header {

namespace {

// These are the six characters that std::isspace accepts in the C locale, tested directly so that
// the locale cannot change how a file is split.
bool is_space(std::uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Calls fn(token_begin, token_end) for every whitespace-separated token of the file.
template <class Fn>
std::int64_t for_each_token(const MappedFile& file, Fn fn) {
    // The token pointers point into the mapped file and have no terminating zero, so fn must stay
    // within begin and end. fn returns false to stop the scan; the token it stopped on is still
    // counted in the result. An empty or all-blank file gives 0 without calling fn.
    const std::uint8_t* p = file.data();
    const std::int64_t n = file.size();
    std::int64_t tokens = 0;
    std::int64_t i = 0;
    while (i < n) {
        while (i < n && is_space(p[i])) ++i;
        if (i >= n) break;
        const std::int64_t b = i;
        while (i < n && !is_space(p[i])) ++i;
        ++tokens;
        if (!fn(reinterpret_cast<const char*>(p + b), reinterpret_cast<const char*>(p + i))) break;
    }
    return tokens;
}

void untick_display_boxes(ControlEdits& c) {
    for (ControlId n : {ctl::display_tab_mag_cb, ctl::display_tab_temp_cb, ctl::display_tab_press_cb, ctl::CB2, ctl::CB3,
                        ctl::CB4, ctl::CB5, ctl::disp_mag, ctl::disp_dr_data, ctl::disp_temp, ctl::disp_behav_cascade,
                        ctl::disp_press, ctl::disp_anlg, ctl::disp_anlg_sm, ctl::disp_activity}) {
        c.set_checked(n, false);
    }
}

// Sets row i of the time planes and its milliseconds together. The decimals vector is indexed
// without a bounds check, so it must already hold a row for every sample.
void put_clock(DayCounterInfo& d, std::int64_t i, const VektClock& c) {
    put_plane_time(d, i, c);
    d.decimals[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(c.milliseconds);
}

// Assembles the value from the highest byte down, so p needs no alignment and the byte order of
// the machine does not matter. The memcpy reinterprets the bits without breaking the aliasing
// rules.
double le_double(const std::uint8_t* p) {
    std::uint64_t bits = 0;
    for (int k = 7; k >= 0; --k) bits = (bits << 8) | p[k];
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// ((hour + 10) x 10000 + (minute + 10) x 100 + (second + 10)) x 1000 + milliseconds
void decode_time(std::int64_t t, VektClock& c) {
    // Example: 241519250 gives 250 ms and hms 241519, which splits into 24, 15 and 19 and, less
    // the offset of 10 in each, reads 14:05:09. Only the time fields are written; the date in c
    // stays as it was.
    c.milliseconds = static_cast<int>(t % 1000);
    const std::int64_t hms = t / 1000;
    c.hour = static_cast<int>(hms / 10000 - 10);
    c.minute = static_cast<int>(hms / 100 % 100 - 10);
    c.second = static_cast<int>(hms % 100 - 10);
}

// (YY + 40) x 10000 + month x 100 + day
void decode_date(std::int64_t v, VektClock& c) {
    // Example: 640307 gives 64 - 40 + 2000 = 2024, month 3, day 7. Only the date fields are
    // written.
    c.year = static_cast<int>(v / 10000 - 40 + 2000);
    c.month = static_cast<int>(v / 100 % 100);
    c.day = static_cast<int>(v % 100);
}

// Packed dates and times are stored as doubles, so they are rounded to the nearest integer before
// their digits are split. NaN and infinity become 0, because llround has no defined result for
// them.
std::int64_t whole(double v) { return std::isfinite(v) ? static_cast<std::int64_t>(std::llround(v)) : 0; }

}  // namespace

// Fills the clock of every sample from the timing block at byte offset `at`. The caller must have
// checked that the block lies inside the file and have sized the planes and decimals, since
// nothing is checked here. The branch order matters: a combined date-time column wins over
// separate date and time columns.
void read_vekt_timing(Context& cx, const VektHeader& h, std::int64_t at, int rate) {
    DayCounterInfo& d = cx.store.day_counter_info();
    const std::uint8_t* p = cx.file.data() + at;
    const std::int64_t n = d.samples;
    VektClock c;
    if (h.date_time_present) {
        for (std::int64_t i = 0; i < n; ++i) {
            // One double holds date and time: 640307241519250 splits at 10^9 into date 640307 and
            // time 241519250. Values of this size stay below 2^53, so a double holds them exactly.
            const std::int64_t v = whole(le_double(p + 8 * i));
            decode_date(v / 1000000000, c);
            decode_time(v % 1000000000, c);
            put_clock(d, i, c);
        }
    } else if (h.date_present && h.time_present) {
        for (std::int64_t i = 0; i < n; ++i) {
            // Date and time alternate, 16 bytes a sample with the date first. This layout takes no
            // milliseconds from the file; they are set to 0 below.
            decode_date(whole(le_double(p + 16 * i)), c);
            decode_time(whole(le_double(p + 16 * i + 8)), c);
            c.milliseconds = 0;
            put_clock(d, i, c);
        }
    } else if (h.time_present) {
        int previous_hour = -1;
        for (std::int64_t i = 0; i < n; ++i) {
            decode_time(whole(le_double(p + 8 * i)), c);
            // With no date column, midnight is recognised by the hour going down, for example from
            // 23 to 0. The clock c lives across iterations, so the day reached here carries on to
            // the later samples. The initial -1 keeps the first sample from being compared.
            if (previous_hour >= 0 && c.hour < previous_hour) vekt_next_day(c, false);
            previous_hour = c.hour;
            put_clock(d, i, c);
        }
    } else if (!h.date_present) {
        // No timing: a made-up clock from 1 January 2024 that advances one second every
        // `rate` samples.
        c.year = 2024;
        // A rate of 0 or less would break the modulo below, so it counts as 1. With a rate of 25,
        // samples 0 to 24 share the first second and sample 25 starts the next.
        const int r = std::max(1, rate);
        for (std::int64_t i = 0; i < n; ++i) {
            if (i > 0 && i % r == 0) vekt_next_second(c);
            put_clock(d, i, c);
        }
    }
}

// Reads the header strictly in file order, because later fields have no offsets of their own and
// their presence depends on the version. Only once the header is accepted does it change the
// controls and the input state, allocate the planes and go back for the timing and marks it
// skipped. cx.count is set last, so a failed load never reaches it.
void analyse_vekt(Context& cx) {
    InputState& in = cx.in();
    const MappedFile& file = cx.file;
    VektHeader h;
    Cursor cur{file, 0};
    h.version = cur.i32();
    if (h.version > 10) {
        cx.fail("This data file requires the latest version of VEKT to load. Please update and try again. (version " +
                int_text(h.version) + ")");
        return;
    }
    if (!cur.ok || h.version < 1) {
        cx.fail("this is not a vekt container (version " + int_text(h.version) + ").");
        return;
    }
    if (h.version >= 2) {
        h.sample_count = cur.i32();
        h.check_value = cur.i32();
    }
    h.channel_count = cur.i32();
    if (h.version > 5) h.combined_analogue = cur.i32();
    if (h.version > 8) h.sampling_rate = cur.i32();
    if (h.version > 9) {
        const std::int32_t b = cur.i32();
        // The count is bounded by the file size before the loop, so a damaged number cannot drive
        // a huge list. The loop also ends as soon as the cursor fails.
        if (!cur.ok || b < 0 || b > file.size() / 4) {
            cx.fail("the vekt header names an impossible number of burst channels.");
            return;
        }
        for (std::int32_t k = 0; k < b && cur.ok; ++k) h.burst_chans_names.push_back(cur.text());
    }
    const std::int64_t c = h.channel_count;
    const std::int64_t n = h.sample_count;
    if (!cur.ok || c <= 0 || n < 0 || c > file.size() / 4) {
        cx.fail("the vekt header is damaged (channel count " + int_text(c) + ").");
        return;
    }
    for (std::int64_t k = 0; k < c && cur.ok; ++k) {
        const std::int32_t code = cur.i32();
        // Which codes are known depends on how many burst names there are, so those names have to
        // be read before the channel list.
        if (cur.ok && !vekt_code_known(code, h.burst_chans_names.size())) {
            cx.fail("the vekt header names an unknown channel code " + int_text(code) + " (channel " + int_text(k) + ").");
            return;
        }
        h.channels.push_back(code);
        if (code == 8) h.date_present = true;
        if (code == 9) h.time_present = true;
        if (code == 10) h.date_time_present = true;
    }
    // Every later part of the file holds N values or more: check N against the size first.
    if (!cur.ok || n > (file.size() - cur.pos) / (8 * c)) {
        cx.fail("the vekt container announces " + int_text(n) + " samples, more than its " + int_text(file.size()) +
                " bytes can hold.");
        return;
    }
    // Number of doubles in the timing block: two a sample for separate date and time columns,
    // otherwise one, or none without timing. This must agree with the strides used by
    // read_vekt_timing, or everything after the block is read from the wrong place.
    std::int64_t timing = 0;
    if (h.date_present && h.time_present) {
        timing = 2 * n;
    } else if (h.date_time_present || h.time_present || h.date_present) {
        timing = n;
    }
    const std::int64_t timing_at = cur.pos;
    cur.skip(8 * timing);
    // The marks take 4 bytes a sample and are present from version 3 on. Their offset is kept
    // because they are copied only after the planes exist.
    const std::int64_t marks_at = cur.pos;
    if (h.version > 2) cur.skip(4 * n);
    if (h.version > 4) {
        const std::int32_t labels = cur.i32();
        if (!cur.ok || labels < 0 || labels > file.size() / 4) {
            cx.fail("the vekt header names an impossible number of marked-event labels.");
            return;
        }
        for (std::int32_t k = 0; k < labels && cur.ok; ++k) h.marked_event_labels.push_back(cur.text());
    }
    if (h.version > 5) {
        if (h.combined_analogue < 0 || h.combined_analogue > file.size() / 4) {
            cx.fail("the vekt header names an impossible number of analogue channels.");
            return;
        }
        for (std::int32_t k = 0; k < h.combined_analogue && cur.ok; ++k) h.analogue_labels.push_back(cur.text());
    }
    // The cursor now stands at the first data record, each record being one double per channel.
    // The size is tested again because the timing, marks and labels have used up bytes since the
    // first test.
    h.data_start = cur.pos;
    h.record_size = 8 * c;
    if (!cur.ok || n > (file.size() - h.data_start) / h.record_size) {
        cx.fail("the vekt container is shorter than its header says (" + int_text(n) + " records of " +
                int_text(h.record_size) + " bytes).");
        return;
    }
    // Every header check above returns before this point, so a rejected header leaves the controls
    // and the input state as they were.
    ControlEdits& shows = cx.shows;
    if (h.sampling_rate > 0) {
        in.global_sampling_freq = h.sampling_rate;
        shows.set_text(ctl::freq_det_val, int_text(h.sampling_rate));
    }
    if (h.version < 9) shows.set_visible(ctl::finger_set_frequency_groupbox, true);
    if (h.combined_analogue > 0) {
        shows.set_visible(ctl::disp_anlg_sm, false);
        shows.set_checked(ctl::graph_bitwise_cb, true);
        cx.console("Analogue combined channels: " + int_text(h.combined_analogue));
    }
    in.do_not_calc_heading = false;
    bool magnetometry = false;
    for (std::size_t k = 0; k < h.channels.size(); ++k) {
        const std::int32_t code = h.channels[k];
        cx.console(int_text(static_cast<std::int64_t>(k)) + ": " + int_text(code));
        // Code 15 sets both flags, while codes 3 to 5 only report magnetometry and leave the
        // heading to be calculated.
        if (code == 15) in.do_not_calc_heading = magnetometry = true;
        if (code >= 3 && code <= 5) magnetometry = true;
    }
    in.heading_or_magnetometry_present = magnetometry;
    // The bound of 9 keeps the index within the label boxes in use; further labels stay in the
    // header without being shown. The analogue labels below are capped at 16 in the same way.
    for (std::size_t k = 0; k < h.marked_event_labels.size() && k < 9; ++k) {
        shows.set_text(marked_event_label_boxes[k], h.marked_event_labels[k]);
        cx.console("Label: " + h.marked_event_labels[k]);
    }
    for (std::size_t k = 0; k < h.analogue_labels.size() && k < 16; ++k) {
        shows.set_text(combined_analogue_label_boxes[k], h.analogue_labels[k]);
    }
    shows.set_enabled(ctl::bookmark_show_data, false);

    // Allocation comes before any sample is written, and a false result ends the load. decimals is
    // then sized to n because put_clock writes into it by index.
    if (!allocate_planes(cx, n, 1, 0)) return;
    DayCounterInfo& d = cx.store.day_counter_info();
    d.decimals.assign(static_cast<std::size_t>(n), 0);
    // The file's own sampling rate is preferred; without a positive one, the rate from cx.rate_box
    // is used. The rate matters only for the made-up clock.
    read_vekt_timing(cx, h, timing_at, h.sampling_rate > 0 ? h.sampling_rate : cx.rate_box);
    if (h.version > 2) {
        auto& marks = cx.store.marked_events_global;
        // Each 32-bit mark is narrowed to its low byte, so values 0 to 255 are kept unchanged.
        for (std::int64_t i = 0; i < n; ++i) marks[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(le32(file.data() + marks_at + 4 * i));
    }
    // The header is moved out, so this has to follow the last use of h.
    in.vekt_header = std::move(h);
    cx.count = n;
}

void analyse_lidar(Context& cx) {
    LidarData& l = cx.in().lidar;
    // Starting from an empty object keeps data of an earlier file from surviving when this one is
    // rejected.
    l = LidarData{};
    const MappedFile& file = cx.file;
    const std::int64_t size = file.size();
    // The header: the point count P and the grid size G (8 bytes), then G x G cell counts of 4
    // bytes; after it, 12 bytes a point. Every count is checked against the file's size before
    // anything is sized by it.
    constexpr std::int64_t fixed_header = 8;
    if (size < fixed_header) {
        cx.fail("the file is " + int_text(size) + " bytes long, shorter than the " + int_text(fixed_header) +
                "-byte start of a LAS header.");
        return;
    }
    Cursor cur{file, 0};
    const std::int64_t p = cur.i32();
    const std::int64_t g = cur.i32();
    if (p < 0 || g <= 0) {
        cx.fail("the LAS header is damaged (grid size " + int_text(g) + ", " + int_text(p) + " points).");
        return;
    }
    // g < 2^31, so g x g fits in 64 bits; the header's length is compared without forming 4 x g x g.
    if (g * g > (size - fixed_header) / 4) {
        cx.fail("the file is " + int_text(size) + " bytes long, shorter than its LAS header (grid size " + int_text(g) +
                ", " + int_text(g) + " x " + int_text(g) + " cell counts after the first 8 bytes).");
        return;
    }
    const std::int64_t cells = g * g;
    const std::int64_t header = fixed_header + 4 * cells;
    if (p > (size - header) / 12) {
        cx.fail("the LAS header announces " + int_text(p) + " points (" + int_text(12 * p) + " bytes after its " +
                int_text(header) + "-byte header), more than the file's " + int_text(size) + " bytes hold.");
        return;
    }
    if (p == 0) {
        cx.fail("the LAS file holds no points (" + int_text(size) + " bytes, its header only).");
        return;
    }
    l.total_points = static_cast<std::int32_t>(p);
    l.grid_size = static_cast<std::int32_t>(g);
    l.lidar_chunk_totals.resize(static_cast<std::size_t>(cells));
    l.lidar_chunk_running_totals.resize(static_cast<std::size_t>(cells));
    l.lidar_bins_data_present.assign(static_cast<std::size_t>(cells), 0);
    std::int64_t running = 0;
    for (std::int64_t k = 0; k < cells; ++k) {
        const std::int32_t n = cur.i32();
        // running is 64-bit, so the sum cannot overflow. Keeping it at or below p guarantees that
        // every cell's point range lies inside lidar_store, which the histogram loop relies on
        // without further checks.
        if (n < 0 || running + n > p) {
            cx.fail("the LAS cell counts do not add up to the point count.");
            return;
        }
        l.lidar_chunk_totals[static_cast<std::size_t>(k)] = n;
        // The total is stored before n is added, so it is the index of the cell's first point:
        // counts 3, 0, 2 give 0, 3, 3.
        l.lidar_chunk_running_totals[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(running);
        if (n != 0) l.lidar_bins_data_present[static_cast<std::size_t>(k)] = 1;
        running += n;
    }
    l.lidar_store.resize(static_cast<std::size_t>(3 * p));
    // The limits start inverted, so the first point replaces both on each axis.
    std::array<float, 3> lo{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::max()};
    std::array<float, 3> hi{std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest(),
                            std::numeric_limits<float>::lowest()};
    for (std::int64_t k = 0; k < 3 * p; ++k) {
        const std::int32_t bits = cur.i32();
        float v = 0;
        std::memcpy(&v, &bits, sizeof v);
        // Non-finite values are caught before they reach min and max, where a NaN would spoil the
        // range of the whole axis. Value k belongs to point k / 3 and axis k % 3, so k = 7 is the
        // y of point 2. The partly filled data is dropped on failure.
        if (!std::isfinite(v)) {
            static constexpr const char* axis_names[3] = {"x", "y", "z"};
            cx.fail("point " + int_text(k / 3) + " has a " + axis_names[k % 3] +
                    " coordinate that is not a finite number.");
            l = LidarData{};
            return;
        }
        l.lidar_store[static_cast<std::size_t>(k)] = v;
        const auto a = static_cast<std::size_t>(k % 3);
        lo[a] = std::min(lo[a], v);
        hi[a] = std::max(hi[a], v);
    }
    // Normalise: x and y to -1..1, z to 0..0.2. The differences are taken in double: between
    // points near -FLT_MAX and +FLT_MAX the range exceeds a float, while every quotient below
    // (at most 2) fits one again.
    std::array<double, 3> range{};
    for (std::size_t a = 0; a < 3; ++a) {
        const double r = static_cast<double>(hi[a]) - static_cast<double>(lo[a]);
        // An axis on which all points agree would divide by zero; a range of 1 puts them at -1 for
        // x and y and at 0 for z.
        range[a] = r > 0 ? r : 1.0;
    }
    for (std::int64_t k = 0; k < p; ++k) {
        float* pt = &l.lidar_store[static_cast<std::size_t>(3 * k)];
        for (std::size_t a = 0; a < 3; ++a) {
            const double from_lowest = static_cast<double>(pt[a]) - static_cast<double>(lo[a]);
            // Example: with x from 10 to 30, x = 25 gives 15 / 10 - 1 = 0.5. With z from 0 to 50,
            // z = 25 gives 25 / 250 = 0.1.
            const double v = a < 2 ? from_lowest / (range[a] / 2) - 1 : from_lowest / (range[a] * 5);
            pt[a] = static_cast<float>(v);
        }
    }
    l.lidar_store_c.resize(static_cast<std::size_t>(3 * p));
    for (std::int64_t k = 0; k < p; ++k) {
        const float z = l.lidar_store[static_cast<std::size_t>(3 * k + 2)];
        // Height selects one of 1000 colour steps running from blue through cyan, green and yellow
        // to red. A z of 0.1 gives entry 499 and t = 0.499, which is green with a trace of blue
        // (0.004). The clamp absorbs float rounding at either end.
        const int entry = std::clamp(static_cast<int>(z / 0.2f * 999), 0, 999);
        const double t = entry / 1000.0;
        double r, gr, b;
        if (t < 0.25) {
            r = 0; gr = 4 * t; b = 1;
        } else if (t < 0.5) {
            r = 0; gr = 1; b = 2 - 4 * t;
        } else if (t < 0.75) {
            r = 4 * t - 2; gr = 1; b = 0;
        } else {
            r = 1; gr = 4 - 4 * t; b = 0;
        }
        float* c = &l.lidar_store_c[static_cast<std::size_t>(3 * k)];
        c[0] = static_cast<float>(r);
        c[1] = static_cast<float>(gr);
        c[2] = static_cast<float>(b);
    }
    // Per-cell z range and histograms (every cell but the last).
    l.lidar_bins_min_max.assign(static_cast<std::size_t>(2 * cells), 0);
    // Each histogram has 200 bins and a 201st slot for its highest bin count, hence the stride of
    // 201; the start offsets need only 200. Cells the loop passes over keep their zeros.
    l.lidar_bins_indiv_hist_bins.assign(static_cast<std::size_t>(201 * cells), 0);
    l.lidar_bins_global_hist_bins.assign(static_cast<std::size_t>(201 * cells), 0);
    l.lidar_bins_indiv_hit_starts.assign(static_cast<std::size_t>(200 * cells), 0);
    const float z_global = 0.2f;
    for (std::int64_t cell = 0; cell + 1 < cells; ++cell) {
        const std::int32_t n = l.lidar_chunk_totals[static_cast<std::size_t>(cell)];
        if (n == 0) continue;
        const std::int64_t first = l.lidar_chunk_running_totals[static_cast<std::size_t>(cell)];
        // The range comes from the cell's first and last points, without a search, so it is the
        // true minimum and maximum when the points of a cell are ordered by rising z.
        const float zmin = l.lidar_store[static_cast<std::size_t>(3 * first + 2)];
        const float zmax = l.lidar_store[static_cast<std::size_t>(3 * (first + n - 1) + 2)];
        l.lidar_bins_min_max[static_cast<std::size_t>(2 * cell)] = zmin;
        l.lidar_bins_min_max[static_cast<std::size_t>(2 * cell + 1)] = zmax;
        std::int32_t* indiv = &l.lidar_bins_indiv_hist_bins[static_cast<std::size_t>(201 * cell)];
        std::int32_t* global = &l.lidar_bins_global_hist_bins[static_cast<std::size_t>(201 * cell)];
        const float span = zmax - zmin;
        for (std::int64_t k = first; k < first + n; ++k) {
            const float z = l.lidar_store[static_cast<std::size_t>(3 * k + 2)];
            // A cell whose first and last heights agree has no span to divide by, so all its
            // points go into bin 0 of its own histogram.
            const float fi = span > 0 ? (z - zmin) / span : 0.0f;
            // Scaling by 199 puts the top of the range in bin 199 rather than one past it, and the
            // clamp holds any point outside zmin..zmax in the end bins. The global histogram bins
            // the same point against the full 0 to 0.2 height, so cells can be compared with each
            // other.
            indiv[std::clamp(static_cast<int>(fi * 199), 0, 199)]++;
            global[std::clamp(static_cast<int>(z / z_global * 199), 0, 199)]++;
        }
        // The maximum is searched over the 200 bins only, leaving out the slot that receives it.
        indiv[200] = *std::max_element(indiv, indiv + 200);
        global[200] = *std::max_element(global, global + 200);
        std::int32_t* starts = &l.lidar_bins_indiv_hit_starts[static_cast<std::size_t>(200 * cell)];
        std::int32_t run = 0;
        for (int b = 0; b < 200; ++b) {
            // Each start counts the points in the lower bins: bins 2, 0, 5 give starts 0, 2, 2.
            // The offsets are relative to the cell's first point, not to the whole store.
            starts[b] = run;
            run += indiv[b];
        }
    }
    cx.console("LAS points: " + int_text(p) + ", cells: " + int_text(cells));
    cx.console("Ready to load");
    untick_display_boxes(cx.shows);
    // One sample a point: the file gives no more rows than it holds points.
    cx.count = p;
}

// Works in two passes: the first counts tokens so that col_store can be sized once, the second
// converts them to integers, three values a sample.
void analyse_column_text(Context& cx) {
    InputState& in = cx.in();
    const std::int64_t numbers = for_each_token(cx.file, [&](const char*, const char*) {
        return true;
    });
    // One token is left out of the count and an incomplete group of three is dropped, so 7 tokens
    // give 2 samples and 6 give 1. An empty file gives 0.
    const std::int64_t samples = numbers > 0 ? (numbers - 1) / 3 : 0;
    cx.shows.set_text(ctl::textBox4, int_text(samples));
    untick_display_boxes(cx.shows);
    in.col_store.assign(static_cast<std::size_t>(3 * samples), 0);
    cx.shows.set_text(ctl::select_file_to_convert_button, "Analysing Stage 2/2");
    std::int64_t stored = 0;
    for_each_token(cx.file, [&](const char* b, const char* e) {
        // Ends the second pass once the store is full, so surplus tokens are never written past
        // its end.
        if (stored >= 3 * samples) return false;
        double v = 0;
        auto r = std::from_chars(b, e, v);
        // A token that is not a number, or is out of range, is stored as 0 and still takes its
        // place, which keeps the later values in their columns. from_chars also accepts "inf" and
        // "nan", hence the finite test.
        if (r.ec != std::errc() || !std::isfinite(v)) v = 0;
        // Values are scaled by 4096 and held within the 32-bit range, since converting a larger
        // double to int32 is undefined. 1.5 becomes 6144; fractions are cut off toward zero.
        const double scaled = std::clamp(v * 4096.0, -2147483648.0, 2147483647.0);
        in.col_store[static_cast<std::size_t>(stored++)] = static_cast<std::int32_t>(scaled);
        return true;
    });
    cx.shows.set_visible(ctl::label393, true);
    cx.shows.set_visible(ctl::scale_column_acc_tb, true);
    cx.split.selecting_data_split_value = 1;
    cx.count = samples;
}

void analyse_comma_text(Context& cx) {
    const std::int64_t tokens = for_each_token(cx.file, [](const char*, const char*) { return true; });
    // One token is not counted as a sample, and the lower limit of 0 keeps an empty file from
    // giving -1.
    cx.count = std::max<std::int64_t>(0, tokens - 1);
    ControlEdits& c = cx.shows;
    if (cx.count > 0) c.set_text(ctl::eventsperfile, int_text(cx.count));
    c.set_checked(ctl::load_goose_ECG_data, true);
    for (ControlId n : {ctl::goose_ecg_18sec_highlight_cb, ctl::goose_ecg_18sec_highlight_trackbar,
                        ctl::goose_zero_vedba_at_18s_cb, ctl::label611, ctl::goose_zero_vedba_at_18s_tb,
                        ctl::goose_zero_vedba_at_18s_set}) {
        c.set_visible(n, true);
    }
    c.set_text(ctl::freq_det_val, "100");
}

void analyse_hex_text(Context& cx) {
    const std::uint8_t* p = cx.file.data();
    const std::int64_t n = cx.file.size();
    std::int64_t records = 0;
    // Counts records by their layout alone: a CR LF followed by three groups of four characters,
    // each ended by a space. The characters inside the groups are not checked, and a first line
    // without a line break before it is not counted. The bound keeps p[i + 16] inside the file,
    // and a file under 19 bytes gives 0.
    for (std::int64_t i = 0; i + 18 < n; ++i) {
        if (p[i] == '\r' && p[i + 1] == '\n' && p[i + 6] == ' ' && p[i + 11] == ' ' && p[i + 16] == ' ') ++records;
    }
    cx.count = records;
}

}  // namespace vekt::header
