#include "export/by_days_dates.h"

#include <algorithm>

#include "input/calendar.h"
#include "store/channel_store.h"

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

DayCheck check_day_alignment(const DayCounterInfo& p, const PassProgress& progress) {
    DayCheck c;
    int maximum = 0;
    for (std::int64_t i = 0; i < p.samples; ++i) {
        if (!report(progress, i, p.samples)) return c;
        const int day = p.day[static_cast<std::size_t>(i)];
        if (maximum > 25 && day == 1) maximum = 1;
        if (day > maximum) {
            maximum = day;
        } else if (day < maximum) {
            if (c.count++ == 0) {
                c.first_sample = i;
                c.first_maximum = maximum;
                c.first_day = day;
            }
        }
    }
    return c;
}

DaySegments find_day_segments(const DayCounterInfo& p, std::int64_t samples, const PassProgress& progress) {
    DaySegments seg;
    const std::int64_t n = std::min(samples, p.samples);
    if (n <= 0) return seg;
    auto close_day = [&seg](std::int64_t count) {
        ++seg.days_found;
        if (static_cast<std::int64_t>(seg.samples_per_day.size()) >= max_stored_days) return;
        seg.samples_per_day.push_back(count);
        seg.max_events_in_one_day = std::max(seg.max_events_in_one_day, count);
    };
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

}  // namespace vekt
