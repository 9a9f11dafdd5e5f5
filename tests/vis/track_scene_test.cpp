// The dead-reckoned track's scene: metres equal across and up, and the point colours from a
// channel through the map or in the slot's one colour.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "vis/track_scene.h"

namespace vekt {
namespace {

// A map whose step k is (k / 999, 0, 1 - k / 999), so a colour tells its step.
std::vector<double> ramp() {
    std::vector<double> m(3000);
    for (int k = 0; k < 1000; ++k) {
        m[static_cast<std::size_t>(3 * k)] = k / 999.0;
        m[static_cast<std::size_t>(3 * k + 2)] = 1 - k / 999.0;
    }
    return m;
}
int step_of(const float* rgba) { return static_cast<int>(std::lround(rgba[0] * 999.0)); }

DrTrack three_points(double lat) {
    DrTrack t;
    t.longitude = {10.000, 10.001, 10.002};
    t.latitude = {lat, lat + 0.0005, lat + 0.001};
    t.height = {0, 1, 2};
    t.sample = {0, 1, 2};
    return t;
}

TEST(DrScene, AtSixtyDegreesNorthTwiceTheLatitudeSpanInLongitudeIsAsWideAsItIsHigh) {
    const DrTrack t = three_points(60.0);
    const std::vector<double> map = ramp();
    DrSceneInputs in;
    in.track = &t;
    in.map = map;
    std::vector<double> xyz(9);
    std::vector<float> rgba(12);
    build_dr_scene(in, xyz, rgba, {}, {});
    // 0.002 degrees of longitude at 60.0005 N against 0.001 degrees of latitude: the widths in
    // metres are 2 cos(60.0005 deg) : 1, about 0.99998 : 1, so both axes span nearly -1 .. 1.
    const double ratio = 2 * std::cos(60.0005 * 3.141592653589793 / 180);
    EXPECT_NEAR(xyz[0], -ratio, 1e-4);
    EXPECT_NEAR(xyz[6], ratio, 1e-4);
    EXPECT_NEAR(xyz[1], -1, 1e-12);
    EXPECT_NEAR(xyz[7], 1, 1e-12);
    // Heights: -1 .. 1 times the vertical scale.
    EXPECT_NEAR(xyz[2], -0.6, 1e-12);
    EXPECT_NEAR(xyz[8], 0.6, 1e-12);
    in.flat = true;
    build_dr_scene(in, xyz, rgba, {}, {});
    EXPECT_EQ(xyz[8], 0.0);
}

TEST(DrScene, ColoursFromTheChannelScaledOverThePointsOrOneColourOfTheMap) {
    const DrTrack t = three_points(0.0);
    const std::vector<double> map = ramp();
    std::vector<double> xyz(9);
    std::vector<float> rgba(12);
    struct Case {
        int source;
        std::vector<std::int32_t> channel;  // g x 4096 per sample
        int mono;
        int steps[3];
    };
    const Case cases[] = {
        {1, {4096, 2 * 4096, 3 * 4096}, 1, {0, 499, 999}},  // the points' own range
        {3, {3 * 4096, 4096, 4096}, 1, {999, 0, 0}},
        {1, {2 * 4096, 2 * 4096, 2 * 4096}, 1, {999, 999, 999}},  // one value: the first source scales 0 .. 1
        {2, {2 * 4096, 2 * 4096, 2 * 4096}, 1, {0, 0, 0}},        // the others 0 .. 0
        {0, {4096, 2 * 4096, 3 * 4096}, 500, {500, 500, 500}},    // plain: the one colour
    };
    for (const Case& c : cases) {
        DrSceneInputs in;
        in.track = &t;
        in.map = map;
        in.colour_source = c.source;
        in.colour_channel = c.channel;
        in.mono_colour = c.mono;
        build_dr_scene(in, xyz, rgba, {}, {});
        for (int i = 0; i < 3; ++i) EXPECT_EQ(step_of(&rgba[static_cast<std::size_t>(4 * i)]), c.steps[i]) << c.source << " point " << i;
    }
    EXPECT_EQ(dr_colour_channel(1), 111);
    EXPECT_EQ(dr_colour_channel(2), 66);
    EXPECT_EQ(dr_colour_channel(3), 162);
    EXPECT_EQ(dr_colour_channel(4), 0);
}

// A track 0.002 degrees east and 0.001 north from (10, 0), one overlay fix 0.002 degrees west
// and 0.001 south of its start; the fixed box twice as large each way about (10, 0). On the
// equator a degree is as long across as up, so the square's y spans half its x.
TEST(DrScene, TheFixedBoxReplacesTheExtremesAndCentringPutsTheTracksMiddleAtTheOrigin) {
    DrTrack t = three_points(0.0);
    const std::vector<double> map = ramp();
    const std::vector<double> overlay = {9.998, -0.001};
    const std::array<double, 4> big{9.996, 10.004, -0.002, 0.002};
    struct Case {
        bool use_box;
        std::array<double, 4> box;
        bool centralise;
        double p0[2], p2[2], fix[2];  // scene x, y of the first and last points and the fix
        bool fixed;
    };
    const Case cases[] = {
        {true, big, false, {0, 0}, {0.5, 0.25}, {-0.5, -0.25}, true},
        // The track's own middle (0.25, 0.125) moves to the origin, the fix with it.
        {true, big, true, {-0.25, -0.125}, {0.25, 0.125}, {-0.75, -0.375}, true},
        // Without the box the fix and the track make the square.
        {false, big, false, {0, 0}, {1, 0.5}, {-1, -0.5}, false},
        {false, big, true, {-0.5, -0.25}, {0.5, 0.25}, {-1.5, -0.75}, false},
        // A box without extent is not used.
        {true, {10.004, 10.004, -0.002, 0.002}, false, {0, 0}, {1, 0.5}, {-1, -0.5}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "box " << c.use_box << " centred " << c.centralise << " " << c.box[0]);
        DrSceneInputs in;
        in.track = &t;
        in.map = map;
        in.overlay = overlay;
        in.use_fixed_box = c.use_box;
        in.fixed_box = c.box;
        in.centralise = c.centralise;
        std::vector<double> xyz(9), fix(3);
        std::vector<float> rgba(12), fix_rgba(4);
        const DrSceneBox box = build_dr_scene(in, xyz, rgba, fix, fix_rgba);
        EXPECT_EQ(box.fixed, c.fixed);
        EXPECT_NEAR(xyz[0], c.p0[0], 1e-9);
        EXPECT_NEAR(xyz[1], c.p0[1], 1e-9);
        EXPECT_NEAR(xyz[6], c.p2[0], 1e-9);
        EXPECT_NEAR(xyz[7], c.p2[1], 1e-9);
        EXPECT_NEAR(fix[0], c.fix[0], 1e-9);
        EXPECT_NEAR(fix[1], c.fix[1], 1e-9);
        // Heights keep their mapping about 0.
        EXPECT_NEAR(xyz[2], -0.6, 1e-12);
        EXPECT_NEAR(xyz[8], 0.6, 1e-12);
        // The box maps back as it mapped the points.
        EXPECT_NEAR(box.scene_x(10.002), c.p2[0], 1e-9);
        EXPECT_NEAR(box.scene_y(0.001), c.p2[1], 1e-9);
    }
}

}  // namespace
}  // namespace vekt
