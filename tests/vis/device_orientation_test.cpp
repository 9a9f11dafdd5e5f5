// The 24 housing orientations: the drawing turn of each entry against rotations written out here,
// the entry lists, the parameter rows the heading takes, and the axis check's matching rules.
#include <gtest/gtest.h>

#include <array>
#include <set>

#include "vis/device_orientation.h"

namespace vekt::testing {
namespace {

using M = std::array<int, 9>;  // row-major, entries -1, 0, 1

M mul(const M& a, const M& b) {
    M r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r[i * 3 + j] += a[i * 3 + k] * b[k * 3 + j];
    return r;
}
// Quarter turns about the fixed axes, counter-clockwise seen from the positive end.
constexpr M I{1, 0, 0, 0, 1, 0, 0, 0, 1};
constexpr M X90{1, 0, 0, 0, 0, -1, 0, 1, 0};
constexpr M Y90{0, 0, 1, 0, 1, 0, -1, 0, 0};
constexpr M Z90{0, -1, 0, 1, 0, 0, 0, 0, 1};
M pow(const M& q, int quarters) {
    M r = I;
    for (int k = 0; k < ((quarters % 4) + 4) % 4; ++k) r = mul(q, r);
    return r;
}
M X(int deg) { return pow(X90, deg / 90); }
M Y(int deg) { return pow(Y90, deg / 90); }
M Z(int deg) { return pow(Z90, deg / 90); }

// Entry e's housing turn: its first turn, then its second, then -90 about z and +90 about x, each
// about the axes the turns before left, so the model meets them in reverse: R1 R2 Rz(-90) Rx(90).
M expected(int e) {
    const M first[24] = {X(0), X(90), X(-180), X(-90), Z(-90), X(90), X(180), X(270), Z(-180), Z(180), Z(-180), Z(-180),
                         X(0), X(90), Z(-90), X(-90), Y(90), Y(90), Y(90), Y(90), Y(-90), Y(-90), Y(-90), Y(-90)};
    const M second[24] = {X(0), X(0), X(0), X(0), X(0), Z(-90), Z(270), Z(-90), X(0), X(-90), X(180), X(90),
                          Z(90), Z(90), X(180), Z(90), X(0), Z(90), Z(180), Z(270), Z(0), Z(270), Z(180), Z(90)};
    return mul(first[e], mul(second[e], mul(Z(-90), X(90))));
}

TEST(DeviceOrientation, EveryEntryTurnsTheHousingByItsTwoTurnsThenStandsItUp) {
    for (int e = 0; e < device_orientation_count; ++e) {
        const Rotation3 r = orientation_drawing_rotation(e);
        const M want = expected(e);
        for (int k = 0; k < 9; ++k) ASSERT_NEAR(r[static_cast<std::size_t>(k)], want[static_cast<std::size_t>(k)], 1e-12) << "entry " << e << " element " << k;
    }
    // The 24 entries are the 24 turns of a box.
    std::set<M> distinct;
    for (int e = 0; e < device_orientation_count; ++e) distinct.insert(expected(e));
    EXPECT_EQ(distinct.size(), 24u);
    // Entry 0 only lays the board before the viewer: its top (model +y) faces +z, model x points down.
    const auto up = rotate(orientation_drawing_rotation(0), {0, 1, 0});
    EXPECT_NEAR(up[2], 1.0, 1e-12);
    const auto x = rotate(orientation_drawing_rotation(0), {1, 0, 0});
    EXPECT_NEAR(x[1], -1.0, 1e-12);
}

TEST(DeviceOrientation, ListsHoldEachSignedTripleOnceAndTheHousingsShareTheirList) {
    for (int h = 0; h < housing_model_count; ++h) {
        std::set<std::array<int, 3>> seen;
        for (int e = 0; e < device_orientation_count; ++e) {
            const HousingAxes a = orientation_axes(h, e);
            // The three axes are distinct logger axes.
            EXPECT_NE(a.surge / 2, a.heave / 2);
            EXPECT_NE(a.surge / 2, a.sway / 2);
            EXPECT_NE(a.heave / 2, a.sway / 2);
            seen.insert({a.surge, a.heave, a.sway});
        }
        EXPECT_EQ(seen.size(), 24u) << "housing " << h;
    }
    for (int e = 0; e < device_orientation_count; ++e) {
        EXPECT_EQ(orientation_axes(0, e), orientation_axes(4, e));
        EXPECT_EQ(orientation_axes(2, e), orientation_axes(3, e));
    }
    EXPECT_EQ(orientation_axes(0, 9), (HousingAxes{1, 3, 5}));  // "- X", "- Y", "- Z"
    EXPECT_EQ(orientation_axes(2, 15), (HousingAxes{0, 2, 4}));  // "X", "Y", "Z"
    EXPECT_STREQ(orientation_axis_name(3), "- Y");
    EXPECT_STREQ(housing_model_name(4), "Orvena 2.0");
}

TEST(DeviceOrientation, ParameterRowsOfTheDocumentedEntries) {
    const OrientationParams& p9 = orientation_params(orientation_remap_row(0, 9));
    EXPECT_EQ(p9.axes, (std::array<std::int32_t, 5>{0, 2, 1, 0, 2}));
    EXPECT_EQ((std::array<int, 5>{p9.sign(0), p9.sign(1), p9.sign(2), p9.sign(3), p9.sign(4)}),
              (std::array<int, 5>{1, 1, -1, -1, -1}));
    EXPECT_EQ(p9.pitch_invert, 0);
    EXPECT_EQ(p9.roll_invert, 0);
    const OrientationParams& p0 = orientation_params(orientation_remap_row(0, 0));
    EXPECT_EQ(p0.axes, (std::array<std::int32_t, 5>{0, 1, 2, 0, 1}));
    EXPECT_EQ((std::array<int, 5>{p0.sign(0), p0.sign(1), p0.sign(2), p0.sign(3), p0.sign(4)}),
              (std::array<int, 5>{-1, -1, 1, 1, 1}));
    EXPECT_EQ(p0.pitch_invert, 1);
}

TEST(DeviceOrientation, AxisCheckMatchesFullTriplesOnly) {
    struct Case {
        int housing;
        HousingAxes axes;
        int device_before, match_before;
        bool surge, heave, sway;
        int device_after, match_after;
    };
    const Case cases[] = {
        // A full match: entry 9 of housing 0.
        {0, {1, 3, 5}, 3, 3, true, true, true, 9, 9},
        // Surge and heave equal, sway not: no entry holds "- X", "- Y", "Z"; the last entry's surge
        // ("- Z") differs, so the device orientation stays.
        {0, {1, 3, 4}, 3, 7, false, false, false, 3, 7},
        // No entry holds the triple and the last entry's surge equals: the orientation returns to
        // the entry matched before.
        {0, {5, 3, 3}, 3, 7, true, true, false, 7, 7},
        // List B: "X", "Y", "Z" is entry 15.
        {3, {0, 2, 4}, 0, 0, true, true, true, 15, 15},
    };
    for (const Case& c : cases) {
        OrientationSelection s;
        s.housing_model = c.housing;
        s.axes = c.axes;
        s.device_orientation_index = c.device_before;
        s.orientation_match_index = c.match_before;
        surge_heave_sway_orientation_check(s);
        EXPECT_EQ(s.surge_match, c.surge);
        EXPECT_EQ(s.heave_match, c.heave);
        EXPECT_EQ(s.sway_match, c.sway);
        EXPECT_EQ(s.device_orientation_index, c.device_after);
        EXPECT_EQ(s.orientation_match_index, c.match_after);
    }
}

TEST(DeviceOrientation, ListSetsTheAxesOfTheEntryAndMatchesIt) {
    for (int h = 0; h < housing_model_count; ++h)
        for (int e = 0; e < device_orientation_count; ++e) {
            OrientationSelection s;
            s.housing_model = h;
            s.device_orientation_index = e;
            set_qm_orientation_axes_from_list(s);
            ASSERT_EQ(s.axes, orientation_axes(h, e));
            ASSERT_TRUE(s.matched());
            ASSERT_EQ(s.orientation_match_index, e);
        }
}

}  // namespace
}  // namespace vekt::testing
