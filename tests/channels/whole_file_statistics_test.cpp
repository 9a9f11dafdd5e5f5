// Whole-file statistics on plain values: the six numbers of a column against a direct float64
// computation written here, circular cells of known angles, periods carried across split edges
// and overlaps, and the text of the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "channels/whole_file_statistics.h"
#include "export/whole_file_stats_table.h"

namespace vekt {
namespace {

constexpr double kPi = 3.14159265358979323846;

// ---- Circular cells -------------------------------------------------------------------------

TEST(WholeFileStatistics, HeadingsEitherSideOfNorthAverageToNorth) {
    const std::vector<float> v{350.0f, 10.0f};
    const ColumnStats s = column_stats(v.data(), 2, StatsColumn{true, true}, true);
    EXPECT_NEAR(s.mean, 0.0, 1e-9);
    EXPECT_NEAR(s.r, std::cos(10.0 * kPi / 180.0), 1e-9);
    EXPECT_NEAR(s.r, 0.985, 5e-4);
    // Each lies 10 degrees from the mean.
    EXPECT_NEAR(s.sd, 10.0, 1e-9);
    EXPECT_EQ(s.minimum, 10.0);
    EXPECT_EQ(s.maximum, 350.0);
}

TEST(WholeFileStatistics, ConstantNegativePitchHasMean350AndNoSpread) {
    const std::vector<float> v(1000, -10.0f);
    const ColumnStats s = column_stats(v.data(), 1000, StatsColumn{true, false}, true);
    EXPECT_NEAR(s.mean, 350.0, 1e-9);
    EXPECT_NEAR(s.sd, 0.0, 1e-9);
    EXPECT_EQ(s.median, -10.0);
    EXPECT_EQ(s.r, 0.0);
}

TEST(WholeFileStatistics, CancellingAnglesGiveAFiniteMean) {
    for (const std::vector<float>& v : {std::vector<float>{0.0f, 180.0f}, std::vector<float>{90.0f, 270.0f},
                                        std::vector<float>{0.0f, 120.0f, 240.0f}}) {
        const ColumnStats s = column_stats(v.data(), static_cast<std::int64_t>(v.size()), StatsColumn{true, true}, false);
        EXPECT_TRUE(std::isfinite(s.mean));
        EXPECT_GE(s.mean, 0.0);
        EXPECT_LT(s.mean, 360.0);
        EXPECT_TRUE(std::isfinite(s.sd));
        EXPECT_NEAR(s.r, 0.0, 1e-9);
    }
}

TEST(WholeFileStatistics, AngularDifferenceWraps) {
    struct Case {
        double a, b, d;
    };
    for (const Case& c : {Case{-10, 350, 0}, Case{350, 10, -20}, Case{10, 350, 20}, Case{180, 0, -180}, Case{0, 0, 0}})
        EXPECT_NEAR(angular_difference(c.a, c.b), c.d, 1e-12) << c.a << " " << c.b;
}

TEST(WholeFileStatistics, SinCosAgreeWithTheLibrary) {
    // Every quadrant and both signs, the angles the columns hold (-360 .. 720 degrees in steps of
    // 1/500 and 1/4096 degree) and a few far turns.
    std::vector<double> angles;
    for (std::int32_t k = -360 * 500; k <= 720 * 500; k += 7) angles.push_back(static_cast<float>(k) / 500.0f);
    for (std::int32_t k = 0; k <= 360 * 4096; k += 97) angles.push_back(static_cast<float>(k) / 4096.0f);
    for (double a : {0.0, 90.0, 180.0, 270.0, -90.0, 45.0, 1e5 + 0.25, -3e5 - 0.5}) angles.push_back(a);
    for (double deg : angles) {
        const double x = deg * kPi / 180.0;
        double s = 0, c = 0;
        stats_sin_cos(x, s, c);
        EXPECT_NEAR(s, std::sin(x), 4e-16) << deg;
        EXPECT_NEAR(c, std::cos(x), 4e-16) << deg;
    }
}

TEST(WholeFileStatistics, MedianOfManyValuesIsTheUpperMiddleOfTheSorted) {
    // Long enough for the narrowing by leading bits: spread values of both signs, few distinct
    // values, one value, and zeros of both signs among small values.
    std::mt19937 g(5);
    std::uniform_real_distribution<float> spread(-5000.0f, 300.0f);
    std::uniform_int_distribution<int> few(-3, 3);
    const std::vector<std::function<float(std::size_t)>> makers{
        [&](std::size_t) { return spread(g); },
        [&](std::size_t) { return static_cast<float>(few(g)) * 0.5f; },
        [](std::size_t) { return 41.25f; },
        [&](std::size_t i) { return i % 3 == 0 ? -0.0f : (i % 3 == 1 ? 0.0f : static_cast<float>(few(g)) * 1e-30f); },
    };
    for (const std::size_t n : {std::size_t{70001}, std::size_t{131072}}) {
        for (std::size_t m = 0; m < makers.size(); ++m) {
            std::vector<float> v(n);
            for (std::size_t i = 0; i < n; ++i) v[i] = makers[m](i);
            const ColumnStats s = column_stats(v.data(), static_cast<std::int64_t>(n), StatsColumn{}, true);
            std::sort(v.begin(), v.end());
            EXPECT_EQ(s.median, v[n / 2]) << "values " << m << ", n " << n;
        }
    }
}

// ---- Periods over splits --------------------------------------------------------------------

// A recording made here: `rate` samples a second from a start time, with a plain column of large
// offset (pressure-like), a plain column of small values, a heading and a pitch.
struct Recording {
    int rate = 4;
    std::vector<std::int32_t> ms, s, mi, h, d, mo, y;
    std::vector<std::int32_t> pressure, acc, heading, pitch;
    std::int64_t size() const { return static_cast<std::int64_t>(ms.size()); }
};

// From second `jump_at` of the recording on (none when negative) the clock runs `jump` seconds
// ahead (behind when negative).
Recording make_recording(int rate, int start_hour, int start_minute, std::int64_t seconds, std::uint32_t seed,
                         std::int64_t jump_at = -1, std::int64_t jump = 0) {
    Recording r;
    r.rate = rate;
    std::mt19937 g(seed);
    std::uniform_int_distribution<std::int32_t> p(101000 * 1000, 102000 * 1000), a(-8000, 8000),
        hd(340 * 4096, 380 * 4096), pt(-30 * 500, 20 * 500);
    std::int64_t t = static_cast<std::int64_t>(start_hour) * 3600 + start_minute * 60;
    for (std::int64_t k = 0; k < seconds; ++k, ++t) {
        if (k == jump_at) t += jump;
        for (int q = 0; q < rate; ++q) {
            r.ms.push_back(q * 1000 / rate);
            r.s.push_back(static_cast<std::int32_t>(t % 60));
            r.mi.push_back(static_cast<std::int32_t>(t / 60 % 60));
            r.h.push_back(static_cast<std::int32_t>(t / 3600 % 24));
            r.d.push_back(static_cast<std::int32_t>(14 + t / 86400));
            r.mo.push_back(3);
            r.y.push_back(2025);
            r.pressure.push_back(p(g));
            r.acc.push_back(a(g));
            r.heading.push_back(hd(g) % (360 * 4096));
            r.pitch.push_back(pt(g));
        }
    }
    return r;
}

const std::vector<StatsColumn> kColumns{{false, false}, {false, false}, {true, true}, {true, false}};
const float kDivisors[] = {100000.0f, 4096.0f, 4096.0f, 500.0f};

std::vector<float> column_values(const Recording& r, int c, std::int64_t a, std::int64_t b) {
    const std::vector<std::int32_t>* src[] = {&r.pressure, &r.acc, &r.heading, &r.pitch};
    std::vector<float> out;
    for (std::int64_t i = a; i <= b; ++i)
        out.push_back(static_cast<float>((*src[c])[static_cast<std::size_t>(i)]) / kDivisors[c]);
    return out;
}

// The expected records: every period from a boundary to the next boundary of another hour
// (minute), both samples included, computed directly in double.
std::vector<StatsRecord> expected_records(const Recording& r, bool per_minute) {
    std::vector<StatsRecord> out;
    std::int64_t start = -1;
    const auto label = [&](std::int64_t i) {
        const auto u = static_cast<std::size_t>(i);
        return std::array<int, 5>{per_minute ? r.mi[u] : -1, r.h[u], r.d[u], r.mo[u], r.y[u]};
    };
    for (std::int64_t i = 0; i < r.size(); ++i) {
        const auto u = static_cast<std::size_t>(i);
        if (r.ms[u] != 0 || r.s[u] != 0 || (!per_minute && r.mi[u] != 0)) continue;
        if (start >= 0 && label(i) == label(start)) continue;
        if (start >= 0) {
            StatsRecord rec;
            const auto su = static_cast<std::size_t>(start);
            rec.minute = per_minute ? r.mi[su] : -1;
            rec.hour = r.h[su];
            rec.day = r.d[su];
            rec.month = r.mo[su];
            rec.year = r.y[su];
            for (int c = 0; c < 4; ++c) {
                std::vector<float> v = column_values(r, c, start, i);
                const double n = static_cast<double>(v.size());
                double mean = 0, sd = 0, rr = 0;
                if (kColumns[static_cast<std::size_t>(c)].circular) {
                    double S = 0, C = 0;
                    for (float x : v) {
                        S += std::sin(x * kPi / 180);
                        C += std::cos(x * kPi / 180);
                    }
                    mean = std::atan2(S / n, C / n) * 180 / kPi;
                    if (mean < 0) mean += 360;
                    rr = std::sqrt((S / n) * (S / n) + (C / n) * (C / n));
                    for (float x : v) {
                        double dd = std::remainder(static_cast<double>(x) - mean, 360.0);
                        sd += dd * dd;
                    }
                } else {
                    for (float x : v) mean += x;
                    mean /= n;
                    for (float x : v) sd += (x - mean) * (x - mean);
                }
                sd = std::sqrt(sd / n);
                std::vector<float> sorted = v;
                std::sort(sorted.begin(), sorted.end());
                rec.cells.push_back(mean);
                rec.cells.push_back(sorted[sorted.size() / 2]);
                rec.cells.push_back(sorted.front());
                rec.cells.push_back(sorted.back());
                rec.cells.push_back(sd);
                rec.cells.push_back(c == 2 ? rr : 0.0);
            }
            out.push_back(std::move(rec));
        }
        start = i;
    }
    return out;
}

StatsSplit split_of(const Recording& r, std::int64_t from, std::int64_t n) {
    StatsSplit s;
    s.whole_start = from;
    s.samples = n;
    const auto at = [&](const std::vector<std::int32_t>& v) { return v.data() + from; };
    s.millis = at(r.ms);
    s.seconds = at(r.s);
    s.minutes = at(r.mi);
    s.hours = at(r.h);
    s.days = at(r.d);
    s.months = at(r.mo);
    s.years = at(r.y);
    s.sources = {{at(r.pressure), kDivisors[0], nullptr},
                 {at(r.acc), kDivisors[1], nullptr},
                 {at(r.heading), kDivisors[2], nullptr},
                 {at(r.pitch), kDivisors[3], nullptr}};
    return s;
}

// The splits of a file of `total` samples with split size E: split p starts at (p div 2) * E plus
// E div 2 when p is odd, consecutive splits overlapping by half.
std::vector<std::pair<std::int64_t, std::int64_t>> overlapping_splits(std::int64_t total, std::int64_t E) {
    std::vector<std::pair<std::int64_t, std::int64_t>> out;
    for (std::int64_t p = 0;; ++p) {
        const std::int64_t start = (p / 2) * E + (p % 2 ? E / 2 : 0);
        if (start >= total) break;
        out.emplace_back(start, std::min(E, total - start));
        if (start + E >= total) break;
    }
    return out;
}

void expect_records(const std::vector<StatsRecord>& got, const std::vector<StatsRecord>& want, bool medians) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < got.size(); ++k) {
        EXPECT_EQ(got[k].minute, want[k].minute);
        EXPECT_EQ(got[k].hour, want[k].hour);
        EXPECT_EQ(got[k].day, want[k].day);
        ASSERT_EQ(got[k].cells.size(), want[k].cells.size());
        for (std::size_t c = 0; c < got[k].cells.size(); ++c) {
            const double w = (c % stats_per_column == 1 && !medians) ? 0.0 : want[k].cells[c];
            EXPECT_NEAR(got[k].cells[c], w, 1e-7 * std::max(1.0, std::abs(w))) << "record " << k << " cell " << c;
        }
    }
}

struct PeriodCase {
    const char* name;
    int rate;
    int start_hour, start_minute;
    std::int64_t seconds;
    bool per_minute;
    std::int64_t split_size;  // samples
    bool medians;
    std::int64_t jump_at = -1;  // second of the recording where the clock jumps (none when negative)
    std::int64_t jump = 0;      // seconds the clock jumps
    // Each split's values are cut to 0 over its first and last samples (as smoothing leaves a
    // loaded split's edges), and each split gives only its middle stretch, the stretches of
    // consecutive splits meeting end to end.
    bool middles = false;
};

// A split whose value columns are its own copies, 0 over the first and last `edge` samples (those
// that are not the recording's own first or last).
struct SpoiltSplit {
    std::vector<std::vector<std::int32_t>> values;
    StatsSplit split;
};

SpoiltSplit spoilt_split(const Recording& r, std::int64_t from, std::int64_t n, std::int64_t edge) {
    SpoiltSplit out;
    out.split = split_of(r, from, n);
    const std::int64_t lo = from == 0 ? 0 : edge, hi = from + n == r.size() ? n : n - edge;
    for (StatsSource& src : out.split.sources) {
        std::vector<std::int32_t> v(src.ints, src.ints + n);
        for (std::int64_t i = 0; i < n; ++i)
            if (i < lo || i >= hi) v[static_cast<std::size_t>(i)] = 0;
        out.values.push_back(std::move(v));
        src.ints = out.values.back().data();
    }
    return out;
}

class WholeFileStatisticsPeriods : public ::testing::TestWithParam<PeriodCase> {};

TEST_P(WholeFileStatisticsPeriods, EqualADirectComputationOverEveryPeriod) {
    const PeriodCase& pc = GetParam();
    const Recording r = make_recording(pc.rate, pc.start_hour, pc.start_minute, pc.seconds, 7, pc.jump_at, pc.jump);
    WholeFileStatsCollector col(kColumns, pc.per_minute, pc.medians);
    const auto splits = overlapping_splits(r.size(), pc.split_size);
    for (std::size_t k = 0; k < splits.size(); ++k) {
        const auto& [from, n] = splits[k];
        if (!pc.middles) {
            ASSERT_EQ(col.feed(split_of(r, from, n)), WholeFileStatsCollector::Feed::Done);
            continue;
        }
        // The middle stretch: from one past the split's quarter (the first split from its start)
        // to the next split's quarter (the last split to its end).
        const std::int64_t quarter = pc.split_size / 4;
        SpoiltSplit sp = spoilt_split(r, from, n, quarter / 2);
        sp.split.first = k == 0 ? 0 : quarter + 1;
        sp.split.end = k + 1 == splits.size() ? n : splits[k + 1].first - from + quarter + 1;
        ASSERT_EQ(col.feed(sp.split), WholeFileStatsCollector::Feed::Done);
    }
    const std::vector<StatsRecord> want = expected_records(r, pc.per_minute);
    ASSERT_FALSE(want.empty());
    expect_records(col.records(), want, pc.medians);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WholeFileStatisticsPeriods,
    ::testing::Values(
        // Hours across the edges of overlapping splits of about 40 minutes.
        PeriodCase{"hours_in_short_splits", 2, 9, 40, 3 * 3600 + 600, false, 2 * 2400, true},
        // The split is one sample shorter than an hour, so no hour fits in one split.
        PeriodCase{"hours_longer_than_a_split", 1, 22, 30, 3 * 3600, false, 3599, true},
        // A file shorter than one split: one split holds everything.
        PeriodCase{"file_in_one_split", 1, 10, 59, 2 * 3600, false, 1000000, false},
        // Hours of 72,000 samples, so that each median is narrowed by leading bits first.
        PeriodCase{"long_hours_with_medians", 20, 9, 50, 2 * 3600 + 1200, false, 100000, true},
        // Minutes over midnight, medians off.
        PeriodCase{"minutes_over_midnight", 4, 23, 57, 6 * 60 + 10, true, 4 * 150, false},
        // Splits cut off at their edges give only their middles: nothing of an edge is taken.
        PeriodCase{"hours_from_split_middles", 2, 9, 40, 5 * 3600, false, 12000, true, -1, 0, true},
        PeriodCase{"minutes_from_split_middles", 4, 23, 57, 40 * 60, true, 2000, false, -1, 0, true},
        // The clock jumps 80 minutes ahead at 10:37:20: the hour open at the jump ends at 12:00,
        // then 12, 13 and 14 follow; the minute 10:37 ends at 11:58.
        PeriodCase{"hours_over_a_jump", 2, 8, 30, 6 * 3600, false, 12000, false, 2 * 3600 + 7 * 60 + 20, 80 * 60, true},
        PeriodCase{"minutes_over_a_jump", 2, 10, 20, 3600, true, 3000, false, 17 * 60 + 20, 80 * 60, true},
        // The clock is set back by 50 minutes at 11:30:00 (to 10:40): the second 11:00 is stamped
        // with the open hour and does not close it; hour 11 runs on to 12:00.
        PeriodCase{"hours_over_a_jump_back", 2, 9, 55, 4 * 3600, false, 12000, false, 95 * 60, -50 * 60, false}),
    [](const ::testing::TestParamInfo<PeriodCase>& i) { return std::string(i.param.name); });

TEST(WholeFileStatistics, APeriodSeenTwiceGivesOneRecord) {
    const Recording r = make_recording(1, 10, 0, 3600 + 2, 3);
    WholeFileStatsCollector col(kColumns, false, false);
    // The same hour handed over twice (a split fed again): the first is kept.
    ASSERT_EQ(col.feed(split_of(r, 0, r.size())), WholeFileStatsCollector::Feed::Done);
    ASSERT_EQ(col.feed(split_of(r, 0, r.size())), WholeFileStatsCollector::Feed::Done);
    ASSERT_EQ(col.records().size(), 1u);
    EXPECT_EQ(col.records()[0].hour, 10);
}

TEST(WholeFileStatistics, NoWholePeriodGivesNoRecord) {
    const Recording r = make_recording(4, 10, 5, 1800, 5);
    WholeFileStatsCollector col(kColumns, false, true);
    ASSERT_EQ(col.feed(split_of(r, 0, r.size())), WholeFileStatsCollector::Feed::Done);
    EXPECT_TRUE(col.records().empty());
}

TEST(WholeFileStatistics, AStopIsHonoured) {
    const Recording r = make_recording(4, 10, 0, 3 * 3600, 5);
    WholeFileStatsCollector col(kColumns, false, true);
    int calls = 0;
    EXPECT_EQ(col.feed(split_of(r, 0, r.size()), [&](int) { return ++calls < 2; }),
              WholeFileStatsCollector::Feed::Stopped);
}

// The mean of a large offset summed in single precision drifts; the collector's must not.
TEST(WholeFileStatistics, MeanOfALargeOffsetStaysExact) {
    Recording r = make_recording(40, 10, 0, 3600 + 1, 9);
    std::fill(r.pressure.begin(), r.pressure.end(), 101325 * 1000 + 17);
    WholeFileStatsCollector col(kColumns, false, false);
    ASSERT_EQ(col.feed(split_of(r, 0, r.size())), WholeFileStatsCollector::Feed::Done);
    ASSERT_EQ(col.records().size(), 1u);
    const double v = static_cast<float>(101325 * 1000 + 17) / 100000.0f;
    EXPECT_DOUBLE_EQ(col.records()[0].cells[0], v);
    EXPECT_NEAR(col.records()[0].cells[4], 0.0, 1e-9);
}

// ---- The table ------------------------------------------------------------------------------

TEST(WholeFileStatsTable, NumbersInSixSignificantDigits) {
    struct Case {
        double v;
        const char* text;
    };
    for (const Case& c : {Case{0, "0"}, Case{350, "350"}, Case{2025, "2025"}, Case{0.985, "0.985"},
                          Case{1013.2517, "1013.25"}, Case{1234567, "1.23457e+06"}, Case{0.0001234567, "0.000123457"},
                          Case{0.00001, "1e-05"}, Case{-10, "-10"}, Case{-0.0, "0"}}) {
        std::string out;
        append_stats_number(out, c.v);
        EXPECT_EQ(out, c.text) << c.v;
    }
}

TEST(WholeFileStatsTable, HeaderNamesEveryCell) {
    const std::string h = whole_file_stats_header(false, {"Acc X d5"});
    ASSERT_GE(h.size(), 2u);
    EXPECT_EQ(h.substr(h.size() - 2), "\r\n");
    EXPECT_EQ(h.rfind("Hour,Day,Month,Year,Acc X Mean,Acc X Median,Acc X Min,Acc X Max,Acc X SD,"
                      "Acc X r_value (Heading only),Acc Y Mean,",
                      0),
              0u);
    EXPECT_NE(h.find(",Heading r_value (Heading only),"), std::string::npos);
    EXPECT_NE(h.find(",Variance SD,Variance r_value (Heading only),Diff Acc X d5 Mean,Diff Acc X d5 Median,"
                     "Diff Acc X d5 Min,Diff Acc X d5 Max,Diff Acc X d5 SD,\r\n"),
              std::string::npos);
    EXPECT_EQ(std::count(h.begin(), h.end(), ','), 4 + 36 * 6 + 5);
    const std::string m = whole_file_stats_header(true, {});
    EXPECT_EQ(m.rfind("Minute,Hour,Day,Month,Year,Acc X Mean,", 0), 0u);
    EXPECT_EQ(std::count(m.begin(), m.end(), ','), 5 + 36 * 6);
}

TEST(WholeFileStatsTable, RowOfNoDifferentialsHolds220Numbers) {
    StatsRecord rec;
    rec.hour = 7;
    rec.day = 2;
    rec.month = 11;
    rec.year = 2024;
    rec.cells.assign(36 * 6, 0.5);
    std::string row;
    append_whole_file_stats_row(row, rec, false, 0);
    EXPECT_EQ(row.rfind("7,2,11,2024,0.5,0.5,", 0), 0u);
    EXPECT_EQ(std::count(row.begin(), row.end(), ','), 4 + 216);
    EXPECT_EQ(row.substr(row.size() - 3), ",\r\n");
}

}  // namespace
}  // namespace vekt
