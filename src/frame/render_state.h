#pragma once
// Everything one frame is drawn from. The renderer reads nothing else: the frame request fills a
// RenderState from the workbench, so the same renderer draws on screen, into an image and in a
// headless test.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "frame/background.h"
#include "frame/column_min_max.h"
#include "frame/panel_state.h"
#include "frame/settings_menu_cells.h"
#include "frame/stroke_font.h"
#include "frame/trace_overlay_draw.h"
#include "frame/track_scene_draw.h"
#include "frame/visualisation.h"

namespace vekt {

using Rgba = std::array<float, 4>;

// x of sample i of the visible window L..R, in trace units (the window spans -2 .. +2).
inline double trace_x(std::int64_t i, std::int64_t L, std::int64_t R) {
    return ((static_cast<double>(i - L) * 2.0) / static_cast<double>(R - L + 1) - 1.0) * 2.0;
}

// One trace of the visible window. A value v is drawn at
//   y = (offset * 3 - 1.5) + (v - baseline) * amplitude * scale   (the second term negated when inverted).
struct TraceDraw {
    const float* y = nullptr;  // plane of the trace feed, indexed by sample of the split
    std::int64_t count = 0;    // samples available in the plane
    const MinMaxPyramid* summary = nullptr;  // the plane's min/max pyramid, when it has one
    float amplitude = 1.f, scale = 1.f, offset = 0.5f, baseline = 0.f;
    bool invert = false;
    Rgba colour{1, 1, 1, 1};
};

// A bookmark with its range in samples of the loaded split (clipped by the renderer).
struct BookmarkDraw {
    std::int64_t first = 0, last = 0;
    Rgba colour{1, 1, 1, 0.3f};
    std::string tag{};  // written above the band when `bookmark_tags` is set
};

// A horizontal line across the trace columns at scene height y.
struct HorizLineDraw {
    float y = 0;
    Rgba colour{1, 1, 1, 1};
};

struct NavigatorDraw {
    bool enabled = false;
    std::int32_t number_of_files = 1;  // the file offers 2n - 1 splits
    std::int32_t selected = 0;         // 0-based
    std::int32_t loaded = 0;           // 0-based split in memory
    std::int32_t hovered = -1;
    bool load_ready = false, cancel_ready = false, left_tri_ready = false, right_tri_ready = false;
    std::string start_text;
    std::span<const std::int32_t> bookmark_hist;       // 400 bins over the selected split
    std::span<const std::int32_t> marked_events_hist;  // 400 bins
    bool audio_triggers_present = false;
    std::span<const std::int32_t> audio_triggers_hist;  // 400 bins: ticks under the navigator
};

// The in-view audio strip (scene x of the strip from -2 to 2 over 4 / aspect, y around 0).
struct AudioStripDraw {
    bool open = false;
    float left_marker = -1.0f, right_marker = 1.0f;  // play markers, strip x
    float window_left = -2.0f, window_right = 2.0f;  // the shown part of the sound, strip x of the file
    float fill_alpha = 0.1f;                         // the white-line fill strength / 100
    std::span<const float> waveform;                 // x, y pairs of the shown file (x -2 to 2)
};

// The network demonstration: the points of the cube [-1, 1)^3 seen along z. Each point has a
// row of `links_per_point` target slots of which its `amount` are used; links are drawn while
// `links` is set, only those whose weight lies within [min_weight, max_weight].
struct NetworkDraw {
    bool shown = false;
    bool links = false;
    double min_weight = 0, max_weight = 1;
    int links_per_point = 0;
    std::span<const double> xyz;
    std::span<const std::int32_t> connections, amount;
    std::span<const double> weights;
};

// The orientation scene of the "QM Orientation / mag offsets" page when shown: the board and its
// arrow as triangles (x, y, z and RGBA per corner) and the rings as lines (two ends, two RGBA), in
// scene units around its centre, drawn over the slots. The centre lies `horiz` of the view's width
// from its left edge and `vert` of its height from its top.
struct OrientationSceneDraw {
    bool shown = false;
    double horiz = 0.75, vert = 0.45;
    std::vector<double> vertices, colours;
    std::vector<double> ring_ends;
    std::vector<float> ring_colours;
};

struct RenderState {
    int W = 1111, H = 500;  // view size in pixels
    AudioStripDraw audio_strip;
    NetworkDraw network;
    const StrokeFont* font = nullptr;
    BackgroundDraw background;  // drawn first, behind everything

    // In-view traces.
    bool show_traces = true;
    std::int32_t Left_extreme_value = 0, Right_extreme_value = 0, target_events = 0;
    std::int32_t values_slider_value = 0, values2_slider_value = 0;  // white lines, offsets from L
    float trace_left = 0.34f, trace_width = 1.202f;
    float white_lines_end1 = 0.2f, white_lines_end2 = -1.411f;
    float white_line_fill = 0.1f;  // alpha of the band between the white lines
    int line_thickness = 1;        // "2D trace line thickness", pixels
    float bookmarks_end1 = 0.25f, bookmarks_end2 = 0.35f;
    std::vector<TraceDraw> traces;
    std::vector<BookmarkDraw> bookmarks;
    // How the bookmark bands are drawn: the lines at their ends, their fill (twice as opaque when
    // enhanced) and their tags.
    bool bookmark_limit_lines = true, bookmark_fill = true, bookmark_enhance = false, bookmark_tags = false;
    std::vector<HorizLineDraw> horiz_lines;  // the two horizontal lines that have been placed
    TraceOverlayDraw trace_overlay;  // strips, captions, value boxes, white-line times

    NavigatorDraw navigator;
    bool bar_shown = true;               // the BUTTONS bar beside the traces
    std::array<std::uint8_t, 19> buttons{};
    // The band-height modes: their bar buttons are drawn lit while one is on.
    bool white_lines_mode = false, bookmarks_mode = false, marked_events_mode = false;
    // The trace-control cell (shown with the bar): lit while the trace controls are locked, and
    // beside it the name of the row the wheel chose, bright while that row's trace is on.
    bool trace_control_hovered = false, trace_control_locked = false;
    std::string trace_control_row;
    bool trace_control_row_on = false;

    std::span<const Visualisation> vis_slots;  // the live slots
    std::int32_t which_3d_engaged = 0;
    // The track scenes' points, one entry per live slot (not shown for the other kinds), and the
    // dead-reckoned track's open number panel.
    std::vector<TrackSceneDraw> track_scenes;
    DrPanelDraw dr_panel;
    OrientationSceneDraw orientation_scene;

    // The settings menu of the engaged slot, drawn from the cell table the hover test reads.
    bool menu_shown = false;
    MenuContext menu_context;  // its slot points into vis_slots
    MenuAnchor menu_anchor;
    std::int32_t menu_hovered = -1;  // index into settings_menu_cells()

    // The open control panel and the corner buttons, drawn from the widget table the hover test
    // reads.
    bool panel_open = false;
    Panel open_panel = Panel::MarkedEvents;
    PanelPages panel_pages;
    const PanelState* panels = nullptr;
    bool corners_shown = false;

    // The selector ring.
    bool ring_open = false;
    std::int32_t ring_hovered = -1;    // item, 0-based
    std::int32_t ring_previewed = -1;  // item, 0-based
    std::string help_line;

    bool read_pixels = false;
};

// What a frame hands back, and what the renderer keeps between frames of one GL context.
struct RenderOutputs {
    std::int32_t strip_counter = 0;
    std::vector<std::uint8_t> pixels;  // RGB, bottom row first, when read_pixels was set
    bool opengl_captured = false;

    // The trace layer: summarised traces are rasterised into this image (one texel per pixel
    // column and row) and drawn as one textured quad. A caller that draws many frames in the
    // same context sets keep_gl_objects so the texture is reused instead of made per frame.
    bool keep_gl_objects = false;
    std::uint32_t trace_texture = 0;
    int trace_texture_w = 0, trace_texture_h = 0;
    std::vector<std::uint32_t> trace_layer;  // RGBA8 texels, row 0 at scene y -1.5
};

// Geometry shared by the renderer and its tests (scene units; the view is 3 units high).
struct TraceGeometry {
    double aspect;      // W / H
    double tx_left;     // trace columns in trace-x units (-1.5 .. 1.5 across the view)
    double tx_span;
    // Scene x of trace x (-2 .. 2 across the visible window).
    double scene_x(double trace_x) const { return aspect * (tx_left + (trace_x + 2.0) / 4.0 * tx_span); }
};

inline TraceGeometry trace_geometry(const RenderState& s) {
    const double a = static_cast<double>(s.W) / static_cast<double>(s.H > 0 ? s.H : 1);
    const double left = static_cast<double>(s.trace_left - 0.167f - 1.333f);
    return {a, left, static_cast<double>(1.333f + s.trace_width)};
}

}  // namespace vekt
