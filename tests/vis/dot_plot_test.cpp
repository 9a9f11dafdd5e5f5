// Dot-plot points on plain values, checked against the rules written out here one sample at a
// time: filters, subtraction and weighting, limits and scale modes, polar radius, pitch
// correction, centroid, histograms and colours.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "vis/dot_plot.h"

namespace vekt {
namespace {

// Runs build_dot_plot and its helper functions on small columns and compares the results with the
// same rules written as plain loops. ramp_map and uniform supply the data; a test fills a
// DotPlotInputs, builds once or several times with changed settings, and reads the DotPlotResult.
// The expected sequence is to filter samples, subtract and weight, take limits and scale; the
// polar case then places points by heading, turns them by pitch and averages them. Red rises with
// the entry number in the map, so some colour checks can identify an entry from red alone.
std::vector<double> ramp_map() {
    // Entry e: red e/999, green 1 - e/999, blue 0.5.
    std::vector<double> m(3000);
    for (int e = 0; e < 1000; ++e) {
        m[static_cast<std::size_t>(e) * 3] = e / 999.0;
        m[static_cast<std::size_t>(e) * 3 + 1] = 1.0 - e / 999.0;
        m[static_cast<std::size_t>(e) * 3 + 2] = 0.5;
    }
    return m;
}

// The fixed seed makes a run repeatable, and a different seed for each column keeps the columns
// from being copies of one another, so a mixed-up axis shows. Expectations are computed from the
// returned values, not from constants.
std::vector<double> uniform(std::size_t n, unsigned seed, double lo, double hi) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<double> d(lo, hi);
    std::vector<double> v(n);
    for (double& x : v) x = d(g);
    return v;
}

TEST(DotPlot, CascadeMaskKeepsEveryBitUpToTheHighestWithoutOverflow) {
    EXPECT_EQ(cascade_filter_mask(0), 0u);
    EXPECT_EQ(cascade_filter_mask(1), 1u);
    EXPECT_EQ(cascade_filter_mask(0b101), 0b111u);
    EXPECT_EQ(cascade_filter_mask(std::uint64_t{1} << 62), (std::uint64_t{1} << 63) - 1);
    // With the top bit set, the mask needs all 64 bits. Building it as one shifted left by 64,
    // minus one, would be an undefined shift.
    EXPECT_EQ(cascade_filter_mask(std::uint64_t{1} << 63), ~std::uint64_t{0});
    EXPECT_EQ(cascade_filter_mask(~std::uint64_t{0}), ~std::uint64_t{0});
}

TEST(DotPlot, RangePositionOfASingleSampleIsZero) {
    // The other cases fit an offset from the middle divided by half the second argument, such as
    // (0 - 5) / 5 = -1. Here that half is zero, and the result must still be 0.
    EXPECT_DOUBLE_EQ(range_position(0, 0), 0.0);
    EXPECT_DOUBLE_EQ(range_position(0, 10), -1.0);
    EXPECT_DOUBLE_EQ(range_position(10, 10), 1.0);
    EXPECT_DOUBLE_EQ(range_position(4, 9), 0.0);  // 9/2 = 4
}

TEST(DotPlot, MarkedEventAndCascadeFiltersKeepTheRightSamples) {
    const std::size_t n = 40;
    const auto xs = uniform(n, 1, -2, 2);
    std::vector<std::int32_t> marked(n), cascade(n);
    for (std::size_t i = 0; i < n; ++i) {
        marked[i] = static_cast<std::int32_t>(i % 4);  // 0, 1, 2, 3
        // The periods 4 and 3 share no factor, so 12 samples in a row cover each pairing of mark
        // and cascade value, and 40 samples hold them all.
        cascade[i] = static_cast<std::int32_t>(i % 3 == 0 ? 0b1101 : i % 3 == 1 ? 0b0101 : 0b11101);
    }
    struct Case {
        int filter;
        bool cascade;
        std::uint64_t address;
    };
    // Address 0b101 has mask 0b111 and matches all three cascade values, because higher bits are
    // ignored. Address 0b1101 has mask 0b1111 and rejects 0b0101, while 0b11101 still passes.
    for (const Case c : {Case{0, false, 0}, Case{2, false, 0}, Case{10, false, 0}, Case{0, true, 0b101}, Case{10, true, 0b1101}}) {
        DotPlotInputs in;
        in.samples = static_cast<std::int64_t>(n);
        in.x.values = xs;
        in.marked = marked;
        in.marked_filter = c.filter;
        in.cascade = cascade;
        in.cascade_filter = c.cascade;
        in.cascade_address = c.address;
        in.colour_by_channel = false;
        const DotPlotResult r = build_dot_plot(in);
        std::vector<std::int32_t> want;
        for (std::size_t i = 0; i < n; ++i) {
            // Filter 0 keeps all samples, 10 keeps those with a mark above zero, and another
            // number keeps only the marks equal to it.
            const bool m = c.filter == 0 || (c.filter == 10 ? marked[i] > 0 : marked[i] == c.filter);
            std::uint64_t mask = 0;
            // The mask gains a one for each bit position of the address, zeros inside it included:
            // 0b1101 takes four rounds and gives 0b1111.
            for (std::uint64_t a = c.address; a != 0; a >>= 1) mask = (mask << 1) | 1;
            const bool k = !c.cascade || (static_cast<std::uint64_t>(cascade[i]) & mask) == c.address;
            if (m && k) want.push_back(static_cast<std::int32_t>(i));
        }
        EXPECT_EQ(r.refs, want) << "filter " << c.filter << " cascade " << c.cascade;
        // The histograms' filter keeps the same samples; with neither filter on it keeps all (empty).
        const std::vector<std::uint8_t> use = range_sample_filter(marked, c.filter, cascade, c.cascade, c.address);
        // An empty filter means that all samples are kept, so a caller must not read it as keeping
        // none.
        if (c.filter == 0 && !c.cascade) {
            EXPECT_TRUE(use.empty());
        } else {
            std::vector<std::int32_t> kept;
            for (std::size_t i = 0; i < use.size(); ++i)
                if (use[i] != 0) kept.push_back(static_cast<std::int32_t>(i));
            EXPECT_EQ(kept, want) << "filter " << c.filter << " cascade " << c.cascade;
        }
        // The count is asserted first because the loop below indexes xyz by the expected number of
        // points. Kept points are packed together, so point p belongs to sample want[p], not to
        // sample p.
        ASSERT_EQ(r.points, static_cast<std::int64_t>(want.size()));
        for (std::size_t p = 0; p < want.size(); ++p) EXPECT_DOUBLE_EQ(r.xyz[p * 3], xs[static_cast<std::size_t>(want[p])] * 0.5);
    }
}

TEST(DotPlot, SubtractionWeightingLimitsAndScaleModes) {
    const std::size_t n = 60;
    const auto xs = uniform(n, 2, -1, 1), ys = uniform(n, 3, 0, 3), zs = uniform(n, 4, -5, -4), sm = uniform(n, 5, -0.2, 0.2),
               dr = uniform(n, 6, 0.5, 2);
    for (int mode : {0, 1, 2}) {
        DotPlotInputs in;
        in.samples = static_cast<std::int64_t>(n);
        // Only x has a column to subtract; y and z leave theirs empty and are weighted as they
        // are.
        in.x = {xs, sm, true};
        in.y = {ys, {}, true};
        in.z = {zs, {}, true};
        in.depth_rate = dr;
        in.depth_weighting = true;
        in.depth_rate_factor = 0.1;
        in.scale_mode = mode;
        in.data_zoom = 1.5;
        // These limits matter only in mode 2. Equal z limits leave no width to divide by, and the
        // test expects z = 0 there.
        in.user_limits = {-0.5, 0.5, 0, 1, -5, -5};  // z user range of zero width
        in.resolution = 10;
        in.colour_by_channel = false;
        const DotPlotResult r = build_dot_plot(in);
        ASSERT_EQ(r.points, static_cast<std::int64_t>(n));
        std::vector<double> px(n), py(n), pz(n);
        for (std::size_t i = 0; i < n; ++i) {
            const double w = dr[i] * 0.1;
            // Subtraction comes before weighting. With x = 0.8, a subtracted 0.1 and a depth rate
            // of 1, the result is 0.7 * 0.1 = 0.07; the other order would give -0.02.
            px[i] = (xs[i] - sm[i]) * w, py[i] = ys[i] * w, pz[i] = zs[i] * w;
        }
        const auto lo = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
        const auto hi = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
        // The reported limits are those of the weighted data in all three modes, even in mode 2,
        // where scaling uses the user limits instead.
        EXPECT_DOUBLE_EQ(r.limits[0], lo(px));
        EXPECT_DOUBLE_EQ(r.limits[1], hi(px));
        EXPECT_DOUBLE_EQ(r.limits[4], lo(pz));
        EXPECT_DOUBLE_EQ(r.limits[5], hi(pz));
        ASSERT_EQ(r.raw_x.size(), n);
        ASSERT_EQ(r.raw_samples.size(), n);
        std::vector<float> hx(10, 0.f);
        for (std::size_t i = 0; i < n; ++i) {
            // The raw columns keep the input values, before subtraction and weighting, narrowed to
            // float.
            EXPECT_FLOAT_EQ(r.raw_x[i], static_cast<float>(xs[i]));
            EXPECT_FLOAT_EQ(r.raw_z[i], static_cast<float>(zs[i]));
            double ex, ey, ez;
            if (mode == 0) {
                // Mode 0 halves the values, and the data zoom of 1.5 has no effect.
                ex = px[i] * 0.5, ey = py[i] * 0.5, ez = pz[i] * 0.5;
            } else if (mode == 1) {
                // Mode 1 stretches the data's own range to a width of one about zero. The zoom
                // applies to x alone, so x spans -0.75 to 0.75 while y and z span -0.5 to 0.5.
                ex = ((px[i] - lo(px)) / (hi(px) - lo(px)) - 0.5) * 1.5;
                ey = (py[i] - lo(py)) / (hi(py) - lo(py)) - 0.5;
                ez = (pz[i] - lo(pz)) / (hi(pz) - lo(pz)) - 0.5;
            } else {
                // Mode 2 measures from the user limits, here width 1 from -0.5 for x and from 0
                // for y, and again ignores the zoom.
                ex = (px[i] + 0.5) / 1.0 - 0.5;
                ey = py[i] - 0.5;
                ez = 0.0;
            }
            EXPECT_NEAR(r.xyz[i * 3], ex, 1e-12);
            EXPECT_NEAR(r.xyz[i * 3 + 1], ey, 1e-12);
            EXPECT_NEAR(r.xyz[i * 3 + 2], ez, 1e-12);
            // Ten bins are reached by multiplying by 9 and dropping the fraction, so the last bin
            // takes only the maximum, and a value halfway up (4.5) goes to bin 4.
            hx[static_cast<std::size_t>(static_cast<int>((px[i] - lo(px)) / (hi(px) - lo(px)) * 9))] += 1.f;
        }
        for (std::size_t b = 0; b < 10; ++b) EXPECT_FLOAT_EQ(r.hist[0][b], hx[b]);
        // hist_max and hist_min are the largest and smallest bin counts, not data values.
        EXPECT_FLOAT_EQ(r.hist_max[0], *std::max_element(hx.begin(), hx.end()));
        EXPECT_FLOAT_EQ(r.hist_min[0], *std::min_element(hx.begin(), hx.end()));
    }
}

TEST(DotPlot, PolarRadiusPitchCorrectionAndCentroid) {
    const std::size_t n = 30;
    const auto xs = uniform(n, 7, -1, 1), zs = uniform(n, 8, 1, 3), hd = uniform(n, 9, 0, 360), pitch = uniform(n, 10, -60, 60);
    for (bool inverted : {false, true}) {
        DotPlotInputs in;
        in.samples = static_cast<std::int64_t>(n);
        in.x.values = xs;
        in.z.values = zs;
        in.heading_deg = hd;
        in.polar_radius = true;
        in.polar_radius_inverted = inverted;
        in.pitch_deg = pitch;
        // The sign of the pitch flips together with the radius direction, so two runs cover both
        // states of each switch.
        in.pitch_negate = inverted;
        in.data_zoom = 2.0;
        in.centroid = true;
        in.colour_by_channel = false;
        const DotPlotResult r = build_dot_plot(in);
        ASSERT_EQ(r.points, static_cast<std::int64_t>(n));
        const double rmin = *std::min_element(zs.begin(), zs.end()), rmax = *std::max_element(zs.begin(), zs.end());
        // The radius passes through float, so its limit can differ slightly from the double
        // minimum.
        EXPECT_NEAR(r.limits[4], rmin, 1e-6);
        // The y limits are fixed at -1 and 1 in this case, not taken from a data column.
        EXPECT_DOUBLE_EQ(r.limits[2], -1.0);
        EXPECT_DOUBLE_EQ(r.limits[3], 1.0);
        double cx = 0, cy = 0, cz = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double h = hd[i] * std::numbers::pi / 180.0;
            // The same narrowing to float is repeated here, otherwise the comparison at 1e-9 would
            // fail on rounding alone.
            const double rr = static_cast<double>(static_cast<float>(zs[i]));
            const double s = (rr - r.limits[4]) * 0.5 / (r.limits[5] - r.limits[4]);
            // s runs from 0 to 0.5, so points stay between 0.25 and 0.5 from the axis. Normally
            // the smallest radius lies outermost at 0.5 and the largest at 0.25; inverted, these
            // ends swap. A middle radius has s = 0.25 and gives 0.375 both ways.
            const double f = (inverted ? s + 0.5 : 1.0 - s) * 0.5;
            const double x = xs[i] * 2.0, y = std::cos(h) * f, z = std::sin(h) * f;
            const double a = (inverted ? -pitch[i] : pitch[i]) * std::numbers::pi / 180.0;
            // The turn is about the y axis, so y is unchanged. It uses x after the zoom; turning
            // first would give different points.
            const double ex = x * std::cos(a) - z * std::sin(a), ez = x * std::sin(a) + z * std::cos(a);
            EXPECT_NEAR(r.xyz[i * 3], ex, 1e-9);
            EXPECT_NEAR(r.xyz[i * 3 + 1], y, 1e-9);
            EXPECT_NEAR(r.xyz[i * 3 + 2], ez, 1e-9);
            // The centroid averages the final positions, after scaling and pitch correction.
            cx += ex, cy += y, cz += ez;
        }
        ASSERT_TRUE(r.has_centroid);
        EXPECT_NEAR(r.centroid[0], cx / n, 1e-9);
        EXPECT_NEAR(r.centroid[1], cy / n, 1e-9);
        EXPECT_NEAR(r.centroid[2], cz / n, 1e-9);
        (void)rmax;
    }
}

TEST(DotPlot, ColoursByChannelMonoLockedAndMarkedEvent) {
    const auto map = ramp_map();
    const std::vector<double> xs{0, 1, 2, 3, 4};
    const std::vector<double> cs{10, 12.5, 15, 17.5, 20};
    // Dropping the fraction of t * 999 means that only t = 1 reaches entry 999.
    const auto entry = [&](double t) {
        const std::size_t e = static_cast<std::size_t>(t * 999.0);
        return std::array<float, 3>{static_cast<float>(map[e * 3]), static_cast<float>(map[e * 3 + 1]), static_cast<float>(map[e * 3 + 2])};
    };
    DotPlotInputs in;
    in.samples = 5;
    in.x.values = xs;
    in.colour = cs;
    in.colour_map = map;
    in.alpha = 0.25f;
    in.resolution = 5;
    DotPlotResult r = build_dot_plot(in);
    EXPECT_DOUBLE_EQ(r.colour_min, 10);
    EXPECT_DOUBLE_EQ(r.colour_max, 20);
    for (std::size_t i = 0; i < 5; ++i) {
        // The factor 0.999 keeps the largest value just below the top: 0.999 * 999 = 998.001 picks
        // entry 998. The middle value 15 gives 499.0005 and entry 499.
        const double t = std::clamp((cs[i] - 10) / 10 * 0.999, 0.0, 1.0);
        const auto want = entry(t);
        for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(r.rgba[i * 4 + static_cast<std::size_t>(c)], want[static_cast<std::size_t>(c)]);
        EXPECT_FLOAT_EQ(r.rgba[i * 4 + 3], 0.25f);
        // Histogram 3 belongs to the colour channel. The five values fall at 0, 1, 2, 3 and 4, one
        // in each bin.
        EXPECT_FLOAT_EQ(r.hist[3][static_cast<std::size_t>(static_cast<int>((cs[i] - 10) / 10 * 4))], 1.f);
    }
    // Locked range: values outside clamp to the ends; equal limits take the top entry.
    in.colour_locked = true;
    // The value 10 lies below this range and 20 above it, so the first and last points take
    // entries 0 and 999.
    in.user_colour_min = 12, in.user_colour_max = 18;
    r = build_dot_plot(in);
    EXPECT_FLOAT_EQ(r.rgba[0], entry(0.0)[0]);
    EXPECT_FLOAT_EQ(r.rgba[4 * 4], entry(1.0)[0]);
    in.user_colour_min = in.user_colour_max = 15;
    r = build_dot_plot(in);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(r.rgba[i * 4], entry(1.0)[0]);
    // Mono: map position mono/1000; outside 0..1 the first entry.
    in.colour_locked = false;
    in.colour_by_channel = false;
    in.mono_colour = 500;
    r = build_dot_plot(in);
    EXPECT_FLOAT_EQ(r.rgba[0], entry(0.5)[0]);
    // Position 1.5 falls back to entry 0, whereas a value above the locked range takes the last
    // entry.
    in.mono_colour = 1500;
    r = build_dot_plot(in);
    EXPECT_FLOAT_EQ(r.rgba[0], entry(0.0)[0]);
    // Marked-event colours: value v takes event colour v, 0 black.
    const std::vector<double> ev{0, 1, 2, 0, 3};
    // The table holds three bytes for each event and starts at event 1, so event v begins at 3 *
    // (v - 1). Event 0 has no row and stays black.
    const std::vector<std::uint8_t> ec{255, 0, 0, 0, 255, 0, 0, 0, 255};
    // The mono runs above switched channel colouring off, and the same inputs are still in use, so
    // it is turned on again.
    in.colour_by_channel = true;
    in.colour = ev;
    in.colour_by_marked_event = true;
    in.marked_colours = ec;
    r = build_dot_plot(in);
    const float want[5][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 1}};
    for (std::size_t i = 0; i < 5; ++i)
        for (std::size_t c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(r.rgba[i * 4 + c], want[i][c]);
}

TEST(DotPlot, KindOneOneDimensionalTakesXIntoY) {
    const auto xs = uniform(20, 11, 3, 9), ys = uniform(20, 12, -1, 1);
    DotPlotInputs in;
    in.kind = VisKind::DotPlot2d;
    in.samples = 20;
    in.x.values = xs;
    // y is filled with a different range on purpose: if it were used, the y limits checked at the
    // end would not match those of xs.
    in.y.values = ys;
    in.scale_mode = 1;
    in.two_d = false;
    in.colour_by_channel = false;
    const DotPlotResult r = build_dot_plot(in);
    ASSERT_EQ(r.points, 20);
    const double lo = *std::min_element(xs.begin(), xs.end()), hi = *std::max_element(xs.begin(), xs.end());
    for (std::size_t i = 0; i < 20; ++i) {
        // x comes from the sample's place divided by the count, so it runs from -1 at sample 0 to
        // 0.9 at sample 19 and never reaches 1.
        EXPECT_NEAR(r.xyz[i * 3], (i / 20.0 - 0.5) * 2, 1e-12);
        EXPECT_NEAR(r.xyz[i * 3 + 1], (xs[i] - lo) / (hi - lo) - 0.5, 1e-12);
        EXPECT_DOUBLE_EQ(r.xyz[i * 3 + 2], 0.0);
    }
    EXPECT_DOUBLE_EQ(r.limits[2], lo);
    EXPECT_DOUBLE_EQ(r.limits[3], hi);
}

TEST(DotPlot, NotANumberBuildsNoPointAndSaysHowMany) {
    std::vector<double> xs{1, 2, std::numeric_limits<double>::quiet_NaN(), 4, std::numeric_limits<double>::infinity()};
    DotPlotInputs in;
    in.samples = 5;
    in.x.values = xs;
    in.colour_by_channel = false;
    const DotPlotResult r = build_dot_plot(in);
    // One bad value is enough to drop the whole plot, including the three good samples.
    // Not-a-number and infinity both count, which gives 2.
    EXPECT_EQ(r.points, 0);
    EXPECT_TRUE(r.xyz.empty());
    EXPECT_EQ(r.non_finite, 2);
}

TEST(DotPlot, EmptyRangeAndRejectingFilterGiveNoPoints) {
    DotPlotInputs in;
    in.samples = 0;
    EXPECT_EQ(build_dot_plot(in).points, 0);
    const std::vector<double> xs{1, 2};
    const std::vector<std::int32_t> marked{0, 0};
    in.samples = 2;
    in.x.values = xs;
    in.marked = marked;
    // Filter 10 needs a mark above zero and both marks are 0, so no sample is left to take limits
    // from, and the build must still return normally.
    in.marked_filter = 10;
    EXPECT_EQ(build_dot_plot(in).points, 0);
}

}  // namespace
}  // namespace vekt
