#pragma once
// The drags of a visualisation slot on plain values: the tilt/turn and spin angles that follow
// the pointer, the trackball turn of the slot's orientation matrix, moving the slot to the
// pointer, and the camera sliders of a right drag.
//
// Pointer positions of a drag are pixels relative to the slot's centre with y upward. Angles are
// degrees, 0.25 degree a pixel. The invariant kept over a whole drag: shown angle = base angle +
// (press position - drag position) x 0.25, so the release, which adds that difference to the base,
// leaves the base equal to what was shown.
#include <cstdint>

#include "channels/quaternion.h"
#include "frame/visualisation.h"

namespace vekt {

// The drag state of the view as a whole (one drag at a time).
struct SlotDragState {
    Vec3f ab_start{0.f, 0.f, 1.f};  // trackball point at the press
    Vec3f ab_curr{0.f, 0.f, 1.f};   // trackball point now
    Mat4 ab_next = identity_mat4;   // the turn from ab_start to ab_curr
    Mat4 ab_last = identity_mat4;   // identities a reset or a bake gives back to the slot
    Mat4 ab_quat = identity_mat4;
    bool active = false;     // a left press on the view with a slot engaged started a drag
    bool on_handle = false;  // ...on the engaged slot's selection handle: it moves the slot
    bool rotated = false;    // the drag turned the engaged slot's orientation matrix
    // The second trackball: a Ctrl drag of a rotation-correction slot turns its correction.
    Vec3f ab_start2{0.f, 0.f, 1.f};
    Vec3f ab_curr2{0.f, 0.f, 1.f};
    Mat4 ab_next2 = identity_mat4;
    // Camera sliders, 0..100 (50 at start), moved by right drags.
    std::int32_t opengl_vert = 50;
    std::int32_t opengl_horiz2 = 50;
};

// Lowest tilt of a kind: a dead-reckoned track may be looked at from below.
double tilt_floor(VisKind kind);

// Trackball radius in pixels: size x (H div 3) x the kind's radius factor.
double trackball_radius(const Visualisation& v, int H);

// Pins the tilt to [floor, 0] and wraps the turn into [0, 360], the bases with them. At a pin the
// press point moves to where the pointer is, so a move back tilts at once from the pin.
void pin_tilt_and_wrap_turn(VisOrientation& o, double floor);

// The press of a drag at (dx, dy): press and drag positions, shown angles from the bases (pinned
// and wrapped), mode 2 (spin) with `spin` else mode 1 (tilt/turn).
void start_angle_drag(VisOrientation& o, double dx, double dy, bool spin, double floor);
// A move of the drag to (dx, dy) in the slot's mode.
void move_angle_drag(VisOrientation& o, double dx, double dy, double floor);
// The release: the bases take the dragged angles and the mode ends.
void commit_angle_drag(VisOrientation& o);
// A linked slot takes the engaged slot's drag positions and angles (all of them in tilt/turn
// mode, the spin values in spin mode).
void copy_angle_drag(VisOrientation& to, const VisOrientation& from);

// The turn from the press point to the current point as the 3x3 part of `ab_next`, and the slot's
// orientation = that turn applied after the orientation at the press (column-major: ab_next x
// rotation_at_press, which is the toolkit's `quatnext(rotation, rotation_at_press, ab_next)`).
void trackball_turn(const Vec3f& ab_start, const Vec3f& ab_curr, Mat4& ab_next);
void turn_from_press(VisOrientation& o, const Mat4& ab_next);

// The slot's centre at the pointer (px, py) in a W x H view.
void move_slot_to(VisCore& v, int px, int py, int W, int H);

// A right drag by (ddx, ddy) pixels since the last move: vertical slider -(ddy div 5), horizontal
// +(ddx div 5), both kept in 0..100.
void camera_drag(SlotDragState& d, int ddx, int ddy);

}  // namespace vekt
