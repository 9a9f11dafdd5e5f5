#pragma once
// Walks the strokes of a text in the stroke font, for the renderers that draw it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "frame/stroke_font.h"

namespace vekt {

// Text heights in the view are scene units (the view is 3 units high), so a text shrinks with
// the view: the common 0.05-unit text is 14 device pixels on a view 840 pixels high but 8 on a
// 1366 x 768 screen's. The texts that stand free (not inside a cell of their own) keep a cap
// height of at least 12 device pixels: `readable_text_height` is the height to draw a text meant
// to be `height` units high, and `readable_text_scale` the factor of the common text, which
// spaces the lines of such texts to match.
inline constexpr double readable_text_pixels = 12.0;
inline constexpr double common_text_height = 0.05;
inline double readable_text_height(double height, int view_height_px) {
    return std::max(height, readable_text_pixels * 3.0 / std::max(view_height_px, 1));
}
inline double readable_text_scale(int view_height_px) {
    return readable_text_height(common_text_height, view_height_px) / common_text_height;
}

// Glyph indexes of a text as drawn: as text_to_glyphs, and ? * < > _ ' ; | with their own glyphs.
std::vector<std::int32_t> text_to_drawn_glyphs(std::string_view text);

// Calls `segment(x0, y0, x1, y1)` for every line of every stroke of `text`, the first glyph at
// (x, y), `kx` scene units per font unit across and `ky` up (narrowed glyphs have kx < ky), the
// glyphs `advance` scene units apart.
template <class Segment>
void for_each_stroke_segment(const StrokeFont& font, std::string_view text, double x, double y, double kx,
                             double ky, double advance, Segment&& segment) {
    const auto& data = font.font_array_data;
    for (std::int32_t g : text_to_drawn_glyphs(text)) {
        const std::int32_t* r = data.data() + font.font_jump[static_cast<std::size_t>(g)];
        const int n = r[0];
        const std::int32_t* pts = r + 1 + n;
        for (int st = 0; st < n; ++st) {
            const int np = r[1 + st];
            for (int p = 0; p + 1 < np; ++p)
                segment(x + pts[2 * p] * kx, y + pts[2 * p + 1] * ky, x + pts[2 * p + 2] * kx, y + pts[2 * p + 3] * ky);
            pts += 2 * np;
        }
        x += advance;
    }
}

// The same with glyphs as wide as they are high: `k` scene units per font unit.
template <class Segment>
void for_each_stroke_segment(const StrokeFont& font, std::string_view text, double x, double y, double k,
                             double advance, Segment&& segment) {
    for_each_stroke_segment(font, text, x, y, k, k, advance, std::forward<Segment>(segment));
}

}  // namespace vekt
