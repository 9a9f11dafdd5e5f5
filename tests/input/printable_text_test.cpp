#include "input/printable_text.h"

#include <gtest/gtest.h>

#include <string>

namespace vekt {
namespace {

TEST(PrintableText, KeepsTextAndEscapesEverythingElse) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"plain text, 123 ~!", "plain text, 123 ~!"},
        {"two\nlines\r\n", "two\nlines\r\n"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"\x01\x9f\x07", "\\x01\\x9F\\x07"},
        {"\x7f", "\\x7F"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x90\xa2", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x90\xa2"},  // é, €, a turtle
        {"\xc3", "\\xC3"},                     // cut sequence
        {"\xc3(", "\\xC3("},                   // broken continuation
        {"\xc0\xaf", "\\xC0\\xAF"},            // overlong '/'
        {"\xe0\x80\xaf", "\\xE0\\x80\\xAF"},   // overlong, three bytes
        {"\xed\xa0\x80", "\\xED\\xA0\\x80"},   // a surrogate
        {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // above U+10FFFF
        {"\xc2\x85", "\\xC2\\x85"},            // C1 control (next line)
    };
    for (const Case& c : cases) EXPECT_EQ(printable_text(c.in), c.out) << c.out;
}

TEST(PrintableText, RawBytesKeepOnlyAscii) {
    EXPECT_EQ(printable_bytes("SWA"), "SWA");
    EXPECT_EQ(printable_bytes("\xc4\xa2\x01"), "\\xC4\\xA2\\x01");  // valid UTF-8 is still escaped
    EXPECT_EQ(printable_bytes(std::string("\0 ~", 3)), "\\x00 ~");
}

}  // namespace
}  // namespace vekt
