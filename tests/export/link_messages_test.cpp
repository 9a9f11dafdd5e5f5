// The bytes sent to peers: header, records, limits and the marked-event pair, read back by a
// reader written here.
#include <gtest/gtest.h>

#include <cstring>

#include "export/link_messages.h"

namespace vekt::testing {
namespace {

// Puts the value together from single bytes, so the result does not depend on the byte order of
// the machine. The top byte is made unsigned before the shift, since shifting a set high bit into
// the sign of an int is not portable.
std::int32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// Runs from byte 7 down to byte 0, so the first byte in the message ends up lowest. memcpy then
// moves the bits into the double without a conversion of the value.
double le64(const std::vector<std::uint8_t>& b, std::size_t at) {
    std::uint64_t u = 0;
    for (int i = 7; i >= 0; --i) u = u << 8 | b[at + static_cast<std::size_t>(i)];
    double d;
    std::memcpy(&d, &u, 8);
    return d;
}

TEST(LinkMessages, SamplesAreSixteenBytesThenEightyPerRecord) {
    std::vector<std::uint8_t> m = pack_link_header({2, 5, 1, 0});
    const std::vector<LinkRecord> recs = {LinkRecord{999, 999, 999, 0.5, -1.25, 270.0, 0.125, 21.5, 1013.25, 3},
                                          LinkRecord{-1e300, 1, 2, 3, 4, 5, 6, 7, 8, -0.0}};
    pack_link_records(m, recs);
    ASSERT_EQ(m.size(), 16u + 2 * 80u);
    EXPECT_EQ(le32(m, 0), 2);
    EXPECT_EQ(le32(m, 4), 5);
    EXPECT_EQ(le32(m, 8), 1);
    EXPECT_EQ(le32(m, 12), 0);
    // Field k of record r starts at 16 + 80 * r + 8 * k; the last one starts at 16 + 80 + 72 = 168
    // and ends at 176, the size of the message.
    for (std::size_t r = 0; r < 2; ++r)
        for (std::size_t k = 0; k < 10; ++k) EXPECT_EQ(le64(m, 16 + 80 * r + 8 * k), recs[r][k]) << r << " " << k;
    const auto h = parse_link_header(m);
    ASSERT_TRUE(h.has_value());
    EXPECT_EQ(h->count, 2);
    const auto back = parse_link_records(std::span(m).subspan(16), 2);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, recs);
}

TEST(LinkMessages, ShortOrNegativeMessagesAreRefused) {
    // Packing takes a negative count as it is; the refusal is up to the parser.
    const std::vector<std::uint8_t> m = pack_link_header({-3, 0, 0, 0});
    EXPECT_FALSE(parse_link_header(m).has_value());
    EXPECT_FALSE(parse_link_header(std::span(m).first(15)).has_value());
    EXPECT_FALSE(parse_link_records(std::span(m), 1).has_value());
    EXPECT_FALSE(parse_link_records(std::span(m), -1).has_value());
    const std::int32_t limits[] = {10, 20};
    std::vector<std::uint8_t> l = pack_link_limits(limits);
    ASSERT_EQ(l.size(), 12u);
    EXPECT_EQ(le32(l, 0), 2);
    EXPECT_EQ(le32(l, 8), 20);
    EXPECT_EQ(*parse_link_limits(l), std::vector<std::int32_t>({10, 20}));
    EXPECT_FALSE(parse_link_limits(std::span(l).first(11)).has_value());
    // The count becomes 0x7FFFFFFF while the message still has 12 bytes. A needed length of 4 + 4
    // * count would overflow in 32 bits, so the check must not rely on such a product.
    l[0] = 0xFF, l[1] = 0xFF, l[2] = 0xFF, l[3] = 0x7F;
    EXPECT_FALSE(parse_link_limits(l).has_value());
}

TEST(LinkMessages, TheMarkedEventIsItsDigitAndAZero) {
    // 51 is the character code of '3', that is '0' + 3.
    EXPECT_EQ(marked_event_bytes(3), (std::array<std::uint8_t, 2>{51, 0}));
    EXPECT_EQ(marked_event_bytes(0), (std::array<std::uint8_t, 2>{'0', 0}));
}

}  // namespace
}  // namespace vekt::testing
