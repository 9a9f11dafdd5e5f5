// The rose plot's binning on generated headings, against a binning written here from the rule:
// B = 2 x bins fine bins of 360 / B degrees, a heading (channel / 4096 degrees) in fine bin
// int(angle / width), merged bin 0 = last fine bin + fine bin 0, merged bin j = fine bins 2j - 1
// and 2j, each group divided by its largest merged bin; the mean angle is the direction of the
// summed unit vectors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "vis/rose_plot.h"

namespace vekt {
namespace {

constexpr double full_turn = 360.0 * 4096.0;

struct Walk {
    std::vector<std::int32_t> heading, marks;
};

// Headings clustered about 80 degrees with a tail, marks 0 .. 12 (above 9 included on purpose).
Walk walk(std::size_t n) {
    Walk w;
    std::uint64_t s = 987654321;
    const auto next = [&s] {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(s >> 11) / 9007199254740992.0;
    };
    for (std::size_t i = 0; i < n; ++i) {
        const double a = std::fmod(80.0 + 120.0 * (next() - 0.5) * next() + 360.0, 360.0);
        w.heading.push_back(static_cast<std::int32_t>(a * 4096.0));
        w.marks.push_back(static_cast<std::int32_t>(next() * 13.0));
    }
    // Edge headings: north, just short of a full turn, and exactly on bin edges.
    w.heading.insert(w.heading.end(), {0, static_cast<std::int32_t>(full_turn) - 1, 90 * 4096, 5 * 4096, 2 * 4096 + 2048});
    w.marks.insert(w.marks.end(), {0, 3, 3, 1, 9});
    return w;
}

struct Expected {
    std::vector<double> merged;  // 10 x bins, normalised
    std::vector<double> top;     // 10, before normalising
    std::vector<std::int64_t> n;
    std::vector<double> mean, r;
};

Expected expected(const Walk& w, int bins, int filter) {
    const int B = 2 * bins;
    const double width = 360.0 / B;
    std::vector<double> fine(static_cast<std::size_t>(10 * B), 0.0);
    Expected e;
    e.n.assign(10, 0);
    std::vector<double> S(10, 0.0), C(10, 0.0);
    for (std::size_t i = 0; i < w.heading.size(); ++i) {
        const int m = w.marks[i];
        int g = -1;
        if (filter == 0) g = 0;
        else if (filter < 10 && m == filter) g = m;
        else if (filter == 10 && m >= 1 && m <= 9) g = m;
        if (g < 0) continue;
        const double a = w.heading[i] / 4096.0;
        fine[static_cast<std::size_t>(g * B + static_cast<int>(a / width))] += 1;
        ++e.n[static_cast<std::size_t>(g)];
        S[static_cast<std::size_t>(g)] += std::sin(a * std::numbers::pi / 180);
        C[static_cast<std::size_t>(g)] += std::cos(a * std::numbers::pi / 180);
    }
    for (int g = 0; g < 10; ++g) {
        std::vector<double> m(static_cast<std::size_t>(bins));
        m[0] = fine[static_cast<std::size_t>(g * B + B - 1)] + fine[static_cast<std::size_t>(g * B)];
        for (int j = 1; j < bins; ++j) m[static_cast<std::size_t>(j)] = fine[static_cast<std::size_t>(g * B + 2 * j - 1)] + fine[static_cast<std::size_t>(g * B + 2 * j)];
        double top = 0;
        for (double x : m) top = std::max(top, x);
        e.top.push_back(top);
        for (double x : m) e.merged.push_back(top > 0 ? x / top : 0.0);
        const double n = static_cast<double>(e.n[static_cast<std::size_t>(g)]);
        double ang = 0, r = 0;
        if (n > 0) {
            r = std::hypot(S[static_cast<std::size_t>(g)] / n, C[static_cast<std::size_t>(g)] / n);
            ang = std::atan2(S[static_cast<std::size_t>(g)], C[static_cast<std::size_t>(g)]) * 180 / std::numbers::pi;
            if (ang < 0) ang += 360;
        }
        e.mean.push_back(ang);
        e.r.push_back(r);
    }
    return e;
}

struct Case {
    int bins, filter;
};

class RoseBins : public ::testing::TestWithParam<Case> {};

TEST_P(RoseBins, CountsMeansAndNormalisationFollowTheRule) {
    const Case c = GetParam();
    const Walk w = walk(5000);
    RoseInputs in;
    in.heading = w.heading;
    in.marks = w.marks;
    in.bins = c.bins;
    in.filter = c.filter;
    const RoseResult r = build_rose(in);
    const Expected e = expected(w, c.bins, c.filter);
    ASSERT_EQ(r.bins, c.bins);
    ASSERT_EQ(r.merged.size(), e.merged.size());
    for (std::size_t k = 0; k < e.merged.size(); ++k) ASSERT_DOUBLE_EQ(r.merged[k], e.merged[k]) << k;
    for (std::size_t g = 0; g < 10; ++g) {
        EXPECT_EQ(r.group_samples[g], e.n[g]) << g;
        EXPECT_EQ(r.group_max[g], static_cast<std::int32_t>(e.top[g])) << g;
        EXPECT_NEAR(r.mean_angle[g], e.mean[g], 1e-9) << g;
        EXPECT_NEAR(r.r[g], e.r[g], 1e-12) << g;
    }
    EXPECT_TRUE(r.status.empty());
}

INSTANTIATE_TEST_SUITE_P(Filters, RoseBins,
                         ::testing::Values(Case{144, 0}, Case{36, 0}, Case{144, 3}, Case{144, 10}, Case{7, 10}, Case{4, 9}));

// The fine bin of every sample is recorded; a heading a hair short of a full turn lies in the last
// fine bin and so in merged bin 0 (north), together with north itself.
TEST(RosePlot, AHairShortOfAFullTurnMergesIntoNorth) {
    const std::vector<std::int32_t> h = {static_cast<std::int32_t>(full_turn) - 1, 0, 45 * 4096};
    RoseInputs in;
    in.heading = h;
    in.bins = 8;
    const RoseResult r = build_rose(in);
    EXPECT_EQ(r.sample_bin[0], 15);
    EXPECT_EQ(r.sample_bin[1], 0);
    EXPECT_EQ(r.sample_bin[2], 2);
    EXPECT_DOUBLE_EQ(r.merged[0], 1.0);  // two samples, the largest bin
    EXPECT_DOUBLE_EQ(r.merged[1], 0.5);
    EXPECT_EQ(r.group_max[0], 2);
    EXPECT_EQ(r.group_total[0], 3);
}

// With the every-event filter, events above 9 have no group: they are left out and counted, and
// nothing lands outside the ten groups; events 1 .. 9 fill their own groups and group 0 stays
// empty.
TEST(RosePlot, EveryEventFilterLeavesEventsAboveNineOut) {
    std::vector<std::int32_t> h, m;
    for (int i = 0; i < 400; ++i) {
        h.push_back((i * 37 % 360) * 4096);
        m.push_back(i % 21);  // 0 .. 20, as node values run
    }
    RoseInputs in;
    in.heading = h;
    in.marks = m;
    in.bins = 36;
    in.filter = 10;
    const RoseResult r = build_rose(in);
    ASSERT_EQ(r.fine.size(), 10u * 72u);
    ASSERT_EQ(r.merged.size(), 10u * 36u);
    std::int64_t above = 0, in_groups = 0;
    for (std::int32_t v : m) above += v >= 10, in_groups += v >= 1 && v <= 9;
    EXPECT_EQ(r.events_out_of_groups, above);
    std::int64_t binned = 0;
    for (auto c : r.group_samples) binned += c;
    EXPECT_EQ(binned, in_groups);
    EXPECT_EQ(r.group_samples[0], 0);
    double fine = 0;
    for (double x : r.fine) fine += x;
    EXPECT_DOUBLE_EQ(fine, static_cast<double>(in_groups));
    for (std::size_t s = 0; s < m.size(); ++s) EXPECT_EQ(r.sample_bin[s] >= 0, m[s] >= 1 && m[s] <= 9) << s;
    // Filters past the top are held at the every-event filter.
    in.filter = 25;
    EXPECT_EQ(build_rose(in).group_samples, r.group_samples);
}

// Angles outside 0 .. 360 are brought back into the circle before binning: -10 degrees is 350,
// 370 is 10, 720 is north.
TEST(RosePlot, AnglesOutsideTheCircleAreWrappedIntoIt) {
    const std::vector<std::int32_t> h = {-10 * 4096, 370 * 4096, 720 * 4096, -(360 * 4096) - 1, 350 * 4096};
    RoseInputs in;
    in.heading = h;
    in.bins = 36;  // 72 fine bins of 5 degrees
    const RoseResult r = build_rose(in);
    EXPECT_EQ(r.angles_wrapped, 4);
    EXPECT_EQ(r.sample_bin[0], 70);
    EXPECT_EQ(r.sample_bin[1], 2);
    EXPECT_EQ(r.sample_bin[2], 0);
    EXPECT_EQ(r.sample_bin[3], 71);
    EXPECT_EQ(r.sample_bin[4], 70);
    EXPECT_EQ(r.group_total[0], 5);
    EXPECT_EQ(r.fine.size(), 720u);
    EXPECT_DOUBLE_EQ(r.merged[35], 1.0);  // 350 and -10 degrees: merged bin 35 holds fine bins 69, 70
}

// The axial mean treats opposite headings as one direction: headings of 10 and 190 degrees give
// an axial mean of 10 degrees with r = 1 while their plain mean vector vanishes.
TEST(RosePlot, AxialMeanOfOppositeHeadings) {
    const std::vector<std::int32_t> h = {10 * 4096, 190 * 4096, 10 * 4096, 190 * 4096};
    RoseInputs in;
    in.heading = h;
    const RoseResult r = build_rose(in);
    EXPECT_NEAR(r.r[0], 0.0, 1e-12);
    EXPECT_NEAR(r.bi_mean_angle, 10.0, 1e-9);
    EXPECT_NEAR(r.bi_r, 1.0, 1e-12);
}

// An empty range or a filter that no sample passes says what is missing and bins nothing.
TEST(RosePlot, EmptyRangeAndEmptyFilterSayWhatIsMissing) {
    RoseInputs in;
    RoseResult r = build_rose(in);
    EXPECT_EQ(r.status, "The range holds no samples: no headings to show");
    for (double x : r.merged) EXPECT_EQ(x, 0.0);
    const std::vector<std::int32_t> h = {1, 2, 3}, m = {0, 2, 2}, unmarked = {0, 0, 0};
    in.heading = h;
    in.marks = m;
    in.filter = 4;
    r = build_rose(in);
    EXPECT_EQ(r.status, "No sample of the range carries marked event 4: no headings to show");
    in.marks = unmarked;
    in.filter = 10;
    EXPECT_EQ(build_rose(in).status, "No sample of the range carries a marked event 1 to 9: no headings to show");
}

// A bearing-error rose bins each segment by its dead-reckoned bearing and weights it by the angle
// to the GPS bearing x 1000, across north the short way; entries that are not numbers are left out.
TEST(RosePlot, BearingErrorWeightsEachSegmentByItsError) {
    const std::vector<double> first = {359.0, 90.0, 92.0, NAN}, second = {1.0, 80.0, 95.0, 3.0};
    RoseInputs in;
    in.bearing_error = true;
    in.first = first;
    in.second = second;
    in.bins = 36;
    const RoseResult r = build_rose(in);
    EXPECT_EQ(r.not_numbers, 1);
    EXPECT_EQ(r.group_samples[0], 3);
    EXPECT_DOUBLE_EQ(r.fine[71], 2000.0);
    EXPECT_DOUBLE_EQ(r.fine[18], 13000.0);
    EXPECT_EQ(r.group_max[0], 13000);
    EXPECT_DOUBLE_EQ(r.merged[9], 1.0);
    in.first = {};
    in.second = {};
    EXPECT_EQ(build_rose(in).status, "The dead-reckoned track holds no GPS-corrected segments: no bearing errors to show");
}

TEST(RosePlot, MeshHasAWedgePerFilledBin) {
    const std::vector<std::int32_t> h = {0, 90 * 4096, 90 * 4096, 180 * 4096};
    RoseInputs in;
    in.heading = h;
    in.bins = 4;
    const RoseResult r = build_rose(in);
    RoseMesh m;
    build_rose_mesh(r, m);
    // Three filled bins and the mean needle, three vertices each.
    EXPECT_EQ(m.vertices.size(), 4u * 9u);
    EXPECT_EQ(m.colours.size(), 4u * 12u);
}

}  // namespace
}  // namespace vekt
