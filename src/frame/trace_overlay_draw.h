#pragma once
// What the frame draws over the in-view traces besides the traces themselves: the vertical
// strips (marked events, GPS fixes, turning points, temporary marks), the trace captions, the
// value boxes read at the white lines and the time texts of the white lines. x values are in
// trace units (the visible window spans -2 .. +2), y values in view units.
#include <array>
#include <string>
#include <vector>

namespace vekt {

// One coloured vertical band from x0 to x1; RGBA of the top and the bottom vertices.
struct StripQuad {
    float x0 = 0, x1 = 0, y_top = 0, y_bottom = 0;
    std::array<float, 4> top{};
    std::array<float, 4> bottom{};
};

struct TraceCaptionDraw {
    std::string text;
    float y = 0;  // the trace's zero line, or the nearest line no other caption takes
    std::array<float, 4> colour{1, 1, 1, 1};
};

// One line of a value box: caption, the values at the left and right white lines.
struct ValueLineDraw {
    std::string caption;
    std::string left, right;
    std::array<float, 4> colour{1, 1, 1, 1};
};

struct TraceOverlayDraw {
    std::vector<StripQuad> strips;
    std::vector<TraceCaptionDraw> captions;
    std::vector<ValueLineDraw> values;
    std::string left_time, right_time, time_delta;
    std::array<float, 4> box_backdrop{0, 0, 0, 0.6f};
};

}  // namespace vekt
