/*
 * Turns pointer moves into slot angles, orientation, position and camera sliders. An angle drag
 * runs start, move, commit: the start stores the press point, each move works out the shown angle
 * afresh from the base angle and the press point, and the commit folds the difference into the
 * base. The trackball works likewise, always turning from the orientation at the press, so moves
 * don't pile up rounding errors.
 */
#include "vis/slot_drag.h"

#include <algorithm>
#include <cmath>

#include "vis/trackball.h"

namespace vekt {

namespace {

constexpr double degrees_per_pixel = 0.25;

}  // namespace

double tilt_floor(VisKind kind) { return kind == VisKind::DeadReckoning ? -180.0 : -90.0; }

double trackball_radius(const Visualisation& v, int H) {
    return static_cast<double>(v.size) * static_cast<double>(H / 3) * static_cast<double>(v.rotation_sphere_size);
}

// With floor -90, base -80 and a press at y 0, a drag to y 60 gives -95: tilt and base become -90
// and the press moves to 60. Going back to 56 then shows -89.
void pin_tilt_and_wrap_turn(VisOrientation& o, double floor) {
    if (o.tilt > 0.0 || o.tilt < floor) {
        o.tilt = o.tilt_base = o.tilt > 0.0 ? 0.0 : floor;
        o.drag_press_y = o.drag_y;
    }
    // The base loses the same whole turns as the shown angle, so it may itself lie outside the
    // circle: turn 365 on base 350 becomes 5 on base -10.
    if (o.turn < 0.0 || o.turn > 360.0) {
        // Any number of whole turns in one step (a long move or an old base far outside).
        const double k = std::floor(o.turn / 360.0) * 360.0;
        o.turn -= k;
        o.turn_base -= k;
    }
}

void start_angle_drag(VisOrientation& o, double dx, double dy, bool spin, double floor) {
    if (spin) {
        o.drag_mode = 2;
        o.drag_press_x_spin = o.drag_x_spin = dx;
        o.spin = o.spin_base;
        return;
    }
    o.drag_mode = 1;
    // The drag positions start at the press: a release without a move commits nothing.
    o.drag_press_x = o.drag_x = dx;
    o.drag_press_y = o.drag_y = dy;
    o.tilt = o.tilt_base;
    o.turn = o.turn_base;
    pin_tilt_and_wrap_turn(o, floor);
}

void move_angle_drag(VisOrientation& o, double dx, double dy, double floor) {
    if (o.drag_mode == 1) {
        o.drag_x = dx;
        o.drag_y = dy;
        o.turn = o.turn_base + (o.drag_press_x - o.drag_x) * degrees_per_pixel;
        o.tilt = o.tilt_base + (o.drag_press_y - o.drag_y) * degrees_per_pixel;
        pin_tilt_and_wrap_turn(o, floor);
    } else if (o.drag_mode == 2) {
        o.drag_x_spin = dx;
        o.spin = o.spin_base + (o.drag_press_x_spin - o.drag_x_spin) * degrees_per_pixel;
    }
}

// No pinning is needed here, because the moves already shifted base and press point together.
// Clearing the mode makes a second call add nothing.
void commit_angle_drag(VisOrientation& o) {
    if (o.drag_mode == 1) {
        o.turn_base += (o.drag_press_x - o.drag_x) * degrees_per_pixel;
        o.tilt_base += (o.drag_press_y - o.drag_y) * degrees_per_pixel;
    } else if (o.drag_mode == 2) {
        o.spin_base += (o.drag_press_x_spin - o.drag_x_spin) * degrees_per_pixel;
    }
    o.drag_mode = 0;
}

// Any mode but 2 copies tilt and turn, so a spin has to be copied before the commit clears the
// mode of `from`. The mode itself is not copied.
void copy_angle_drag(VisOrientation& to, const VisOrientation& from) {
    if (from.drag_mode == 2) {
        to.drag_press_x_spin = from.drag_press_x_spin;
        to.drag_x_spin = from.drag_x_spin;
        to.spin = from.spin;
        to.spin_base = from.spin_base;
        return;
    }
    to.drag_press_x = from.drag_press_x;
    to.drag_press_y = from.drag_press_y;
    to.drag_x = from.drag_x;
    to.drag_y = from.drag_y;
    to.tilt = from.tilt;
    to.tilt_base = from.tilt_base;
    to.turn = from.turn;
    to.turn_base = from.turn_base;
}

void trackball_turn(const Vec3f& ab_start, const Vec3f& ab_curr, Mat4& ab_next) {
    const Quat q = trackball_rotation(ab_start, ab_curr);
    ab_next = identity_mat4;
    quaternion(ab_next, q[0], q[1], q[2], q[3]);
}

void turn_from_press(VisOrientation& o, const Mat4& ab_next) { quatnext(o.rotation, o.rotation_at_press, ab_next); }

// Both axes use 3 desk units per view height, which keeps proportions. In an 800 x 600 view, pixel
// (700, 150) lands at (1.5, 0.75).
void move_slot_to(VisCore& v, int px, int py, int W, int H) {
    H = std::max(H, 1);
    v.screen_x = px;
    v.screen_y = py;
    v.desk_x = static_cast<double>(px - W / 2) * 3.0 / H;
    v.desk_y = -static_cast<double>(py - H / 2) / H * 3.0;
}

// The integer division drops steps under 5 pixels: ddy = 4 changes nothing, ddy = -12 raises the
// slider by 2.
void camera_drag(SlotDragState& d, int ddx, int ddy) {
    d.opengl_vert = std::clamp(d.opengl_vert - ddy / 5, 0, 100);
    d.opengl_horiz2 = std::clamp(d.opengl_horiz2 + ddx / 5, 0, 100);
}

}  // namespace vekt
