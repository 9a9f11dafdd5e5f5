#include "export/by_days_dates.h"

#include <algorithm>

#include "input/calendar.h"
#include "store/channel_store.h"
#include "store/parallel.h"

namespace vekt {

namespace {

constexpr std::int64_t seconds_per_day = 86400;
// Progress is reported after every this many samples (a power of two keeps the test cheap).
constexpr std::int64_t progress_step = std::int64_t{1} << 22;

// False when the pass is to stop here.
bool report(const PassProgress& progress, std::int64_t i, std::int64_t n) {
    if (progress && n > 0 && (i & (progress_step - 1)) == 0) return progress(static_cast<int>(i * 100 / n));
    return true;
}

DayDate add_days(DayDate d, std::int64_t k) {
    if (k == 1) return next_day(d);
    if (k == -1) return previous_day(d);
    const int m = std::clamp(d.month, 1, 12);
    const CivilDate c = civil_from_days(days_from_civil(d.year, m, std::clamp(d.day, 1, days_in_month(m, d.year))) + k);
    return {c.day, c.month, static_cast<int>(c.year)};
}

DayDate date_at(const DayCounterInfo& p, std::size_t i) { return {p.day[i], p.month[i], p.year[i] + 2000}; }

// The planes hold the years 2000 ... 2255; a date outside them is kept at the nearest end.
void put_date(DayCounterInfo& p, std::size_t i, const DayDate& d) {
    p.day[i] = static_cast<std::uint16_t>(d.day);
    p.month[i] = static_cast<std::uint8_t>(d.month);
    p.year[i] = static_cast<std::uint8_t>(std::clamp(d.year - 2000, 0, 255));
}

void put_time(DayCounterInfo& p, std::size_t i, int h, int m, int s) {
    p.hour[i] = static_cast<std::uint8_t>(h);
    p.minute[i] = static_cast<std::uint8_t>(m);
    p.second[i] = static_cast<std::uint8_t>(s);
}

std::int64_t seconds_of_day(const DayCounterInfo& p, std::size_t i) {
    return p.hour[i] * std::int64_t{3600} + p.minute[i] * std::int64_t{60} + p.second[i];
}

std::int64_t first_sample(const DayCounterInfo& p, const DayStart& st) {
    return std::clamp<std::int64_t>(st.start_sample, 0, std::max<std::int64_t>(0, p.samples - 1));
}

}  // namespace

DayDate next_day(DayDate d) {
    if (d.month < 1 || d.month > 12) d.month = std::clamp(d.month, 1, 12);
    if (d.day < days_in_month(d.month, d.year)) {
        ++d.day;
        return d;
    }
    d.day = 1;
    if (++d.month > 12) {
        d.month = 1;
        ++d.year;
    }
    return d;
}

DayDate previous_day(DayDate d) {
    if (d.month < 1 || d.month > 12) d.month = std::clamp(d.month, 1, 12);
    if (d.day > 1) {
        d.day = std::min(d.day - 1, days_in_month(d.month, d.year));
        return d;
    }
    if (--d.month < 1) {
        d.month = 12;
        --d.year;
    }
    d.day = days_in_month(d.month, d.year);
    return d;
}

void dates_from_start_sample(DayCounterInfo& p, const DayStart& st, const PassProgress& progress) {
    const std::int64_t n = p.samples;
    if (n <= 0) return;
    const std::int64_t s0 = first_sample(p, st);
    const auto z = static_cast<std::size_t>(s0);
    // Samples before s0 lie before the start the user named: one date and time for all of them.
    int h = st.hour, m = st.minute, s = st.second;
    if (st.add_time_values) h = p.hour[z], m = p.minute[z], s = p.second[z];
    for (std::int64_t i = 0; i < s0; ++i) {
        if (!report(progress, i, n)) return;
        const auto k = static_cast<std::size_t>(i);
        put_date(p, k, st.date);
        put_time(p, k, h, m, s);
    }
    // From s0 on the logger's day counter moves the date. The counter is read before the day
    // plane is overwritten with the day of the month.
    DayDate d = st.date;
    std::int64_t running = p.day[z];
    put_date(p, z, d);
    for (std::int64_t i = s0 + 1; i < n; ++i) {
        if (!report(progress, i, n)) return;
        const auto k = static_cast<std::size_t>(i);
        const std::int64_t counter = p.day[k];
        if (counter > running) {
            // A counter that jumps (the logger slept through days) moves the date by the whole jump.
            d = add_days(d, counter - running);
            running = counter;
        }
        put_date(p, k, d);
    }
}

void apply_start_time(DayCounterInfo& p, const DayStart& st, const PassProgress& progress) {
    const std::int64_t n = p.samples;
    if (n <= 0) return;
    if (st.add_time_values) {
        for (std::int64_t i = 0; i < n; ++i) {
            if (!report(progress, i, n)) return;
            const auto k = static_cast<std::size_t>(i);
            int s = p.second[k] + st.second;
            int m = p.minute[k] + st.minute + s / 60;
            const int h = (p.hour[k] + st.hour + m / 60) % 24;
            put_time(p, k, h, m % 60, s % 60);
        }
        return;
    }
    const std::int64_t s0 = first_sample(p, st);
    const std::int64_t wanted = st.hour * std::int64_t{3600} + st.minute * std::int64_t{60} + st.second;
    const std::int64_t delta = wanted - seconds_of_day(p, static_cast<std::size_t>(s0));
    if (delta == 0) return;
    for (std::int64_t i = s0; i < n; ++i) {
        if (!report(progress, i, n)) return;
        const auto k = static_cast<std::size_t>(i);
        std::int64_t t = seconds_of_day(p, k) + delta;
        const std::int64_t days = floor_div(t, seconds_per_day);
        t -= days * seconds_per_day;
        if (days != 0) put_date(p, k, add_days(date_at(p, k), days));
        put_time(p, k, static_cast<int>(t / 3600), static_cast<int>(t / 60 % 60), static_cast<int>(t % 60));
    }
}

void calendar_pass(DayCounterInfo& p, const PassProgress& progress) {
    const std::int64_t n = p.samples;
    if (n <= 0) return;
    DayDate d = date_at(p, 0);
    for (std::int64_t i = 1; i < n; ++i) {
        if (!report(progress, i, n)) return;
        const auto k = static_cast<std::size_t>(i);
        if (p.hour[k] < p.hour[k - 1]) d = next_day(d);
        put_date(p, k, d);
    }
}

namespace {

// The running check of the day counter: a day below the running maximum is misaligned, except the
// first of a month after day 25.
struct AlignmentRun {
    DayCheck check;
    int maximum = 0;
    // One sample; true when it is misaligned.
    bool step(std::int64_t i, int day) {
        if (maximum > 25 && day == 1) maximum = 1;
        if (day > maximum) {
            maximum = day;
        } else if (day < maximum) {
            if (check.count++ == 0) {
                check.first_sample = i;
                check.first_maximum = maximum;
                check.first_day = day;
            }
            return true;
        }
        return false;
    }
};

// One day of `count` samples ends: counted always, its length kept for the first days only.
void close_segment_day(DaySegments& seg, std::int64_t count) {
    ++seg.days_found;
    if (static_cast<std::int64_t>(seg.samples_per_day.size()) >= max_stored_days) return;
    seg.samples_per_day.push_back(count);
    seg.max_events_in_one_day = std::max(seg.max_events_in_one_day, count);
}

}  // namespace

DayCheck check_day_alignment(const DayCounterInfo& p, const PassProgress& progress) {
    AlignmentRun run;
    for (std::int64_t i = 0; i < p.samples; ++i) {
        if (!report(progress, i, p.samples)) return run.check;
        run.step(i, p.day[static_cast<std::size_t>(i)]);
    }
    return run.check;
}

DaySegments find_day_segments(const DayCounterInfo& p, std::int64_t samples, const PassProgress& progress) {
    DaySegments seg;
    const std::int64_t n = std::min(samples, p.samples);
    if (n <= 0) return seg;
    auto close_day = [&seg](std::int64_t count) { close_segment_day(seg, count); };
    std::int64_t count = 0;
    for (std::int64_t i = 0; i < n; ++i) {
        if (!report(progress, i, n)) return seg;
        const auto k = static_cast<std::size_t>(i);
        if (i > 0 && (p.day[k] != p.day[k - 1] || p.month[k] != p.month[k - 1] || p.year[k] != p.year[k - 1])) {
            close_day(count);
            count = 0;
        }
        ++count;
    }
    close_day(count);
    return seg;
}

namespace {

PlaneDate to_plane(const DayDate& d) {
    return {static_cast<std::uint16_t>(d.day), static_cast<std::uint8_t>(d.month),
            static_cast<std::uint8_t>(std::clamp(d.year - 2000, 0, 255))};
}

DayDate from_plane(const PlaneDate& d) { return {d.day, d.month, d.year + 2000}; }

struct SampleClock {
    std::uint16_t day = 0;
    std::uint8_t hour = 0, minute = 0, second = 0, month = 0, year = 0;
    std::int64_t seconds_of_day() const { return hour * std::int64_t{3600} + minute * std::int64_t{60} + second; }
};

SampleClock read_one(const ClockReader& read, std::int64_t i) {
    SampleClock c;
    read(i, 1, {&c.day, &c.hour, &c.minute, &c.second, &c.month, &c.year});
    return c;
}

}  // namespace

ClockCorrection days_clock_times(const ClockReader& read, std::int64_t samples, const DayStart& st) {
    ClockCorrection c;
    c.kind = ClockCorrection::Kind::DaysClock;
    c.to = std::max<std::int64_t>(samples, 0);
    if (samples <= 0) return c;
    c.from = std::clamp<std::int64_t>(st.start_sample, 0, samples - 1);
    const SampleClock at = read_one(read, c.from);
    c.add_time = st.add_time_values;
    c.hour = c.add_time ? at.hour : st.hour;
    c.minute = c.add_time ? at.minute : st.minute;
    c.second = c.add_time ? at.second : st.second;
    c.add_hour = st.hour;
    c.add_minute = st.minute;
    c.add_second = st.second;
    if (!c.add_time) c.delta = st.hour * std::int64_t{3600} + st.minute * std::int64_t{60} + st.second - at.seconds_of_day();
    return c;
}

bool days_clock_calendar(ClockCorrection& c, const ClockReader& read, std::int64_t samples, const DayStart& st,
                         const PassProgress& progress) {
    c.date_runs.clear();
    if (samples <= 0) return true;
    // Sample 0's date as the first two passes leave it: the entered date, moved by the shift
    // when the dated sample is the first and its new time left its day.
    DayDate d = from_plane(to_plane(st.date));
    if (!c.add_time && c.from == 0 && c.delta != 0) {
        const std::int64_t days = floor_div(read_one(read, 0).seconds_of_day() + c.delta, seconds_per_day);
        if (days != 0) d = from_plane(to_plane(add_days(d, days)));
    }
    // The clock is read (and its new times laid over it) a group of blocks at a time on all
    // cores; each block notes where its hour falls below the hour before it, and the blocks'
    // notes are then joined in order (a block's first sample against the last of the block
    // before), so that only the days found are walked one after another.
    constexpr std::int64_t block = 64 * 1024;
    const auto m = static_cast<std::size_t>(std::min(block, samples));
    const std::int64_t blocks = (samples + block - 1) / block;
    const std::int64_t group = std::min<std::int64_t>(blocks, std::max(1, 2 * worker_threads()));
    struct Falls {
        int first = 0, last = 0;
        std::vector<std::int64_t> at;  // samples whose hour is below the hour of the sample before
    };
    std::vector<Falls> falls(static_cast<std::size_t>(group));
    // One clock buffer per block of a group, taken once for the whole pass.
    std::vector<std::uint16_t> days(m * static_cast<std::size_t>(group));
    std::vector<std::uint8_t> bytes(5 * m * static_cast<std::size_t>(group));
    int previous = -1;
    for (std::int64_t g = 0; g < blocks; g += group) {
        const std::int64_t in_group = std::min(group, blocks - g);
        parallel_blocks(in_group, 1, [&](std::int64_t k0, std::int64_t k1) {
            for (std::int64_t k = k0; k < k1; ++k) {
                std::uint8_t* b = bytes.data() + 5 * m * static_cast<std::size_t>(k);
                const TimePlaneSlice out{days.data() + m * static_cast<std::size_t>(k), b, b + m, b + 2 * m, b + 3 * m, b + 4 * m};
                const std::int64_t a = (g + k) * block, len = std::min(block, samples - a);
                read(a, len, out);
                apply_days_clock_times(c, a, a + len, out);
                Falls& f = falls[static_cast<std::size_t>(k)];
                f.at.clear();
                const std::uint8_t* hours = out.hour;
                f.first = hours[0];
                for (std::int64_t j = 1; j < len; ++j)
                    if (hours[j] < hours[j - 1]) f.at.push_back(a + j);
                f.last = hours[static_cast<std::size_t>(len - 1)];
            }
        });
        for (std::int64_t k = 0; k < in_group; ++k) {
            const std::int64_t a = (g + k) * block;
            if (progress && !progress(static_cast<int>(a * 100 / samples))) return false;
            const Falls& f = falls[static_cast<std::size_t>(k)];
            if (previous < 0) {
                c.date_runs.emplace_back(0, to_plane(d));
            } else if (f.first < previous) {
                d = next_day(d);
                c.date_runs.emplace_back(a, to_plane(d));
            }
            for (const std::int64_t x : f.at) {
                d = next_day(d);
                c.date_runs.emplace_back(x, to_plane(d));
            }
            previous = f.last;
        }
    }
    return true;
}

DayCheck check_day_alignment(const ClockCorrection& c, std::int64_t samples) {
    AlignmentRun run;
    for (std::size_t r = 0; r < c.date_runs.size(); ++r) {
        const std::int64_t a = c.date_runs[r].first;
        const std::int64_t b = r + 1 < c.date_runs.size() ? c.date_runs[r + 1].first : samples;
        const int day = c.date_runs[r].second.day;
        if (a >= b) continue;
        run.step(a, day);
        // The rest of a run of one day: the second sample settles the check, the others repeat it.
        if (b - a > 1 && run.step(a + 1, day)) run.check.count += b - a - 2;
    }
    return run.check;
}

DaySegments find_day_segments(const ClockCorrection& c, std::int64_t samples, std::int64_t limit) {
    DaySegments seg;
    const std::int64_t n = std::min(limit, samples);
    if (n <= 0 || c.date_runs.empty()) return seg;
    auto close_day = [&seg](std::int64_t count) { close_segment_day(seg, count); };
    std::int64_t count = 0;
    for (std::size_t r = 0; r < c.date_runs.size(); ++r) {
        const std::int64_t a = c.date_runs[r].first;
        if (a >= n) break;
        const std::int64_t b = std::min(n, r + 1 < c.date_runs.size() ? c.date_runs[r + 1].first : n);
        if (r > 0 && !(c.date_runs[r].second == c.date_runs[r - 1].second)) {
            close_day(count);
            count = 0;
        }
        count += b - a;
    }
    close_day(count);
    return seg;
}

}  // namespace vekt
