/*
 * Checks that the stroke font's flat table of glyph records is consistent and that characters
 * reach the right glyph index. The first test builds the table and steps through it by its start
 * offsets, since a wrong count in one record would shift the reading of what follows. The second
 * checks the mapping code by code, then on whole UTF-8 text.
 */
#include <gtest/gtest.h>

#include "view/stroke_font.h"

namespace vekt {
namespace {

TEST(StrokeFont, RecordsAreConsistentAndTheLetterAIsAsDefined) {
    StrokeFont f;
    create_font_array(f);
    EXPECT_EQ(f.font_array_data.size(), 2269u);
    EXPECT_EQ(f.font_jump[0], 0);
    // Two strokes of 6 and 2 points, then the points as x, y pairs: 1 + 2 + 2 * 8 = 19 numbers.
    const std::vector<std::int32_t> a = {2, 6, 2, 0, 0, 2, 15, 6, 30, 10, 30, 14, 15, 16, 0, 14, 15, 2, 15};
    EXPECT_EQ(std::vector<std::int32_t>(f.font_array_data.begin(), f.font_array_data.begin() + 19), a);
    // Walking each record from its start lands on the next record's start.
    for (int g = 0; g < font_glyph_count; ++g) {
        SCOPED_TRACE(g);
        const std::int32_t* r = f.font_array_data.data() + f.font_jump[g];
        const int n = r[0];
        int points = 0;
        for (int s = 0; s < n; ++s) {
            EXPECT_GE(r[1 + s], 2);
            points += r[1 + s];
        }
        const std::int64_t next = f.font_jump[g] + 1 + n + 2 * points;
        const std::int64_t expected = g + 1 < font_glyph_count ? f.font_jump[g + 1] : std::int64_t(f.font_array_data.size());
        EXPECT_EQ(next, expected);
        for (int k = 0; k < 2 * points; k += 2) {
            EXPECT_GE(r[1 + n + k], 0);
            EXPECT_LE(r[1 + n + k], 16);
            EXPECT_GE(r[2 + n + k], -9);
            EXPECT_LE(r[2 + n + k], 32);
        }
    }
    EXPECT_EQ(f.font_array_data[f.font_jump[font_space_glyph]], 0);  // space draws nothing
}

TEST(StrokeFont, CharacterMapping) {
    struct Case {
        int code;
        std::int32_t glyph;
    } cases[] = {{'A', 0}, {'Z', 25}, {'0', 26}, {'9', 35}, {'a', 36}, {'z', 61}, {'.', 62}, {',', 63},
                 {'%', 64}, {':', 65}, {'+', 66}, {'-', 67}, {'~', 68}, {'/', 69}, {255, 70}, {'(', 71},
                 {')', 72}, {'=', 73}, {248, 74}, {'!', 75}, {'#', 78}, {'"', 79}, {241, 80}, {'&', 81},
                 {' ', 82}, {'?', 0}, {'*', 0}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(form1_convert_ascii_to_font(c.code), c.glyph);
    }
    // The literal is split because \xB1 followed directly by 1 would be read as one longer hex
    // escape. Each two-byte sign becomes one glyph.
    EXPECT_EQ(text_to_glyphs("12\xC2\xB0 \xC2\xB1" "1"), (std::vector<std::int32_t>{27, 28, 74, 82, 80, 27}));
}

}  // namespace
}  // namespace vekt
