/*
 * Turns the background settings into the two edge colours of a vertical gradient; a mode outside 1
 * to 3 returns the default, switched-off result.
 */
#include "frame/background.h"

#include <algorithm>

namespace vekt {

BackgroundDraw background_draw(const BackgroundSettings& s) {
    BackgroundDraw d;
    if (s.mode < 1 || s.mode > 3) return d;
    d.on = true;
    const double base = s.mode == 3 ? 1.0 - s.intensity : s.intensity;
    const double colour[3] = {s.red, s.green, s.blue};
    // In mode 1 a running fade at value 18 halves the colours; modes 2 and 3 ignore it.
    const double fade = s.mode == 1 && s.fading ? std::clamp(1.0 - s.fade_value / 36.0, 0.0, 1.0) : 1.0;
    const double dark = s.mode == 2 ? 1.0 : 1.0 - std::clamp(s.gradient, 0.0, 1.0);
    for (int k = 0; k < 3; ++k) {
        const double top = std::clamp(base + colour[k], 0.0, 1.0) * fade;
        d.top[static_cast<std::size_t>(k)] = static_cast<float>(top);
        d.bottom[static_cast<std::size_t>(k)] = static_cast<float>(top * dark);
    }
    return d;
}

}  // namespace vekt
