#pragma once
// The 24 ways a logger housing can be fixed to an animal, per housing model, and what each means:
// the signed logger axes that point along the animal's surge, heave and sway; the axis selections,
// signs and inversions of the heading computation it implies; and the turn that draws the housing
// in that orientation.
//
// Axis codes 0 .. 5 name the signed logger axes "X", "- X", "Y", "- Y", "Z", "- Z". Housing
// models 0 .. 4 are "Cobble", "Lathe V1", "Pebble", "Orvena", "Orvena 2.0"; models 0, 1 and 4
// share one orientation list, models 2 and 3 the other.
#include <array>
#include <cstdint>

namespace vekt {

inline constexpr int housing_model_count = 5;
inline constexpr int device_orientation_count = 24;

// "X", "- X", "Y", "- Y", "Z", "- Z"; "?" outside 0 .. 5.
const char* orientation_axis_name(int code);
// "Cobble" .. "Orvena 2.0"; "?" outside 0 .. 4.
const char* housing_model_name(int housing);

struct HousingAxes {
    std::int32_t surge = 0, heave = 0, sway = 0;  // axis codes
    friend bool operator==(const HousingAxes&, const HousingAxes&) = default;
};
// Entry `entry` (0 .. 23) of the housing's list (`orientation_matrices`); both clamped.
HousingAxes orientation_axes(int housing, int entry);

// One parameter row of the heading computation: the magnetometer axes m1, m2, m3 and the pitch
// and roll axes (the five axis selections), five sign flags (0 gives +1, any other -1) and the
// pitch and roll inversions (non-zero: ticked).
struct OrientationParams {
    std::array<std::int32_t, 5> axes{};
    std::array<std::int32_t, 5> sign_flags{};
    std::int32_t pitch_invert = 0, roll_invert = 0;
    // The sign s1 .. s5 of a flag: +1 for 0, else -1.
    int sign(int k) const { return sign_flags[static_cast<std::size_t>(k)] == 0 ? 1 : -1; }
};
// Row r (0 .. 23, clamped); every housing holds the same rows.
const OrientationParams& orientation_params(int row);
// The parameter row (0-based) that entry `entry` of housing `housing` applies
// (`orientation_remap_params` minus one).
int orientation_remap_row(int housing, int entry);

// The drawing turn of an entry: angle 1 (degrees) about axis 1, then angle 2 about axis 2
// (axes 0 x, 1 y, 2 z).
struct OrientationTurn {
    double angle1 = 0;
    int axis1 = 0;
    double angle2 = 0;
    int axis2 = 0;
};
const OrientationTurn& orientation_turn(int entry);

// A 3 x 3 rotation, row-major: p' = R p.
using Rotation3 = std::array<double, 9>;
Rotation3 axis_rotation(int axis, double degrees);
Rotation3 rotation_product(const Rotation3& a, const Rotation3& b);  // a b: b applied first
std::array<double, 3> rotate(const Rotation3& r, const std::array<double, 3>& p);

// How the housing model is turned to draw entry `entry`: by angle 1 about axis 1, then by angle 2
// about axis 2, then by -90 degrees about z and +90 degrees about x, each turn about the axes the
// turns before it left (R = R1 R2 Rz(-90) Rx(90)); entry 0 shows the board's top (model +y) to the
// viewer (+z) with model x pointing down.
Rotation3 orientation_drawing_rotation(int entry);

// The slot's orientation fields as the axis check and the list read and write them.
struct OrientationSelection {
    std::int32_t housing_model = 0;
    std::int32_t device_orientation_index = 0;
    std::int32_t orientation_match_index = 0;
    HousingAxes axes{0, 2, 4};
    bool surge_match = false, heave_match = false, sway_match = false;
    bool matched() const { return surge_match && heave_match && sway_match; }
};

// The axis check: the housing's 24 entries compared in order with the three axes. The surge flag
// is set when an entry's surge equals, the heave flag when its heave equals too, the sway flag
// when all three equal. A full match makes that entry the matched entry and the device
// orientation and ends the search; without one the flags keep the last comparison's result and,
// when its surge equals, the device orientation returns to the entry matched before.
void surge_heave_sway_orientation_check(OrientationSelection& s);

// The list: the three axes become entry (housing, device orientation) and the check runs.
void set_qm_orientation_axes_from_list(OrientationSelection& s);

// The orientation scene's table ("QM Orientation / mag offsets"): the logger as the scene shows
// it, turned about z by 0, 90, 180 or 270 degrees (`z_turn` 0 .. 3) and then by the three ticks
// "Rot X -90", "Rot Y +180" and "Rot Y +90", gives the five axis selections (m1, m2, m3, pitch,
// roll) and the five signs s1 .. s5 (+1 or -1) of the heading computation. Every row also means
// "Final roll invert" ticked and "Final pitch invert" clear.
struct OrientationSceneRow {
    std::array<std::int32_t, 5> axes{};
    std::array<std::int32_t, 5> signs{};
};
inline constexpr int orientation_scene_rows = 32;
// z_turn x 8 + rot_x + 2 rot_y180 + 4 rot_y90; `z_turn` clamped to 0 .. 3.
int orientation_scene_row_index(int z_turn, bool rot_x_m90, bool rot_y_180, bool rot_y_90);
const OrientationSceneRow& orientation_scene_row(int row);  // row clamped to 0 .. 31

}  // namespace vekt
