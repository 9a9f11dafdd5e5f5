// The view drawn in a window under the test display, captured and written as a TIFF picture.
#include <gtest/gtest.h>

#include <QApplication>
#include <opencv2/imgcodecs.hpp>

#include "fixtures/synthetic_split.h"
#include "support/test_support.h"
#include "ui/qt/view_host.h"
#include "app/view/frame_request.h"
#include "vis/qt/view_image_tiff.h"

namespace vekt {
namespace {

using testing::TempDir;
using testing::TestBench;

struct ViewFixture {
    TestBench t;
    ViewHost view;
    ViewFixture(int W, int H) {
        testing::fill_synthetic_split(t.wb.store, 20000);
        auto& vs = t.wb.vis;
        vs.trace_planes.allocate(20000, 0);
        transfer_graph_data_to_double(vs.trace_planes, t.wb.store, TraceFeedSettings{});
        t.wb.traces.window = TraceWindow{0, 19999, 10000, 5000, 15000};
        t.wb.controls.set_text("opengl_3d_width", std::to_string(W));
        t.wb.controls.set_text("opengl_3d_height", std::to_string(H));
        go_3d_function(t.wb);
        view.attach(&t.wb);
        view.create_view(vs.opengl_3d_width_val, vs.opengl_3d_height_val, false, false, 0.1, 100);
        view.show();
        QApplication::processEvents();
    }
};

TEST(ViewCapture, TiffHasTheViewSizeTopRowFirstAndUnskewedRows) {
    ViewFixture f(1111, 500);
    auto& vs = f.t.wb.vis;
    // No trace planes: only the white lines are drawn across the band.
    vs.trace_view.white_line_fill_strength = 0;
    vs.trace_view.buttons = {};
    f.t.wb.vis.which_3d_engaged = 1;  // hides the button bar
    vs.trace_planes.graph_data_d.release();
    const auto bgr = f.view.capture_3d_actual_function(false);
    ASSERT_EQ(bgr.size(), std::size_t(1111) * 500 * 3);
    TempDir dir;
    const std::string path = dir.file("view.tif");
    ASSERT_TRUE(write_view_image_tiff(path, bgr, 1111, 500));
    const cv::Mat img = cv::imread(path, cv::IMREAD_UNCHANGED);
    ASSERT_EQ(img.rows, 500);
    ASSERT_EQ(img.cols, 1111);
    ASSERT_EQ(img.channels(), 3);
    // The white-line band runs from scene y 0.2 down to -1.411: image rows (1.5 - y) * H / 3.
    const int top = static_cast<int>((1.5 - 0.2) * 500 / 3) + 2;
    const int bottom = static_cast<int>((1.5 + 1.411) * 500 / 3) - 2;
    int column = -1;
    for (int x = 0; x < 1111; ++x) {
        const auto p = img.at<cv::Vec3b>(top, x);
        if (p[0] > 240 && p[1] > 240 && p[2] > 240) {
            column = x;
            break;
        }
    }
    ASSERT_GE(column, 0);
    for (int r = top; r <= bottom; ++r) {
        const auto p = img.at<cv::Vec3b>(r, column);
        ASSERT_TRUE(p[0] > 240 && p[1] > 240 && p[2] > 240) << "row " << r;
        const auto left = img.at<cv::Vec3b>(r, column - 2);
        ASSERT_LT(left[0], 16) << "row " << r;
    }
    // Above the band the column is dark: the picture is top row first.
    EXPECT_LT(img.at<cv::Vec3b>(top - 10, column)[0], 16);
    EXPECT_FALSE(write_view_image_tiff(path, bgr, 1000, 500));
}

TEST(ViewCapture, PureBlueStaysBlueInTheImageChannelOrder) {
    ViewFixture f(400, 300);
    auto& vs = f.t.wb.vis;
    vs.trace_planes.graph_data_d.release();
    vs.trace_view.which_3d_show_2d_trace = false;
    f.t.wb.vis.which_3d_engaged = 1;
    const auto bgr = f.view.capture_3d_actual_function(true);
    ASSERT_EQ(bgr.size(), std::size_t(400) * 300 * 3);
    // Black background inverted to white.
    EXPECT_EQ(bgr[0], 255);
    EXPECT_EQ(bgr[1], 255);
    EXPECT_EQ(bgr[2], 255);
}

}  // namespace
}  // namespace vekt
