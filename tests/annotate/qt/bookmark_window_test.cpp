// Bookmarks through the real window: a bookmark made between the white lines shows its band in
// the traces and its coverage in the split navigator; saved, the file closed with "Load new file",
// the data and the bookmark file loaded again, the same band comes back.
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>

#include "app/common/workbench.h"
#include "platform/qt/qt_platform.h"
#include "app/load/main_loop.h"
#include "app/shell/qt/loop_driver.h"
#include "support/qt_wait.h"
#include "support/test_support.h"
#include "ui/qt/main_window.h"
#include "support/view_hand.h"
#include "ui/qt/view_host.h"

namespace vekt::testing {
namespace {

void choose(const MainWindow& w, const std::string& combo, int item) {
    show_page_of(w, combo);
    auto* c = qobject_cast<QComboBox*>(w.widget(combo));
    ASSERT_NE(c, nullptr) << combo;
    c->setCurrentIndex(item);
}

// Pixels of the frame in the bookmark colour 180, 100, 100 (blended over a dark background).
int reddish(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            n += qRed(p) > 50 && qRed(p) > qGreen(p) + 25 && qRed(p) > qBlue(p) + 25 && qAbs(qGreen(p) - qBlue(p)) < 12;
        }
    return n;
}

TEST(BookmarkWindow, BandSurvivesSavingAndLoadingAgain) {
    TempDir dir;
    TestBench t;
    Workbench& wb = t.wb;
    wb.shell.settings_folder = dir.file("VEKT");
    QtTray tray;
    wb.platform.tray = &tray;
    MainWindow w(wb, &tray);
    LoopDriver loop(wb);
    w.attach_loop(loop);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    settle();

    const std::string data = example_recording_path().string();
    t.fakes.files.choices.push_back({true, data, 1});
    t.fakes.prompts.answers.push_back(Answer::No);
    click(w, "select_file_to_convert_button");
    click(w, "convertnow");
    ASSERT_TRUE(wait_for([&] { return idle(wb, loop, w); }, 180000));
    settle();
    const int without = reddish(frame(w, 400));

    // The white lines over a quarter of the visible window, then the bookmark button.
    const std::int64_t n = wb.store.target_events;
    auto* left = qobject_cast<QSlider*>(w.widget("values_slider"));
    auto* right = qobject_cast<QSlider*>(w.widget("values2_slider"));
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    left->setValue(static_cast<int>(n / 4));
    right->setValue(static_cast<int>(n / 2));
    ASSERT_TRUE(wait_for([&] { return !loop_has_pending_work(wb); }, 10000));
    click(w, "bookmark_add_button");
    settle();
    ASSERT_EQ(wb.bookmarks.table.size(), 1u);
    const Bookmark first = wb.bookmarks.table[0];
    EXPECT_EQ(first.stop - first.start, n / 2 - n / 4);
    ASSERT_EQ(wb.vis.trace_view.bookmark_bands.size(), 1u);
    const auto& hist = wb.vis.trace_view.hist_of_bookmarks_split;
    ASSERT_EQ(hist.size(), 400u);
    EXPECT_EQ(hist[150], 1);
    EXPECT_EQ(hist[50], 0);
    const int with = reddish(frame(w, 400));
    EXPECT_GT(with, without + 200);

    // Saved into the working folder.
    wb.controls.set_text("textBox3", dir.path().string());
    wb.controls.set_text("split_filename", "win");
    wb.controls.set_text("split_counter", "1");
    choose(w, "load_save_bookmark_action_combo", 1);
    click(w, "load_save_bookmark_do_action_button");
    const std::string bmk = dir.file("win_bookmarks_1.bmk");
    ASSERT_TRUE(std::filesystem::exists(bmk));

    // "Load new file", the data again, then the bookmarks.
    click(w, "reset_load_file_button");
    ASSERT_TRUE(wait_for([&] { return w.start_pages_shown(); }, 20000));
    wb.bookmarks.table.clear();  // as the next run of the program starts
    t.fakes.files.choices.push_back({true, data, 1});
    t.fakes.prompts.answers.push_back(Answer::No);
    click(w, "select_file_to_convert_button");
    click(w, "convertnow");
    ASSERT_TRUE(wait_for(
        [&] { return wb.loop.phase == LoopPhase::Running && !loop.decoding() && !loop_has_pending_work(wb); }, 180000));
    // The view closed with "Load new file" and opens again with the new load.
    ASSERT_TRUE(wait_for([&] { return idle(wb, loop, w); }, 60000));
    settle();
    EXPECT_TRUE(wb.vis.trace_view.bookmark_bands.empty());
    t.fakes.files.choices.push_back({true, bmk, 0});
    choose(w, "load_save_bookmark_action_combo", 0);
    click(w, "load_save_bookmark_do_action_button");
    settle();
    EXPECT_EQ(wb.controls.text("textBox2"), data);
    ASSERT_EQ(wb.bookmarks.table.size(), 1u);
    EXPECT_EQ(wb.bookmarks.table[0].start, first.start);
    EXPECT_EQ(wb.bookmarks.table[0].stop, first.stop);
    ASSERT_EQ(wb.vis.trace_view.bookmark_bands.size(), 1u);
    EXPECT_EQ(wb.vis.trace_view.hist_of_bookmarks_split, hist);
    EXPECT_GT(reddish(frame(w, 400)), without + 200);
}

}  // namespace
}  // namespace vekt::testing
