// The motion-capture trace picture in a window of its own through the real main window: a ".vic"
// recording chosen through "Select data file", "Trace" pressed on the "Vicon" page, and the
// "vicon" window shows, pixel for pixel, the picture the page drew (whose traces the page test
// checks against positions computed there).
#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "app/common/workbench.h"
#include "app/instruments/instruments_state.h"
#include "support/qt_wait.h"
#include "support/test_support.h"
#include "ui/qt/main_window.h"

namespace vekt::testing {
namespace {

constexpr int kVicEntry = 5;  // "Vicon files (*.vic)", 0-based

std::string write_vic(const TempDir& dir) {
    std::string s = "Trial 1\nMade by the test\n100 Hz\n\nFrame";
    for (int p = 1; p <= 37; ++p) s += ",X,Y,Z";
    s += "\n";
    for (int f = 0; f < 300; ++f) {
        s += std::to_string(f + 1);
        for (int p = 1; p <= 37; ++p)
            for (int a = 0; a < 3; ++a) s += "," + std::to_string(100 * std::sin(f / 20.0 + p + a));
        s += "\n";
    }
    const std::string path = dir.file("walk.vic");
    std::ofstream(path, std::ios::binary) << s;
    return path;
}

TEST(ViconPicture, TraceOpensTheViconWindowWithThePagesPicture) {
    TempDir dir;
    TestBench t;
    Workbench& wb = t.wb;
    wb.shell.settings_folder = dir.file("VEKT");
    MainWindow w(wb, nullptr);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    t.fakes.files.choices.push_back({true, write_vic(dir), kVicEntry});
    qobject_cast<QAbstractButton*>(w.widget("select_file_to_convert_button"))->click();
    ASSERT_EQ(instruments(wb).mocap.capture.vics, 300);
    const std::int64_t drawn = instruments(wb).mocap.traces_drawn;

    auto* trace = qobject_cast<QAbstractButton*>(w.widget("vicon_trace"));
    ASSERT_NE(trace, nullptr);
    ASSERT_TRUE(trace->isEnabled());
    trace->click();
    ASSERT_EQ(instruments(wb).mocap.traces_drawn, drawn + 1);
    ASSERT_TRUE(wait_for([&] { return w.vicon_picture() != nullptr && w.vicon_picture()->isVisible(); }, 30000));
    const MotionCapturePageState& p = instruments(wb).mocap;
    EXPECT_EQ(w.vicon_picture()->windowTitle(), "vicon");
    const QImage img = w.vicon_picture()->drawn();
    ASSERT_EQ(img.size(), QSize(p.picture_width, p.picture_height));
    int differing = 0, lit = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const std::uint32_t want = p.picture[static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width()) + static_cast<std::size_t>(x)];
            differing += (img.pixel(x, y) & 0xFFFFFFu) != want;
            lit += want != 0;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(lit, 100) << "the traces are drawn";
}

}  // namespace
}  // namespace vekt::testing
