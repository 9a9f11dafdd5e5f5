#pragma once
// Walks the strokes of a text in the stroke font, for the renderers that draw it.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "view/stroke_font.h"

namespace vekt {

// Glyph indexes of a text as drawn: as text_to_glyphs, and ? * < > _ ' ; | with their own glyphs.
std::vector<std::int32_t> text_to_drawn_glyphs(std::string_view text);

// Calls `segment(x0, y0, x1, y1)` for every line of every stroke of `text`, the first glyph at
// (x, y), `k` scene units per font unit and the glyphs `advance` scene units apart.
template <class Segment>
void for_each_stroke_segment(const StrokeFont& font, std::string_view text, double x, double y, double k,
                             double advance, Segment&& segment) {
    const auto& data = font.font_array_data;
    for (std::int32_t g : text_to_drawn_glyphs(text)) {
        const std::int32_t* r = data.data() + font.font_jump[static_cast<std::size_t>(g)];
        const int n = r[0];
        const std::int32_t* pts = r + 1 + n;
        for (int st = 0; st < n; ++st) {
            const int np = r[1 + st];
            for (int p = 0; p + 1 < np; ++p)
                segment(x + pts[2 * p] * k, y + pts[2 * p + 1] * k, x + pts[2 * p + 2] * k, y + pts[2 * p + 3] * k);
            pts += 2 * np;
        }
        x += advance;
    }
}

}  // namespace vekt
