#pragma once
// The scene of a visualisation slot as far as the view draws it: its three axes from the slot's
// centre, `size` scene units long, turned by the slot's orientation matrix (column-major, applied
// as the model transform), so the slot shows how it is turned; and the points of a track scene in
// the same transform.
#include "frame/render_state.h"
#include "frame/stroke_font.h"
#include "frame/track_scene_draw.h"
#include "frame/visualisation.h"

namespace vekt {

// Axis colours: x red, y green, z blue (RGB, 0..1).
inline constexpr float slot_axis_colours[3][3] = {{1.f, 0.25f, 0.25f}, {0.25f, 1.f, 0.25f}, {0.3f, 0.5f, 1.f}};

void draw_slot_axes(const Visualisation& v);

// A track scene of slot v: scene point (x, y, z) lands at the slot's centre plus size times the
// turned point. The overlay's fixes are drawn over the track, the texts (in `font`) last.
void draw_track_scene(const Visualisation& v, const TrackSceneDraw& d, const StrokeFont* font);

// The orientation scene at its place in a view of W x H pixels (H / 3 pixels a scene unit, the
// origin at the view's centre): the board's hidden faces tested away, the rings over it.
void draw_orientation_scene(const OrientationSceneDraw& d, int W, int H);
// The scene point of the orientation scene's centre.
inline double orientation_scene_centre_x(double horiz, int W, int H) { return (2 * horiz - 1) * 1.5 * W / (H > 0 ? H : 1); }
inline double orientation_scene_centre_y(double vert) { return (1 - 2 * vert) * 1.5; }

}  // namespace vekt
