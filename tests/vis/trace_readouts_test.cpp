/*
 * Compares the text and number readouts at the two white lines with values worked out a second
 * way. A synthetic split writes its clock and sensor channels from a start time and simple
 * formulas; the readouts come from those channels, while the reference texts come from the epoch
 * milliseconds, so a mistake in reading the clock channels cannot cancel out. The parameterised
 * test does this for lines on either side of midnight, a month end, a year end and a leap day. The
 * remaining tests cover time differences, rejected line positions, pressure units and the
 * structure of the overlay rows.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <string>

#include "colours2d/colour_scheme.h"
#include "store/channel_store.h"
#include "vis/trace_data.h"

namespace vekt {
namespace {

// A synthetic split of n samples at `rate` Hz starting at a given UTC time, with every channel the
// readouts read filled from simple formulas.
struct SyntheticSplit {
    ChannelStore st;
    // Start of the split in milliseconds since 1970 in UTC. Sample times are derived from it
    // through epoch_ms.
    std::int64_t start_epoch_ms;
    int rate;

    // The start time has to be set before the loop, because epoch_ms reads it for each sample. The
    // rate is already set by the initialiser list.
    SyntheticSplit(std::int64_t n, int rate_hz, int year, int month, int day, int h, int m, int s)
        : rate(rate_hz) {
        std::tm t{};
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = h;
        t.tm_min = m;
        t.tm_sec = s;
        // timegm takes the fields as UTC. mktime would apply the time zone of the machine and move
        // the midnight the cases depend on.
        start_epoch_ms = static_cast<std::int64_t>(timegm(&t)) * 1000;
        st.allocate(n);
        st.target_events = static_cast<std::int32_t>(n);
        for (std::int64_t i = 0; i < n; ++i) {
            const std::int64_t ms = epoch_ms(i);
            const std::time_t secs = static_cast<std::time_t>(ms / 1000);
            std::tm u{};
            gmtime_r(&secs, &u);
            st.at(10, i) = u.tm_sec;
            st.at(11, i) = u.tm_min;
            st.at(12, i) = u.tm_hour;
            st.at(40, i) = static_cast<std::int32_t>(ms % 1000);
            st.at(17, i) = u.tm_mday;
            // tm counts months from 0 and years from 1900, while the channels hold calendar
            // numbers.
            st.at(58, i) = u.tm_mon + 1;
            st.at(59, i) = u.tm_year + 1900;
            // The strides make neighbouring samples differ, so a readout that is one sample off
            // shows up. Sample 100 gives 3700 - 4096 = -396, and the range -4096 .. 4095 is just
            // under 1 g either way.
            st.at(0, i) = static_cast<std::int32_t>((i * 37) % 8192 - 4096);
            st.at(1, i) = static_cast<std::int32_t>((i * 53) % 6000 - 1000);
            st.at(2, i) = static_cast<std::int32_t>(4096 - (i * 11) % 3000);
            st.at(111, i) = static_cast<std::int32_t>((i * 7919) % 10007);
            st.at(65, i) = static_cast<std::int32_t>((i * 31) % 977 - 400);
            st.at(140, i) = static_cast<std::int32_t>(((i * 13) % 1800 - 900) * 50);
            st.at(61, i) = static_cast<std::int32_t>(((i * 17) % 3600 - 1800) * 25);
            st.at(9, i) = static_cast<std::int32_t>(i % 4096);
            st.at(7, i) = static_cast<std::int32_t>(101325 + (i % 100));
        }
    }
    // Multiplying before dividing keeps the rounding from building up. At 40 Hz the samples are
    // exactly 25 ms apart.
    std::int64_t epoch_ms(std::int64_t i) const { return start_epoch_ms + i * 1000 / rate; }
};

// Reference texts computed from the epoch milliseconds, not from the channels.
std::string two(long v) { return (v < 10 ? "0" : "") + std::to_string(v); }
// The fraction appears only when it is not 0, without trailing zeros: 5 s and 50 ms give 05.05, 5
// s and 0 ms give 05. The stripping loop stops because a nonzero ms leaves at least one digit
// other than 0.
std::string secs_text(long s, long ms) {
    std::string out = two(s);
    if (ms) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%03ld", ms);
        std::string f = buf;
        while (f.back() == '0') f.pop_back();
        out += "." + f;
    }
    return out;
}
std::string ref_time(std::int64_t ms) {
    std::time_t s = static_cast<std::time_t>(ms / 1000);
    std::tm u{};
    gmtime_r(&s, &u);
    return two(u.tm_hour) + ":" + two(u.tm_min) + ":" + secs_text(u.tm_sec, static_cast<long>(ms % 1000));
}
std::string ref_date(std::int64_t ms) {
    std::time_t s = static_cast<std::time_t>(ms / 1000);
    std::tm u{};
    gmtime_r(&s, &u);
    return two(u.tm_mday) + "/" + two(u.tm_mon + 1) + "/" + std::to_string(u.tm_year + 1900);
}
// Expects a difference of 0 or more, so callers pass the absolute value. For 497,475 ms it gives
// 0:00:08:17.475; the days are not padded.
std::string ref_delta(std::int64_t d) {
    const long ms = static_cast<long>(d % 1000);
    long s = static_cast<long>(d / 1000);
    const long days = s / 86400;
    s %= 86400;
    return std::to_string(days) + ":" + two(s / 3600) + ":" + two(s % 3600 / 60) + ":" + secs_text(s % 60, ms);
}

// The starting minimum and maximum lie far outside the data, so the first sample replaces both.
struct Stats {
    double min = 1e300, max = -1e300, sum = 0;
    long n = 0;
};
// Takes the two ends in either order and includes both, so n is at least 1 and the mean can be
// divided by it even when the lines share a sample.
Stats ref_stats(const ChannelStore& st, int c, double k, std::int64_t a, std::int64_t b) {
    Stats s;
    for (std::int64_t i = std::min(a, b); i <= std::max(a, b); ++i) {
        const double v = st.at(c, i) / k;
        s.min = std::min(s.min, v);
        s.max = std::max(s.max, v);
        s.sum += v;
        ++s.n;
    }
    return s;
}

struct WhiteLineCase {
    const char* name;
    int year, month, day, h, m, s;  // split start
    std::int64_t L, left, right;    // window start and the two white-line offsets
};

class ReadoutsAcrossDates : public ::testing::TestWithParam<WhiteLineCase> {};

// The state is prepared in the order table, overlay rows, window, recalc, and then the readouts
// are updated. The white lines are offsets, so the samples read are L + left and L + right.
TEST_P(ReadoutsAcrossDates, MatchIndependentComputations) {
    const WhiteLineCase& c = GetParam();
    // 40 Hz for 20,000 samples (500 s) so the case times straddle their boundaries.
    SyntheticSplit sp(20000, 40, c.year, c.month, c.day, c.h, c.m, c.s);
    TraceDataState s;
    ColourScheme2d scheme;
    create_2d_colourscheme_array(scheme);
    initialise_3d_2d_amp_offs_sliders(s.table, 0);
    create_2d_in_3d_channel_labels(s.overlay, false, {});
    s.window.Left_extreme_value = c.L;
    s.window.Right_extreme_value = 19999;
    s.window.values_slider_value = c.left;
    s.window.values2_slider_value = c.right;
    recalc_3d_accel_trace(s, sp.st, scheme);
    ReadoutInputs in;
    // A large start makes the two kinds of sample number easy to tell apart. Both count from 1: in
    // the midnight case the first line reads 8101 in the split, and the second reads 1,015,101 in
    // the whole file.
    in.split_start = 1'000'000;
    ASSERT_TRUE(update_text_value_boxes_with_slider_and_time_position(s, sp.st, in));

    const std::int64_t iL = c.L + c.left, iR = c.L + c.right;
    const auto& rows = s.overlay.rows;
    // Sample numbers.
    EXPECT_EQ(rows[0].values[0], iL + 1);
    EXPECT_EQ(rows[0].values[3], 1'000'000 + iR + 1);
    // Values at the lines.
    EXPECT_DOUBLE_EQ(rows[3].values[0], sp.st.at(0, iL) / 4096.0);
    EXPECT_DOUBLE_EQ(rows[3].values[1], sp.st.at(0, iR) / 4096.0);
    EXPECT_DOUBLE_EQ(rows[3].values[5], sp.st.at(2, iR) / 4096.0);
    // Minimum, maximum, mean between the lines.
    struct MMM {
        int row, channel;
        double k;
        std::size_t first;
    } mmm[] = {{9, 111, 4096, 6}, {11, 65, 4096, 6}, {26, 140, 500, 0}, {28, 61, 500, 0}};
    // The last number is where the minimum stands in its row, with the maximum and mean after it.
    // Rows 9 and 11 have six other values in front.
    for (const MMM& m : mmm) {
        Stats r = ref_stats(sp.st, m.channel, m.k, iL, iR);
        // Stops the test before the indexing below could read past the end of a short row.
        ASSERT_GE(rows[m.row].values.size(), m.first + 3) << m.row;
        EXPECT_DOUBLE_EQ(rows[m.row].values[m.first], r.min) << m.row;
        EXPECT_DOUBLE_EQ(rows[m.row].values[m.first + 1], r.max) << m.row;
        // The mean gets a tolerance because its sum may be added in another order; the extremes
        // must match exactly.
        EXPECT_NEAR(rows[m.row].values[m.first + 2], r.sum / r.n, 1e-9) << m.row;
    }
    // Acceleration magnitude (row 5: at-lines pair, vecsum+ mean, then min, max, mean).
    double mn = 1e300, mx = -1e300, sum = 0;
    // The magnitude is taken for each sample before the minimum, maximum and mean. Combining the
    // extremes of the three axes would give values that no sample had.
    for (std::int64_t i = std::min(iL, iR); i <= std::max(iL, iR); ++i) {
        const double x = sp.st.at(0, i) / 4096.0, y = sp.st.at(1, i) / 4096.0, z = sp.st.at(2, i) / 4096.0;
        const double v = std::sqrt(x * x + y * y + z * z);
        mn = std::min(mn, v);
        mx = std::max(mx, v);
        sum += v;
    }
    EXPECT_DOUBLE_EQ(rows[5].values[3], mn);
    EXPECT_DOUBLE_EQ(rows[5].values[4], mx);
    EXPECT_NEAR(rows[5].values[5], sum / static_cast<double>(std::abs(iR - iL) + 1), 1e-12);

    // Time texts and difference.
    const std::int64_t tL = sp.epoch_ms(iL), tR = sp.epoch_ms(iR);
    EXPECT_EQ(s.overlay.trace_slider_time, ref_time(tL));
    EXPECT_EQ(s.overlay.trace2_slider_time, ref_time(tR));
    EXPECT_EQ(s.overlay.trace_slider_time_extd[0], ref_date(tL) + " " + ref_time(tL));
    EXPECT_EQ(s.overlay.trace_slider_time_extd[1], ref_date(tR) + " " + ref_time(tR));
    // The difference has no sign. In leap_day the second line comes first, and 19998 samples of 25
    // ms still read 0:00:08:19.95.
    EXPECT_EQ(s.overlay.time_delta, ref_delta(std::abs(tR - tL)));
    EXPECT_EQ(s.overlay.trace_slider_time_extd[2], s.overlay.time_delta);
    // This is the distance between the lines, not the number of samples from one to the other:
    // 8100 and 15100 read 7000.
    EXPECT_EQ(s.overlay.trace_delta_Text, std::to_string(std::abs(iR - iL)));
}

// A start 4 minutes before midnight puts the boundary at sample 9600, one 60 s before it at sample
// 2400. New cases must keep L plus each offset within 0..19999, or the update is refused.
INSTANTIATE_TEST_SUITE_P(
    Splits, ReadoutsAcrossDates,
    ::testing::Values(
        // Split starts 4 min before the boundary; the lines lie on both sides of it.
        WhiteLineCase{"midnight", 2026, 3, 14, 23, 56, 0, 100, 8000, 15000},
        WhiteLineCase{"month_end", 2026, 4, 30, 23, 56, 0, 0, 9000, 12345},
        WhiteLineCase{"year_end", 2025, 12, 31, 23, 56, 0, 0, 100, 19999},
        WhiteLineCase{"leap_day", 2028, 2, 28, 23, 59, 0, 0, 19999, 1},  // reversed lines
        WhiteLineCase{"same_sample", 2026, 1, 31, 23, 59, 59, 5000, 77, 77},
        WhiteLineCase{"within_a_day", 2026, 6, 1, 12, 0, 0, 0, 3, 19998}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TimeDifference, SameSampleReadsZero) {
    SyntheticSplit sp(10, 40, 2026, 1, 31, 23, 59, 59);
    // Two equal times still print every field, and the zero fraction is left out.
    EXPECT_EQ(time_difference_text(sp.st, 4, 4), "0:00:00:00");
}

TEST(TimeDifference, WithoutDatesMidnightOfTheDayCountAdds86400) {
    ChannelStore st;
    st.allocate(2);
    st.target_events = 2;
    // No month/year: day counter 5 at 23:59:50, then day counter 0 at 00:00:10.
    st.at(17, 0) = 5;
    st.at(12, 0) = 23;
    st.at(11, 0) = 59;
    st.at(10, 0) = 50;
    st.at(10, 1) = 10;
    st.at(17, 1) = 5;
    // The time of day falls from 86390 s to 10 s, and 10 + 86400 - 86390 = 20. Without the added
    // day the difference would be negative.
    EXPECT_EQ(time_difference_text(st, 0, 1), "0:00:00:20");
}

// A refused update must not leave some boxes new and others old, so the time text is kept and
// compared after the failed call.
TEST(Readouts, WhiteLineBeyondTheSplitLeavesEverythingUnchanged) {
    SyntheticSplit sp(100, 10, 2026, 1, 1, 0, 0, 0);
    TraceDataState s;
    initialise_3d_2d_amp_offs_sliders(s.table, 0);
    s.window = {60, 99, 80, 10, 20};
    ASSERT_TRUE(update_text_value_boxes_with_slider_and_time_position(s, sp.st, {}));
    const std::string before = s.overlay.trace_slider_time;
    // The offset alone (45) is inside the split, L + offset (105) is not.
    s.window.values2_slider_value = 45;
    EXPECT_FALSE(update_text_value_boxes_with_slider_and_time_position(s, sp.st, {}));
    EXPECT_EQ(s.overlay.trace_slider_time, before);
    // The first line is now at sample -10, before the start of the split, and the second is still
    // at 105.
    s.window.values_slider_value = -70;
    EXPECT_FALSE(update_text_value_boxes_with_slider_and_time_position(s, sp.st, {}));
}

// The raw value 101325 is divided by 100,000 for bar. With metres chosen and keller at 1 the box
// shows ten times the bar value, 10.1325.
TEST(Readouts, PressureRule) {
    SyntheticSplit sp(10, 10, 2026, 1, 1, 0, 0, 0);
    TraceDataState s;
    s.window = {0, 9, 5, 0, 0};
    sp.st.at(7, 0) = 101325;
    ReadoutInputs in;
    ASSERT_TRUE(update_text_value_boxes_with_slider_and_time_position(s, sp.st, in));
    EXPECT_DOUBLE_EQ(s.overlay.rows[20].values[0], 1.01325);
    in.disp_press_metres = true;
    in.keller = 1;
    update_text_value_boxes_with_slider_and_time_position(s, sp.st, in);
    EXPECT_DOUBLE_EQ(s.overlay.rows[20].values[0], 10.1325);
    in.keller = 0;
    in.ground_pressure = 0.0;  // no usable reference: 1000 mbar... the box is in bar units of the ratio
    update_text_value_boxes_with_slider_and_time_position(s, sp.st, in);
    EXPECT_NEAR(s.overlay.rows[20].values[0], (1 - std::pow(1.01325 / 1000, 0.19029495718363465)) * 44330, 1e-9);
}

// The 51 fixed rows come first and the differential rows follow, so dx is row 51 and dy is row 52.
// The caption count covers the fixed rows alone.
TEST(OverlayStructure, RowsCaptionsAndPowerOption) {
    OverlayState o;
    create_2d_in_3d_channel_labels(o, false, {"dx", "dy"});
    ASSERT_EQ(o.rows.size(), 53u);
    int captions = 0;
    for (int r = 0; r < 51; ++r) {
        // Codes, colours and captions are parallel lists: entry k of each describes the same box,
        // so a caption cannot be added to a row without the other two.
        EXPECT_EQ(o.rows[r].codes.size(), o.rows[r].captions.size());
        EXPECT_EQ(o.rows[r].colours.size(), o.rows[r].captions.size());
        captions += static_cast<int>(o.rows[r].captions.size());
    }
    EXPECT_EQ(captions, 118);
    EXPECT_EQ(o.rows[52].captions[0], "Diff dy");
    EXPECT_EQ(o.rows[52].colours[0], 201);
    OverlayState p;
    create_2d_in_3d_channel_labels(p, true, {});
    for (int r = 0; r < 51; ++r) {
        // The power option may alter the captions of these three rows and no others; the check
        // works both ways, so a missing change fails as well. The loop stops at 51 because only o
        // was given differential names.
        const bool changes = r == 7 || r == 44 || r == 46;
        EXPECT_EQ(p.rows[r].captions != o.rows[r].captions, changes) << r;
    }
    EXPECT_EQ(p.rows[7].captions[0], "Power");
    EXPECT_EQ(p.rows[46].captions[0], "Pressure diff (P1-P2)");
    // Colour codes count from 1 and roles from 0, so code 1 is role 0. Codes without a role, such
    // as 0 and 200, give -1, which must not be used as an index.
    EXPECT_EQ(overlay_colour_role(1), 0);
    EXPECT_EQ(overlay_colour_role(0), -1);
    EXPECT_EQ(overlay_colour_role(200), -1);
}

}  // namespace
}  // namespace vekt
