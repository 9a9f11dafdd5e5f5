// The FFT histogram's picture in a window of its own, through the real main window on the loaded
// example: the scrape's "Generate" fills the sweep channel, ticking the histogram box opens the
// "fft_filtered_hist" window, whose bars are checked column by column against a histogram of the
// sweep channel counted here; a click in the picture writes the frequency, period and count of
// the column there, with a white line at the pointer.
#include <QAbstractButton>
#include <QApplication>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "app/common/workbench.h"
#include "app/instruments/instruments_state.h"
#include "app/load/main_loop.h"
#include "app/shell/qt/loop_driver.h"
#include "support/qt_wait.h"
#include "support/test_support.h"
#include "ui/qt/main_window.h"

namespace vekt::testing {
namespace {

std::string shortest(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

TEST(FftHistogramPicture, OpensInItsOwnWindowWithTheBarsAndTheLabelsAtAClick) {
    TempDir dir;
    TestBench t;
    Workbench& wb = t.wb;
    wb.shell.settings_folder = dir.file("VEKT");
    MainWindow w(wb, nullptr);
    LoopDriver loop(wb);
    w.attach_loop(loop);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    t.fakes.files.choices.push_back({true, example_recording_path().string(), 1});
    qobject_cast<QAbstractButton*>(w.widget("select_file_to_convert_button"))->click();
    qobject_cast<QAbstractButton*>(w.widget("convertnow"))->click();
    ASSERT_TRUE(wait_for([&] { return wb.loop.phase == LoopPhase::Running && !loop.decoding() && !loop_has_pending_work(wb); },
                         180000));
    auto lines = [&](int left, int right) {
        wb.controls.set_value("values_slider", left);
        wb.controls.set_value("values2_slider", right);
        ASSERT_TRUE(wait_for([&] {
            return wb.traces.window.values_slider_value == left && wb.traces.window.values2_slider_value == right &&
                   !loop_has_pending_work(wb);
        }, 30000));
    };
    auto press = [&](const char* name) {
        auto* b = qobject_cast<QAbstractButton*>(w.widget(name));
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(b->isEnabled()) << name;
        b->click();
    };
    const std::size_t said = t.fakes.prompts.shown.size();
    lines(0, 1999);
    press("fft_scrape_range_set");
    lines(0, 99);
    press("fft_scrape_width_set");
    press("fft_scrape_generate");
    lines(0, 1999);
    qobject_cast<QSlider*>(w.widget("fft_hist_bins"))->setValue(60);
    ASSERT_TRUE(wait_for([&] { return wb.controls.text("fft_hist_bins_tb") == "60"; }, 10000));
    EXPECT_EQ(w.fft_hist_picture(), nullptr) << "no histogram yet";
    press("fft_filter_hist");
    ASSERT_TRUE(wait_for([&] { return w.fft_hist_picture() != nullptr && w.fft_hist_picture()->isVisible(); }, 30000));
    ASSERT_EQ(t.fakes.prompts.shown.size(), said) << t.fakes.prompts.last_text();
    PictureWindow& pic = *w.fft_hist_picture();
    EXPECT_EQ(pic.windowTitle(), "fft_filtered_hist");
    EXPECT_EQ(pic.size(), QSize(300, 150));

    // The histogram counted here: the sweep channel over the samples between the white lines
    // (the left one included), 60 bins from 0 to the largest value, that value in the last bin.
    const std::int64_t a = wb.traces.window.Left_extreme_value, b = a + 1999;
    std::vector<double> v;
    for (std::int64_t i = a; i < b; ++i) v.push_back(wb.store.at(36, i));
    const double top_value = *std::max_element(v.begin(), v.end());
    ASSERT_GT(top_value, 0) << "Generate filled the sweep channel";
    std::vector<int> counts(60, 0);
    for (double x : v) {
        if (x < 0 || x > top_value) continue;
        counts[static_cast<std::size_t>(std::min(59.0, std::floor(x / (top_value / 60))))] += 1;
    }
    const int most = *std::max_element(counts.begin(), counts.end());
    QImage img = pic.drawn();
    ASSERT_EQ(img.size(), QSize(300, 150));
    auto white = [&](const QImage& im, int x, int y) { return (im.pixel(x, y) & 0xFFFFFFu) == 0xFFFFFFu; };
    for (int x = 0; x < 300; ++x) {
        const int c = counts[static_cast<std::size_t>(x * 60 / 300)];
        const int bar = c > 0 ? std::max(1, c * 150 / most) : 0;
        EXPECT_EQ(white(img, x, 149), c > 0) << "column " << x;
        if (bar > 0) {
            EXPECT_TRUE(white(img, x, 150 - bar)) << "column " << x;
        }
        if (bar < 150) {
            EXPECT_FALSE(white(img, x, 149 - bar)) << "column " << x;
        }
    }

    const QImage bars = img;
    // A click on the first column of the fullest bin.
    const int fullest = static_cast<int>(std::max_element(counts.begin(), counts.end()) - counts.begin());
    const int x = (fullest * 300 + 59) / 60;
    QTest::mouseClick(&pic, Qt::LeftButton, {}, QPoint(x, 120));
    const FftToolsState& st = instruments(wb).fft;
    ASSERT_TRUE(wait_for([&] { return st.fft_hist_pointer_x == x; }, 10000));
    const double hz = static_cast<double>(x) / 300 * top_value / 100;
    EXPECT_EQ(st.fft_hist_frequency_label, shortest(hz) + " Hz, " + shortest(1 / hz) + " s");
    EXPECT_EQ(st.fft_hist_value_label, "Value: " + std::to_string(counts[static_cast<std::size_t>(x * 60 / 300)]));
    ASSERT_TRUE(wait_for([&] {
        img = pic.drawn();
        return white(img, x, 0);
    }, 10000));
    for (int y = 0; y < 150; y += 10) EXPECT_TRUE(white(img, x, y)) << "pointer line at row " << y;
    // The labels are written in white from (80, 50) down, over what the bars left there.
    int written = 0;
    for (int y = 36; y < 74; ++y)
        for (int xx = 80; xx < 230; ++xx)
            if (xx != x && white(img, xx, y) && !white(bars, xx, y)) ++written;
    EXPECT_GT(written, 20) << "the labels are drawn";
}

}  // namespace
}  // namespace vekt::testing
