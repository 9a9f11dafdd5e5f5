// "Save data" in the real window: the rows are written on the worker while the window keeps
// serving its events, the progress bar advances, and "Stop export" cancels the save without
// leaving a file (or a partial one) behind. The file written on the worker holds the same bytes
// as the file the same save writes at once, for a text file and a converted one.
#include <QProgressBar>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>

#include "app/load/load_pipeline.h"
#include "app/load/main_loop.h"
#include "export/save_choices.h"
#include "fixtures/logger_writer.h"
#include "support/view_hand.h"

namespace vekt::testing {
namespace {

// 20,000 sectors of 54 samples: one split of 1,080,000 samples.
constexpr std::int64_t file_sectors = 20'000;

// "What to save": only the first `count` choices ticked (counters, acceleration, magnetometer,
// temperature and on).
void choose_columns(Workbench& wb, std::size_t count) {
    const auto choices = save_choices();
    for (std::size_t k = 0; k < choices.size(); ++k) wb.controls.set_checked(choices[k].box, k < count);
}

std::string bytes_of(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::filesystem::path> files_in(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> v;
    for (const auto& e : std::filesystem::directory_iterator(folder)) v.push_back(e.path());
    return v;
}

struct SavingWindow : ShownWindow {
    TempDir out;

    // `columns`: the "What to save" choices ticked (0: every one, as at start).
    SavingWindow(const std::string& path, std::size_t columns) {
        t.fakes.files.choices.push_back({true, path, 1});
        click(*w, "select_file_to_convert_button");
        wb.controls.set_text("eventsperfile", "2000000");
        click(*w, "convertnow");
        EXPECT_TRUE(wait_for([&] { return idle(wb, *loop, *w); }, 300000));
        settle();
        wb.controls.set_text("textBox3", out.path().string());
        if (columns > 0) choose_columns(wb, columns);
    }
    QProgressBar* bar() const { return qobject_cast<QProgressBar*>(w->widget("save_data_progress_bar")); }
};

std::string sector_file(const TempDir& d, std::int64_t sectors = file_sectors) {
    const std::string path = d.file("long.txt");
    fixtures::write_large_sector_file(path, sectors);
    return path;
}

// Waits for the save just pressed to be written on the worker; `shown` receives every value the
// bar takes while the worker writes. False when no save ran on the worker or it never ended.
bool wait_for_worker_save(const SavingWindow& s, std::set<int>& shown) {
    bool saw_worker = false;
    const QMetaObject::Connection seen = QObject::connect(s.bar(), &QProgressBar::valueChanged, [&](int v) {
        if (s.loop->saving()) shown.insert(v);
    });
    const bool ended = wait_for(
        [&] {
            saw_worker = saw_worker || s.loop->saving();
            return saw_worker && !s.loop->saving() && !s.wb.exporting.pending_save_job;
        },
        300000);
    QObject::disconnect(seen);
    return ended && saw_worker;
}

// The same load and "Save data" without the window, written at once into `out`; `choose` sets
// what to save. The one file written.
std::filesystem::path save_at_once(const std::string& path, const TempDir& out,
                                   const std::function<void(Workbench&)>& choose) {
    TestBench plain;
    ControlModel& m = plain.wb.controls;
    plain.fakes.files.choices.push_back({true, path, 1});
    m.table().at("select_file_to_convert_button").on_click(plain.wb);
    m.set_text("eventsperfile", "2000000");
    m.table().at("convertnow").on_click(plain.wb);
    run_pipeline(plain.wb);
    EXPECT_EQ(plain.wb.loop.phase, LoopPhase::Running);
    m.set_text("textBox3", out.path().string());
    choose(plain.wb);
    run_pipeline(plain.wb);
    m.table().at("save_data_button").on_click(plain.wb);
    const auto files = files_in(out.path());
    EXPECT_EQ(files.size(), 1u);
    return files.empty() ? std::filesystem::path() : files[0];
}

TEST(SaveDataOnWorker, TheBarAdvancesWhileTheWindowRunsAndTheFileMatchesASaveWrittenAtOnce) {
    TempDir in;
    const std::string path = sector_file(in);
    // A file of some hundred megabytes: long enough to watch.
    SavingWindow s(path, 12);
    ASSERT_EQ(s.wb.loop.phase, LoopPhase::Running);
    QProgressBar* bar = s.bar();
    ASSERT_NE(bar, nullptr);
    click(*s.w, "save_data_button");
    // While the worker writes, the window's own event loop runs: the bar shows the values between.
    std::set<int> shown;
    ASSERT_TRUE(wait_for_worker_save(s, shown));
    int between = 0;
    for (int v : shown) between += v > 0 && v < 100;
    // Each percent the save reaches is shown (it reaches one at every block of about a megabyte, so
    // some eighty), however the worker's pace and the window's compare.
    EXPECT_GE(between, 40) << "progress values seen: " << shown.size();
    EXPECT_EQ(bar->value(), 100);
    EXPECT_FALSE(s.wb.controls.visible("stop_export_button"));
    const auto written = files_in(s.out.path());
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].extension(), ".txt");
    EXPECT_TRUE(std::filesystem::equivalent(s.wb.exporting.save_filename, written[0]));

    // The same load and save without the window: the file is written at once, byte for byte the same.
    TempDir plain_out;
    const std::filesystem::path at_once = save_at_once(path, plain_out, [](Workbench& w) { choose_columns(w, 12); });
    EXPECT_EQ(at_once.filename(), written[0].filename());
    const std::string a = bytes_of(written[0]), b = bytes_of(at_once);
    EXPECT_GT(a.size(), 1000000u);
    EXPECT_TRUE(a == b) << "sizes " << a.size() << " and " << b.size();
}

TEST(SaveDataOnWorker, StopExportCancelsTheSaveAndLeavesNoFile) {
    TempDir in;
    const std::string path = sector_file(in);
    // Every column: a file far too long to be finished before the stop arrives.
    SavingWindow s(path, 0);
    ASSERT_EQ(s.wb.loop.phase, LoopPhase::Running);
    QProgressBar* bar = s.bar();
    ASSERT_NE(bar, nullptr);
    click(*s.w, "save_data_button");
    // Stopped once the first rows are out.
    ASSERT_TRUE(wait_for([&] { return s.loop->saving() && bar->value() > 0; }, 300000));
    ASSERT_TRUE(s.wb.controls.visible("stop_export_button"));
    ASSERT_TRUE(s.wb.controls.enabled("stop_export_button"));
    click(*s.w, "stop_export_button");
    ASSERT_TRUE(wait_for([&] { return !s.loop->saving() && !s.wb.exporting.pending_save_job; }, 300000));
    EXPECT_TRUE(files_in(s.out.path()).empty());
    const std::string said = s.t.fakes.prompts.last_text();
    EXPECT_EQ(said.rfind("Save cancelled: ", 0), 0u) << said;
    EXPECT_NE(said.find("was not written"), std::string::npos) << said;
    EXPECT_FALSE(s.wb.controls.visible("stop_export_button"));
    EXPECT_NE(s.w->statusBar()->currentMessage().left(17), QString("File(s) created: "));
    // The program goes on: the next "Save data" writes its file.
    choose_columns(s.wb, 3);
    click(*s.w, "save_data_button");
    ASSERT_TRUE(wait_for([&] { return !s.loop->saving() && !s.wb.exporting.pending_save_job && !files_in(s.out.path()).empty(); },
                         300000));
    const auto written = files_in(s.out.path());
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].extension(), ".txt");
}

// "Raw data" ticked: the converted file is written on the worker too. "Stop export" pressed once
// the first values are out leaves no file and says so; the same save let finish fills the bar and
// holds the bytes of the save written without the window.
TEST(SaveDataOnWorker, AConvertedSaveStopsLeavingNoFileAndOtherwiseMatchesTheSaveWrittenAtOnce) {
    TempDir in;
    // 40,000 sectors: a split of 2,000,000 samples, 18 values each in the file.
    const std::string path = sector_file(in, 40'000);
    SavingWindow s(path, 0);
    ASSERT_EQ(s.wb.loop.phase, LoopPhase::Running);
    click(*s.w, "output_raw_cb");
    QProgressBar* bar = s.bar();
    ASSERT_NE(bar, nullptr);

    click(*s.w, "save_data_button");
    ASSERT_TRUE(wait_for([&] { return s.loop->saving() && bar->value() > 0; }, 300000));
    // The save page is in front already: the press goes straight to the button.
    QWidget* stop = s.w->widget("stop_export_button");
    ASSERT_TRUE(stop->isVisible() && stop->isEnabled());
    QTest::mouseClick(stop, Qt::LeftButton);
    ASSERT_TRUE(wait_for([&] { return !s.loop->saving() && !s.wb.exporting.pending_save_job; }, 300000));
    EXPECT_TRUE(files_in(s.out.path()).empty());
    const std::string said = s.t.fakes.prompts.last_text();
    EXPECT_EQ(said.rfind("Save cancelled: ", 0), 0u) << said;
    EXPECT_FALSE(s.wb.controls.visible("stop_export_button"));

    click(*s.w, "save_data_button");
    std::set<int> shown;
    ASSERT_TRUE(wait_for_worker_save(s, shown));
    int between = 0;
    for (int v : shown) between += v > 0 && v < 100;
    EXPECT_GE(between, 1) << "progress values seen: " << shown.size();
    EXPECT_EQ(bar->value(), 100);
    const auto written = files_in(s.out.path());
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].extension(), ".raw");

    TempDir plain_out;
    const std::filesystem::path at_once =
        save_at_once(path, plain_out, [](Workbench& w) { w.controls.set_checked("output_raw_cb", true); });
    EXPECT_EQ(at_once.filename(), written[0].filename());
    const std::string a = bytes_of(written[0]), b = bytes_of(at_once);
    EXPECT_GT(a.size(), 1'000'000u * 18 * 4);
    EXPECT_TRUE(a == b) << "sizes " << a.size() << " and " << b.size();
}

}  // namespace
}  // namespace vekt::testing
