// "Save data" as a converted ".raw" file in the real window: the values are written on the worker
// while the window serves its events and the save bar advances; "Stop export" pressed meanwhile
// leaves no file behind and says so, and a save let finish holds the bytes the same save writes
// without a window.
#include <QProgressBar>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "app/load_pipeline.h"
#include "app/main_loop.h"
#include "fixtures/logger_writer.h"
#include "support/view_hand.h"

namespace vekt::testing {
namespace {

std::string bytes_of(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::filesystem::path> files_in(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> v;
    for (const auto& e : std::filesystem::directory_iterator(folder)) v.push_back(e.path());
    return v;
}

TEST(RawSaveOnWorker, StopLeavesNoFileAndAFinishedSaveMatchesTheSaveWrittenAtOnce) {
    TempDir in;
    const std::string path = in.file("long.txt");
    fixtures::write_large_sector_file(path, 40'000);  // one split of 2,160,000 samples

    ShownWindow s;
    TempDir out;
    s.t.fakes.files.choices.push_back({true, path, 1});
    click(*s.w, "select_file_to_convert_button");
    s.wb.controls.set_text("eventsperfile", "3000000");
    click(*s.w, "convertnow");
    ASSERT_TRUE(wait_for([&] { return idle(s.wb, *s.loop, *s.w); }, 300000));
    settle();
    s.wb.controls.set_text("textBox3", out.path().string());
    click(*s.w, "output_raw_cb");
    auto* bar = qobject_cast<QProgressBar*>(s.w->widget("save_data_progress_bar"));
    ASSERT_NE(bar, nullptr);

    // "Stop export" pressed once the first values are out: the page is already in front.
    click(*s.w, "save_data_button");
    ASSERT_TRUE(wait_for([&] { return s.loop->saving() && bar->value() > 0; }, 300000));
    QWidget* stop = s.w->widget("stop_export_button");
    ASSERT_TRUE(stop->isVisible() && stop->isEnabled());
    QTest::mouseClick(stop, Qt::LeftButton);
    ASSERT_TRUE(wait_for([&] { return !s.loop->saving() && !s.wb.exporting.pending_save_job; }, 300000));
    EXPECT_TRUE(files_in(out.path()).empty());
    const std::string said = s.t.fakes.prompts.last_text();
    EXPECT_EQ(said.rfind("Save cancelled: ", 0), 0u) << said;
    EXPECT_FALSE(s.wb.controls.visible("stop_export_button"));

    // The same save let finish: the bar shows the values between while the window runs.
    click(*s.w, "save_data_button");
    std::set<int> shown;
    bool saw_worker = false;
    ASSERT_TRUE(wait_for(
        [&] {
            saw_worker = saw_worker || s.loop->saving();
            if (s.loop->saving()) shown.insert(bar->value());
            return saw_worker && !s.loop->saving() && !s.wb.exporting.pending_save_job;
        },
        300000));
    int between = 0;
    for (int v : shown) between += v > 0 && v < 100;
    EXPECT_GE(between, 1) << "progress values seen: " << shown.size();
    EXPECT_EQ(bar->value(), 100);
    const auto written = files_in(out.path());
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].extension(), ".raw");

    // Without the window: the same load and save, written at once.
    TestBench plain;
    TempDir plain_out;
    ControlModel& m = plain.wb.controls;
    plain.fakes.files.choices.push_back({true, path, 1});
    m.table().at("select_file_to_convert_button").on_click(plain.wb);
    m.set_text("eventsperfile", "3000000");
    m.table().at("convertnow").on_click(plain.wb);
    run_pipeline(plain.wb);
    ASSERT_EQ(plain.wb.loop.phase, LoopPhase::Running);
    m.set_text("textBox3", plain_out.path().string());
    m.set_checked("output_raw_cb", true);
    run_pipeline(plain.wb);
    m.table().at("save_data_button").on_click(plain.wb);
    const auto at_once = files_in(plain_out.path());
    ASSERT_EQ(at_once.size(), 1u);
    EXPECT_EQ(at_once[0].filename(), written[0].filename());
    const std::string a = bytes_of(written[0]), b = bytes_of(at_once[0]);
    EXPECT_GT(a.size(), 2'160'000u * 4);
    EXPECT_TRUE(a == b) << "sizes " << a.size() << " and " << b.size();
}

}  // namespace
}  // namespace vekt::testing
