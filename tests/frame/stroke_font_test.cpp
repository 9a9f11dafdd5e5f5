/*
 * Checks a font stored as one flat integer array plus a table of start offsets, and the two maps
 * that turn text into glyph numbers. A glyph number picks an offset, and the record found there
 * gives the strokes to draw. Glyph 0 is the letter A and also the fallback for unmapped
 * characters, so a caption with a missing glyph would show an A. The caption check relies on that
 * to find characters the drawing map lacks.
 */
#include <gtest/gtest.h>

#include <string>

#include "frame/panel_widgets.h"
#include "frame/settings_menu_cells.h"
#include "frame/stroke_font.h"
#include "frame/stroke_text.h"

namespace vekt {
namespace {

TEST(StrokeFont, RecordsAreConsistentAndTheLetterAIsAsDefined) {
    StrokeFont f;
    create_font_array(f);
    EXPECT_EQ(f.font_array_data.size(), 2269u);
    EXPECT_EQ(f.font_jump[0], 0);
    // A record is a stroke count, one point count per stroke, then the x, y pairs. Here 2 strokes
    // of 6 and 2 points give 1 + 2 + 2 * 8 = 19 numbers, the last two points being the crossbar.
    const std::vector<std::int32_t> a = {2, 6, 2, 0, 0, 2, 15, 6, 30, 10, 30, 14, 15, 16, 0, 14, 15, 2, 15};
    EXPECT_EQ(std::vector<std::int32_t>(f.font_array_data.begin(), f.font_array_data.begin() + 19), a);
    // Walking each record from its start lands on the next record's start.
    for (int g = 0; g < font_glyph_count; ++g) {
        SCOPED_TRACE(g);
        const std::int32_t* r = f.font_array_data.data() + f.font_jump[g];
        const int n = r[0];
        int points = 0;
        for (int s = 0; s < n; ++s) {
            // A stroke needs two points to make a line.
            EXPECT_GE(r[1 + s], 2);
            points += r[1 + s];
        }
        const std::int64_t next = f.font_jump[g] + 1 + n + 2 * points;
        // The last glyph has no successor, so its record must end exactly at the end of the array.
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
    // The literal is split so that the hex escape does not swallow the final 1. Each two-byte
    // UTF-8 character gives one glyph.
    EXPECT_EQ(text_to_glyphs("12\xC2\xB0 \xC2\xB1" "1"), (std::vector<std::int32_t>{27, 28, 74, 82, 80, 27}));
}

// Drawn text keeps the stored labels' map and adds the punctuation the font draws beyond it.
TEST(StrokeFont, DrawnTextShowsThePunctuationTheFontHas) {
    EXPECT_EQ(text_to_drawn_glyphs("a?b*<>_';|A"),
              (std::vector<std::int32_t>{36, 76, 37, 77, 83, 84, 85, 86, 87, 88, 0}));
    EXPECT_EQ(text_to_drawn_glyphs("x;\xC2\xB0'\xC2\xB1?"), (std::vector<std::int32_t>{59, 87, 74, 86, 80, 76}));
    // The stored labels' map is unchanged.
    EXPECT_EQ(text_to_glyphs("?;'"), (std::vector<std::int32_t>{0, 0, 0}));
}

// Every help line and panel caption the view draws comes out as its own characters: none falls
// back to the glyph of A.
TEST(StrokeFont, EveryCaptionTheViewDrawsHasItsGlyphs) {
    const auto check = [](const std::string& where, const char* text) {
        if (text == nullptr) return;
        const std::string t(text);
        const std::vector<std::int32_t> g = text_to_drawn_glyphs(t);
        std::size_t k = 0;
        for (std::size_t i = 0; i < t.size(); ++i, ++k) {
            // A 0xC2 byte leads a two-byte character that yields one glyph, so i moves on to its
            // second byte while k stays in step with the glyphs.
            if (static_cast<unsigned char>(t[i]) == 0xC2) ++i;
            // A real A is glyph 0 as well, so it must not count as a fallback.
            if (t[i] != 'A' && g[k] == 0) ADD_FAILURE() << where << ": '" << t[i] << "' in \"" << t << "\"";
        }
    };
    int k = 0;
    for (const MenuCell* c : settings_menu_cells()) check("menu cell " + std::to_string(k++), c->caption);
    for (int i = 0; i < ring_items; ++i) check("ring item " + std::to_string(i), ring_item_caption(i));
    for (int i = 1; i <= panel_widget_count; ++i) check("panel widget " + std::to_string(i), panel_widget(i).caption);
    k = 0;
    for (const CornerCell& c : corner_cells()) check("corner cell " + std::to_string(k++), c.caption);
}

}  // namespace
}  // namespace vekt
