// The marked-event and flag operations on one array, the ".gbw" bytes and the ".gme" listing.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "annotate/bitwise_flags_file.h"
#include "annotate/global_marked_events.h"
#include "annotate/marked_events.h"

namespace vekt {
namespace {

using Marks = std::vector<std::int32_t>;

// Runs each operation on small hand-built arrays and compares the whole result, so a write outside
// the intended samples fails as surely as a missing one. Long inputs are spelled as value and
// count pairs that expand into one array. The marking operations edit their span in place, so a
// test that needs the same input twice copies it first. The file tests assemble their bytes
// independently of the encoder, then decode and encode again to tie both directions to one layout.
Marks runs(std::initializer_list<std::pair<int, int>> parts) {
    Marks v;
    for (auto [value, count] : parts) v.insert(v.end(), static_cast<std::size_t>(count), value);
    return v;
}

TEST(MarkedEventsOps, MergeFillsOnlyGapsWithinTheProximity) {
    struct Case {
        const char* name;
        Marks in;
        std::int64_t from, to;
        int value;
        std::int64_t gap;
        Marks want;
    };
    // The gap is the index distance between two samples holding the value, so {2, 0, 2} needs 2,
    // not 1. The range limits only where a pair starts: with range 0..1, the pair at 1 and 4 is
    // filled, while a pair starting at 2 is not. Samples between a pair are raised only if lower,
    // so the 7 between fives survives.
    const Case cases[] = {
        {"gap 1 fills nothing", {2, 0, 2}, 0, 2, 2, 1, {2, 0, 2}},
        {"gap 2 fills a single 0", {2, 0, 2}, 0, 2, 2, 2, {2, 2, 2}},
        {"gap 2 leaves two zeros", {2, 0, 0, 2}, 0, 3, 2, 2, {2, 0, 0, 2}},
        {"higher values stay, lower ones rise", {5, 1, 7, 0, 5}, 0, 4, 5, 4, {5, 5, 7, 5, 5}},
        {"the pair may end past the range", {0, 3, 0, 0, 3, 0}, 0, 1, 3, 3, {0, 3, 3, 3, 3, 0}},
        {"a pair starting past the range is left", {3, 0, 3, 0, 3}, 0, 1, 3, 2, {3, 3, 3, 0, 3}},
        {"chains fill gap by gap", {4, 0, 4, 0, 0, 4}, 0, 5, 4, 3, {4, 4, 4, 4, 4, 4}},
    };
    for (const Case& c : cases) {
        Marks v = c.in;
        merge_marked_events(std::span(v), c.from, c.to, c.value, c.gap);
        EXPECT_EQ(v, c.want) << c.name;
    }
}

TEST(MarkedEventsOps, ClearingByBandWidthCountsWholeRuns) {
    // Runs of 999 and 1000 samples of value 4 with others between.
    const Marks in = runs({{0, 5}, {4, 999}, {1, 3}, {4, 1000}, {0, 2}, {4, 1001}});
    Marks less = in;
    // The width limit is strict in both directions: the run of exactly 1000 survives both this
    // call and the opposite one below. The last argument picks narrower runs when true and wider
    // ones when false.
    clear_marked_runs_by_width(std::span(less), 0, static_cast<std::int64_t>(less.size()), 4, 1000, true);
    EXPECT_EQ(less, runs({{0, 5}, {0, 999}, {1, 3}, {4, 1000}, {0, 2}, {4, 1001}}));
    Marks greater = in;
    clear_marked_runs_by_width(std::span(greater), 0, static_cast<std::int64_t>(greater.size()), 4, 1000, false);
    EXPECT_EQ(greater, runs({{0, 5}, {4, 999}, {1, 3}, {4, 1000}, {0, 2}, {0, 1001}}));
    // A run that starts before the stop is measured whole, past the stop.
    Marks cut = runs({{4, 10}, {0, 1}});
    // The run is 10 wide, under the limit of 11, so all ten samples are cleared although the stop
    // is 3.
    clear_marked_runs_by_width(std::span(cut), 0, 3, 4, 11, true);
    EXPECT_EQ(cut, runs({{0, 11}}));
}

TEST(MarkedEventsOps, BandingMarksBeforeAndAfterQualifyingRuns) {
    // b_width is the least width a run of b_value must have; a_width and c_width are the lengths
    // of the bands written before and after it.
    BandSettings s;
    s.a_value = 2;
    s.b_value = 1;
    s.c_value = 5;
    s.a_width = 3;
    s.b_width = 4;
    s.c_width = 2;
    s.conflict_value = 3;
    // A run of exactly b qualifies; one of b - 1 does not.
    Marks v = runs({{0, 5}, {1, 4}, {0, 5}, {1, 3}, {0, 4}});
    // The last index is passed here, not the size. The run at 5..8 gets value 2 at 2..4 and value
    // 5 at 9..10, while the run of three at 14..16 gets nothing.
    band_marked_events(std::span(v), 0, static_cast<std::int64_t>(v.size()) - 1, s, false);
    EXPECT_EQ(v, runs({{0, 2}, {2, 3}, {1, 4}, {5, 2}, {0, 3}, {1, 3}, {0, 4}}));
    // A before band holding B is not written; the after band still is. C in the before band and
    // A in the after band take the conflict value.
    Marks w = {1, 0, 5, 1, 1, 1, 1, 2, 0, 0};
    // The before band, 0..2, is checked although the range starts at 3. The 1 at index 0 blocks
    // the whole band, so even the 5 at index 2 does not become 3.
    band_marked_events(std::span(w), 3, 9, s, false);
    EXPECT_EQ(w, (Marks{1, 0, 5, 1, 1, 1, 1, 3, 5, 0}));
    Marks x = {0, 5, 0, 0, 1, 1, 1, 1, 0, 0};
    band_marked_events(std::span(x), 0, 9, s, false);
    EXPECT_EQ(x, (Marks{0, 3, 2, 2, 1, 1, 1, 1, 5, 5}));
    // A run still going at the end of the range: left alone between the white lines, ended there
    // otherwise.
    Marks open = runs({{0, 4}, {1, 6}});
    Marks ended = open;
    // The run covers 4..9 but the range ends at 7, leaving four samples inside it, just enough for
    // b_width. The flag decides whether such a cut run counts.
    band_marked_events(std::span(open), 0, 7, s, true);
    EXPECT_EQ(open, runs({{0, 4}, {1, 6}}));
    band_marked_events(std::span(ended), 0, 7, s, false);
    EXPECT_EQ(ended, runs({{0, 1}, {2, 3}, {1, 6}}));  // the after band holds B
}

// The window covers samples 100..1099, so the mark at 1999 must not be counted. Bins count marked
// samples, whatever their value.
TEST(MarkedEventsOps, CoverageCountsMarkedSamplesInFourHundredBins) {
    std::vector<std::uint8_t> g(2000, 0);
    for (int i = 100; i < 300; ++i) g[static_cast<std::size_t>(i)] = 1;
    g[1999] = 7;
    const auto h = marked_event_coverage(g, 100, 1100);  // 1000 samples: 2.5 per bin
    std::int64_t sum = 0;
    for (int b = 0; b < marked_event_hist_bins; ++b) {
        sum += h[static_cast<std::size_t>(b)];
        // Both bounds are rounded up, so bins alternate between three and two samples: bin 0 takes
        // 0..2 and bin 1 takes 3..4. From bin 80 on, lo is at least 200 and the expected count is
        // clamped to 0.
        const std::int64_t lo = (b * 1000 + 399) / 400, hi = ((b + 1) * 1000 + 399) / 400;  // samples of bin b
        EXPECT_EQ(h[static_cast<std::size_t>(b)], std::max<std::int64_t>(0, std::min<std::int64_t>(hi, 200) - lo)) << b;
    }
    EXPECT_EQ(sum, 200);
    // An empty window gives all-zero bins, with no division by its zero length showing through.
    EXPECT_EQ(marked_event_coverage(g, 5, 5), (std::array<std::int32_t, marked_event_hist_bins>{}));
}

TEST(MarkedEventsOps, FlagLayersFromMarksAndClearing) {
    const std::vector<std::uint8_t> marks{0, 3, 3, 1, 3};
    std::vector<std::uint16_t> flags{0x8000, 0x8000, 0, 0x80FF, 0};
    // Layers count from 1, so layer 16 is bit 0x8000. Merging only adds bits: the first sample
    // keeps its flag although its mark is 0.
    send_marks_to_flag_layer(marks, flags, 16, 3, true);
    EXPECT_EQ(flags, (std::vector<std::uint16_t>{0x8000, 0x8000, 0x8000, 0x80FF, 0x8000}));
    // Without merging, the layer is rewritten from the marks, so samples not marked 3 lose the
    // bit. Other layers stay, as 0x80FF becoming 0x00FF shows.
    send_marks_to_flag_layer(marks, flags, 16, 3, false);
    EXPECT_EQ(flags, (std::vector<std::uint16_t>{0, 0x8000, 0x8000, 0x00FF, 0x8000}));
    clear_flag_layer(flags, 1);
    EXPECT_EQ(flags, (std::vector<std::uint16_t>{0, 0x8000, 0x8000, 0x00FE, 0x8000}));
    send_marks_to_flag_layer(marks, flags, 17, 3, false);  // no such layer: nothing
    EXPECT_EQ(flags, (std::vector<std::uint16_t>{0, 0x8000, 0x8000, 0x00FE, 0x8000}));
}

// The value 3 occupies 2..4, but a scan from 3 reports 3 as its first sample and does not look
// back. The end, 5, is included.
TEST(MarkedEventsOps, RunsAreFoundWhereTheScanStartsThem) {
    const Marks v = runs({{0, 2}, {3, 3}, {5, 1}, {0, 4}});
    const auto r = marked_event_runs(std::span<const std::int32_t>(v), 3, 5);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ((std::tuple{r[0].first, r[0].last, r[0].value}), (std::tuple{3, 4, 3}));    // starts mid-run
    EXPECT_EQ((std::tuple{r[1].first, r[1].last, r[1].value}), (std::tuple{5, 5, 5}));
}

// ---- ".gbw" ------------------------------------------------------------------------------------

void put32(std::vector<std::uint8_t>& b, std::int32_t v) {
    // Least significant byte first. The cast to unsigned lets a negative count such as -1 be
    // written as four 0xFF bytes.
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<std::uint8_t>((static_cast<std::uint32_t>(v) >> (8 * k)) & 0xFF));
}

// The count is followed by one plane of low bytes and then one of high bytes: 0x1234 puts 0x34 in
// the first and 0x12 in the second. Five samples take 4 + 2 * 5 = 14 bytes.
TEST(GlobalBitwiseFile, AllSixteenLayersAreStoredAfterTheEightBitPlane) {
    const std::vector<std::uint16_t> flags{0x0000, 0x0001, 0x8000, 0xFFFF, 0x1234};
    const std::vector<std::uint8_t> b = encode_global_bitwise(flags);
    std::vector<std::uint8_t> want;
    put32(want, 5);
    want.insert(want.end(), {0x00, 0x01, 0x00, 0xFF, 0x34});
    want.insert(want.end(), {0x00, 0x00, 0x80, 0xFF, 0x12});
    EXPECT_EQ(b, want);
    const GlobalBitwiseFile f = decode_global_bitwise(b);
    ASSERT_TRUE(f.ok) << f.error;
    EXPECT_TRUE(f.high_layers);
    EXPECT_EQ(f.flags, flags);
    EXPECT_EQ(encode_global_bitwise(f.flags), b);

    // A file of the eight-bit form reads layers 1..8.
    std::vector<std::uint8_t> old;
    put32(old, 3);
    old.insert(old.end(), {0x81, 0x00, 0xFF});
    const GlobalBitwiseFile o = decode_global_bitwise(old);
    ASSERT_TRUE(o.ok) << o.error;
    EXPECT_FALSE(o.high_layers);
    EXPECT_EQ(o.flags, (std::vector<std::uint16_t>{0x81, 0x00, 0xFF}));
}

TEST(GlobalBitwiseFile, CountsThatDoNotFitTheFileAreRefused) {
    // The stated count and the number of bytes after it are set separately, so they can disagree.
    // Ten samples fit 10 bytes or 20, which makes both 9 and 15 wrong.
    auto file = [](std::int32_t n, std::size_t bytes) {
        std::vector<std::uint8_t> b;
        put32(b, n);
        b.resize(b.size() + bytes, 7);
        return b;
    };
    const std::pair<const char*, std::vector<std::uint8_t>> bad[] = {
        {"empty", {}},
        {"cut inside the count", {3, 0}},
        {"negative count", file(-1, 10)},
        {"fewer bytes than samples", file(10, 9)},
        {"between one and two planes", file(10, 15)},
        {"huge count", file(0x7FFFFFFF, 64)},
    };
    for (const auto& [name, bytes] : bad) {
        const GlobalBitwiseFile f = decode_global_bitwise(bytes);
        EXPECT_FALSE(f.ok) << name;
        EXPECT_FALSE(f.error.empty()) << name;
        // A refusal must leave no partly filled flags behind for a caller to use.
        EXPECT_TRUE(f.flags.empty()) << name;
    }
    EXPECT_FALSE(read_global_bitwise("/nonexistent/f.gbw").ok);
}

// ---- The ".gme" listing ------------------------------------------------------------------------

TEST(GlobalMarkedEventsListing, CountsPercentagesAndOneLinePerSample) {
    // Percentages are of all six samples: two ones give 33.3333 and a single 9 gives 16.6667. The
    // 12 has no label line, yet is listed unchanged among the samples. Values beyond the two given
    // labels fall back to "ME-" and their number.
    const std::vector<std::uint8_t> values{0, 1, 1, 9, 12, 0};
    const std::vector<std::string> labels{"Walk", "Run"};
    const std::string text = marked_events_listing(values, labels, 6);
    const std::string want =
        "Number of data points:,6\r\n"
        "Marked Event labels\r\n"
        "1,Walk,33.3333 %\r\n"
        "2,Run,0 %\r\n"
        "3,ME-3,0 %\r\n4,ME-4,0 %\r\n5,ME-5,0 %\r\n6,ME-6,0 %\r\n7,ME-7,0 %\r\n8,ME-8,0 %\r\n"
        "9,ME-9,16.6667 %\r\n"
        "Marked events below\r\n"
        "1,0\r\n2,1\r\n3,1\r\n4,9\r\n5,12\r\n6,0\r\n";
    EXPECT_EQ(text, want);
}

}  // namespace
}  // namespace vekt
