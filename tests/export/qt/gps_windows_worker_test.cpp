// "Export windows" in the real window: a logger file loaded, a GPS file of a fix every second of
// it chosen with "Load GPS data", and the export started from its button. It writes off the
// window thread while the window serves its events, the save bar following; "Stop export"
// clicked as it starts leaves no file (and an earlier file of the name as it was) and announces
// none; a run let finish writes the bytes the same export writes without a window.
#include <QProgressBar>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "annotate/bookmark_support.h"
#include "app/load/load_pipeline.h"
#include "app/load/main_loop.h"
#include "fixtures/logger_writer.h"
#include "support/gui_thread_prompts.h"
#include "support/view_hand.h"

namespace vekt::testing {
namespace {

// 6,000 sectors of 54 samples: one split of 324,000 samples.
constexpr std::int64_t file_sectors = 6'000;
constexpr const char* split_size = "2000000";

std::string bytes_of(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::filesystem::path> files_in(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> v;
    for (const auto& e : std::filesystem::directory_iterator(folder)) v.push_back(e.path());
    std::sort(v.begin(), v.end());
    return v;
}

// A GPS comma file with a fix on every second of the loaded split, from its clock channels, as
// far as they give real dates.
std::string fixes_of_every_second(const Workbench& wb, std::int64_t& fixes) {
    const ChannelStore& st = wb.store;
    std::string csv = "Date,Time,Latitude,Longitude,Height\r\n";
    fixes = 0;
    for (std::int64_t i = 0; i < st.target_events; ++i) {
        if (i > 0 && st.at(13, i) == st.at(13, i - 1)) continue;
        // The file's clock counts its days past the month's end; a GPS file holds real dates.
        if (st.at(17, i) > 28) break;
        const int s = st.at(13, i);
        char line[160];
        std::snprintf(line, sizeof line, "%02d/%02d/%04d,%02d:%02d:%02d,%.7f,%.7f,%d\r\n", st.at(17, i), st.at(58, i), st.at(59, i),
                      s / 3600, s / 60 % 60, s % 60, 51.0 + 1e-5 * static_cast<double>(fixes), -4.0 - 1e-5 * static_cast<double>(fixes % 7),
                      static_cast<int>(fixes % 50));
        csv += line;
        ++fixes;
    }
    return csv;
}

// The range boxes set to every fix the split holds, 24-sample windows, output to `out`.
void set_up_export(ControlModel& m, const TempDir& out) {
    m.set_text("textBox3", out.path().string());
    m.set_text("split_filename", "gw");
    m.set_text("split_counter", "1");
    m.set_text("gps_window_range_start", m.text("gps_ptp_loaded_start"));
    m.set_text("gps_window_range_stop", m.text("gps_ptp_loaded_stop"));
    m.set_text("gps_ptp_window", "24");
}

struct GpsWindowsWindow : ShownWindow {
    GuiThreadPrompts prompts;
    TempDir out;
    std::int64_t fixes = 0;

    GpsWindowsWindow(const std::string& path, const std::string& gps_path) {
        wb.platform.prompts = &prompts;
        t.fakes.files.choices.push_back({true, path, 1});
        click(*w, "select_file_to_convert_button");
        wb.controls.set_text("eventsperfile", split_size);
        click(*w, "convertnow");
        EXPECT_TRUE(wait_for([&] { return idle(wb, *loop, *w); }, 300000));
        settle();
        std::ofstream(gps_path, std::ios::binary) << fixes_of_every_second(wb, fixes);
        t.fakes.files.choices.push_back({true, gps_path, 1});
        click(*w, "load_new_gps_button");
        EXPECT_TRUE(wait_for([&] { return idle(wb, *loop, *w); }, 120000));
        set_up_export(wb.controls, out);
    }
    bool over() const { return !wb.loop.long_step && !loop->stepping() && !loop_has_pending_work(wb); }
    QProgressBar* bar() const { return qobject_cast<QProgressBar*>(w->widget("save_data_progress_bar")); }

    // "Export windows" pressed, then "Stop export" clicked in the same turn of the window's loop
    // (the step is made and waits for the worker, so the worker meets the stop at its first
    // report). False when no click could be made.
    bool stop_as_it_starts() {
        click(*w, "gps_export_windows");
        QWidget* stop = w->widget("stop_export_button");
        if (!stop->isVisible()) show_page_of(*w, "stop_export_button");
        const bool usable = wb.loop.long_step != nullptr && stop->isVisible() && stop->isEnabled();
        QTest::mouseClick(stop, Qt::LeftButton);
        return wait_for([&] { return over(); }, 120000) && usable;
    }
};

// The same file, GPS file and export without a window: the file it writes.
std::string exported_at_once(const std::string& path, const std::string& gps_path) {
    TestBench b;
    TempDir out;
    Workbench& wb = b.wb;
    ControlModel& m = wb.controls;
    b.fakes.files.choices.push_back({true, path, 1});
    m.table().at("select_file_to_convert_button").on_click(wb);
    m.set_text("eventsperfile", split_size);
    m.table().at("convertnow").on_click(wb);
    run_pipeline(wb);
    EXPECT_EQ(wb.loop.phase, LoopPhase::Running);
    b.fakes.files.choices.push_back({true, gps_path, 1});
    press(wb, "load_new_gps_button");
    run_pipeline(wb);
    set_up_export(m, out);
    press(wb, "gps_export_windows");
    const auto files = files_in(out.path());
    EXPECT_EQ(files.size(), 1u);
    return files.empty() ? std::string() : bytes_of(files[0]);
}

TEST(GpsWindowsExportOnWorker, StopLeavesNoFileAndARunLetFinishMatchesTheExportAtOnce) {
    TempDir in;
    const std::string path = in.file("long.txt"), gps_path = in.file("fixes.csv");
    fixtures::write_large_sector_file(path, file_sectors);
    GpsWindowsWindow s(path, gps_path);
    ASSERT_EQ(s.wb.loop.phase, LoopPhase::Running);
    ASSERT_EQ(s.wb.controls.text("gps_ptp_loaded_start"), "1");
    // The fixes the split holds, one window each after the first.
    const int windows = std::stoi(s.wb.controls.text("gps_ptp_loaded_stop")) - 1;
    ASSERT_GT(windows, 1000);
    QProgressBar* bar = s.bar();
    ASSERT_NE(bar, nullptr);
    const std::filesystem::path file = s.out.path() / "gw_GPS windows_1.txt";

    // Stopped as it starts: nothing is left, nothing announced, the counter kept.
    ASSERT_TRUE(s.stop_as_it_starts());
    EXPECT_EQ(s.prompts.last_text(), "GPS windows export stopped: " + file.string() + " was not written.");
    EXPECT_EQ(s.prompts.off_thread, 0);
    EXPECT_TRUE(files_in(s.out.path()).empty());
    EXPECT_EQ(bar->value(), 0);
    EXPECT_FALSE(s.wb.controls.visible("stop_export_button"));
    EXPECT_EQ(s.wb.controls.text("split_counter"), "1");
    EXPECT_NE(s.w->statusBar()->currentMessage().left(17), QString("File(s) created: "));

    // Let finish: the bar moves between empty and full while the window's loop runs.
    std::vector<int> shown;
    int while_running = 0;
    const QMetaObject::Connection watch = QObject::connect(bar, &QProgressBar::valueChanged, bar, [&](int v) {
        shown.push_back(v);
        while_running += s.loop->stepping();
    });
    click(*s.w, "gps_export_windows");
    ASSERT_TRUE(wait_for([&] { return s.over() && s.wb.controls.text("split_counter") == "2"; }, 300000));
    QObject::disconnect(watch);
    int between = 0;
    for (int v : shown) between += v > 0 && v < 100;
    EXPECT_GE(between, 2) << "bar values seen: " << shown.size();
    EXPECT_GE(while_running, between);
    for (std::size_t k = 1; k < shown.size(); ++k) EXPECT_GE(shown[k], shown[k - 1]) << k;
    EXPECT_EQ(bar->value(), 100);
    EXPECT_EQ(s.prompts.off_thread, 0);
    EXPECT_FALSE(s.wb.controls.visible("stop_export_button"));
    EXPECT_EQ(s.w->statusBar()->currentMessage().left(17), QString("File(s) created: "));
    ASSERT_EQ(files_in(s.out.path()).size(), 1u);
    const std::string finished = bytes_of(file);
    // A block of rows ended by an empty line per fix after the first.
    std::size_t blocks = 0;
    for (std::size_t at = finished.find("\r\n\r\n"); at != std::string::npos; at = finished.find("\r\n\r\n", at + 2)) ++blocks;
    EXPECT_EQ(blocks, static_cast<std::size_t>(windows));

    // The same export without the window writes the same bytes.
    const std::string plain = exported_at_once(path, gps_path);
    EXPECT_TRUE(finished == plain) << "sizes " << finished.size() << " and " << plain.size();

    // Again over the same name, the overwrite granted: stopped as it starts, the first file stays.
    s.wb.controls.set_text("split_counter", "1");
    s.prompts.answers.push_back(Answer::Yes);
    ASSERT_TRUE(s.stop_as_it_starts());
    EXPECT_EQ(s.prompts.last_text(), "GPS windows export stopped: " + file.string() + " was not written.");
    EXPECT_EQ(s.wb.controls.text("split_counter"), "1");
    ASSERT_EQ(files_in(s.out.path()).size(), 1u);
    EXPECT_TRUE(bytes_of(file) == finished);
    EXPECT_TRUE(s.wb.controls.enabled("gps_export_windows"));
}

}  // namespace
}  // namespace vekt::testing
