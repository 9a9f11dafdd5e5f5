// The bookmark export of a file that is one split, in the real window: the samples are copied
// and the file written off the window thread while the window serves its events, the save bar
// following; "Stop export" clicked while it runs leaves no file (an existing file of the name
// stays whole) and never announces one; a run let finish writes the bytes the same export writes
// without a window.
#include <QComboBox>
#include <QProgressBar>
#include <QSlider>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "app/load_pipeline.h"
#include "app/main_loop.h"
#include "fixtures/logger_writer.h"
#include "input/raw_file.h"
#include "support/gui_thread_prompts.h"
#include "support/view_hand.h"

namespace vekt::testing {
namespace {

// 20,000 sectors of 54 samples: one split of 1,080,000 samples.
constexpr std::int64_t file_sectors = 20'000;
constexpr const char* split_size = "2000000";

std::string bytes_of(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::filesystem::path> raw_files_in(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> v;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().extension() == ".raw") v.push_back(e.path());
    return v;
}

// The white lines of the bookmarks, as fractions of the split.
const std::vector<std::pair<double, double>> spans = {{0.05, 0.45}, {0.5, 0.97}};

struct ExportWindow : ShownWindow {
    GuiThreadPrompts prompts;
    TempDir out;

    explicit ExportWindow(const std::string& path) {
        wb.platform.prompts = &prompts;
        t.fakes.files.choices.push_back({true, path, 1});
        click(*w, "select_file_to_convert_button");
        wb.controls.set_text("eventsperfile", split_size);
        click(*w, "convertnow");
        EXPECT_TRUE(wait_for([&] { return idle(wb, *loop, *w); }, 300000));
        settle();
        wb.controls.set_text("textBox3", out.path().string());
        wb.controls.set_text("split_filename", "bm");
        wb.controls.set_text("split_counter", "1");
    }
    // The white lines moved with their sliders, then "Bookmark white lines".
    void bookmark(double from, double to) {
        const auto n = static_cast<double>(wb.store.target_events);
        qobject_cast<QSlider*>(w->widget("values_slider"))->setValue(static_cast<int>(from * n));
        qobject_cast<QSlider*>(w->widget("values2_slider"))->setValue(static_cast<int>(to * n));
        ASSERT_TRUE(wait_for([&] { return !loop_has_pending_work(wb); }, 10000));
        click(*w, "bookmark_add_button");
        settle();
    }
    // "Export bookmarked data in range" chosen and "Do action" pressed.
    void start_export() {
        show_page_of(*w, "load_save_bookmark_action_combo");
        qobject_cast<QComboBox*>(w->widget("load_save_bookmark_action_combo"))->setCurrentIndex(2);
        click(*w, "load_save_bookmark_do_action_button");
    }
    bool over() const { return !wb.loop.long_step && !loop->stepping() && !loop_has_pending_work(wb); }
    QProgressBar* bar() const { return qobject_cast<QProgressBar*>(w->widget("save_data_progress_bar")); }
};

// The same file, bookmarks and export without a window: the file it writes.
std::string exported_at_once(const std::string& path, const TempDir& out) {
    TestBench b;
    Workbench& wb = b.wb;
    ControlModel& m = wb.controls;
    b.fakes.files.choices.push_back({true, path, 1});
    m.table().at("select_file_to_convert_button").on_click(wb);
    m.set_text("eventsperfile", split_size);
    m.table().at("convertnow").on_click(wb);
    run_pipeline(wb);
    EXPECT_EQ(wb.loop.phase, LoopPhase::Running);
    const auto n = static_cast<double>(wb.store.target_events);
    for (const auto& [from, to] : spans) {
        m.set_value("values_slider", static_cast<int>(from * n));
        m.set_value("values2_slider", static_cast<int>(to * n));
        run_pipeline(wb);
        m.table().at("bookmark_add_button").on_click(wb);
        run_pipeline(wb);
    }
    m.set_text("textBox3", out.path().string());
    m.set_text("split_filename", "bm");
    m.set_text("split_counter", "1");
    m.set_selected("load_save_bookmark_action_combo", 2);
    m.table().at("load_save_bookmark_do_action_button").on_click(wb);
    run_pipeline(wb);
    EXPECT_EQ(b.fakes.prompts.last_text(), "All done!");
    const auto files = raw_files_in(out.path());
    EXPECT_EQ(files.size(), 1u);
    return files.empty() ? std::string() : bytes_of(files[0]);
}

TEST(BookmarkExportOnWorker, RunsOffTheWindowThreadStopsLeavingNoFileAndOtherwiseMatchesTheExportAtOnce) {
    TempDir in;
    const std::string path = in.file("long.txt");
    fixtures::write_large_sector_file(path, file_sectors);
    ExportWindow s(path);
    ASSERT_EQ(s.wb.loop.phase, LoopPhase::Running);
    ASSERT_EQ(s.wb.split.max_halves, 1);
    for (const auto& [from, to] : spans) s.bookmark(from, to);
    ASSERT_EQ(s.wb.bookmarks.table.size(), spans.size());
    QProgressBar* bar = s.bar();
    ASSERT_NE(bar, nullptr);

    // Let finish: the bar moves between empty and full while the window's loop runs.
    std::vector<int> shown;
    int while_running = 0;
    const QMetaObject::Connection watch = QObject::connect(bar, &QProgressBar::valueChanged, bar, [&](int v) {
        shown.push_back(v);
        while_running += s.loop->stepping();
    });
    s.start_export();
    ASSERT_TRUE(wait_for([&] { return s.over() && s.prompts.last_text() == "All done!"; }, 300000));
    QObject::disconnect(watch);
    int between = 0;
    for (int v : shown) between += v > 0 && v < 100;
    EXPECT_GE(between, 2) << "bar values seen: " << shown.size();
    EXPECT_GE(while_running, between);
    for (std::size_t k = 1; k < shown.size(); ++k) EXPECT_GE(shown[k], shown[k - 1]) << k;
    EXPECT_EQ(bar->value(), 100);
    EXPECT_EQ(s.prompts.off_thread, 0);
    EXPECT_FALSE(s.wb.controls.visible("stop_export_button"));
    EXPECT_EQ(s.wb.controls.text("split_counter"), "2");
    const auto files = raw_files_in(s.out.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(s.w->statusBar()->currentMessage().left(17), QString("File(s) created: "));
    const std::string finished = bytes_of(files[0]);

    // The file holds each bookmark's samples as the split holds them.
    RawFileContent c;
    std::string error;
    ASSERT_TRUE(read_raw_file(files[0].string(), c, error)) << error;
    ASSERT_EQ(c.header.letter, 'M');
    ASSERT_EQ(c.header.bookmarks.size(), spans.size());
    const auto channels = raw_body_channels('M');
    std::int64_t base = 0;  // where the bookmark's samples start in each block
    for (std::size_t b = 0; b < spans.size(); ++b) {
        const Bookmark& x = s.wb.bookmarks.table[b];
        ASSERT_EQ(c.header.bookmarks[b].samples, x.stop - x.start + 1);
        for (std::int64_t i = x.start; i <= x.stop; i += 997)
            for (std::size_t k = 0; k < channels.size(); ++k) {
                if (channels[k] >= 3 && channels[k] <= 5) continue;  // the magnetometer goes less its offsets
                ASSERT_EQ(c.blocks[k][static_cast<std::size_t>(base + i - x.start)], s.wb.store.at(channels[k], i))
                    << "channel " << channels[k] << " sample " << i;
            }
        base += x.stop - x.start + 1;
    }

    // The same export without the window writes the same bytes.
    TempDir plain_out;
    const std::string plain = exported_at_once(path, plain_out);
    EXPECT_GT(finished.size(), 1'000'000u);
    EXPECT_TRUE(finished == plain) << "sizes " << finished.size() << " and " << plain.size();

    // Again over the same name, the overwrite granted, with a third bookmark: "Stop export"
    // clicked as soon as the bar moves. The file of the first run stays as it was.
    s.bookmark(0.46, 0.49);
    s.wb.controls.set_text("split_counter", "1");
    s.prompts.answers.push_back(Answer::Yes);
    bool clicked = false, usable = false;
    QObject::connect(bar, &QProgressBar::valueChanged, bar, [&](int v) {
        if (clicked || v <= 0 || !s.loop->stepping()) return;
        clicked = true;
        QTimer::singleShot(0, s.w.get(), [&] {
            // The save page brought to the front, where "Stop export" is.
            show_page_of(*s.w, "stop_export_button");
            QWidget* stop = s.w->widget("stop_export_button");
            usable = stop->isVisible() && stop->isEnabled();
            QTest::mouseClick(stop, Qt::LeftButton);
        });
    });
    s.start_export();
    ASSERT_TRUE(wait_for([&] { return clicked && s.over(); }, 120000));
    EXPECT_TRUE(usable);
    EXPECT_EQ(s.prompts.last_text(), "Bookmark export stopped: " + files[0].string() + " was not written.");
    EXPECT_EQ(s.prompts.off_thread, 0);
    EXPECT_FALSE(s.wb.controls.visible("stop_export_button"));
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(s.wb.controls.text("split_counter"), "1");
    ASSERT_EQ(raw_files_in(s.out.path()).size(), 1u);
    EXPECT_TRUE(bytes_of(files[0]) == finished);
    // The buttons the export held back are usable again.
    EXPECT_TRUE(s.wb.controls.enabled("load_save_bookmark_do_action_button"));
    EXPECT_TRUE(s.wb.controls.enabled("bookmark_add_button"));
}

}  // namespace
}  // namespace vekt::testing
