// The by-days date passes read run after run from a clock that is never held whole give every
// sample the date and time the passes over the whole-file planes give it, and the same day check
// and day segments.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "export/by_days_dates.h"
#include "store/channel_store.h"

namespace vekt::testing {
namespace {

// A logger clock of `n` samples a minute apart from 21:00 of day 1: midnights move the day
// counter by one (by three once, after the logger slept), one stretch is re-synchronised half an
// hour back, and the month and year planes hold what the logger left (February 2017).
DayCounterInfo logger_clock(std::int64_t n) {
    DayCounterInfo p;
    p.allocate(n, 2, 17);
    int day = 1;
    std::int64_t t = 21 * 3600;
    for (std::int64_t i = 0; i < n; ++i) {
        if (i == 2000) t -= 1800;  // a re-synchronised clock goes back
        if (i == 3000) day += 2;   // the logger slept through two days
        const std::int64_t sod = t % 86400;
        if (i > 0 && sod < 60) ++day;
        const auto k = static_cast<std::size_t>(i);
        p.day[k] = static_cast<std::uint16_t>(day);
        p.hour[k] = static_cast<std::uint8_t>(sod / 3600);
        p.minute[k] = static_cast<std::uint8_t>(sod / 60 % 60);
        p.second[k] = static_cast<std::uint8_t>(sod % 60);
        t += 60;
    }
    return p;
}

TEST(ByDaysStream, PassesOverARunAfterRunClockEqualThePassesOverThePlanes) {
    struct Case {
        const char* name;
        std::int64_t start;
        bool add;
        int hour, minute, second;
        DayDate date;
        std::int64_t n = 5000;  // samples of the clock
    };
    const Case cases[] = {
        {"first sample, shifted over midnight", 0, false, 23, 30, 0, {28, 2, 2024}},
        {"inside, shifted back", 1234, false, 1, 0, 0, {31, 12, 2023}},
        {"inside, time added", 1234, true, 5, 45, 50, {29, 2, 2020}},
        {"last sample, at the planes' last year", 4999, false, 0, 0, 0, {31, 12, 2255}},
        {"past the end", 7000, true, 0, 0, 1, {31, 1, 2016}},
        {"unchanged time", 2500, false, -1, 0, 0, {1, 3, 2021}},
        // The pass reads the clock 65,536 samples at a time: 12:14 at sample 0 puts a midnight on
        // sample 65,536, the first of a read (the clock goes half an hour back at sample 2,000).
        {"months long, a midnight on the first sample of a read", 0, false, 12, 14, 0, {1, 1, 2030}, 3 * 65536 + 100},
        {"months long, time added", 70000, true, 3, 0, 0, {15, 6, 2031}, 3 * 65536 + 100},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::int64_t n = k.n;
        const DayCounterInfo logger = logger_clock(n);
        DayStart st;
        st.start_sample = k.start;
        st.add_time_values = k.add;
        st.date = k.date;
        st.hour = k.hour, st.minute = k.minute, st.second = k.second;
        if (k.hour < 0) {  // the time the dated sample already has
            const auto z = static_cast<std::size_t>(k.start);
            st.hour = logger.hour[z], st.minute = logger.minute[z], st.second = logger.second[z];
        }

        DayCounterInfo planes = logger;
        dates_from_start_sample(planes, st);
        apply_start_time(planes, st);
        calendar_pass(planes);
        const DayCheck check = check_day_alignment(planes);

        const ClockReader read = [&](std::int64_t from, std::int64_t len, const TimePlaneSlice& out) {
            const auto a = static_cast<std::size_t>(from);
            const auto m = static_cast<std::size_t>(len);
            std::memcpy(out.day, logger.day.data() + a, m * sizeof(std::uint16_t));
            std::memcpy(out.hour, logger.hour.data() + a, m);
            std::memcpy(out.minute, logger.minute.data() + a, m);
            std::memcpy(out.second, logger.second.data() + a, m);
            std::memcpy(out.month, logger.month.data() + a, m);
            std::memcpy(out.year, logger.year.data() + a, m);
        };
        ClockCorrection c = days_clock_times(read, n, st);
        ASSERT_TRUE(days_clock_calendar(c, read, n, st));
        DayCounterInfo corrected = logger;
        apply_correction(c, corrected);
        int wrong = 0;
        for (std::int64_t i = 0; i < n && wrong < 5; ++i) {
            const auto x = static_cast<std::size_t>(i);
            const bool same = corrected.day[x] == planes.day[x] && corrected.month[x] == planes.month[x] &&
                              corrected.year[x] == planes.year[x] && corrected.hour[x] == planes.hour[x] &&
                              corrected.minute[x] == planes.minute[x] && corrected.second[x] == planes.second[x];
            if (!same) {
                ++wrong;
                ADD_FAILURE() << "sample " << i << ": " << int{corrected.day[x]} << "." << int{corrected.month[x]} << "."
                              << int{corrected.year[x]} << " " << int{corrected.hour[x]} << ":" << int{corrected.minute[x]}
                              << ":" << int{corrected.second[x]} << ", the planes' passes give " << int{planes.day[x]}
                              << "." << int{planes.month[x]} << "." << int{planes.year[x]} << " " << int{planes.hour[x]}
                              << ":" << int{planes.minute[x]} << ":" << int{planes.second[x]};
            }
        }
        const DayCheck streamed = check_day_alignment(c, n);
        EXPECT_EQ(streamed.count, check.count);
        EXPECT_EQ(streamed.first_sample, check.first_sample);
        EXPECT_EQ(streamed.first_maximum, check.first_maximum);
        EXPECT_EQ(streamed.first_day, check.first_day);
        for (std::int64_t limit : {n, n / 2, std::int64_t{1}}) {
            const DaySegments a = find_day_segments(planes, limit), b = find_day_segments(c, n, limit);
            EXPECT_EQ(a.samples_per_day, b.samples_per_day) << "first " << limit << " samples";
            EXPECT_EQ(a.days_found, b.days_found);
            EXPECT_EQ(a.max_events_in_one_day, b.max_events_in_one_day);
        }
    }
}

// A stop asked for during the calendar pass ends it at its next report.
TEST(ByDaysStream, TheCalendarPassStopsWhenAsked) {
    const DayCounterInfo logger = logger_clock(300'000);
    const ClockReader read = [&](std::int64_t from, std::int64_t len, const TimePlaneSlice& out) {
        for (std::int64_t j = 0; j < len; ++j) {
            const auto x = static_cast<std::size_t>(from + j);
            out.day[j] = logger.day[x], out.hour[j] = logger.hour[x], out.minute[j] = logger.minute[x];
            out.second[j] = logger.second[x], out.month[j] = logger.month[x], out.year[j] = logger.year[x];
        }
    };
    DayStart st;
    ClockCorrection c = days_clock_times(read, logger.samples, st);
    int reports = 0;
    EXPECT_FALSE(days_clock_calendar(c, read, logger.samples, st, [&](int) { return ++reports < 2; }));
    EXPECT_EQ(reports, 2);
}

}  // namespace
}  // namespace vekt::testing
