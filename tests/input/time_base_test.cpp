// The time base: clock channels, decimal seconds, the synthetic clock, the rate estimate, the
// start date, the offsets, zero time and the correction points.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "app/load/time_base.h"
#include "input/clock.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

// A workbench with a split of n samples loaded as split 1 and planes of `total` samples.
struct ClockBench : TestBench {
    ClockBench(std::int64_t n, std::int64_t total) {
        wb.store.allocate(n);
        wb.store.target_events = static_cast<std::int32_t>(n);
        wb.split.initial_events_per_file = static_cast<std::int32_t>(n);
        wb.split.total_events = total;
        wb.split.split_loaded_tb_value = 1;
        wb.store.day_counter_info().allocate(total, 0, 0);
    }
    // Logger clock: day counter from 1, `rate` samples a second from h:m:s.
    void logger_clock(int rate, int h, int m, int s) {
        DayCounterInfo& p = wb.store.day_counter_info();
        for (std::int64_t i = 0; i < p.samples; ++i) {
            const std::int64_t t = h * 3600LL + m * 60 + s + i / rate;
            const auto x = static_cast<std::size_t>(i);
            p.day[x] = static_cast<std::uint16_t>(1 + t / 86400);
            p.hour[x] = static_cast<std::uint8_t>(t / 3600 % 24);
            p.minute[x] = static_cast<std::uint8_t>(t / 60 % 60);
            p.second[x] = static_cast<std::uint8_t>(t % 60);
        }
    }
    int ch(int c, std::int64_t i) { return wb.store.at(c, i); }
};

TEST(TimeBase, SplitBaseFollowsTheHalfOverlapRule) {
    TestBench b;
    b.wb.split.initial_events_per_file = 1000000;
    const std::pair<int, std::int64_t> cases[] = {{0, 0}, {1, 500000}, {2, 1000000}, {3, 1500000}, {4, 2000000}};
    for (auto [p, start] : cases) {
        b.wb.split.split_loaded_tb_value = p;  // while loading the box shows the 0-based number
        EXPECT_EQ(split_first_sample(b.wb.split, true), start) << p;
        b.wb.split.split_loaded_tb_value = p + 1;
        EXPECT_EQ(split_first_sample(b.wb.split), start) << p;
    }
}

TEST(TimeBase, SyntheticClockAdvancesOneSecondEveryRateSamples) {
    DayCounterInfo p;
    build_synthetic_clock_planes(p, 100, 40);
    EXPECT_EQ(p.second[39], 0);
    EXPECT_EQ(p.second[40], 1);  // 00:00:01 at sample 40
    EXPECT_EQ(p.hour[40], 0);
    EXPECT_EQ(p.day[0], 1);
    EXPECT_EQ(p.month[0], 1);
    EXPECT_EQ(p.year[0], 24);
    // One second per sample: 1 February 2024 after 31 days, 1 March after 29 more (leap year).
    build_synthetic_clock_planes(p, 60 * 86400 + 1, 1);
    EXPECT_EQ(p.day[31 * 86400], 1);
    EXPECT_EQ(p.month[31 * 86400], 2);
    EXPECT_EQ(p.day[31 * 86400 - 1], 31);
    EXPECT_EQ(p.hour[31 * 86400 - 1], 23);
    EXPECT_EQ(p.month[60 * 86400], 3);
}

TEST(TimeBase, RateBoxesThatAreNotAWholePositiveNumberDoNotStopTheClock) {
    const std::pair<const char*, int> cases[] = {{"0", 1}, {"0.5", 1}, {"x", 1}, {"-3", 1}, {"40", 40}, {"12.7", 12}};
    for (auto [text, rate] : cases) EXPECT_EQ(samples_per_second_from_text(text), rate) << text;
    ChannelStore s;
    s.allocate(10);
    s.target_events = 10;
    write_synthetic_clock_split(s, 0, false);  // no division by zero
    EXPECT_EQ(s.at(ch::second, 9), 9);
}

TEST(TimeBase, PerSplitClockAndGooseBlocks) {
    ChannelStore s;
    s.allocate(40);
    s.target_events = 40;
    write_synthetic_clock_split(s, 2, true);
    EXPECT_EQ(s.at(ch::second, 35), 17);
    EXPECT_EQ(s.at(ch::second, 36), 0);
    EXPECT_EQ(s.at(ch::minute, 36), 2);
    EXPECT_EQ(s.at(ch::goose_block, 35), 0);
    EXPECT_EQ(s.at(ch::goose_block, 36), 1);
}

TEST(TimeBase, ClockChannelsAndDecimalSecondsOfALoggerSplit) {
    ClockBench b(100, 100);
    b.logger_clock(25, 23, 59, 58);
    b.wb.split.split_loaded_tb_value = 0;
    b.wb.controls.set_text("freq_det_val", "40");  // typed into the rate box
    b.wb.controls.table().at("freq_det_val").on_change(b.wb);
    transfer_day_counter_and_create_accumulated_seconds(b.wb, 0);
    calculate_decimal_seconds(b.wb);
    EXPECT_EQ(b.ch(ch::seconds_of_day, 0), 86398);
    EXPECT_EQ(b.ch(ch::seconds_of_day, 50), 0);
    EXPECT_EQ(b.ch(ch::day, 50), 2);
    for (int j = 0; j < 25; ++j) EXPECT_EQ(b.ch(ch::decimal_seconds, 25 + j), 40 * j);
    // The last run of the split (a second that may go on in the next split) continues at the
    // rate of the rate box, 40 Hz: 25 ms apart.
    for (int j = 0; j < 25; ++j) EXPECT_EQ(b.ch(ch::decimal_seconds, 75 + j), 25 * j);
}

// A day-long split is numbered in pieces on several cores: seconds of every length, some
// crossing where a piece would end, number from 0 within their own second, and the last run of
// the split follows the rate, as one pass over the split gives them.
TEST(TimeBase, DecimalSecondsOfALongSplitNumberEachSecondWhole) {
    ChannelStore s;
    constexpr std::int64_t n = 300'001;
    s.allocate(n);
    s.target_events = static_cast<std::int32_t>(n);
    std::vector<std::int64_t> run_start, run_length;
    std::int64_t i = 0;
    for (int second = 0; i < n; ++second) {
        // 1 to 97 samples a second, and one second of 70,000 (longer than a piece).
        const std::int64_t len = std::min<std::int64_t>(n - i, second == 100 ? 70'000 : 1 + (second * 37) % 97);
        run_start.push_back(i);
        run_length.push_back(len);
        for (std::int64_t j = 0; j < len; ++j) s.at(ch::seconds_of_day, i + j) = second % 86400;
        i += len;
    }
    const int rate = 50;
    calculate_decimal_seconds_general(s, rate);
    for (std::size_t r = 0; r < run_start.size(); ++r) {
        const bool last = r + 1 == run_start.size();
        const std::int64_t div = last ? std::max<std::int64_t>(run_length[r], rate) : run_length[r];
        for (std::int64_t j = 0; j < run_length[r]; ++j)
            ASSERT_EQ(s.at(ch::decimal_seconds, run_start[r] + j), j * 1000 / div) << "second " << r << ", sample " << j;
    }
}

TEST(TimeBase, RangeRuleUsesTheRateForPartialSeconds) {
    ChannelStore s;
    s.allocate(20);
    s.target_events = 20;
    // Seconds: 3 samples of second 5, 10 of second 6, 7 of second 7; rate 10.
    for (int i = 0; i < 20; ++i) {
        const int sec = i < 3 ? 5 : (i < 13 ? 6 : 7);
        s.at(ch::second, i) = sec;
        s.at(ch::seconds_of_day, i) = sec;
    }
    calculate_decimal_seconds_over_range_of_events(s, 0, 20, 10);
    EXPECT_EQ(s.at(ch::decimal_seconds, 0), 700);
    EXPECT_EQ(s.at(ch::decimal_seconds, 2), 900);
    EXPECT_EQ(s.at(ch::decimal_seconds, 3), 0);
    EXPECT_EQ(s.at(ch::decimal_seconds, 4), 100);
    EXPECT_EQ(s.at(ch::decimal_seconds, 13), 0);
    EXPECT_EQ(s.at(ch::decimal_seconds, 19), 600);
}

TEST(TimeBase, DecimalSubtractionBorrowsThroughTheCalendar) {
    ChannelStore s;
    s.allocate(2);
    s.target_events = 2;
    // 1 March 2024 00:00:00.100, and a day-counter clock without a month.
    const int row[][7] = {{0, 0, 0, 1, 3, 2024, 100}, {0, 0, 0, 5, 0, 0, 900}};
    for (int i = 0; i < 2; ++i) {
        s.at(ch::hour, i) = row[i][0];
        s.at(ch::minute, i) = row[i][1];
        s.at(ch::second, i) = row[i][2];
        s.at(ch::day, i) = row[i][3];
        s.at(ch::month, i) = row[i][4];
        s.at(ch::year, i) = row[i][5];
        s.at(ch::decimal_seconds, i) = row[i][6];
    }
    subtract_decimal_seconds_from_split(s, 0.3);
    EXPECT_EQ(s.at(ch::decimal_seconds, 0), 800);
    EXPECT_EQ(s.at(ch::hour, 0), 23);
    EXPECT_EQ(s.at(ch::minute, 0), 59);
    EXPECT_EQ(s.at(ch::second, 0), 59);
    EXPECT_EQ(s.at(ch::day, 0), 29);  // 29 February 2024
    EXPECT_EQ(s.at(ch::month, 0), 2);
    EXPECT_EQ(s.at(ch::decimal_seconds, 1), 600);
    EXPECT_EQ(s.at(ch::day, 1), 5);
}

TEST(TimeBase, RateEstimateFromOneHourOfData) {
    ClockBench b(4 * 3700, 4 * 3700);
    b.logger_clock(4, 10, 0, 0);
    b.wb.split.split_loaded_tb_value = 0;
    transfer_day_counter_and_create_accumulated_seconds(b.wb, 0);
    calculate_decimal_seconds(b.wb);
    determine_actual_sampling_frequency(b.wb);
    EXPECT_EQ(b.wb.controls.text("estimated_sampling_freq_tb"), "4");
    EXPECT_TRUE(b.wb.controls.visible("estimated_sampling_freq_tb"));
    // Once per program run.
    b.wb.controls.set_text("estimated_sampling_freq_tb", "40");
    determine_actual_sampling_frequency(b.wb);
    EXPECT_EQ(b.wb.controls.text("estimated_sampling_freq_tb"), "40");
}

// The estimate on a store alone: a clock of `rate` samples a second starting at `first_second`
// (decimal seconds 0 at each whole second), `seconds` long.
TEST(TimeBase, RateEstimateOnTheClockChannelsAlone) {
    struct Case {
        int rate;
        std::int64_t seconds;
        int first_second;
        std::optional<double> want;
    };
    const Case cases[] = {
        {4, 3700, 0, 4.0}, {25, 3602, 30, 25.0}, {10, 3600, 0, std::nullopt}, {3, 120, 0, std::nullopt}};
    for (const Case& c : cases) {
        ChannelStore s;
        const std::int64_t n = c.rate * c.seconds;
        s.allocate(n);
        s.target_events = static_cast<std::int32_t>(n);
        for (std::int64_t i = 0; i < n; ++i) {
            const std::int64_t t = c.first_second + i / c.rate;
            s.at(ch::decimal_seconds, i) = static_cast<std::int32_t>(i % c.rate);
            s.at(ch::second, i) = static_cast<std::int32_t>(t % 60);
            s.at(ch::minute, i) = static_cast<std::int32_t>(t / 60 % 60);
        }
        EXPECT_EQ(estimate_sampling_frequency(s), c.want) << c.rate << " " << c.seconds;
    }
}

TEST(TimeBase, StartDateFollowsTheBoxes) {
    ClockBench b(10, 10);
    b.logger_clock(2, 23, 59, 57);  // day counter 1 for samples 0-5, 2 from sample 6
    b.wb.controls.set_text("year_offset", "2023");
    b.wb.controls.set_text("month_offset", "12");
    b.wb.controls.set_text("day_offset", "31");
    set_start_date(b.wb);
    EXPECT_EQ(b.ch(ch::day, 0), 31);
    EXPECT_EQ(b.ch(ch::month, 5), 12);
    EXPECT_EQ(b.ch(ch::year, 5), 2023);
    EXPECT_EQ(b.ch(ch::day, 6), 1);
    EXPECT_EQ(b.ch(ch::month, 6), 1);
    EXPECT_EQ(b.ch(ch::year, 6), 2024);
    // Once per file; the button sets it again from the left white line.
    b.wb.controls.set_text("year_offset", "bad");
    set_start_date(b.wb);
    EXPECT_EQ(b.ch(ch::year, 0), 2023);
    b.wb.traces.window.values_slider_value = 3;
    set_start_date_actual(b.wb);
    EXPECT_EQ(b.wb.controls.text("year_offset"), "2024");  // the fallback is written back
    EXPECT_EQ(b.ch(ch::year, 0), 2024);
    EXPECT_EQ(b.ch(ch::day, 5), 31);  // 31 December 2024, then the day change
    EXPECT_EQ(b.ch(ch::day, 6), 1);
    EXPECT_EQ(b.ch(ch::year, 6), 2025);
    EXPECT_EQ(b.wb.time.tdo_left_white_line_value, 3);
}

// A logger that slept through days: its day counter jumps, and the date jumps with it (one day
// per change would put every later sample days early).
TEST(TimeBase, StartDateFollowsADayCounterThatJumps) {
    ClockBench b(10, 10);
    b.logger_clock(2, 23, 59, 57);  // counter 1 for samples 0-5, 2 from sample 6
    DayCounterInfo& p = b.wb.store.day_counter_info();
    for (std::size_t i = 8; i < 10; ++i) p.day[i] = 5;  // three days without a record
    b.wb.controls.set_text("year_offset", "2024");
    b.wb.controls.set_text("month_offset", "2");
    b.wb.controls.set_text("day_offset", "27");
    set_start_date(b.wb);
    const int want_day[] = {27, 27, 27, 27, 27, 27, 28, 28, 2, 2};  // 2024 is a leap year
    const int want_month[] = {2, 2, 2, 2, 2, 2, 2, 2, 3, 3};
    for (std::int64_t i = 0; i < 10; ++i) {
        EXPECT_EQ(b.ch(ch::day, i), want_day[i]) << i;
        EXPECT_EQ(b.ch(ch::month, i), want_month[i]) << i;
    }
}

TEST(TimeBase, ShiftingOffsetsCarryThroughTheCalendar) {
    ClockBench b(4, 4);
    b.logger_clock(1, 22, 30, 0);
    for (int i = 0; i < 4; ++i) {
        b.wb.store.day_counter_info().day[static_cast<std::size_t>(i)] = 31;
        b.wb.store.day_counter_info().month[static_cast<std::size_t>(i)] = 12;
        b.wb.store.day_counter_info().year[static_cast<std::size_t>(i)] = 23;
    }
    b.wb.controls.set_checked("time_offset_at_whiteline_cb", false);
    // 150 minutes: more than one carry of minutes into hours.
    b.wb.controls.set_text("hour_offset", "0");
    b.wb.controls.set_text("minute_offset", "150");
    b.wb.controls.set_text("second_offset", "2");
    prepare_time_offset(b.wb);
    EXPECT_EQ(b.wb.time.total_offset_val, 9002);
    EXPECT_EQ(b.ch(ch::hour, 0), 1);
    EXPECT_EQ(b.ch(ch::minute, 0), 0);
    EXPECT_EQ(b.ch(ch::second, 3), 5);
    EXPECT_EQ(b.ch(ch::day, 0), 1);
    EXPECT_EQ(b.ch(ch::month, 0), 1);
    EXPECT_EQ(b.ch(ch::year, 0), 2024);
    EXPECT_FALSE(b.wb.controls.enabled("offset_set"));
    EXPECT_TRUE(b.wb.time.time_date_offsets_applied);
}

TEST(TimeBase, OffsetAtTheWhiteLineSetsThatSampleToTheEnteredTime) {
    ClockBench b(10, 10);
    b.logger_clock(1, 8, 0, 0);
    b.wb.traces.window.values_slider_value = 4;  // 08:00:04
    b.wb.controls.set_text("hour_offset", "12");
    b.wb.controls.set_text("minute_offset", "0");
    b.wb.controls.set_text("second_offset", "0");
    prepare_time_offset(b.wb);
    EXPECT_EQ(b.ch(ch::seconds_of_day, 4), 12 * 3600);
    EXPECT_EQ(b.ch(ch::seconds_of_day, 9), 12 * 3600 + 5);
    EXPECT_EQ(b.ch(ch::seconds_of_day, 0), 8 * 3600 + 4);  // earlier samples take W's old time
    EXPECT_EQ(b.wb.time.tdo_time_difference_in_seconds, 12 * 3600 - (8 * 3600 + 4));
}

TEST(TimeBase, ZeroTimeMakesTheWhiteLineMidnight) {
    ClockBench b(100, 100);
    b.logger_clock(10, 5, 6, 7);
    transfer_day_counter_and_create_accumulated_seconds(b.wb, 1);
    calculate_decimal_seconds(b.wb);
    b.wb.traces.window.values_slider_value = 33;  // 05:06:10.300
    set_zero_time_fn(b.wb);
    EXPECT_EQ(b.wb.controls.text("hour_offset"), "-5");
    EXPECT_EQ(b.ch(ch::seconds_of_day, 33), 0);
    EXPECT_EQ(b.ch(ch::decimal_seconds, 33), 0);
    EXPECT_EQ(b.ch(ch::seconds_of_day, 43), 1);
    EXPECT_FALSE(b.wb.controls.enabled("set_zero_time"));
}

TEST(TimeBase, CorrectionPointsRetimeTheSamplesBetweenThem) {
    ClockBench b(10, 200000);
    b.logger_clock(40, 0, 0, 0);
    auto& t = b.wb.time.time_Correction_Points;
    t.count = 2;
    const int pts[2][7] = {{1, 6, 2024, 10, 0, 0, 1000}, {1, 6, 2024, 11, 0, 0, 145000}};
    for (int i = 0; i < 2; ++i) {
        t.day[i] = pts[i][0];
        t.month[i] = pts[i][1];
        t.year[i] = pts[i][2];
        t.hour[i] = pts[i][3];
        t.minute[i] = pts[i][4];
        t.second[i] = pts[i][5];
        t.sample[i] = pts[i][6];
    }
    t.extrapolate_forward = 1;
    recalculate_global_timing(b.wb);
    EXPECT_DOUBLE_EQ(t.seconds_per_sample[0], 0.025);
    const DayCounterInfo& p = b.wb.store.day_counter_info();
    EXPECT_EQ(p.hour[1000], 10);
    EXPECT_EQ(p.second[1040], 1);
    EXPECT_EQ(p.minute[1000 + 40 * 60], 1);  // a minute of seconds carries at 60, not after 59
    EXPECT_EQ(p.second[1000 + 40 * 60], 0);
    EXPECT_EQ(p.hour[145000], 11);
    EXPECT_EQ(p.second[145000 + 80], 2);  // extrapolated forward at the last rate
    EXPECT_EQ(p.hour[999], 0);            // not extrapolated back
}

TEST(TimeBase, CorrectionPointsWithoutSamplesOrOutOfOrderAreSkipped) {
    ClockBench b(10, 1000);
    b.logger_clock(10, 0, 0, 0);
    auto& t = b.wb.time.time_Correction_Points;
    t.count = 3;
    // Point 1 equals point 0's sample; point 2 is earlier in time than point 1.
    const int pts[3][3] = {{12, 0, 100}, {13, 0, 100}, {11, 0, 500}};
    for (int i = 0; i < 3; ++i) {
        t.day[i] = 1;
        t.month[i] = 1;
        t.year[i] = 2024;
        t.hour[i] = pts[i][0];
        t.minute[i] = pts[i][1];
        t.second[i] = 0;
        t.sample[i] = pts[i][2];
    }
    recalculate_global_timing(b.wb);  // must end, without dividing by zero
    EXPECT_EQ(t.seconds_per_sample[0], 0);
    EXPECT_EQ(t.seconds_per_sample[1], 0);
    EXPECT_EQ(b.wb.store.day_counter_info().hour[300], 0);
}

}  // namespace
}  // namespace vekt::testing
