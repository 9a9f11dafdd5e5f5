// "Set time and date ..." and "Set start date" on a long sector file: every split loaded
// afterwards shows the corrected clock (the entered date walked along the day counter, the entered
// time at the white line, the time before it held, the calendar carried over midnight and the
// month's end), the file's clock is never built whole for it, and the result is the same whether
// or not something had built the whole-file clock before.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "input/calendar.h"
#include "store/channel_table.h"
#include "store/split_state.h"
#include "support/sector_load.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

// 70,000 sectors of 54 samples at 1.35 s a sector: 3,780,000 samples from 00:00:00, the day
// counter moving to 2 at sector 64,000 (sample 3,456,000).
constexpr int file_sectors = 70'000;
constexpr const char* split_size = "108000";

struct Clock {
    std::vector<std::uint16_t> day;
    std::vector<std::uint8_t> hour, minute, second;
    std::int64_t sod(std::int64_t i) const {
        const auto x = static_cast<std::size_t>(i);
        return hour[x] * 3600LL + minute[x] * 60LL + second[x];
    }
};

// The file's clock as the header pass left it, read sample by sample.
Clock clock_of_file(const ChannelStore& s) {
    const std::int64_t n = s.time_plane_samples();
    Clock c;
    c.day.resize(static_cast<std::size_t>(n));
    c.hour.resize(static_cast<std::size_t>(n));
    c.minute.resize(static_cast<std::size_t>(n));
    c.second.resize(static_cast<std::size_t>(n));
    std::vector<std::uint8_t> month(static_cast<std::size_t>(n)), year(static_cast<std::size_t>(n));
    s.copy_time_planes(0, n, {c.day.data(), c.hour.data(), c.minute.data(), c.second.data(), month.data(), year.data()});
    return c;
}

// The file's clock read whole by another workbench, gone before the test's own presses.
Clock clock_read_by_another_bench(const std::string& path) {
    TestBench reader;
    choose_and_load(reader, path, split_size);
    return clock_of_file(reader.wb.store);
}

void press(Workbench& wb, const std::string& name) { wb.controls.table().at(name).on_click(wb); }

void enter_date(Workbench& wb, int y, int m, int d) {
    wb.controls.set_text("year_offset", std::to_string(y));
    wb.controls.set_text("month_offset", std::to_string(m));
    wb.controls.set_text("day_offset", std::to_string(d));
}

void enter_date_and_time(Workbench& wb, int y, int m, int d, int hh, int mm, int ss) {
    enter_date(wb, y, m, d);
    wb.controls.set_text("hour_offset", std::to_string(hh));
    wb.controls.set_text("minute_offset", std::to_string(mm));
    wb.controls.set_text("second_offset", std::to_string(ss));
}

std::int64_t white_line_of_file(const Workbench& wb, int split) {
    return split_start(wb.split, split) + wb.traces.window.values_slider_value + wb.traces.window.Left_extreme_value;
}

struct Expected {
    std::int64_t year;
    int month, day, hour, minute, second;
};

Expected from_epoch(std::int64_t t) {
    const std::int64_t days = floor_div(t, 86400);
    const std::int64_t sod = t - days * 86400;
    const CivilDate d = civil_from_days(days);
    return {d.year, d.month, d.day, static_cast<int>(sod / 3600), static_cast<int>(sod / 60 % 60), static_cast<int>(sod % 60)};
}

// Compares the clock channels of the loaded split with `expected` of each whole-file sample.
template <class F>
void expect_split_clock(const Workbench& wb, int split, const F& expected) {
    SCOPED_TRACE("split " + std::to_string(split));
    const ChannelStore& s = wb.store;
    const std::int64_t base = split_start(wb.split, split);
    int wrong = 0;
    for (std::int64_t i = 0; i < s.target_events && wrong < 5; ++i) {
        const Expected e = expected(base + i);
        const bool same = s.at(ch::year, i) == e.year && s.at(ch::month, i) == e.month && s.at(ch::day, i) == e.day &&
                          s.at(ch::hour, i) == e.hour && s.at(ch::minute, i) == e.minute && s.at(ch::second, i) == e.second;
        if (!same) {
            ++wrong;
            ADD_FAILURE() << "sample " << base + i << ": " << s.at(ch::year, i) << "-" << s.at(ch::month, i) << "-"
                          << s.at(ch::day, i) << " " << s.at(ch::hour, i) << ":" << s.at(ch::minute, i) << ":"
                          << s.at(ch::second, i) << ", expected " << e.year << "-" << e.month << "-" << e.day << " "
                          << e.hour << ":" << e.minute << ":" << e.second;
        }
    }
}

std::vector<std::int32_t> clock_channels(const ChannelStore& s) {
    std::vector<std::int32_t> v;
    for (int c : {ch::year, ch::month, ch::day, ch::hour, ch::minute, ch::second, ch::seconds_of_day})
        v.insert(v.end(), s.channel(c), s.channel(c) + s.target_events);
    return v;
}

TEST(ClockCorrection, SetTimeAndDateAtTheWhiteLineReachesEverySplitWithoutBuildingTheFilesClock) {
    TempDir dir;
    const std::string path = dir.file("long.txt");
    fixtures::write_large_sector_file(path, file_sectors);
    TestBench b;
    Workbench& wb = b.wb;
    choose_and_load(b, path, split_size);
    const Clock before = clock_of_file(wb.store);
    const auto n = static_cast<std::int64_t>(before.day.size());
    ASSERT_EQ(n, file_sectors * 54LL);
    ASSERT_EQ(before.day.front(), 1);
    ASSERT_EQ(before.day.back(), 2) << "the file passes one midnight";

    // In split 3, the white line where the load put it: that sample is 23:59:00 on 28 February
    // 2025, so the clock passes into March a minute later, and the file's own midnight later on
    // moves the date once more.
    ASSERT_NO_FATAL_FAILURE(switch_to(wb, 3));
    const std::int64_t w = white_line_of_file(wb, 3);
    ASSERT_GT(w, split_start(wb.split, 3));
    enter_date_and_time(wb, 2025, 2, 28, 23, 59, 0);
    press(wb, "offset_set");
    EXPECT_TRUE(wb.store.time_planes_deferred()) << "the whole-file clock was built for the correction";

    const std::int64_t start = days_from_civil(2025, 2, 28);
    const std::int64_t moved = (23 * 3600 + 59 * 60) - before.sod(w);
    const auto expected = [&](std::int64_t i) {
        if (i < w) return from_epoch(start * 86400 + before.sod(w));
        const std::int64_t days = start + (before.day[static_cast<std::size_t>(i)] - before.day[static_cast<std::size_t>(w)]);
        return from_epoch(days * 86400 + before.sod(i) + moved);
    };
    const int last = static_cast<int>(wb.split.max_halves);
    const int at_midnight = static_cast<int>(3'456'000 / 54'000);  // starts just before the file's midnight
    for (int s : {1, 3, 4, at_midnight, last}) {
        ASSERT_NO_FATAL_FAILURE(switch_to(wb, s));
        expect_split_clock(wb, s, expected);
    }
    EXPECT_TRUE(wb.store.time_planes_deferred());
    EXPECT_EQ(wb.time.tdo_time_difference_in_seconds, moved);
}

// Bytes of the file at `path` this process holds mapped (the clock is replayed from a mapping of
// the file, so a sample of it read once stays counted here); -1 without a memory map to read.
std::int64_t mapped_bytes_of(const std::string& path) {
    std::ifstream f("/proc/self/smaps");
    if (!f) return -1;
    const std::string want = std::filesystem::canonical(path).string();
    std::string line;
    bool ours = false;
    std::int64_t kb = 0;
    while (std::getline(f, line)) {
        if (line.empty()) continue;
        if (line.find('-') != std::string::npos && line.find(':') > line.find(' ')) {
            // A mapping's first line: "from-to perms offset dev inode [path]".
            ours = line.size() >= want.size() && line.compare(line.size() - want.size(), want.size(), want) == 0;
        } else if (ours && line.rfind("Rss:", 0) == 0) {
            kb += std::stoll(line.substr(4));
        }
    }
    return kb * 1024;
}

// "Set start date" laid over times that "Set time and date ..." shifted past midnight: the dates
// walk the shifted clock's days (the shifted midnight, not the file's own), and finding where those
// days begin reads a few samples of the file, not all of it.
TEST(ClockCorrection, ASecondStartDateOverShiftedTimesWalksTheShiftedDaysWithoutReadingTheFileThrough) {
    TempDir dir;
    const std::string path = dir.file("long.txt");
    fixtures::write_large_sector_file(path, file_sectors);
    const auto file_bytes = static_cast<std::int64_t>(std::filesystem::file_size(path));
    const Clock before = clock_read_by_another_bench(path);
    const auto n = static_cast<std::int64_t>(before.day.size());
    TestBench b;
    Workbench& wb = b.wb;
    choose_and_load(b, path, split_size);

    // 22:10:30 on 31 December 2024 at split 5's white line: the shifted clock passes midnight
    // into 2025 a few hours of file later, and runs on through the file's own midnight.
    ASSERT_NO_FATAL_FAILURE(switch_to(wb, 5));
    const std::int64_t w1 = white_line_of_file(wb, 5);
    enter_date_and_time(wb, 2024, 12, 31, 22, 10, 30);
    press(wb, "offset_set");
    const std::int64_t d1 = days_from_civil(2024, 12, 31);
    const std::int64_t moved = (22 * 3600 + 10 * 60 + 30) - before.sod(w1);
    const auto shifted = [&](std::int64_t i) {
        if (i < w1) return d1 * 86400 + before.sod(w1);
        const auto x = static_cast<std::size_t>(i);
        return (d1 + before.day[x] - before.day[static_cast<std::size_t>(w1)]) * 86400 + before.sod(i) + moved;
    };
    std::int64_t shifted_midnight = -1;
    for (std::int64_t i = w1 + 1; i < n && shifted_midnight < 0; ++i)
        if (floor_div(shifted(i), 86400) != floor_div(shifted(i - 1), 86400)) shifted_midnight = i;
    ASSERT_GT(shifted_midnight, 0);

    // A second start date, 28 February 2028, from a white line before the shifted midnight.
    const int second = static_cast<int>(shifted_midnight / 54'000) - 2;
    ASSERT_NO_FATAL_FAILURE(switch_to(wb, second));
    const std::int64_t w2 = white_line_of_file(wb, second);
    ASSERT_GT(w2, w1);
    ASSERT_LT(w2, shifted_midnight);
    enter_date(wb, 2028, 2, 28);
    const std::int64_t mapped_before = mapped_bytes_of(path);
    press(wb, "set_start_date_button");
    const std::int64_t read = mapped_bytes_of(path) - mapped_before;
    ASSERT_GE(mapped_before, 0) << "no memory map to read";
    EXPECT_LT(read, file_bytes / 5) << "the press read " << read << " bytes of a file of " << file_bytes;
    EXPECT_TRUE(wb.store.time_planes_deferred());

    const std::int64_t d2 = days_from_civil(2028, 2, 28);
    const auto expected = [&](std::int64_t i) {
        const std::int64_t t = shifted(i);
        const std::int64_t sod = t - floor_div(t, 86400) * 86400;
        const std::int64_t days = i < w2 ? d2 : d2 + floor_div(t, 86400) - floor_div(shifted(w2), 86400);
        return from_epoch(days * 86400 + sod);
    };
    const int at_shifted_midnight = static_cast<int>(shifted_midnight / 54'000);  // the split that holds it
    const int at_file_midnight = static_cast<int>(3'456'000 / 54'000);
    const int last = static_cast<int>(wb.split.max_halves);
    for (int s : {1, second, at_shifted_midnight, at_file_midnight, last}) {
        ASSERT_NO_FATAL_FAILURE(switch_to(wb, s));
        expect_split_clock(wb, s, expected);
    }
}

// The same presses on a file whose whole clock had been built first (as the header pass of the
// files whose clock is kept whole leaves it): every split's clock equals the one of the file
// nobody built, also after a second start date is laid over the shifted times.
TEST(ClockCorrection, CorrectionsGiveTheSameSplitsWhetherOrNotTheFilesClockWasBuilt) {
    TempDir dir;
    const std::string path = dir.file("long.txt");
    fixtures::write_large_sector_file(path, file_sectors);
    TestBench deferred, built;
    choose_and_load(deferred, path, split_size);
    choose_and_load(built, path, split_size);
    (void)built.wb.store.day_counter_info();  // the first reader of the whole planes builds them
    ASSERT_FALSE(built.wb.store.time_planes_deferred());
    for (TestBench* b : {&deferred, &built}) {
        ASSERT_NO_FATAL_FAILURE(switch_to(b->wb, 5));
        enter_date_and_time(b->wb, 2024, 12, 31, 22, 10, 30);
        press(b->wb, "offset_set");
        // A second start date from a later white line, over the times just shifted.
        ASSERT_NO_FATAL_FAILURE(switch_to(b->wb, 40));
        enter_date(b->wb, 2028, 2, 28);
        press(b->wb, "set_start_date_button");
    }
    EXPECT_TRUE(deferred.wb.store.time_planes_deferred());
    const int last = static_cast<int>(deferred.wb.split.max_halves);
    for (int s : {1, 5, 6, 40, 64, last}) {
        SCOPED_TRACE("split " + std::to_string(s));
        ASSERT_NO_FATAL_FAILURE(switch_to(deferred.wb, s));
        ASSERT_NO_FATAL_FAILURE(switch_to(built.wb, s));
        EXPECT_EQ(clock_channels(deferred.wb.store), clock_channels(built.wb.store));
    }
    EXPECT_EQ(deferred.wb.time.daily_duty_cycle_jump_points, built.wb.time.daily_duty_cycle_jump_points);
    EXPECT_EQ(deferred.wb.time.tdo_time_difference_in_seconds, built.wb.time.tdo_time_difference_in_seconds);
}

// "Set start date" over a clock re-timed between two time-correction points of a ".tdo" file: the
// re-timed stretch runs through two months and more (its days of the month come round again), the
// file's clock takes over after it, and the dates walk every day the corrected clock shows, found
// from the re-timing's values without building the file's clock.
TEST(ClockCorrection, AStartDateOverAClockRetimedBetweenCorrectionPointsWalksEveryDayItShows) {
    TempDir dir;
    const std::string path = dir.file("long.txt");
    fixtures::write_large_sector_file(path, file_sectors);
    const Clock before = clock_read_by_another_bench(path);
    const auto n = static_cast<std::int64_t>(before.day.size());
    TestBench b;
    Workbench& wb = b.wb;
    choose_and_load(b, path, split_size);

    // Sample 540,000 is 09:05:00 on 3 July 2016 and sample 2,700,000 21:00:00 on 6 September 2016;
    // neither end is carried past its point.
    const std::int64_t s0 = 540'000, s1 = 2'700'000;
    const std::string tdo = dir.file("points.tdo");
    {
        std::ofstream f(tdo, std::ios::binary);
        f << "0, 0, 0\r\n3, 0, 0, 0, 0, 0, 0, 0\r\n0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0\r\n"
             "0, 0, 0\r\n0, 0, 0\r\n0, 0, 0, 0\r\n0\r\n0, 0, 0, 0\r\n0\r\n-1,-1,-1,1,1,0,0,0,0,0,0,0,0\r\n"
             "1,1,1\r\n1,0\r\n30\r\n0\r\n0\r\n\r\n0,0\r\n0\r\n0.5\r\n0\r\n1\r\n2\r\n"
          << s0 << ",3,7,2016,9,5,0\r\n" << s1 << ",6,9,2016,21,0,0\r\n0,0\r\n";
    }
    ASSERT_TRUE(wb.controls.enabled("load_tdo_data_button"));
    b.fakes.files.choices.push_back({true, tdo, 0});
    press(wb, "load_tdo_data_button");
    run_pipeline(wb);
    ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
    ASSERT_EQ(wb.time.time_Correction_Points.count, 2);

    const std::int64_t e0 = days_from_civil(2016, 7, 3) * 86400 + 9 * 3600 + 5 * 60;
    const std::int64_t e1 = days_from_civil(2016, 9, 6) * 86400 + 21 * 3600;
    const double per_sample = static_cast<double>(e1 - e0) / static_cast<double>(s1 - s0);
    const auto retimed = [&](std::int64_t i) {  // seconds since 1970 inside the stretch
        return static_cast<std::int64_t>(std::floor(static_cast<double>(e0) + static_cast<double>(i - s0) * per_sample));
    };
    const auto sod = [&](std::int64_t i) {
        if (i < s0 || i >= s1) return before.sod(i);
        const std::int64_t t = retimed(i);
        return t - floor_div(t, 86400) * 86400;
    };
    // The day plane the dates walk: the day of the month inside the stretch, the logger's day
    // counter outside it.
    const auto day_value = [&](std::int64_t i) -> std::int64_t {
        if (i < s0 || i >= s1) return before.day[static_cast<std::size_t>(i)];
        return civil_from_days(floor_div(retimed(i), 86400)).day;
    };

    // 10 January 2030 from the white line of a split inside the stretch.
    const int dated = 12;
    ASSERT_NO_FATAL_FAILURE(switch_to(wb, dated));
    const std::int64_t w = white_line_of_file(wb, dated);
    ASSERT_GT(w, s0);
    ASSERT_LT(w, s1);
    enter_date(wb, 2030, 1, 10);
    press(wb, "set_start_date_button");
    EXPECT_TRUE(wb.store.time_planes_deferred());

    // Every sample's days since the dated one: one more at every change of the day plane after
    // it, or as many as the day counter jumps.
    std::vector<std::int64_t> walked(static_cast<std::size_t>(n), 0);
    std::vector<std::int64_t> changes;
    for (std::int64_t i = w + 1; i < n; ++i) {
        const std::int64_t v = day_value(i), u = day_value(i - 1);
        walked[static_cast<std::size_t>(i)] = walked[static_cast<std::size_t>(i - 1)] + (v == u ? 0 : v > u ? v - u : 1);
        if (v != u) changes.push_back(i);
    }
    // The stretch's midnights after the white line, then its end and the file's own midnight.
    const std::int64_t midnights = floor_div(retimed(s1 - 1), 86400) - floor_div(retimed(w), 86400);
    ASSERT_GT(midnights, 60);
    ASSERT_EQ(static_cast<std::int64_t>(changes.size()), midnights + 2);
    const std::int64_t d = days_from_civil(2030, 1, 10);
    const auto expected = [&](std::int64_t i) {
        return from_epoch((d + (i < w ? 0 : walked[static_cast<std::size_t>(i)])) * 86400 + sod(i));
    };
    std::vector<int> splits = {1, dated, static_cast<int>(wb.split.max_halves)};
    for (std::size_t k = 0; k < changes.size(); k += 6) splits.push_back(static_cast<int>(changes[k] / 54'000));
    for (std::size_t k = changes.size() - 2; k < changes.size(); ++k) splits.push_back(static_cast<int>(changes[k] / 54'000));
    for (int k : splits) {
        ASSERT_NO_FATAL_FAILURE(switch_to(wb, k));
        expect_split_clock(wb, k, expected);
    }
}

}  // namespace
}  // namespace vekt::testing
