// Exports started from their buttons in the real window that write off the window thread while
// the window serves its events, the save bar following: the bookmark export of a file that is one
// split and the whole file's marked events. "Stop export" clicked while one runs leaves no file
// (an existing file of the name stays whole) and never announces one; a run let finish writes the
// bytes the same export writes without a window.
#include <QComboBox>
#include <QProgressBar>
#include <QSlider>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "annotate/global_marked_events.h"
#include "app/load/load_pipeline.h"
#include "app/load/main_loop.h"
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

// The files of `folder` ending in `ext` (every file with an empty `ext`), by name.
std::vector<std::filesystem::path> files_in(const std::filesystem::path& folder, const std::string& ext = "") {
    std::vector<std::filesystem::path> v;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (ext.empty() || e.path().extension() == ext) v.push_back(e.path());
    std::sort(v.begin(), v.end());
    return v;
}

std::vector<std::filesystem::path> raw_files_in(const std::filesystem::path& folder) { return files_in(folder, ".raw"); }

// The white lines of the bookmarks, as fractions of the split.
const std::vector<std::pair<double, double>> spans = {{0.05, 0.45}, {0.5, 0.97}};

struct ExportWindow : ShownWindow {
    GuiThreadPrompts prompts;
    TempDir out;

    // The file chosen and its first split loaded; the exports go to `out` as `name`, counter 1.
    ExportWindow(const std::string& path, const char* split, const char* name) {
        wb.platform.prompts = &prompts;
        t.fakes.files.choices.push_back({true, path, 1});
        click(*w, "select_file_to_convert_button");
        // A large file's header pass runs on the worker; "Load data" is usable once it has ended.
        EXPECT_TRUE(wait_for([&] { return !loop->decoding() && !loop_has_pending_work(wb) && w->widget("convertnow")->isEnabled(); }, 300000));
        wb.controls.set_text("eventsperfile", split);
        click(*w, "convertnow");
        EXPECT_TRUE(wait_for([&] { return idle(wb, *loop, *w); }, 300000));
        settle();
        wb.controls.set_text("textBox3", out.path().string());
        wb.controls.set_text("split_filename", name);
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

    // `start` run, then "Stop export" on the save page clicked at once, in the same turn of the
    // window's loop: the export has begun (its step is made and waits for the worker), so the worker
    // meets the stop at its first report however busy the machine is; a click that waited for the
    // bar to move could arrive after a fast worker had ended. Waits for the export's end. False
    // when no click could be made.
    bool stop_as_it_starts(const std::function<void()>& start) {
        start();
        QWidget* stop = w->widget("stop_export_button");
        if (!stop->isVisible()) show_page_of(*w, "stop_export_button");
        const bool usable = wb.loop.long_step != nullptr && stop->isVisible() && stop->isEnabled();
        QTest::mouseClick(stop, Qt::LeftButton);
        return wait_for([&] { return over(); }, 120000) && usable;
    }
    // `start` run and let finish (`said` the last message); the save bar's values meanwhile and how
    // many of them came while the export ran off the window thread.
    bool let_finish(const std::function<void()>& start, const std::string& said, std::vector<int>& shown, int& while_running) {
        const QMetaObject::Connection watch = QObject::connect(bar(), &QProgressBar::valueChanged, bar(), [&](int v) {
            shown.push_back(v);
            while_running += loop->stepping();
        });
        start();
        const bool ended = wait_for([&] { return over() && prompts.last_text() == said; }, 300000);
        QObject::disconnect(watch);
        return ended;
    }
};

// The bar went forward only, every value it showed between empty and full came while the export
// ran, and it ended full. (An optimised build may write the fixture within one of the window's
// passes, so how many values show between is not asked.)
void expect_the_bar_followed(const std::vector<int>& shown, int while_running, const QProgressBar& bar) {
    int between = 0;
    for (int v : shown) between += v > 0 && v < 100;
    EXPECT_GE(while_running, between);
    for (std::size_t k = 1; k < shown.size(); ++k) EXPECT_GE(shown[k], shown[k - 1]) << k;
    EXPECT_EQ(bar.value(), 100);
}

// Without a window: the file chosen and its first split loaded; the exports go to `out` as
// `name`, counter 1.
void load_at_once(TestBench& b, const std::string& path, const char* split, const TempDir& out, const char* name) {
    Workbench& wb = b.wb;
    ControlModel& m = wb.controls;
    b.fakes.files.choices.push_back({true, path, 1});
    m.table().at("select_file_to_convert_button").on_click(wb);
    m.set_text("eventsperfile", split);
    m.table().at("convertnow").on_click(wb);
    run_pipeline(wb);
    EXPECT_EQ(wb.loop.phase, LoopPhase::Running);
    m.set_text("textBox3", out.path().string());
    m.set_text("split_filename", name);
    m.set_text("split_counter", "1");
}

// The same file, bookmarks and export without a window: the file it writes.
std::string exported_at_once(const std::string& path, const TempDir& out) {
    TestBench b;
    Workbench& wb = b.wb;
    ControlModel& m = wb.controls;
    load_at_once(b, path, split_size, out, "bm");
    const auto n = static_cast<double>(wb.store.target_events);
    for (const auto& [from, to] : spans) {
        m.set_value("values_slider", static_cast<int>(from * n));
        m.set_value("values2_slider", static_cast<int>(to * n));
        run_pipeline(wb);
        m.table().at("bookmark_add_button").on_click(wb);
        run_pipeline(wb);
    }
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
    ExportWindow s(path, split_size, "bm");
    ASSERT_EQ(s.wb.loop.phase, LoopPhase::Running);
    ASSERT_EQ(s.wb.split.max_halves, 1);
    for (const auto& [from, to] : spans) s.bookmark(from, to);
    ASSERT_EQ(s.wb.bookmarks.table.size(), spans.size());
    QProgressBar* bar = s.bar();
    ASSERT_NE(bar, nullptr);

    // Let finish: the bar moves between empty and full while the window's loop runs.
    std::vector<int> shown;
    int while_running = 0;
    ASSERT_TRUE(s.let_finish([&] { s.start_export(); }, "All done!", shown, while_running));
    expect_the_bar_followed(shown, while_running, *bar);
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
    // clicked as the export starts. The file of the first run stays as it was.
    s.bookmark(0.46, 0.49);
    s.wb.controls.set_text("split_counter", "1");
    s.prompts.answers.push_back(Answer::Yes);
    ASSERT_TRUE(s.stop_as_it_starts([&] { s.start_export(); }));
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

// ---- The whole file's marked events ----------------------------------------------------------

// 70,000 sectors of 54 samples: 3,780,000 samples, a listing line each; splits of 100,000.
constexpr std::int64_t marks_sectors = 70'000;
constexpr const char* marks_split = "100000";
// "Mark Global Events X to Y with ME value Z": {X, Y, Z}.
const std::vector<std::array<int, 3>> marks = {{11, 250'000, 3}, {2'000'000, 3'700'001, 7}};

void mark_and_tick(ControlModel& m, const std::function<void(const char*)>& press) {
    for (const auto& [x, y, z] : marks) {
        m.set_text("mark_global_events_xyz_tbx", std::to_string(x));
        m.set_text("mark_global_events_xyz_tby", std::to_string(y));
        m.set_text("mark_global_events_xyz_tbz", std::to_string(z));
        press("mark_global_events_xyz_button");
    }
    press("save_omit_headers_cb");
}

// The same file, marks and export without a window: the bytes of the ".gme" and ".csv" files.
std::pair<std::string, std::string> marks_exported_at_once(const std::string& path) {
    TestBench b;
    TempDir out;
    Workbench& wb = b.wb;
    ControlModel& m = wb.controls;
    load_at_once(b, path, marks_split, out, "me");
    mark_and_tick(m, [&](const char* name) {
        if (std::string(name) == "save_omit_headers_cb") m.set_checked(name, true);
        else m.table().at(name).on_click(wb);
        run_pipeline(wb);
    });
    m.table().at("export_global_marked_events_button").on_click(wb);
    return {bytes_of(out.path() / "me_global_marked_events_1.gme"), bytes_of(out.path() / "me_global_marked_events_1.csv")};
}

TEST(MarkedEventsExportOnWorker, StopLeavesNoFileAndARunLetFinishMatchesTheExportAtOnce) {
    TempDir in;
    const std::string path = in.file("long.txt");
    fixtures::write_large_sector_file(path, marks_sectors);
    ExportWindow s(path, marks_split, "me");
    ASSERT_EQ(s.wb.loop.phase, LoopPhase::Running);
    const std::int64_t total = s.wb.split.total_events;
    ASSERT_GT(total, 3'700'000);
    mark_and_tick(s.wb.controls, [&](const char* name) { click(*s.w, name); });
    ASSERT_TRUE(s.wb.controls.checked("save_omit_headers_cb"));
    QProgressBar* bar = s.bar();
    ASSERT_NE(bar, nullptr);

    // Stopped as it starts: nothing is left, nothing announced, the counter kept.
    ASSERT_TRUE(s.stop_as_it_starts([&] { click(*s.w, "export_global_marked_events_button"); }));
    const std::string gme = (s.out.path() / "me_global_marked_events_1.gme").string();
    EXPECT_EQ(s.prompts.last_text(), "Marked events export stopped: " + gme + " was not written.");
    EXPECT_EQ(s.prompts.off_thread, 0);
    EXPECT_TRUE(files_in(s.out.path()).empty());
    EXPECT_EQ(bar->value(), 0);
    EXPECT_FALSE(s.wb.controls.visible("stop_export_button"));
    EXPECT_EQ(s.wb.controls.text("split_counter"), "1");
    EXPECT_NE(s.w->statusBar()->currentMessage().left(17), QString("File(s) created: "));

    // Let finish: both files, the bar full, the counter raised.
    std::vector<int> shown;
    int while_running = 0;
    const std::string before = s.prompts.last_text();
    ASSERT_TRUE(s.let_finish([&] { click(*s.w, "export_global_marked_events_button"); }, before, shown, while_running));
    ASSERT_TRUE(wait_for([&] { return s.wb.controls.text("split_counter") == "2"; }, 10000));
    expect_the_bar_followed(shown, while_running, *bar);
    EXPECT_EQ(s.prompts.off_thread, 0);
    const auto files = files_in(s.out.path());
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].filename(), "me_global_marked_events_1.csv");
    EXPECT_EQ(files[1].filename(), "me_global_marked_events_1.gme");
    EXPECT_EQ(s.w->statusBar()->currentMessage().left(17), QString("File(s) created: "));
    const std::string gme_bytes = bytes_of(files[1]), csv_bytes = bytes_of(files[0]);

    // The values the file ends with: X to Y - 1 (counted from 1) hold Z, the rest nothing.
    ASSERT_EQ(gme_bytes.size(), static_cast<std::size_t>(total) + 8 + 9 * 4 + 9 * 4);
    const std::string_view values(gme_bytes.data() + gme_bytes.size() - static_cast<std::size_t>(total),
                                  static_cast<std::size_t>(total));
    std::vector<char> want(static_cast<std::size_t>(total), 0);
    for (const auto& [x, y, z] : marks) std::fill(want.begin() + (x - 1), want.begin() + (y - 1), static_cast<char>(z));
    EXPECT_TRUE(std::equal(want.begin(), want.end(), values.begin()));
    // The listing written a stretch at a time is the listing made in one piece.
    const std::vector<std::uint8_t> marks_in_file(values.begin(), values.end());
    EXPECT_TRUE(csv_bytes == marked_events_listing(marks_in_file, default_marked_event_labels(), total));
    EXPECT_NE(csv_bytes.find("\r\n12,3\r\n"), std::string::npos);
    EXPECT_TRUE(csv_bytes.ends_with("\r\n" + std::to_string(total) + ",0\r\n"));

    const auto [plain_gme, plain_csv] = marks_exported_at_once(path);
    EXPECT_TRUE(gme_bytes == plain_gme) << "sizes " << gme_bytes.size() << " and " << plain_gme.size();
    EXPECT_TRUE(csv_bytes == plain_csv) << "sizes " << csv_bytes.size() << " and " << plain_csv.size();
}

}  // namespace
}  // namespace vekt::testing
