#pragma once
// The vector stroke font of every text drawn in the view: 89 glyphs, each a few connected line
// strips on a grid about 16 units wide and 30 high (baseline at y = 0, descenders below).
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vekt {

inline constexpr int font_glyph_count = 89;
inline constexpr int font_space_glyph = 82;

struct StrokeFont {
    // Glyph records one after another: stroke count n, the point count of each of the n strokes,
    // then the x, y pairs of all points in stroke order.
    std::vector<std::int32_t> font_array_data;
    // Index of each glyph's record in font_array_data.
    std::array<std::int32_t, font_glyph_count> font_jump{};
};

void create_font_array(StrokeFont& font);

// Glyph index of a character code (single byte, code page 437 for the degree sign 248 and the
// plus-minus sign 241); unknown codes give glyph 0.
std::int32_t form1_convert_ascii_to_font(int code);

// Glyph indexes of a text. UTF-8 degree and plus-minus signs map to their glyphs.
std::vector<std::int32_t> text_to_glyphs(std::string_view text);

}  // namespace vekt
