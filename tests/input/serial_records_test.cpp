// The serial logger's lines: decoding of either letter case, the byte-swapped acceleration, the
// "Velostrum" layout, rejected lines, and the joining of lines split across reads.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "fixtures/serial_lines.h"
#include "input/serial_records.h"

namespace vekt::testing {
namespace {

// Expected acceleration for a standard line: the raw word loses its low four bits by division
// toward zero, then scales by 0.012. 165 gives 10 and so 0.12, while -1 gives zero, where an
// arithmetic shift would give -1.
double acc_g(std::int32_t raw) { return std::trunc(raw / 16.0) * 0.012; }

struct LineCase {
    const char* what;
    SerialLineValues v;
};

TEST(SerialRecords, EitherLetterCaseDecodesToTheValuesWritten) {
    // Each row gives the temperature, three acceleration words, three magnetometer words and
    // whether to write lower-case letters. The temperature is a single hexadecimal digit, so 15 is
    // its largest value.
    const LineCase cases[] = {
        {"upper", {3, {165, -2000, 16384}, {450, -300, 980}, false}},
        {"lower", {3, {165, -2000, 16384}, {450, -300, 980}, true}},
        {"extremes", {15, {-32768, 32767, -1}, {-32768, 32767, 0}, true}},
        {"letters in every field", {10, {0x7ABC, -0x1DEF, 0x0F0F}, {0x2BCD, -0x3EFA, 0x1AFE}, true}},
    };
    for (const LineCase& c : cases) {
        const std::string line = serial_line(c.v);
        // One temperature digit plus six fields of four digits.
        ASSERT_EQ(line.size(), 25u) << c.what;
        const auto s = decode_serial_line(line, false);
        ASSERT_TRUE(s.has_value()) << c.what << " " << line;
        EXPECT_EQ(s->temperature, c.v.temperature) << c.what;
        for (int a = 0; a < 3; ++a) EXPECT_DOUBLE_EQ(s->acc[a], acc_g(c.v.acc[a])) << c.what << " axis " << a;
        EXPECT_DOUBLE_EQ(s->mag[0], c.v.mag[0] / 1100.0) << c.what;
        EXPECT_DOUBLE_EQ(s->mag[1], c.v.mag[1] / 1100.0) << c.what;
        EXPECT_DOUBLE_EQ(s->mag[2], c.v.mag[2] / 980.0) << c.what;
        EXPECT_TRUE(s->correctable);
    }
}

TEST(SerialRecords, AccelerationFieldsCarryTheirLowByteFirst) {
    // Adjacent literals join into one string, split here by field. In the acceleration fields
    // "A500" means 0x00A5 and "0080" means 0x8000, while the magnetometer field "0010" is read as
    // it stands.
    const std::string line = "1A500" "0080" "FFFF" "0010" "FFF0" "7FFF" "tail ignored";
    const auto s = decode_serial_line(line, false);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(serial_field(line, 0), 0x00A5);
    EXPECT_EQ(serial_field(line, 1), -32768);  // 0x8000
    EXPECT_EQ(serial_field(line, 2), -1);
    EXPECT_EQ(serial_field(line, 3), 0x0010);
    EXPECT_EQ(serial_field(line, 4), -16);
    EXPECT_DOUBLE_EQ(s->acc[0], 10 * 0.012);     // 165 div 16
    EXPECT_DOUBLE_EQ(s->acc[1], -2048 * 0.012);
    EXPECT_DOUBLE_EQ(s->acc[2], 0.0);            // -1 div 16 is 0 toward zero
    // Field 4 feeds the third magnetometer axis, so the line carries these words in the order X,
    // Z, Y, although the decoded array is in axis order.
    EXPECT_DOUBLE_EQ(s->mag[2], -16 / 980.0);
}

TEST(SerialRecords, VelostrumFieldsReplaceTheFirstSix) {
    // The two halves differ in every value and in letter case, so a field taken from the wrong
    // half shows up.
    SerialLineValues first{2, {100, 200, 300}, {1, 2, 3}, false};
    SerialLineValues second{0, {16384, -8192, 4096}, {1638, -3277, 800}, true};
    const std::string line = velostrum_line(first, second);
    // The standard 25 characters plus six more fields of four; the second half has no temperature
    // digit of its own, which is why the temperature 2 of the first half is expected. One
    // character less must be refused.
    ASSERT_EQ(line.size(), 49u);
    EXPECT_FALSE(decode_serial_line(line.substr(0, 48), true).has_value());
    const auto s = decode_serial_line(line, true);
    ASSERT_TRUE(s.has_value());
    EXPECT_FALSE(s->correctable);
    EXPECT_EQ(s->temperature, 2);
    for (int a = 0; a < 3; ++a) EXPECT_DOUBLE_EQ(s->acc[a], second.acc[a] / 16384.0);
    for (int a = 0; a < 3; ++a) EXPECT_DOUBLE_EQ(s->mag[a], second.mag[a] / 1638.4);
    // The same line read as a standard one takes its first 25 characters.
    const auto plain = decode_serial_line(line, false);
    ASSERT_TRUE(plain.has_value());
    // 300 / 16 truncates to 18, so the first half's value, 18 * 0.012, is expected.
    EXPECT_DOUBLE_EQ(plain->acc[2], acc_g(300));
}

TEST(SerialRecords, ShortAndNonHexadecimalLinesAreRejected) {
    const std::string good = serial_line({1, {1, 2, 3}, {4, 5, 6}, false});
    struct Bad {
        const char* what;
        std::string line;
    };
    std::string with_g = good;
    // Each spoiled line keeps its 25 characters, so only the check of the characters can refuse
    // it. Index 24 is the last position that is checked.
    with_g[13] = 'g';
    std::string with_space = good;
    with_space[24] = ' ';
    std::string with_nul = good;
    // std::string keeps its length across a NUL, so the line still reaches the decoder whole.
    with_nul[5] = '\0';
    const Bad bad[] = {
        {"the start-up text of 24 characters", "001FFFA500D0B50005FFBDFF"},
        {"empty", ""},
        {"a g among the first 25", with_g},
        {"a space at the end of the layout", with_space},
        {"a NUL byte", with_nul},
        {"a sign", "-" + good.substr(1)},
    };
    for (const Bad& b : bad) EXPECT_FALSE(decode_serial_line(b.line, false).has_value()) << b.what;
    // Text after the 25th character is not examined in the standard layout.
    EXPECT_TRUE(decode_serial_line(good + "zz not hex beyond", false).has_value());
    EXPECT_FALSE(decode_serial_line(good, true).has_value());  // 25 characters are too few for "Velostrum"
}

// Feeds `stream` in pieces of the given sizes (cycled) and returns the lines handed on.
std::vector<std::string> split_in_pieces(SerialLineSplitter& sp, const std::string& stream, const std::vector<std::size_t>& pieces) {
    std::vector<std::string> out;
    // Building a std::string copies the characters, so the collected lines do not depend on the
    // view after the callback returns.
    const auto sink = [&](std::string_view l) { out.emplace_back(l); };
    std::size_t at = 0, k = 0;
    while (at < stream.size()) {
        // The last piece is clipped to what remains. Piece sizes must be above zero, or the loop
        // would not advance. An unfinished last line is left to the caller, since finish is not
        // called here.
        const std::size_t n = std::min(pieces[k++ % pieces.size()], stream.size() - at);
        sp.feed(stream.data() + at, n, sink);
        at += n;
    }
    return out;
}

TEST(SerialRecords, LinesSplitAcrossReadsArriveOnceEachInOrder) {
    std::vector<std::string> sent;
    std::string stream;
    for (int k = 0; k < 200; ++k) {
        sent.push_back(serial_line(serial_stream_values(k)));
        // Alternating line ends make a line take 26 or 27 bytes in the stream, and the carriage
        // return must not reach the sink.
        stream += sent.back() + (k % 2 ? "\r\n" : "\n");
    }
    // Pieces of 1 byte part the carriage return from the line feed; 26 and 27 match a whole line
    // with its end and then drift; the last entry delivers everything in one read.
    const std::vector<std::vector<std::size_t>> piecings = {{1}, {7}, {26}, {27}, {13, 40, 1, 3}, {stream.size()}};
    for (const auto& pieces : piecings) {
        SerialLineSplitter sp;
        const std::vector<std::string> got = split_in_pieces(sp, stream, pieces);
        EXPECT_EQ(got, sent) << "pieces of " << pieces.front();
        EXPECT_EQ(sp.counts().lines, 200);
        std::vector<std::string> rest;
        sp.finish([&](std::string_view l) { rest.emplace_back(l); });
        // The stream ends with a line end, so nothing may be left waiting.
        EXPECT_TRUE(rest.empty());
    }
}

TEST(SerialRecords, TheLastWaitingLineIsReadWhenTheStreamEnds) {
    const std::string a = serial_line(serial_stream_values(1)), b = serial_line(serial_stream_values(2));
    SerialLineSplitter sp;
    std::vector<std::string> got;
    const auto sink = [&](std::string_view l) { got.emplace_back(l); };
    const std::string stream = a + "\n" + b;  // 25 characters waiting without their end
    sp.feed(stream.data(), stream.size(), sink);
    ASSERT_EQ(got.size(), 1u);
    // Only finish can hand on the second line, as no line end ever arrives for it.
    sp.finish(sink);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1], b);
    sp.finish(sink);
    EXPECT_EQ(got.size(), 2u);  // never twice
}

TEST(SerialRecords, AMegabyteLineIsDroppedAndCountedAndTheNextLineDecodes) {
    const std::string good = serial_line(serial_stream_values(5));
    // Every character is a valid hexadecimal digit, so this line would decode if it were handed
    // on; its length alone must cause the drop.
    const std::string huge(1 << 20, 'A');
    // With 4096-byte pieces the long line spans many reads, while 2 MiB covers the whole stream in
    // a single one.
    for (const std::size_t piece : {std::size_t{4096}, std::size_t{1} << 21}) {
        SerialLineSplitter sp;
        const std::vector<std::string> got = split_in_pieces(sp, good + "\n" + huge + "\n" + good + "\n", {piece});
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0], good);
        EXPECT_EQ(got[1], good);
        EXPECT_EQ(sp.counts().overlong, 1);
        // The dropped line counts as overlong but not as a line.
        EXPECT_EQ(sp.counts().lines, 2);
    }
}

TEST(SerialRecords, GarbageNeverCrashesAndDecodesNothingFalse) {
    std::mt19937 g(7);
    // The distribution is over int because the standard does not allow character types here.
    std::uniform_int_distribution<int> byte(0, 255);
    std::string stream;
    for (int i = 0; i < 200000; ++i) stream.push_back(static_cast<char>(byte(g)));
    SerialLineSplitter sp;
    std::int64_t decoded = 0;
    sp.feed(stream.data(), stream.size(), [&](std::string_view l) { decoded += decode_serial_line(l, false).has_value(); });
    sp.finish([&](std::string_view l) { decoded += decode_serial_line(l, false).has_value(); });
    // Only 22 of the 256 byte values are hexadecimal digits, so 25 in a row has a chance of about
    // 2e-27 at a given place.
    EXPECT_EQ(decoded, 0);
    // A line feed turns up about once in 256 bytes, so the splitter does hand lines to the decoder
    // and the zero above is not empty of meaning.
    EXPECT_GT(sp.counts().lines, 0);
}

}  // namespace
}  // namespace vekt::testing
