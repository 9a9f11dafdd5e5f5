// "Load/export by days" in the real window: the date passes run off the window thread, the
// window keeps serving its events meanwhile, so "Cancel" reaches the passes while they run; a
// stopped run writes nothing and says where it stopped, and a run let finish writes the same
// files as the run without a window.
#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/load/load_pipeline.h"
#include "support/by_days_columns.h"
#include "fixtures/logger_writer.h"
#include "support/gui_thread_prompts.h"
#include "support/view_hand.h"

namespace vekt::testing {
namespace {

// The exports, and the start the user types in the group box.
void fill_boxes(ControlModel& m, const std::string& folder, const char* hour, const char* minute, const char* second) {
    choose_day_columns(m, folder);
    m.set_text("load_export_by_days_hours_tb", hour);
    m.set_text("load_export_by_days_minutes_tb", minute);
    m.set_text("load_export_by_days_seconds_tb", second);
    m.set_text("load_export_by_days_days_tb", "14");
    m.set_text("load_export_by_days_months_tb", "3");
    m.set_text("load_export_by_days_years_tb", "2021");
    m.set_text("load_export_by_days_event_start_tb", "0");
}

std::map<std::string, std::string> files_in(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        files[e.path().filename().string()] = read_text_file(e.path().string());
    return files;
}

struct ByDaysWindow : ShownWindow {
    GuiThreadPrompts prompts;
    TempDir out;

    ByDaysWindow() { wb.platform.prompts = &prompts; }

    // The recording through the chooser, the working folder set, the group box opened and filled.
    void prepare(const std::string& path, const char* hour, const char* minute, const char* second) {
        t.fakes.files.choices.push_back({true, path, 1});
        click(*w, "select_file_to_convert_button");
        ASSERT_TRUE(wait_for([&] { return !loop->analysing() && !wb.loop.header_pass && wb.controls.text("textBox4") != "0"; }));
        t.fakes.files.choices.push_back({true, out.path().string(), 0});
        click(*w, "set_working_directory_button");
        click(*w, "load_export_by_days_button");
        fill_boxes(wb.controls, out.path().string(), hour, minute, second);
        settle(50);
    }
    bool run_over() const {
        return !wb.by_days.dating && !wb.loop.long_step && !loop->stepping() && !loop->decoding() && !loop->saving() &&
               !wb.requests.load_and_save_all_data && !wb.exporting.load_and_split_by_day_max_events;
    }
};

// "Cancel" beside the start page's bar, clicked while the first date pass runs over a recording
// of 3.8 million samples: the click arrives through the event loop as the user's would, the
// passes end, nothing is loaded or written, the message names the pass the load page's caption
// showed, and the program goes on.
TEST(ByDaysOnWorker, CancelClickedWhileTheDatePassesRunStopsThemAndNothingIsWritten) {
    ByDaysWindow s;
    const std::string path = s.dir.file("long.txt");
    fixtures::write_large_sector_file(path, 70'000);
    s.prepare(path, "23", "59", "58");
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    auto* caption = qobject_cast<QLineEdit*>(s.w->widget("split_load_progress_bar_tb"));
    ASSERT_NE(caption, nullptr);
    bool clicked = false, usable = false, window_free = false;
    QObject::connect(caption, &QLineEdit::textChanged, caption, [&](const QString& text) {
        if (clicked || text != "Dating the samples") return;
        clicked = true;
        // The handler of "Split file - Go!" has returned: the window serves events while the
        // passes run, and this click is one of them.
        window_free = s.loop->stepping();
        QTimer::singleShot(0, s.w.get(), [&] {
            QWidget* b = s.w->widget("cancel_long_step_button");
            usable = b->isVisible() && b->isEnabled();
            QTest::mouseClick(b, Qt::LeftButton);
        });
    });
    click(*s.w, "load_export_by_days_go_button");
    ASSERT_TRUE(wait_for([&] { return clicked && s.run_over(); }));
    EXPECT_TRUE(window_free);
    EXPECT_TRUE(usable);
    const std::string step = s.wb.controls.text("split_load_progress_bar_tb");
    EXPECT_EQ(s.prompts.last_text(), "Export by days stopped at \"" + step +
                                         "\": no file was written. To split the file by days, choose it again "
                                         "with \"Load new file\".");
    EXPECT_EQ(s.prompts.off_thread, 0);
    EXPECT_EQ(s.wb.loop.phase, LoopPhase::Waiting);
    EXPECT_FALSE(s.wb.controls.enabled("cancel_long_step_button"));
    EXPECT_FALSE(s.wb.controls.visible("stop_export_button"));
    EXPECT_FALSE(s.wb.controls.visible("split_load_progress_bar"));
    EXPECT_FALSE(s.wb.controls.enabled("load_export_by_days_button"));
    // The buttons the passes held back are usable again.
    EXPECT_TRUE(s.wb.controls.enabled("convertnow"));
    EXPECT_TRUE(s.wb.controls.enabled("set_working_directory_button"));
    settle(200);
    EXPECT_TRUE(std::filesystem::is_empty(s.out.path()));
}

// A four-sector recording from 23:59:10 runs over midnight (50 samples on 14/03, 166 on
// 15/03): the run in the window writes the two day files the run without a window writes, byte
// for byte.
TEST(ByDaysOnWorker, ARunLetFinishWritesTheFilesOfTheRunWithoutAWindow) {
    TempDir in;
    fixtures::FixtureOptions o;
    o.layout = fixtures::FixtureLayout::SWL;
    o.rate_hz = 1;
    o.start = {1, 23, 59, 10};
    o.data_units = 4;
    const fixtures::LoggerFixture fx = fixtures::make_logger_fixture(o);
    const std::string path = in.file("logger.txt");
    fx.write(path);

    ByDaysWindow s;
    s.prepare(path, "23", "59", "10");
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    // The start page's bar while the passes run: it only goes forward, and ends full.
    std::vector<int> bar_values;
    auto* bar = qobject_cast<QProgressBar*>(s.w->widget("start_page_progress_bar"));
    ASSERT_NE(bar, nullptr);
    QObject::connect(bar, &QProgressBar::valueChanged, bar, [&](int v) {
        if (s.wb.by_days.dating) bar_values.push_back(v);
    });
    click(*s.w, "load_export_by_days_go_button");
    ASSERT_TRUE(wait_for([&] { return s.run_over() && s.prompts.last_text() == "All done!"; }));
    EXPECT_EQ(s.prompts.off_thread, 0);
    ASSERT_FALSE(bar_values.empty());
    for (std::size_t k = 1; k < bar_values.size(); ++k) EXPECT_GE(bar_values[k], bar_values[k - 1]) << k;
    EXPECT_EQ(bar_values.back(), 100);
    const std::map<std::string, std::string> in_window = files_in(s.out.path());
    ASSERT_EQ(in_window.size(), 2u);

    TestBench b;
    TempDir out;
    ControlModel& m = b.wb.controls;
    b.fakes.files.choices.push_back({true, path, 1});
    m.table().at("select_file_to_convert_button").on_click(b.wb);
    b.fakes.files.choices.push_back({true, out.path().string(), 0});
    m.table().at("set_working_directory_button").on_click(b.wb);
    m.table().at("load_export_by_days_button").on_click(b.wb);
    fill_boxes(m, out.path().string(), "23", "59", "10");
    m.table().at("load_export_by_days_go_button").on_click(b.wb);
    run_pipeline(b.wb, 10000);
    ASSERT_EQ(b.fakes.prompts.last_text(), "All done!");
    const std::map<std::string, std::string> at_once = files_in(out.path());
    ASSERT_EQ(at_once.size(), 2u);
    auto a = in_window.begin();
    for (const auto& [name, text] : at_once) {
        EXPECT_EQ(a->first, name);
        EXPECT_EQ(a->second, text) << name;
        ++a;
    }
    EXPECT_NE(in_window.begin()->second.find("14/03/2021"), std::string::npos);
}

}  // namespace
}  // namespace vekt::testing
