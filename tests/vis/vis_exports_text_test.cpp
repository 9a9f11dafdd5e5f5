// The texts of the point file and the node-sequence file, from small hand-made inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "vis/vis_exports_text.h"

namespace vekt {
namespace {

// Formats an expected value to twelve significant digits, for numbers such as 2/3 that have no
// short decimal form.
std::string g12(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.12g", v);
    return b;
}

TEST(VisExportsText, PointsAreDividedBySphereSize) {
    const std::vector<double> xyz = {0.5, -1.0, 0.25, 1.0 / 3.0, 2.0, -0.75};
    DotPointsColumns c;
    c.xyz = xyz;
    c.sphere_size = 0.5;
    // Dividing by 0.5 doubles each coordinate: 0.5 becomes 1 and 1/3 becomes 0.666666666667.
    EXPECT_EQ(dot_points_export_text(c), "X,Y,Z\r\n1,-2,0.5\r\n" + g12(2.0 / 3.0) + ",4,-1.5\r\n");
}

// With the smoothed acceleration taken off: the raw values, the differences, then with the
// depth columns the depth, d, d / sin(pitch), pitch and the differences times d.
TEST(VisExportsText, SubtractedFormCarriesDifferencesAndDepthColumns) {
    const std::vector<double> xyz = {0, 0, 0};
    const std::vector<double> rx = {1.5}, ry = {-0.5}, rz = {0.25}, sx = {1.0}, sy = {0.5}, sz = {-0.25};
    const std::vector<double> depth = {12.36}, dd = {0.4}, pitch = {30.0};
    DotPointsColumns c;
    c.xyz = xyz;
    c.subtract = true;
    c.raw_x = rx, c.raw_y = ry, c.raw_z = rz, c.smooth_x = sx, c.smooth_y = sy, c.smooth_z = sz;
    const std::string head = "X,Y,Z,(-gravity): X - X_sm,(-gravity): Y - Y_sm,(-gravity): Z - Z_sm";
    // The differences are 1.5 - 1.0 = 0.5, -0.5 - 0.5 = -1 and 0.25 + 0.25 = 0.5. The zero point
    // in xyz does not appear in the row, and the row ends in a comma while this header does not.
    EXPECT_EQ(dot_points_export_text(c), head + "\r\n1.5,-0.5,0.25,0.5,-1,0.5,\r\n");

    c.depth = true;
    c.depth_m = depth, c.depth_diff = dd, c.pitch_deg = pitch;
    const std::string text = dot_points_export_text(c);
    // With a pitch of 30 degrees the speed is 0.4 / 0.5 = 0.8, and the last three columns are 0.2,
    // -0.4 and 0.2.
    const std::string row = "1.5,-0.5,0.25,0.5,-1,0.5,12.36,0.4," + g12(0.4 / std::sin(30.0 * std::numbers::pi / 180.0)) +
                            ",30," + g12(0.5 * 0.4) + "," + g12(-1 * 0.4) + "," + g12(0.5 * 0.4) + ",\r\n";
    // Without this check a short text would wrap the unsigned subtraction below and make substr
    // throw.
    ASSERT_GE(text.size(), row.size());
    EXPECT_EQ(text.substr(text.size() - row.size()), row);
    EXPECT_EQ(text.find(head + ",Depth (m) (pressure * 10.3),Diff depth (m/s),Speed (m/s),Pitch (Deg),"), 0u);
}

TEST(VisExportsText, NodeSequencesAsTripletsThenGrouped) {
    NodeGraph g;
    // Each sequence holds a row of nodes, a row of persistences and a row of variances. The file
    // reads them column by column, so the first becomes 1,3,0.5 and then 2,4,0.25; the closing
    // third column is not written.
    g.sequences = {{{1, 2, 1}, {3, 4, 0}, {0.5f, 0.25f, 0}}, {{1, 3, 1}, {2, 2, 0}, {0, 1.5f, 0}}, {{1, 2, 1}, {5, 1, 0}, {0, 0, 0}}};
    g.distinct = {{1}, {3, 1, 2, 1}, {3, 1, 3, 1}};
    // Sequences one and three share group 1, so they are printed together under the first "New
    // sequence" and the second stands alone, which gives two unique sequences.
    g.sequence_distinct = {1, 2, 1};
    const std::string title =
        " listed chronologically in triplets (node# / persistence within node / variance of those datapoints within the node)";
    const std::string want = "Total number of sequences, 3\r\nAll sequences" + title + "\r\n" +
                             "1,3,0.5,2,4,0.25,\r\n1,2,0,3,2,1.5,\r\n1,5,0,2,1,0,\r\n"
                             "Total number of unique sequences, 2\r\nAll sequences within a common grouping" +
                             title + "\r\nNew sequence\r\n1,3,0.5,2,4,0.25,\r\n1,5,0,2,1,0,\r\nNew sequence\r\n1,2,0,3,2,1.5,\r\n";
    EXPECT_EQ(node_pattern_export_text(g), want);
}

}  // namespace
}  // namespace vekt
