#pragma once
// The view's background behind the traces and the scenes, from the background corner's values:
// off (the plain black clear), or a vertical gradient from a top colour to a bottom colour.
//
// The top colour is the intensity added to each of the three colour values (red, green, blue,
// each 0 .. 1), limited to 0 .. 1; the bottom colour is the top colour darkened by the gradient
// (bottom = top (1 - gradient)). The corner button's four modes:
//   0  off;
//   1  the gradient, faded in: while the fade runs its colours are scaled by 1 - fade / 36, the
//      fade value dropping from 36 by 2 a frame;
//   2  one flat colour, the top colour;
//   3  the light background (drawn under dark text): the top colour is 1 - intensity + each
//      colour value, limited to 0 .. 1, and the bottom darkened by the gradient as in mode 1.
#include <array>
#include <cstdint>

namespace vekt {

struct BackgroundSettings {
    std::int32_t mode = 0;  // `which_3d_bkgd_enabled`, 0 .. 3
    double intensity = 0.3, red = 0, green = 0, blue = 0, gradient = 0.2;
    bool fading = false;        // `which_3d_bkgd_enabled_first`
    std::int32_t fade_value = 0;  // `which_3d_bkgd_intensity_first_val`, 36 down to 2
};

struct BackgroundDraw {
    bool on = false;
    std::array<float, 4> top{0, 0, 0, 1}, bottom{0, 0, 0, 1};  // RGBA at the view's top and bottom edges
};

BackgroundDraw background_draw(const BackgroundSettings& s);

}  // namespace vekt
