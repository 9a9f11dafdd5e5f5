#pragma once
// What the view draws of the track scenes (GPS track, dead-reckoned track, centripetal track) and
// of the dead-reckoned track's two number panels (step table, start position). The panels' boxes
// are laid out here once, so the drawing and the press test agree on where a box lies.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frame/cell_scale.h"

namespace vekt {

// A slot's points in its own scene units (-1 .. 1 across the slot), drawn moved, turned and scaled
// with the slot like its axes.
struct TrackPointsDraw {
    std::span<const double> points;  // x, y, z per point
    std::span<const float> colours;  // RGBA per point
    std::int32_t first = 0;          // first point drawn
    std::int32_t count = 0;          // points drawn from `first`
    float point_size = 2.f;          // pixels
    bool one_colour = false;         // `colours` holds one RGBA for every point
};

// A terrain mesh in the slot's scene units: three vertices (x, y, z) per triangle and one RGBA
// colour per vertex.
struct TrackMeshDraw {
    std::span<const double> vertices;
    std::span<const double> colours;
    bool depth_tested = false;  // a closed solid: hidden faces tested away (drawn in painter's order otherwise)
};

// The colour of a GPS track's shadow on the ground.
inline constexpr float gps_shadow_colour[4] = {0.45f, 0.45f, 0.45f, 1.f};

// Lines in the slot's scene units: `ends` holds 2 x `dims` coordinates per line (dims 2: drawn in
// the plane z = 0), `colours` two RGB or RGBA colours (`colour_dims` 3 or 4) per line; 3-colour
// lines take `alpha`. With `box` set the lines are -1 .. 1 in that box of the scene.
struct SceneBox {
    double x = 0, y = 0, hw = 1, hh = 1;  // centre, half width and height, scene units
};
struct TrackLinesDraw {
    std::span<const double> ends;
    std::span<const float> colours;
    std::int32_t count = 0;
    std::int32_t stride = 1;  // every n-th line from the first
    int dims = 3;
    int colour_dims = 4;
    float alpha = 1.f;
    float width = 1.f;
    SceneBox box;
    bool every_line = false;  // no thinning of long sets: each line is part of a drawing
};

// A graph of points in its box: x, y per point (-1 .. 1), RGBA per point, drawn as points or
// as a line strip in one colour.
struct TrackGraphDraw {
    std::span<const float> points;
    std::span<const float> colours;  // RGBA per point, or one RGBA for a strip
    std::int32_t first = 0, count = 0;
    bool strip = false;
    float size = 3.f;
    SceneBox box;
};

// Where a dead-reckoned track's height profile, error graph and speed plot stand beside the
// track's square.
inline constexpr SceneBox dr_profile_box{0.0, -1.35, 1.0, 0.25};
inline constexpr SceneBox dr_error_graph_box{0.0, 1.35, 1.0, 0.25};
inline constexpr SceneBox dr_speed_plot_box{1.5, 0.0, 0.4, 0.4};

// A text of a track scene in the stroke font, in the slot's scene units: the first glyph's
// baseline starts at (x, y, z), `height` scene units for the font's 30-unit glyph height. A flat
// text lies in the x-y plane; an upright one stands in the x-z plane, reading along x.
struct TrackText {
    std::string text;
    double x = 0, y = 0, z = 0;
    double height = 0.08;
    bool upright = false;
    std::array<float, 4> colour{1.f, 1.f, 1.f, 1.f};
};
// Scene units across a text of `height`: the glyphs stand 21 font units apart.
inline double track_text_width(std::string_view text, double height) {
    return static_cast<double>(text.size()) * 21.0 * height / 30.0;
}

struct TrackSceneDraw {
    bool shown = false;
    TrackMeshDraw terrain;    // the elevation grid under a GPS track
    TrackPointsDraw shadow;   // a GPS track flattened onto the ground
    TrackPointsDraw track;    // the track's own points
    TrackPointsDraw overlay;  // the GPS fixes over a dead-reckoned track
    TrackLinesDraw curtain;   // from each point to its foot
    TrackLinesDraw profile;   // the height profile's bars
    TrackLinesDraw hairs;     // the correction hairs
    TrackGraphDraw error_bearing, error_range;  // the error graph's two series
    TrackGraphDraw speed_plot;
    std::vector<TrackText> texts;  // labels of the axes, graphs and annotations
};

// A frame draws at most this many points of one track: a longer one every n-th point, n the
// stride below, from its first point on.
inline constexpr std::int64_t track_points_drawn_max = 20000;
inline std::int64_t track_points_stride(std::int64_t count) {
    return count <= track_points_drawn_max ? 1 : (count + track_points_drawn_max - 1) / track_points_drawn_max;
}

// The number panels of the view: the two of a dead-reckoned track and the 1D/2D histogram's limits.
enum class DrPanelKind { StepTable, StartPosition, HistLimits };

struct DrPanelBox {
    std::int32_t box = 0;  // 1-based, as the panel counts its boxes
    std::string caption;   // the box's caption, left of it
    double x = 0, y = 0;   // centre, scene units
    double hw = 0, hh = 0; // half width and height
};

// The boxes of a panel standing at (x, y): the step table offers the threshold and coefficient of
// all data (boxes 1, 2), or, when the track steps by marked-event values, those of values 1 .. 9
// (boxes 1 .. 18, threshold then coefficient of each value); the start position its longitude,
// latitude and altitude (boxes 1 .. 3); the histogram's limits its x and y minimum and maximum
// (boxes 1 .. 4), x and y bins (5, 6) and x and y bin widths (7, 8).
std::vector<DrPanelBox> dr_panel_boxes(DrPanelKind kind, bool by_marked_events, double x, double y);

// The panel's texts, layout units: its title, the boxes' captions and the values in the boxes.
inline constexpr double dr_panel_title_height = 0.04, dr_panel_caption_height = 0.035, dr_panel_value_height = 0.028;
// The title's baseline stands this far above the panel's place, the backdrop's top edge
// `dr_panel_backdrop_top` above it, and the backdrop reaches `dr_panel_margin` round the boxes.
inline constexpr double dr_panel_title_rise = 0.07, dr_panel_backdrop_top = 0.13, dr_panel_margin = 0.03;

// The boxes above are the panel's layout; it is drawn and hit through this frame on a W x H view:
// grown about its place until its values stand readable (as far as the view holds it), and
// brought back inside the view where growing would take it past an edge.
CellFrame dr_panel_frame(DrPanelKind kind, bool by_marked_events, double x, double y, int W, int H);

// The boxes as drawn on a W x H view (centres and half sizes in scene units).
std::vector<DrPanelBox> dr_panel_drawn_boxes(DrPanelKind kind, bool by_marked_events, double x, double y, int W, int H);

// The box of the panel drawn at scene point (sx, sy) on a W x H view, or 0.
std::int32_t dr_panel_box_at(DrPanelKind kind, bool by_marked_events, double x, double y, int W, int H, double sx,
                             double sy);

struct DrPanelDraw {
    bool open = false;
    DrPanelKind kind = DrPanelKind::StepTable;
    bool by_marked_events = false;
    double x = 0, y = 0;               // where the panel stands
    std::int32_t selected = 0;         // the box being typed into, 0 none
    std::vector<std::string> values;   // the value shown in each box, box 1 first
    std::string typed;                 // the text typed into the selected box so far
};

}  // namespace vekt
