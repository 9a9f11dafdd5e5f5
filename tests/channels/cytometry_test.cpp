// Cytometry on plain values: the cell counter on generated pulses (its edge cases), the
// measurement of generated dips, the reference files, the six features against the test's own
// computation and the match of cells built from the curves.
#include "channels/cytometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "fixtures/cyto_models.h"
#include "support/test_support.h"

namespace vekt {
namespace {

using testing::append_cyto_cell;
using testing::cyto_curve_value;

// Both ends are inclusive. The test writes v * 4096 + 17, so the sample divided by 4096 in whole
// numbers gives back exactly v.
struct Pulse {
    std::int64_t first, last;
    std::int32_t v;  // value / 4096 over first .. last
};

// The first five values are what table rows 0 to 4 must hold for the cell. A cell still open when
// the signal ends has only its start filled in; the rest stay 0.
struct CountedCell {
    std::int32_t start, stop, width, peak, area;
    bool closed = true;
};

// samples is both the length of the signal and the size the marker table is allocated with, so a
// very short signal also gives a table that is soon full.
struct CountCase {
    const char* name;
    std::int64_t samples;
    std::int64_t gap;
    std::vector<Pulse> pulses;
    std::vector<CountedCell> cells;
    bool too_many = false;
};

// The numbers follow from leaving the stop out of the area: samples 10 to 19 at 5 give width 10
// but area 9 * 5 = 45. The joined cell has 10 * 5 from its first pulse, nothing from the space
// between, and 9 * 9 from the second, so 131. One lone sample is its own stop, which leaves peak
// and area 0. The pulse ending at 555 stays open because only 44 samples follow it, fewer than the
// gap of 150.
TEST(CountCells, PulsesBecomeCellsMarkedInTheirSamples) {
    // A closed cell's width counts its stop (the last sample above the start threshold); its
    // marks, peak and area end at the sample before the stop.
    const std::vector<CountCase> cases = {
        {"two apart", 600, 150, {{10, 19, 5}, {300, 304, 7}}, {{10, 19, 10, 5, 45}, {300, 304, 5, 7, 28}}},
        {"closer than the gap form one cell", 600, 150, {{10, 19, 5}, {100, 109, 9}}, {{10, 109, 100, 9, 131}}},
        {"one sample", 600, 150, {{40, 40, 6}}, {{40, 40, 1, 0, 0}}},
        {"never closes", 600, 150, {{10, 12, 4}, {550, 555, 8}}, {{10, 12, 3, 4, 8}, {550, 0, 0, 0, 0, false}}},
        {"stays above to the end", 600, 150, {{500, 599, 8}}, {{500, 0, 0, 0, 0, false}}},
        {"at the threshold is not above it", 600, 150, {{10, 19, 2}}, {}},
        {"too many for the table", 3, 0, {{0, 0, 5}, {2, 2, 5}}, {{0, 0, 1, 0, 0}}, true},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::int32_t> ch0(static_cast<std::size_t>(c.samples), 100);  // below one unit
        for (const Pulse& p : c.pulses)
            for (std::int64_t i = p.first; i <= p.last; ++i) ch0[static_cast<std::size_t>(i)] = p.v * 4096 + 17;
        // The marks start at 3, a value never expected back, so the comparison with want_marks
        // also proves that samples outside the cells are reset to 0.
        std::vector<std::int32_t> marks(ch0.size(), 3);
        CellMarkers table;
        table.allocate(c.samples);
        const CellCount n = count_cells(ch0, marks, table, {2, 2, c.gap});
        EXPECT_EQ(n.cells, static_cast<std::int64_t>(c.cells.size()));
        EXPECT_EQ(n.too_many, c.too_many);
        std::vector<std::int32_t> want_marks(ch0.size(), 0);
        // Cell k is read from entry k + 1, and entry 0 is not checked. The second bound keeps the
        // reads inside the table.
        for (std::size_t k = 0; k < c.cells.size() && k + 1 < static_cast<std::size_t>(table.entries); ++k) {
            const CountedCell& w = c.cells[k];
            const auto e = static_cast<std::int64_t>(k + 1);
            EXPECT_EQ(table.at(0, e), w.start) << k;
            EXPECT_EQ(table.at(1, e), w.stop) << k;
            EXPECT_EQ(table.at(2, e), w.width) << k;
            EXPECT_EQ(table.at(3, e), w.peak) << k;
            EXPECT_EQ(table.at(4, e), w.area) << k;
            // An open cell leaves no marks at all. For a closed one the stop is excluded, so a
            // cell over 10 to 19 marks 10 to 18 and a one-sample cell marks nothing.
            if (w.closed)
                for (std::int32_t i = w.start; i < w.stop; ++i) want_marks[static_cast<std::size_t>(i)] = 1;
        }
        EXPECT_EQ(marks, want_marks);
    }
}

// A dip of the test: a triangle of `depth` over centre - half .. centre + half, or two such
// triangles `apart` samples from centre to centre with the signal between them.
struct Dip {
    // The triangle reaches 0 at centre - half and centre + half. half must not be 0, since
    // signal_of divides by it.
    std::int64_t centre, half;
    std::int32_t depth;
};

// Builds a signal that is 0 outside the dips. Where dips overlap the deeper value wins and depths
// are not added, and parts of a dip beyond either end of the signal are cut off, which is how a
// dip can still be open at the last sample.
std::vector<std::int32_t> signal_of(std::int64_t n, const std::vector<Dip>& dips) {
    std::vector<std::int32_t> x(static_cast<std::size_t>(n), 0);
    for (const Dip& d : dips)
        for (std::int64_t k = -d.half; k <= d.half; ++k) {
            const std::int64_t i = d.centre + k;
            if (i < 0 || i >= n) continue;
            // For depth 50000 and half 40, the sample 20 away from the centre is -50000 * (1 -
            // 20/40) = -25000.
            const auto v = static_cast<std::int32_t>(-std::llround(d.depth * (1.0 - std::abs(static_cast<double>(k)) / d.half)));
            x[static_cast<std::size_t>(i)] = std::min(x[static_cast<std::size_t>(i)], v);
        }
    return x;
}

// The first and last sample whose value / 4096 lies below -2 between a and b.
std::pair<std::int32_t, std::int32_t> below(const std::vector<std::int32_t>& x, std::int64_t a, std::int64_t b) {
    // Whole-number division rounds towards zero, so a sample counts only from -12288 down: -12287
    // / 4096 is still -2. That is why a dip of depth 12000 forms no cell. Samples at or above the
    // threshold between a and b do not matter, as only the outermost hits are kept; with no hit
    // the result is -1, -1.
    std::int64_t f = -1, l = -1;
    for (std::int64_t i = a; i <= b; ++i)
        if (x[static_cast<std::size_t>(i)] / 4096 < -2) {
            if (f < 0) f = i;
            l = i;
        }
    return {static_cast<std::int32_t>(f), static_cast<std::int32_t>(l)};
}

// Samples from the dip to the nearest sample at or above half its depth, left and right.
std::pair<std::int32_t, std::int32_t> halves(const std::vector<std::int32_t>& x, std::int64_t t) {
    // The half is kept as a double so that an odd depth is not rounded before the comparison.
    const double half = x[static_cast<std::size_t>(t)] / 2.0;
    // Each side walks outwards until a sample is no longer below half, or until it reaches the end
    // of the vector. Callers limit the search by passing a shortened copy of the signal.
    std::int64_t l = t, r = t;
    while (l > 0 && x[static_cast<std::size_t>(l)] < half) --l;
    while (r + 1 < static_cast<std::int64_t>(x.size()) && x[static_cast<std::size_t>(r)] < half) ++r;
    return {static_cast<std::int32_t>(t - l), static_cast<std::int32_t>(r - t)};
}

TEST(MeasureCells, GeneratedDipsAreFoundExactlyWithTheirTurningPointsAndHalfWidths) {
    // Single dips at 200 and 1500, a dip-peak-dip (two dips 60 samples apart, closer than the
    // gap) at 700-760, a dip too shallow to count at 1100 and a dip still open at the end.
    const std::vector<Dip> dips = {{200, 40, 50000}, {700, 25, 60000}, {760, 25, 45000},
                                   {1100, 30, 12000}, {1500, 10, 30000}, {1995, 30, 50000}};
    const std::vector<std::int32_t> x = signal_of(2000, dips);
    const MeasuredCells m = measure_cells(x, {2, 2, 150});
    ASSERT_EQ(m.cells.size(), 3u);
    EXPECT_FALSE(m.too_many);

    // Each span encloses one expected cell and no other, so below can find its limits without
    // knowing the gap. For the dip at 200, 30 samples out the value is -12500 and still counts,
    // while 31 out it is -11250, so the cell runs from 170 to 230.
    const std::vector<std::pair<std::int64_t, std::int64_t>> spans = {{150, 250}, {670, 790}, {1485, 1515}};
    const std::vector<std::int32_t> want_tp_count = {1, 3, 1};
    std::vector<std::int32_t> want_tps, want_fwhm;
    for (std::size_t k = 0; k < 3; ++k) {
        const MeasuredCell& c = m.cells[k];
        const auto [first, last] = below(x, spans[k].first, spans[k].second);
        EXPECT_EQ(c.start, first) << k;
        EXPECT_EQ(c.stop, last) << k;
        EXPECT_EQ(c.width, last - first + 1) << k;
        EXPECT_EQ(c.turning_points, want_tp_count[k]) << k;
        EXPECT_EQ(c.negative, 1);
        EXPECT_EQ(c.xcorr, 0);
        // Height and area are in raw counts, not divided by 4096, and include the stop sample,
        // unlike the peak and area of count_cells.
        std::int64_t deepest = 0, area = 0;
        for (std::int32_t i = first; i <= last; ++i) {
            deepest = std::max<std::int64_t>(deepest, -x[static_cast<std::size_t>(i)]);
            area += std::max<std::int64_t>(0, -x[static_cast<std::size_t>(i)]);
        }
        EXPECT_EQ(c.height, deepest) << k;
        EXPECT_EQ(c.area, area) << k;
    }
    // Turning points: the dips' centres, and for the pair the highest sample between them.
    std::int64_t top = 700;
    // The signal is flat at 0 from 725 to 735. The strict comparison keeps the first of equal
    // samples, so the expected top is 725.
    for (std::int64_t i = 700; i <= 760; ++i)
        if (x[static_cast<std::size_t>(i)] > x[static_cast<std::size_t>(top)]) top = i;
    // The turning points of all cells lie in one flat list in cell order. A reader must use each
    // cell's own count, here 1, 3 and 1, to find where the next cell's begin.
    EXPECT_EQ(m.turning_points, (std::vector<std::int32_t>{200, 700, static_cast<std::int32_t>(top), 760, 1500}));
    // The half widths are flat as well, a left and a right one for each dip and none for the peak
    // between two dips.
    for (std::int64_t t : {200}) {
        const auto [l, r] = halves(x, t);
        want_fwhm.insert(want_fwhm.end(), {l, r});
    }
    {
        // The pair's dips look no further than the top between them.
        const std::vector<std::int32_t> left(x.begin(), x.begin() + top + 1);
        const auto [l1, r1] = halves(left, 700);
        const std::vector<std::int32_t> right(x.begin() + top, x.end());
        // The copy starts at top, so the second dip's centre moves from 760 to 760 - top, which is
        // 35.
        const auto [l2, r2] = halves(right, 760 - top);
        want_fwhm.insert(want_fwhm.end(), {l1, r1, l2, r2});
        const auto [l3, r3] = halves(x, 1500);
        want_fwhm.insert(want_fwhm.end(), {l3, r3});
    }
    EXPECT_EQ(m.fwhms, want_fwhm);
    EXPECT_EQ(m.fwhms[0], 20);  // a triangle of half-width 40 is half as deep 20 samples out
}

TEST(MeasureCells, ThreeDipsInOneCellHaveNoTurningPointsAndNothingIsACellOnAFlatSignal) {
    // The dips end and begin only 10 samples apart, well under the gap, so they join. The cell is
    // still reported, but with a count of 0, which keeps the flat lists in step with the cells.
    const std::vector<std::int32_t> x = signal_of(1000, {{200, 20, 40000}, {250, 20, 40000}, {300, 20, 40000}});
    const MeasuredCells m = measure_cells(x, {2, 2, 150});
    ASSERT_EQ(m.cells.size(), 1u);
    EXPECT_EQ(m.cells[0].turning_points, 0);
    EXPECT_TRUE(m.turning_points.empty());
    EXPECT_TRUE(m.fwhms.empty());
    EXPECT_TRUE(measure_cells(std::vector<std::int32_t>(500, 0), {2, 2, 150}).cells.empty());
    EXPECT_TRUE(measure_cells({}, {2, 2, 150}).cells.empty());
}

TEST(ModelFiles, NumbersOneALineUpTo31) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<double> values;
        const char* error;
    };
    std::string forty;
    for (int i = 0; i < 40; ++i) forty += std::to_string(i) + "\n";
    std::vector<double> first31;
    for (int i = 0; i < 31; ++i) first31.push_back(i);
    // Any error discards the values already read, and line numbers start at 1. Blank lines are
    // accepted only after the last number. The binary text needs its explicit length, because it
    // begins with a zero byte and would otherwise become the empty string, which is a valid input.
    const std::vector<Case> cases = {
        {"plain", "1.5\r\n-2\r\n3e-2\r\n", {1.5, -2, 0.03}, ""},
        {"spaces and a plus", "  +4.25\t\n-0\n", {4.25, -0.0}, ""},
        {"blank lines at the end", "1\n2\n\n\r\n  \n", {1, 2}, ""},
        {"only the first 31 lines", forty, first31, ""},
        {"empty", "", {}, ""},
        {"a word", "1\nabc\n3\n", {}, "line 2 is not a number"},
        {"a number and more", "1\n2 3\n", {}, "line 2 is not a number"},
        {"not finite", "nan\n", {}, "line 1 is not a number"},
        {"a blank line inside", "1\n\n3\n", {}, "line 2 is empty"},
        {"binary", std::string("\x00\x01\x02\xff", 4), {}, "line 1 is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ModelFileValues v = parse_model_values(c.text);
        EXPECT_EQ(v.error, c.error);
        EXPECT_EQ(v.values, c.values);
    }
}

// The curves as the test holds them: 217 x 31.
std::vector<double> generated_curves() {
    std::vector<double> v;
    // Curve m occupies positions m * 31 to m * 31 + 30, the layout model_features is given.
    for (int m = 0; m < 217; ++m)
        for (int j = 0; j < 31; ++j) v.push_back(cyto_curve_value(m, j));
    return v;
}

TEST(ModelFeatures, SixFeaturesOfEachCurveAsTheTestComputesThem) {
    std::vector<double> curves = generated_curves();
    // Curve 3 flat at its start value (B = M): its ratios are 0, not infinite.
    for (int j = 0; j < 31; ++j) curves[static_cast<std::size_t>(3 * 31 + j)] = 0.25;
    const ModelFeatures f = model_features(curves);

    auto value = [&](int m, int j) { return curves[static_cast<std::size_t>(m * 31 + j)]; };
    auto minimum = [&](int m) {
        double v = value(m, 0);
        for (int j = 0; j < 31; ++j) v = std::min(v, value(m, j));
        return v;
    };
    // T can start at 0 because its terms are absolute values. peak_base needs a very low start,
    // since a central value may lie below the curve's first one.
    double T = 0, peak_base = -1e300;
    for (int m = 0; m < 148; ++m) {
        T = std::max(T, std::abs(value(m, 15) - minimum(m)));
        peak_base = std::max(peak_base, value(m, 15) - value(m, 0));
    }
    // This start value is never above 0, so the first single-dip term replaces it. For a curve
    // that starts at 0 the term is simply the depth; with a start of 0.25 and a minimum of -0.75
    // it is |1 - 0.25| = 0.75.
    double S = minimum(0) - value(0, 0);
    for (int m = 148; m <= 185; ++m) S = std::max(S, std::abs(std::abs(minimum(m) - value(m, 0)) - value(m, 0)));
    S = std::abs(S);
    EXPECT_DOUBLE_EQ(f.max_triple_ratio, T);
    EXPECT_DOUBLE_EQ(f.single_dip_max, S);
    // The feature is a whole number cut towards zero, so a difference between -1 and 1 is expected
    // as 0.
    EXPECT_EQ(f.max_peak_minus_base, static_cast<std::int32_t>(std::trunc(peak_base)));
    for (int m = 0; m < 217; ++m) {
        SCOPED_TRACE(m);
        const double B = value(m, 0), C = value(m, 15), M = minimum(m);
        // Entries not set below must be 0: features 2 to 4 of curves 148 to 185, and all six of
        // curves 186 to 216.
        double want[6] = {0, 0, 0, 0, 0, 0};
        if (m < 148) {
            const double side = std::abs(B - M);
            want[0] = M;
            want[1] = B;
            want[2] = C;
            want[3] = side == 0 ? 0 : std::abs(C - B) / side;
            want[4] = std::abs(C - M) / T;
            want[5] = side == 0 ? 0 : std::abs(C - M) / side;
        } else if (m <= 185) {
            want[0] = std::abs(M - B);
            want[1] = B;
            want[5] = want[0] / S;
        }
        for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(f.at(m, k), want[k]) << k;
    }
    EXPECT_DOUBLE_EQ(f.at(3, 3), 0);
    EXPECT_DOUBLE_EQ(f.at(3, 5), 0);
    // Curve 10 starts at 0 and dips to -1, so the divisor is 1 and the feature equals the rise
    // itself.
    EXPECT_NEAR(f.at(10, 5), testing::cyto_triple_rise(10), 1e-12);
    EXPECT_NEAR(f.at(160, 0), testing::cyto_single_depth(160), 1e-12);
}

TEST(ModelFeatures, NoCurvesGiveZerosInsteadOfDivisionsByZero) {
    const ModelFeatures f = model_features(std::vector<double>(217 * 31, 0.0));
    EXPECT_EQ(f.max_triple_ratio, 0);
    EXPECT_EQ(f.single_dip_max, 0);
    for (double v : f.values) EXPECT_EQ(v, 0);
    const std::string csv = model_features_csv(f);
    EXPECT_EQ(csv.find("nan"), std::string::npos);
    EXPECT_EQ(csv.find("inf"), std::string::npos);
    // This is the row of the last curve, 216 = 6 * 31 + 30.
    EXPECT_NE(csv.find("\r\nz6,30,0,0,0,0,0,0\r\n"), std::string::npos);
}

TEST(ModelFeatures, CsvHasTheHeaderAndOneLinePerCurveWithEightDigits) {
    const ModelFeatures f = model_features(generated_curves());
    const std::string csv = model_features_csv(f);
    ASSERT_EQ(csv.rfind("Row,Lateral position,first peak or dip,baseline,central peak,ratio of central to side dip or dip "
                        "to central max,(peak-dip) / max triple,triple peak or dip / max peak_minus_base\r\n",
                        0),
              0u);
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 218);
    char want[128];
    // The fourth number is |C - B| / |B - M|. With baseline 0 and dip -1 that is just the absolute
    // central value.
    std::snprintf(want, sizeof want, "\r\nz0,10,-1,0,%.8g,%.8g,%.8g,%.8g\r\n", cyto_curve_value(10, 15),
                  std::abs(cyto_curve_value(10, 15)), f.at(10, 4), f.at(10, 5));
    EXPECT_NE(csv.find(want), std::string::npos) << want;
}

// The curve with the best score of a matched row, among first .. last.
int best_curve(const CellMatch& m, std::int64_t cell, int first, int last) {
    // Field 18 + c is the score of curve c. On a tie the lower curve number is kept.
    int best = first;
    for (int c = first; c <= last; ++c)
        if (m.field(cell, 18 + c) > m.field(cell, 18 + best)) best = c;
    return best;
}

TEST(MatchCells, EachCellMatchesTheCurveItWasBuiltFromAndTheFileHoldsEveryCurve) {
    // The list holds both ends of each group, 0 and 147 for the dip-peak-dips and 148 and 185 for
    // the single dips, and mixes the groups so that cells with three turning points and with one
    // follow each other.
    const std::vector<int> built_from = {10, 160, 185, 100, 147, 0, 148, 170, 60, 176};
    std::vector<std::int32_t> light(300, 0);
    for (int m : built_from) append_cyto_cell(light, m, 4, 100000, 400);
    const MeasuredCells measured = measure_cells(light, {2, 2, 150});
    ASSERT_EQ(measured.cells.size(), built_from.size());
    const ModelFeatures f = model_features(generated_curves());
    const CellMatch match = match_cells(measured, light, f, {});
    ASSERT_EQ(match.cells, static_cast<std::int64_t>(built_from.size()));
    // 235 is 18 measured fields followed by one score for each of the 217 curves.
    ASSERT_EQ(match.fields.size(), built_from.size() * 235);
    // The largest rise among the dip-peak-dips (curve 147 rises by 0.9) and the deepest single
    // dip (curve 185, depth 1) normalise.
    EXPECT_EQ(match.max_triple, 90000);
    EXPECT_EQ(match.single_dip_max, 100000);
    std::vector<std::string> want_list;
    for (std::size_t k = 0; k < built_from.size(); ++k) {
        const int m = built_from[k];
        SCOPED_TRACE(m);
        if (m < 148) {
            EXPECT_EQ(match.field(static_cast<std::int64_t>(k), 5), 3);
            EXPECT_EQ(best_curve(match, static_cast<std::int64_t>(k), 0, 147), m);
            // Fields 9 and 11 are the y values of the first and second turning point. Dividing
            // them removes any scale they share and leaves the rise relative to the dip.
            EXPECT_NEAR(match.field(static_cast<std::int64_t>(k), 11) / match.field(static_cast<std::int64_t>(k), 9),
                        testing::cyto_triple_rise(m), 1e-4);
            for (int c = 148; c < 217; ++c) EXPECT_EQ(match.field(static_cast<std::int64_t>(k), 18 + c), 0);
            want_list.push_back(std::to_string(k + 1) + ": Triple");
        } else {
            EXPECT_EQ(match.field(static_cast<std::int64_t>(k), 5), 1);
            EXPECT_EQ(best_curve(match, static_cast<std::int64_t>(k), 148, 185), m);
            EXPECT_NEAR(match.field(static_cast<std::int64_t>(k), 9), testing::cyto_single_depth(m), 1e-4);
            for (int c = 0; c < 148; ++c) EXPECT_EQ(match.field(static_cast<std::int64_t>(k), 18 + c), 0);
            // The two kinds are written differently: a colon follows the number for a triple but
            // not for a single dip. Numbers here start at 1, while the file's index starts at 0.
            want_list.push_back(std::to_string(k + 1) + " Single dip");
        }
    }
    EXPECT_EQ(match.list, want_list);

    // The file: the header and one row per cell with its index and all 235 fields.
    const std::string csv = match_csv(match, measured);
    std::vector<std::string> lines;
    for (std::size_t p = 0; p < csv.size();) {
        // The split relies on every row ending in a carriage return and line feed, the last one
        // included.
        const std::size_t e = csv.find("\r\n", p);
        lines.push_back(csv.substr(p, e - p));
        p = e + 2;
    }
    ASSERT_EQ(lines.size(), built_from.size() + 1);
    // The heading names only the index and the 18 measured fields. The 217 score columns have no
    // names.
    EXPECT_EQ(lines[0],
              "Cell number,Negative?,XCORR,Width,Height_n,Area,Turning points,Cell start,Cell stop,TP1x,TP1y,TP2x,TP2y,TP3x,"
              "TP3y,FWHM1,FWHM2,FWHM3,FWHM4,");
    for (std::size_t k = 0; k < built_from.size(); ++k) {
        const std::string& row = lines[k + 1];
        // The index and the 235 fields are each followed by a comma, the last one too, so the loop
        // below ends exactly at the end of the row.
        ASSERT_EQ(std::count(row.begin(), row.end(), ','), 236) << k;
        std::vector<double> v;
        for (std::size_t p = 0; p < row.size();) {
            const std::size_t e = row.find(',', p);
            v.push_back(std::stod(row.substr(p, e - p)));
            p = e + 1;
        }
        EXPECT_EQ(v[0], static_cast<double>(k));
        // The comparison allows only a few units in the last place, so the file must carry nearly
        // the full precision of a double.
        for (int j = 0; j < 235; ++j) EXPECT_DOUBLE_EQ(v[static_cast<std::size_t>(j + 1)], match.field(static_cast<std::int64_t>(k), j)) << j;
        // Curves 168-185 have their scores in the file.
        if (built_from[k] >= 148) {
            // The score of curve 0 is at position 19, after the index and 18 fields, so curve 185
            // is at 204. Subtracting 19 turns the position back into a curve number.
            EXPECT_EQ(static_cast<int>(std::max_element(v.begin() + 1 + 18, v.end()) - v.begin()) - 19, built_from[k]);
        }
    }
}

TEST(MatchCells, CellsWithoutTurningPointsAreLeftOutOfListAndFileAndANoughtNormaliserGivesNought) {
    MeasuredCells measured;
    measured.cells.push_back({});
    measured.cells[0].turning_points = 0;
    measured.cells[0].height = 5;
    MeasuredCell triple;
    triple.turning_points = 3;
    triple.height = 7;
    measured.cells.push_back(triple);
    // These are sample positions in light. All three belong to the second cell, because the first
    // has a count of 0; the four half widths are two for each of its two dips.
    measured.turning_points = {0, 1, 2};
    measured.fwhms = {1, 1, 1, 1};
    const std::vector<std::int32_t> light = {-10, -10, -10};  // no rise: the first dip is the whole scale
    MatchSettings s;
    s.set_max_triple = true;
    // A chosen scale of 0 replaces the measured one, so each division by it must yield 0 and not
    // an infinite or undefined field.
    s.max_triple_to = 0;
    const CellMatch m = match_cells(measured, light, model_features(generated_curves()), s);
    EXPECT_EQ(m.max_triple, 0);
    for (double v : m.fields) EXPECT_TRUE(std::isfinite(v));
    // The list counts only the cells it shows, so the second measured cell is number 1. The row in
    // the file also begins with 1, but there it is the cell's index among all measured cells,
    // counted from 0.
    EXPECT_EQ(m.list, std::vector<std::string>{"1: Triple"});
    const std::string csv = match_csv(m, measured);
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 2);
    EXPECT_NE(csv.find("\r\n1,"), std::string::npos);
}

}  // namespace
}  // namespace vekt
