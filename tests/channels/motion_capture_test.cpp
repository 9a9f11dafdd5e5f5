// Motion-capture recordings: the reader on generated marker files, the frame window's change
// steps, the synchronisation ratio and the trace picture against sums written here.
#include "channels/motion_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace vekt::testing {
namespace {

// Marker p's coordinate a at frame f, as the generated files hold it.
float coord(int f, int p, int a) { return static_cast<float>(f * 0.5 + p * 10 + a * 1000) + 0.25f; }

// The line carries the frame number counted from 1, then 37 x 3 = 111 fields, each led by its
// comma. Frame 0 begins "1,10.250000,1010.250000,2010.250000,20.250000". Coordinates end in .25 or
// .75, so the six decimals of std::to_string lose nothing. No line end is added, which lets
// callers choose LF, CRLF or none.
std::string frame_line(int f) {
    std::string s = std::to_string(f + 1);
    for (int p = 1; p <= 37; ++p)
        for (int a = 0; a < 3; ++a) s += "," + std::to_string(coord(f, p, a));
    return s;
}

// The header is five lines, and the empty fourth one counts among them. With 0 frames the result
// is the header alone, which the reader tests use as a file without data.
std::string marker_file(int frames) {
    std::string s = "Trial\nMarkers\nRate,100\n\nFrame,LFHD_X,...\n";
    for (int f = 0; f < frames; ++f) s += frame_line(f) + "\n";
    return s;
}

TEST(MotionCaptureReader, EveryDataLineAfterTheHeaderIsOneFrameInMarkerOrder) {
    const MotionCaptureRead r = read_motion_capture(marker_file(12));
    ASSERT_TRUE(r.error.empty()) << r.error;
    ASSERT_EQ(r.data.vics, 12);
    ASSERT_EQ(r.data.vicon_data.size(), 12u * 111u);
    for (int f = 0; f < 12; ++f)
        for (int p = 1; p <= 37; ++p)
            for (int a = 0; a < 3; ++a) {
                EXPECT_FLOAT_EQ(r.data.at(f, p, a), coord(f, p, a));
                // The flat index is checked beside at() because the trace test writes into
                // vicon_data directly. Markers count from 1 and axes from 0: frame 1, marker 2,
                // axis 2 is (37 + 1) * 3 + 2 = 116.
                EXPECT_FLOAT_EQ(r.data.vicon_data[static_cast<std::size_t>(((f * 37) + p - 1) * 3 + a)], coord(f, p, a));
            }
    EXPECT_EQ(r.lines_passed_over, 0);
}

TEST(MotionCaptureReader, LinesThatAreNoFramePassOverAndAForeignLayoutReadsNothing) {
    // CRLF ends, a short line, a word in a field and a blank line among four frames.
    std::string text = "h\r\nh\r\nh\r\nh\r\nh\r\n" + frame_line(0) + "\r\n1,2,3\r\n" + frame_line(1) + "\r\n\r\n";
    std::string bad = frame_line(2);
    // The first coordinate of frame 2, "11.250000", becomes "abc250000": the field count stays
    // right and only the number is unreadable.
    bad.replace(bad.find(',') + 1, 3, "abc");
    // Frame 3 gets a trailing comma and so one field too many; frame 4 ends the text without a
    // line end and must still be read.
    text += bad + "\n" + frame_line(3) + "," + "\n" + frame_line(4);
    const MotionCaptureRead r = read_motion_capture(text);
    ASSERT_TRUE(r.error.empty());
    // Frames 0, 1 and 4 remain and close up, so index 2 holds generated frame 4. Four lines give
    // no frame but the count below is 3, which fits the blank line not being counted.
    ASSERT_EQ(r.data.vics, 3);
    EXPECT_FLOAT_EQ(r.data.at(1, 5, 2), coord(1, 5, 2));
    EXPECT_FLOAT_EQ(r.data.at(2, 37, 0), coord(4, 37, 0));
    EXPECT_EQ(r.lines_passed_over, 3);

    // In turn: empty text, fewer lines than the header, lines after the header with too few
    // fields, and a header with no data. Each must give the error and leave no partial data
    // behind.
    for (const std::string& foreign : {std::string{}, std::string("a\nb\n"), std::string("1\n2\n3\n4\n5\n1,2,3\n4,5,6\n"),
                                       marker_file(0)}) {
        const MotionCaptureRead f = read_motion_capture(foreign);
        EXPECT_EQ(f.data.vics, 0);
        EXPECT_TRUE(f.data.vicon_data.empty());
        EXPECT_NE(f.error.find("No motion-capture frames"), std::string::npos);
    }
    EXPECT_NE(read_motion_capture_file("/nonexistent/x.vic").error.find("Unable to open"), std::string::npos);
}

TEST(MotionCaptureReader, AMillionLinesGiveAMillionFrames) {
    TempDir dir;
    const std::string path = dir.file("long.vic");
    {
        // The inner scope closes the stream, so the whole file is flushed before the reader opens
        // it.
        std::ofstream f(path, std::ios::binary);
        f << "a\nb\nc\nd\ne\n";
        std::string zeros;
        for (int k = 0; k < 111; ++k) zeros += ",0";
        for (int i = 0; i < 1'000'000; ++i) {
            // Only the last line is not zero, so a lost or shifted frame shows at the end. Field k
            // belongs to marker k / 3 + 1, axis k % 3, hence 36 * 3 + 2 = 110 for marker 37, axis
            // 2.
            if (i == 999'999) {
                f << i;
                for (int k = 0; k < 111; ++k) f << ',' << k;
                f << '\n';
            } else {
                f << i << zeros << '\n';
            }
        }
    }
    const MotionCaptureRead r = read_motion_capture_file(path);
    ASSERT_TRUE(r.error.empty());
    EXPECT_EQ(r.data.vics, 1'000'000);
    ASSERT_EQ(r.data.vicon_data.size(), 111'000'000u);
    EXPECT_EQ(r.data.at(999'999, 37, 2), 110.0f);
    EXPECT_EQ(r.data.at(999'999, 1, 0), 0.0f);
    EXPECT_EQ(r.data.at(999'998, 37, 2), 0.0f);
}

TEST(MotionCaptureSync, RatioOfTheLoggerDifferenceToTheFrameDifference) {
    struct Case {
        std::int64_t qs, qe, vs, ve;
        bool logger_last;
        double ratio;
    };
    // The setter called last decides the ratio. It needs more than 3 on the other side: 3 frames
    // give 0, while 4 give 500 / 4 = 125. Its own difference may be as small as 1 (1 / 250), but a
    // negative one gives 0.
    const Case cases[] = {
        {100, 600, 10, 260, true, 2.0},    {100, 600, 10, 260, false, 2.0},  {100, 600, 10, 13, true, 0.0},
        {100, 600, 10, 14, true, 125.0},   {100, 103, 10, 260, false, 0.0},  {100, 104, 10, 260, false, 4.0 / 250},
        {600, 100, 10, 260, true, 0.0},    {100, 600, 260, 10, false, 0.0},  {100, 101, 10, 260, true, 1.0 / 250},
    };
    for (const Case& c : cases) {
        MotionCaptureSync s;
        s.qm_start = c.qs, s.qm_stop = c.qe, s.vicon_start = c.vs, s.vicon_stop = c.ve;
        if (c.logger_last) {
            sync_after_vicon_set(s);
            sync_after_logger_set(s);
        } else {
            sync_after_logger_set(s);
            sync_after_vicon_set(s);
        }
        // Both differences keep their sign even where the ratio is 0.
        EXPECT_EQ(s.qm_diff, c.qe - c.qs);
        EXPECT_EQ(s.vicon_diff, c.ve - c.vs);
        EXPECT_DOUBLE_EQ(s.ratio, c.ratio) << c.qs << " " << c.qe << " " << c.vs << " " << c.ve;
    }
}

// One window is carried through all the steps, so each expectation depends on the calls before it.
// The last frame shown is start + width - 1, while frame_max is start + width.
TEST(MotionCaptureWindow, StartWidthAndFrameFollowTheChangeSteps) {
    MotionCaptureWindow w = motion_capture_window_for(1000);
    EXPECT_EQ(w.first, 0);
    EXPECT_EQ(w.last, 999);
    EXPECT_EQ(w.bar_width, 145);

    motion_capture_width_moved(w, 200, 1000);
    EXPECT_EQ(w.frame_max, 200);
    EXPECT_EQ(w.last, 199);
    // The bar scales with the share of frames shown: 145 * 200 / 1000 = 29. Its offset further
    // down is 145 * 300 / 1000 = 43.5, cut to 43.
    EXPECT_EQ(w.bar_width, 29);

    motion_capture_start_moved(w, 300, 1000);
    EXPECT_EQ(w.frame, 300);
    EXPECT_EQ(w.frame_min, 300);
    EXPECT_EQ(w.frame_max, 500);
    EXPECT_EQ(w.first, 300);
    EXPECT_EQ(w.last, 499);
    EXPECT_EQ(w.bar_x, 70 + 43);
    EXPECT_EQ(w.width_max, 700);

    // 250 lies before frame_min, so the frame stays at 300.
    motion_capture_frame_moved(w, 250);
    EXPECT_EQ(w.frame, 300);
    motion_capture_frame_moved(w, 480);
    EXPECT_EQ(w.frame, 480);

    // Too close to the end for the width: it shrinks to what is left less one.
    motion_capture_start_moved(w, 900, 1000);
    // 1000 - 900 - 1 = 99, so the window ends at 998 and leaves out the final frame, although
    // width_max still allows 100.
    EXPECT_EQ(w.width, 99);
    EXPECT_EQ(w.first, 900);
    EXPECT_EQ(w.last, 998);
    EXPECT_EQ(w.frame, 900);
    EXPECT_EQ(w.frame_max, 999);
    EXPECT_EQ(w.width_max, 100);

    motion_capture_width_moved(w, 10, 1000);
    EXPECT_EQ(w.frame, 900);
    EXPECT_EQ(w.frame_max, 910);
}

TEST(MotionCaptureTrace, EachTickedAxisFrameByFrameAndAStillMarkerOnTheMiddleRow) {
    MotionCaptureRead r = read_motion_capture(marker_file(400));
    // Marker 7: X a sine, Y still, Z not drawn.
    for (int f = 0; f < 400; ++f) {
        r.data.vicon_data[static_cast<std::size_t>((f * 37 + 6) * 3 + 0)] = static_cast<float>(50 * std::sin(f / 20.0));
        // A constant axis has max - min = 0, so it cannot be scaled by its range and is expected
        // on the middle row instead.
        r.data.vicon_data[static_cast<std::size_t>((f * 37 + 6) * 3 + 1)] = 123.0f;
    }
    MotionCaptureTraceInput in;
    in.capture = &r.data;
    in.first = 100;
    in.last = 299;
    in.marker = 7;
    in.axis[2] = false;
    in.width = 800;
    in.height = 400;
    const MotionCaptureTrace t = draw_motion_capture_trace(in);
    ASSERT_EQ(t.pixels.size(), 800u * 400u);
    auto px = [&](int x, int y) { return t.pixels[static_cast<std::size_t>(y * 800 + x)]; };

    // The extremes are taken over frames 100 to 299 only, since the trace scales to the window and
    // not to the whole recording.
    float lo = 1e9f, hi = -1e9f;
    for (int f = 100; f <= 299; ++f) {
        lo = std::min(lo, r.data.at(f, 7, 0));
        hi = std::max(hi, r.data.at(f, 7, 0));
    }
    EXPECT_EQ(t.min[0], lo);
    EXPECT_EQ(t.max[0], hi);
    EXPECT_EQ(t.min[1], 123.0f);
    EXPECT_EQ(t.max[1], 123.0f);
    // Y (drawn after X) lies on row 200 from frame 100 to 299: x = f / 400 * 800.
    for (int x = 200; x <= 598; ++x) EXPECT_EQ(px(x, 200), 0x00FF00u) << x;
    EXPECT_EQ(px(199, 200), 0u);
    EXPECT_EQ(px(600, 200), 0u);
    // X where it is off the middle row: y = 400 - ((v - mid) / (max - min) * 100 + 200).
    const double dlo = lo, dhi = hi, mid = dlo + (dhi - dlo) / 2.0;
    int checked = 0;
    for (int f = 100; f <= 299; ++f) {
        const double v = r.data.at(f, 7, 0);
        const int y = static_cast<int>(std::lround(400 - ((v - mid) / (dhi - dlo) * 100 + 200)));
        // Y is drawn over X on this row, so X's colour cannot be expected there.
        if (y == 200) continue;
        EXPECT_EQ(px(f * 2, y), 0xFF0000u) << f;
        ++checked;
    }
    // Guards against the skip above emptying the loop; the window has 200 frames.
    EXPECT_GT(checked, 150);
    // Nothing blue, nothing above or below the 100-pixel band.
    for (std::size_t i = 0; i < t.pixels.size(); ++i) {
        EXPECT_NE(t.pixels[i], 0x0000FFu);
        const int y = static_cast<int>(i / 800);
        // The extremes land on rows 150 and 250; one row of slack is left on either side.
        if (y < 149 || y > 251) {
            EXPECT_EQ(t.pixels[i], 0u) << i;
        }
    }
}

TEST(MotionCaptureTrace, LinkedLoggerValuesSpreadOverTheWidth) {
    const MotionCaptureRead r = read_motion_capture(marker_file(50));
    MotionCaptureTraceInput in;
    in.capture = &r.data;
    in.first = 0;
    in.last = 49;
    // With the marker axes off, the logger line is the only thing drawn.
    in.axis[0] = in.axis[1] = in.axis[2] = false;
    in.width = 400;
    in.height = 300;
    in.linked = true;
    in.logger_colour = 0x0000FF;
    const std::vector<double> g = {0.5, 0.5, -1.0, -1.0};
    in.logger_g[1] = g;
    const MotionCaptureTrace t = draw_motion_capture_trace(in);
    auto px = [&](int x, int y) { return t.pixels[static_cast<std::size_t>(y * 400 + x)]; };
    // Samples at x 0, 100, 200, 300; 0.5 g at row 300 - (50 + 150) = 100, -1 g at row 250.
    for (int x = 0; x <= 100; ++x) EXPECT_EQ(px(x, 100), 0x0000FFu) << x;
    for (int x = 200; x <= 300; ++x) EXPECT_EQ(px(x, 250), 0x0000FFu) << x;
    // Four samples over 400 pixels stand 100 apart, so the line ends at x 300 and is not drawn on
    // to the right edge.
    EXPECT_EQ(px(301, 250), 0u);
    // Halfway along the slope from (100, 100) to (200, 250), which shows that neighbouring samples
    // are joined.
    EXPECT_EQ(px(150, 175), 0x0000FFu);

    MotionCaptureSync s;
    s.qm_start = 1000, s.qm_stop = 1500, s.vicon_start = 20, s.vicon_stop = 270;
    sync_after_logger_set(s);
    sync_after_vicon_set(s);
    // Frames are turned into logger samples from the start marks at a ratio of 500 / 250 = 2:
    // frame 30 gives 1000 + 2 * 10 = 1020 and frame 129 gives 1000 + 2 * 109 = 1218.
    const LoggerRange lr = motion_capture_logger_range(s, 30, 129);
    EXPECT_DOUBLE_EQ(lr.a, 1000 + 500.0 * 10 / 250);
    EXPECT_DOUBLE_EQ(lr.b, 1000 + 500.0 * 109 / 250);
}

}  // namespace
}  // namespace vekt::testing
