// The ".gme" file of the whole-file marked events: its exact bytes, both forms it is read in,
// and files whose counts do not fit their size.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "annotate/global_marked_events.h"
#include "support/test_support.h"

namespace vekt {
namespace {

// Appends v with its low byte first, so 9 goes out as 09 00 00 00 and -4, in two's complement, as
// FC FF FF FF.
void put32(std::vector<std::uint8_t>& b, std::int32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<std::uint8_t>((static_cast<std::uint32_t>(v) >> (8 * k)) & 0xFF));
}

// The expected bytes are put together by hand instead of being read back through the decoder, so a
// mistake shared by encoder and decoder would still show. The round trip through a real file comes
// after that.
TEST(GlobalMarkedEventsFile, BytesAreCountLabelsThenValues) {
    const std::vector<std::uint8_t> values{0, 3, 9, 0, 255};
    const std::vector<std::string> labels{"Walk", "", "Dive"};  // the rest take their defaults
    const std::vector<std::uint8_t> b = encode_global_marked_events(values, labels);
    std::vector<std::uint8_t> want;
    put32(want, 5);
    put32(want, 9);
    // Three labels go in and nine come out. The empty second one was given, so it stays empty with
    // length 0; only positions past the end of the list become "ME-" plus the position counted
    // from 1.
    const std::string texts[9] = {"Walk", "", "Dive", "ME-4", "ME-5", "ME-6", "ME-7", "ME-8", "ME-9"};
    for (const std::string& t : texts) {
        put32(want, static_cast<std::int32_t>(t.size()));
        want.insert(want.end(), t.begin(), t.end());
    }
    want.insert(want.end(), values.begin(), values.end());
    EXPECT_EQ(b, want);

    testing::TempDir dir;
    const std::string path = dir.file("m_global_marked_events_3.gme");
    std::string error;
    ASSERT_TRUE(write_global_marked_events(path, values, labels, error)) << error;
    const GlobalMarkedEventsFile f = read_global_marked_events(path);
    ASSERT_TRUE(f.ok) << f.error;
    EXPECT_TRUE(f.has_labels);
    // The defaults are stored in the file, so the reader returns nine labels although the writer
    // was handed three.
    EXPECT_EQ(f.labels, std::vector<std::string>(std::begin(texts), std::end(texts)));
    EXPECT_EQ(f.values, values);
}

TEST(GlobalMarkedEventsFile, AFirstValueOfZeroOrBelowMeansNoLabels) {
    // In this form the sample count moves to the second integer and the values start at byte 8,
    // with no label count between.
    for (const std::int32_t first : {0, -1}) {
        std::vector<std::uint8_t> b;
        put32(b, first);
        put32(b, 3);
        b.insert(b.end(), {7, 0, 1});
        const GlobalMarkedEventsFile f = decode_global_marked_events(b);
        ASSERT_TRUE(f.ok) << f.error;
        EXPECT_FALSE(f.has_labels);
        EXPECT_EQ(f.values, (std::vector<std::uint8_t>{7, 0, 1}));
    }
}

TEST(GlobalMarkedEventsFile, CountsThatDoNotFitTheFileAreRefused) {
    struct Bad {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    // Builds sample count n, label count l, one label length and then filler bytes of 1. A len
    // below zero leaves the length field out, so with -1 the filler follows the two counts
    // directly.
    auto labelled = [](std::int32_t n, std::int32_t l, std::int32_t len, std::size_t values) {
        std::vector<std::uint8_t> b;
        put32(b, n);
        put32(b, l);
        if (len >= 0) put32(b, len);
        b.resize(b.size() + values, 1);
        return b;
    };
    std::vector<std::uint8_t> unlabelled_negative;
    put32(unlabelled_negative, 0);
    put32(unlabelled_negative, -4);
    std::vector<std::uint8_t> unlabelled_short;
    put32(unlabelled_short, 0);
    put32(unlabelled_short, 10);
    // Eight header bytes plus four values, where the count promises ten.
    unlabelled_short.resize(12, 0);
    // The closest miss is 100 samples with one empty label and 99 values, a single byte short. The
    // largest counts, 0x7FFFFFFF, stand before only a few dozen bytes at most.
    const Bad cases[] = {
        {"empty", {}},
        {"cut inside the count", {5, 0}},
        {"no label count", labelled(5, 0, -1, 0)},
        {"huge label count", labelled(5, 0x7FFFFFFF, 0, 8)},
        {"negative label count", labelled(5, -2, -1, 16)},
        {"label longer than the file", labelled(3, 1, 1000, 10)},
        {"negative label length", labelled(3, 1, -5, 10)},
        {"fewer values than samples", labelled(100, 1, 0, 99)},
        {"huge sample count", labelled(0x7FFFFFFF, 0, -1, 64)},
        {"no labels, negative count", unlabelled_negative},
        {"no labels, values cut short", unlabelled_short},
        {"no labels, no count", {0, 0, 0, 0}},
    };
    for (const Bad& c : cases) {
        const GlobalMarkedEventsFile f = decode_global_marked_events(c.bytes);
        EXPECT_FALSE(f.ok) << c.name;
        EXPECT_FALSE(f.error.empty()) << c.name;
        // A refused file hands back no partial values, even when its header was readable.
        EXPECT_TRUE(f.values.empty()) << c.name;
    }
    // A missing file says which.
    const GlobalMarkedEventsFile f = read_global_marked_events("/nonexistent/m.gme");
    EXPECT_FALSE(f.ok);
    // The decoder sees only bytes, so the path has to be put into the message by the function that
    // opens the file.
    EXPECT_NE(f.error.find("/nonexistent/m.gme"), std::string::npos);
}

}  // namespace
}  // namespace vekt
