// The GPS page's track laid into a picture: equal metres along both axes, north up, the longer
// extent filling the picture less its margins; a track without extent sits at the centre.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "vis/gps_track_picture.h"

namespace vekt {
namespace {

GpsTrackPicture lay(const std::vector<double>& track, int w, int h, int margin) {
    GpsTrackPictureInput in;
    in.track = track;
    in.width = w;
    in.height = h;
    in.margin = margin;
    return lay_out_gps_track(in);
}

TEST(GpsTrackPicture, AMetreEastAndAMetreNorthTakeTheSamePixels) {
    // A square of 0.001 degrees of latitude a side at 60 degrees north: 0.002 degrees of longitude
    // span the same ground.
    const std::vector<double> track = {0.0, 60.0, 0, 0.002, 60.0, 0, 0.002, 60.001, 0, 0.0, 60.001, 0};
    const GpsTrackPicture p = lay(track, 400, 300, 10);
    ASSERT_EQ(p.x.size(), 4u);
    const double east = p.x[1] - p.x[0], north = p.y[1] - p.y[2];
    const double east_m = 0.002 * std::cos(60.0005 * 3.141592653589793 / 180);
    EXPECT_NEAR(east / north, east_m / 0.001, 1e-9);
    // North up; the larger extent (latitude here) fills the height less the margins, centred.
    EXPECT_GT(p.y[0], p.y[3]);
    EXPECT_NEAR(p.y[0] - p.y[3], 280.0, 1e-9);
    EXPECT_NEAR((p.x[0] + p.x[1]) / 2, 200.0, 1e-9);
    EXPECT_NEAR((p.y[0] + p.y[3]) / 2, 150.0, 1e-9);
}

TEST(GpsTrackPicture, ATrackWithoutExtentSitsAtTheCentreAndMarksNeedTheirSwitch) {
    const std::vector<double> track = {8.5, 47.3, 400, 8.5, 47.3, 410};
    const std::vector<std::uint8_t> marks = {0, 1};
    GpsTrackPictureInput in;
    in.track = track;
    in.marks = marks;
    in.width = 101;
    in.height = 51;
    for (const bool draw : {false, true}) {
        in.draw_marks = draw;
        const GpsTrackPicture p = lay_out_gps_track(in);
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_DOUBLE_EQ(p.x[i], 50.5);
            EXPECT_DOUBLE_EQ(p.y[i], 25.5);
        }
        EXPECT_EQ(p.marked, (std::vector<std::uint8_t>{0, static_cast<std::uint8_t>(draw ? 1 : 0)}));
    }
    EXPECT_TRUE(lay({}, 100, 100, 5).x.empty());
}

}  // namespace
}  // namespace vekt
