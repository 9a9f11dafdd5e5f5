/*
 * Keeps the constant tables of the mounting orientations and looks them up: signed axes per
 * housing list, heading parameters and drawing turns share the entry index 0 .. 23, while the
 * scene table has its own 32 rows. Table indices are clamped before reading, so one out of range
 * lands on the nearest end. For drawing, an entry's turn becomes a matrix through axis_rotation
 * and rotation_product. For selection, an entry's axes are copied into the caller's
 * OrientationSelection, and the axis check searches the same list from axes back to an entry.
 */
#include "vis/device_orientation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vekt {

namespace {

// Each axis is followed by its negative, so code / 2 is the axis (0 x, 1 y, 2 z) and an odd code
// means minus: 3 is - Y. The order must stay that of the names in orientation_axis_name.
enum : std::int32_t { X = 0, nX = 1, Y = 2, nY = 3, Z = 4, nZ = 5 };

// Surge, heave, sway of the 24 entries: housings 0, 1 and 4 (list A), housings 2 and 3 (list B).
constexpr HousingAxes list_a[device_orientation_count] = {
    {X, Z, Y},    {X, Y, nZ},   {X, nZ, nY},  {X, nY, Z},   {Y, Z, nX},   {Y, nX, nZ},  {Y, nZ, X},   {Y, X, Z},
    {nX, Z, nY},  {nX, nY, nZ}, {nX, nZ, Y},  {nX, Y, Z},   {nY, Z, X},   {nY, X, nZ},  {nY, nZ, nX}, {nY, nX, Z},
    {Z, nX, Y},   {Z, Y, X},    {Z, X, nY},   {Z, nY, nX},  {nZ, X, Y},   {nZ, Y, nX},  {nZ, nX, nY}, {nZ, nY, X},
};
// Sway is the cross product surge x heave in each row here and its opposite in list_a: X, Z goes
// with - Y here and with Y there. The lists therefore share no triple, and a full match depends on
// the housing. Within one list the 24 triples all differ.
constexpr HousingAxes list_b[device_orientation_count] = {
    {nY, Z, nX},  {nY, nX, nZ}, {nY, nZ, X},  {nY, X, Z},   {nX, Z, Y},   {nX, Y, nZ},  {nX, nZ, nY}, {nX, nY, Z},
    {Y, Z, X},    {Y, X, nZ},   {Y, nZ, nX},  {Y, nX, Z},   {X, Z, nY},   {X, nY, nZ},  {X, nZ, Y},   {X, Y, Z},
    {Z, Y, nX},   {Z, nX, nY},  {Z, nY, X},   {Z, X, Y},    {nZ, nY, nX}, {nZ, nX, Y},  {nZ, Y, X},   {nZ, X, nY},
};

// Row 0 takes m1, m2, m3 from axes 0, 1, 2 with signs -1, -1, +1 and has pitch inverted. In each
// row the pitch axis repeats m1 and the roll axis repeats m2. Seen against list_a, m1, m2, m3 are
// the axes of surge, sway and heave: entry 1 is X, Y, - Z and its row selects 0, 2, 1.
constexpr OrientationParams params[device_orientation_count] = {
    {{0, 1, 2, 0, 1}, {1, 1, 0, 0, 0}, 1, 0}, {{0, 2, 1, 0, 2}, {1, 0, 0, 0, 1}, 1, 0},
    {{0, 1, 2, 0, 1}, {1, 0, 1, 0, 1}, 0, 0}, {{0, 2, 1, 0, 2}, {1, 1, 1, 0, 0}, 0, 0},
    {{1, 0, 2, 1, 0}, {1, 0, 0, 0, 1}, 1, 0}, {{1, 2, 0, 1, 2}, {1, 0, 1, 0, 1}, 0, 0},
    {{1, 0, 2, 1, 0}, {1, 1, 1, 0, 0}, 0, 0}, {{1, 2, 0, 1, 2}, {1, 1, 0, 0, 0}, 1, 0},
    {{0, 1, 2, 0, 1}, {0, 0, 0, 1, 1}, 1, 0}, {{0, 2, 1, 0, 2}, {0, 0, 1, 1, 1}, 0, 0},
    {{0, 1, 2, 0, 1}, {0, 1, 1, 1, 0}, 0, 0}, {{0, 2, 1, 0, 2}, {0, 1, 0, 1, 0}, 1, 0},
    {{1, 0, 2, 1, 0}, {0, 1, 0, 1, 0}, 1, 0}, {{1, 2, 0, 1, 2}, {0, 0, 0, 1, 1}, 1, 0},
    {{1, 0, 2, 1, 0}, {0, 0, 1, 1, 1}, 0, 0}, {{1, 2, 0, 1, 2}, {0, 1, 1, 1, 0}, 0, 0},
    {{2, 1, 0, 2, 1}, {1, 1, 1, 0, 0}, 0, 0}, {{2, 0, 1, 2, 0}, {1, 1, 0, 0, 0}, 1, 0},
    {{2, 1, 0, 2, 1}, {1, 0, 0, 0, 1}, 1, 0}, {{2, 0, 1, 2, 0}, {1, 0, 1, 0, 1}, 0, 0},
    {{2, 1, 0, 2, 1}, {0, 1, 0, 1, 0}, 1, 0}, {{2, 0, 1, 2, 0}, {0, 0, 0, 1, 1}, 1, 0},
    {{2, 1, 0, 2, 1}, {0, 0, 1, 1, 1}, 0, 0}, {{2, 0, 1, 2, 0}, {0, 1, 1, 1, 0}, 0, 0},
};

// Where an angle is 0 its axis number has no effect. Entry 5 uses both turns: 90 degrees about x,
// then -90 about z as the first turn left it.
constexpr OrientationTurn turns[device_orientation_count] = {
    {0, 0, 0, 0},      {90, 0, 0, 0},     {-180, 0, 0, 0},  {-90, 0, 0, 0},  {-90, 2, 0, 0},  {90, 0, -90, 2},
    {180, 0, 270, 2},  {270, 0, -90, 2},  {-180, 2, 0, 0},  {180, 2, -90, 0}, {-180, 2, 180, 0}, {-180, 2, 90, 0},
    {0, 0, 90, 2},     {90, 0, 90, 2},    {-90, 2, 180, 0}, {-90, 0, 90, 2},  {90, 1, 0, 0},   {90, 1, 90, 2},
    {90, 1, 180, 2},   {90, 1, 270, 2},   {-90, 1, 0, 2},   {-90, 1, 270, 2}, {-90, 1, 180, 2}, {-90, 1, 90, 2},
};

// With 24 entries, -1 reads row 0 and 30 reads row 23.
int clamp_entry(int e) { return std::clamp(e, 0, device_orientation_count - 1); }
int clamp_housing(int h) { return std::clamp(h, 0, housing_model_count - 1); }

}  // namespace

// A bad code is not clamped here, so it shows as "?" and cannot pass for a real axis.
const char* orientation_axis_name(int code) {
    static constexpr const char* names[6] = {"X", "- X", "Y", "- Y", "Z", "- Z"};
    return code >= 0 && code < 6 ? names[code] : "?";
}

const char* housing_model_name(int housing) {
    static constexpr const char* names[housing_model_count] = {"Cobble", "Lathe V1", "Pebble", "Orvena", "Orvena 2.0"};
    return housing >= 0 && housing < housing_model_count ? names[housing] : "?";
}

// The housing is clamped before the list is chosen, so housing 9 counts as 4 and reads list_a.
HousingAxes orientation_axes(int housing, int entry) {
    const int h = clamp_housing(housing);
    return (h == 2 || h == 3 ? list_b : list_a)[clamp_entry(entry)];
}

const OrientationParams& orientation_params(int row) { return params[clamp_entry(row)]; }

// The housing is ignored: entry e applies row e whatever the model.
int orientation_remap_row(int, int entry) { return clamp_entry(entry); }

const OrientationTurn& orientation_turn(int entry) { return turns[clamp_entry(entry)]; }

Rotation3 axis_rotation(int axis, double degrees) {
    const double a = degrees * std::numbers::pi / 180.0;
    // Whole quarter turns come out exact, so turned models keep their axes exactly.
    const auto exact = [](double v) { return std::abs(v) < 1e-12 ? 0.0 : (std::abs(std::abs(v) - 1) < 1e-12 ? std::copysign(1.0, v) : v); };
    // cos(90 degrees) computes to about 6e-17, which becomes 0 here; other angles pass through
    // unchanged.
    const double c = exact(std::cos(a)), s = exact(std::sin(a));
    // Positive angles are right-handed: 90 degrees about x takes +y to +z. An axis other than 0 or
    // 1 turns about z.
    switch (axis) {
        case 0: return {1, 0, 0, 0, c, -s, 0, s, c};
        case 1: return {c, 0, s, 0, 1, 0, -s, 0, c};
        default: return {c, -s, 0, s, c, 0, 0, 0, 1};
    }
}

Rotation3 rotation_product(const Rotation3& a, const Rotation3& b) {
    // The sums go into a separate matrix, so a caller may assign the result back to one of the
    // arguments.
    Rotation3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double s = 0;
            for (int k = 0; k < 3; ++k) s += a[static_cast<std::size_t>(i * 3 + k)] * b[static_cast<std::size_t>(k * 3 + j)];
            r[static_cast<std::size_t>(i * 3 + j)] = s;
        }
    return r;
}

std::array<double, 3> rotate(const Rotation3& r, const std::array<double, 3>& p) {
    return {r[0] * p[0] + r[1] * p[1] + r[2] * p[2], r[3] * p[0] + r[4] * p[1] + r[5] * p[2],
            r[6] * p[0] + r[7] * p[1] + r[8] * p[2]};
}

Rotation3 orientation_drawing_rotation(int entry) {
    const OrientationTurn& t = orientation_turn(entry);
    // Each turn is about the axes as the turns before it left them, so the product runs in the
    // order the turns are named and the last one named acts on the model first.
    Rotation3 r = rotation_product(axis_rotation(t.axis1, t.angle1), axis_rotation(t.axis2, t.angle2));
    // For entry 0 both table turns are the identity, and what remains is Rz(-90) Rx(90): model +y
    // ends at +z and model +x at -y. Swapping the factors would give a different pose.
    r = rotation_product(r, axis_rotation(2, -90));
    return rotation_product(r, axis_rotation(0, 90));
}

void surge_heave_sway_orientation_check(OrientationSelection& s) {
    s.surge_match = s.heave_match = s.sway_match = false;
    // The flags are rewritten for each entry, so after a failed search they describe entry 23
    // alone, whose surge is - Z in both lists.
    for (int e = 0; e < device_orientation_count; ++e) {
        const HousingAxes a = orientation_axes(s.housing_model, e);
        s.surge_match = a.surge == s.axes.surge;
        // Each flag requires the one before it, so sway_match alone proves that the whole triple
        // is equal.
        s.heave_match = s.surge_match && a.heave == s.axes.heave;
        s.sway_match = s.heave_match && a.sway == s.axes.sway;
        if (s.sway_match) {
            s.orientation_match_index = e;
            s.device_orientation_index = e;
            return;
        }
    }
    // Reached without a full match. With axes - Z, - Z, - Z the surge equals that of entry 23, and
    // the index goes back to the last matched entry; with X, X, X it does not, and the index stays
    // as it was.
    if (s.surge_match) s.device_orientation_index = s.orientation_match_index;
}

void set_qm_orientation_axes_from_list(OrientationSelection& s) {
    s.housing_model = clamp_housing(s.housing_model);
    // Both fields are written back clamped, so the stored selection agrees with the row that is
    // read.
    s.device_orientation_index = clamp_entry(s.device_orientation_index);
    s.axes = orientation_axes(s.housing_model, s.device_orientation_index);
    // The axes were just copied from this list and its triples are distinct, so the check finds
    // the same entry, sets all three flags and records it as the matched entry.
    surge_heave_sway_orientation_check(s);
}


// Rows of four z turns (0, 90, 180, 270 degrees) of eight tick combinations each.
constexpr std::array<OrientationSceneRow, orientation_scene_rows> scene_rows{{
    {{0, 1, 2, 0, 1}, {-1, -1, -1, 1, 1}},  // 0
    {{0, 2, 1, 0, 2}, {-1, -1, 1, 1, 1}},  // 1
    {{0, 1, 2, 0, 1}, {1, 1, 1, 1, 1}},  // 2
    {{0, 2, 1, 0, 2}, {1, 1, 1, -1, -1}},  // 3
    {{1, 0, 2, 1, 0}, {-1, 1, 1, -1, 1}},  // 4
    {{1, 2, 0, 1, 2}, {-1, -1, 1, -1, -1}},  // 5
    {{1, 0, 2, 1, 0}, {1, -1, 1, 1, -1}},  // 6
    {{1, 2, 0, 1, 2}, {1, 1, 1, 1, 1}},  // 7
    {{2, 1, 0, 2, 1}, {1, -1, -1, -1, 1}},  // 8
    {{1, 2, 0, 1, 2}, {-1, -1, 1, -1, -1}},  // 9
    {{2, 1, 0, 2, 1}, {1, 1, -1, 1, 1}},  // 10
    {{1, 2, 0, 1, 2}, {-1, 1, 1, 1, -1}},  // 11
    {{2, 0, 1, 2, 0}, {1, 1, -1, -1, -1}},  // 12
    {{0, 2, 1, 0, 2}, {1, -1, -1, -1, 1}},  // 13
    {{2, 0, 1, 2, 0}, {1, -1, -1, 1, -1}},  // 14
    {{0, 2, 1, 0, 2}, {1, 1, 1, -1, -1}},  // 15
    {{0, 1, 2, 0, 1}, {1, -1, 1, -1, 1}},  // 16
    {{0, 2, 1, 0, 2}, {1, -1, -1, -1, 1}},  // 17
    {{0, 1, 2, 0, 1}, {-1, 1, 1, 1, -1}},  // 18
    {{0, 2, 1, 0, 2}, {-1, 1, -1, 1, -1}},  // 19
    {{1, 0, 2, 1, 0}, {1, 1, 1, -1, -1}},  // 20
    {{1, 2, 0, 1, 2}, {1, -1, -1, 1, -1}},  // 21
    {{1, 0, 2, 1, 0}, {-1, -1, 1, 1, 1}},  // 22
    {{1, 2, 0, 1, 2}, {-1, 1, 1, 1, -1}},  // 23
    {{2, 1, 0, 2, 1}, {-1, 1, -1, -1, 1}},  // 24
    {{1, 2, 0, 1, 2}, {1, -1, -1, 1, -1}},  // 25
    {{2, 1, 0, 2, 1}, {-1, 1, 1, -1, 1}},  // 26
    {{1, 2, 0, 1, 2}, {1, 1, 1, 1, 1}},  // 27
    {{2, 0, 1, 2, 0}, {-1, 1, -1, -1, 1}},  // 28
    {{0, 2, 1, 0, 2}, {-1, -1, 1, 1, 1}},  // 29
    {{2, 0, 1, 2, 0}, {-1, -1, -1, 1, 1}},  // 30
    {{0, 2, 1, 0, 2}, {-1, 1, -1, 1, -1}},  // 31
}};

int orientation_scene_row_index(int z_turn, bool rot_x_m90, bool rot_y_180, bool rot_y_90) {
    // The turn picks a block of eight and the ticks are bits within it: turn 2 with Rot X -90 and
    // Rot Y +90 gives 16 + 1 + 4 = 21.
    return std::clamp(z_turn, 0, 3) * 8 + (rot_x_m90 ? 1 : 0) + (rot_y_180 ? 2 : 0) + (rot_y_90 ? 4 : 0);
}

const OrientationSceneRow& orientation_scene_row(int row) {
    return scene_rows[static_cast<std::size_t>(std::clamp(row, 0, orientation_scene_rows - 1))];
}

}  // namespace vekt
