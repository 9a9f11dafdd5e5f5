// The header pass of a large file in the real window: it runs off the window thread while the
// window keeps serving its events, the load bars follow it, "Cancel" stops it and leaves the
// program ready for the next file, and a question of the pass is asked on the window thread and
// its answer reaches the pass.
#include <QProgressBar>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/load/load_pipeline.h"
#include "fixtures/logger_writer.h"
#include "support/gui_thread_prompts.h"
#include "support/view_hand.h"

namespace vekt::testing {
namespace {

// 70,000 sectors of 54 samples (35 MB): past the size from which the pass leaves the window thread.
constexpr std::int64_t file_sectors = 70'000;
constexpr std::int64_t samples_per_sector = 54;

// A press on a control of the page already shown, at once: the window serves no events between
// the press and the next one.
void press(const MainWindow& w, const std::string& name) {
    QWidget* b = w.widget(name);
    ASSERT_NE(b, nullptr) << name;
    ASSERT_TRUE(b->isVisible() && b->isEnabled()) << name;
    QTest::mouseClick(b, Qt::LeftButton);
}

struct AnalysingWindow : ShownWindow {
    GuiThreadPrompts prompts;
    std::vector<int> bar_values;  // every value the start page's "Progress" took

    AnalysingWindow() {
        wb.platform.prompts = &prompts;
        auto* bar = qobject_cast<QProgressBar*>(w->widget("start_page_progress_bar"));
        EXPECT_NE(bar, nullptr);
        if (bar != nullptr) QObject::connect(bar, &QProgressBar::valueChanged, [this](int v) { bar_values.push_back(v); });
    }
    // The file through the chooser's "txt" entry, "Select data file" pressed.
    void choose(const std::string& path) {
        t.fakes.files.choices.push_back({true, path, 1});
        show_page_of(*w, "select_file_to_convert_button");
        press(*w, "select_file_to_convert_button");
    }
    bool pass_over() const { return !loop->analysing() && !wb.loop.header_pass; }
};

// The same file's header pass without a window: it runs at once.
struct PassAtOnce {
    TestBench t;
    explicit PassAtOnce(const std::string& path, Answer answer) {
        t.fakes.prompts.default_answer = answer;
        t.fakes.files.choices.push_back({true, path, 1});
        t.wb.controls.table().at("select_file_to_convert_button").on_click(t.wb);
    }
};

// Three times the others' file: the pass on all cores must last long enough for the bar to be
// seen moving on a fast machine too.
constexpr std::int64_t bar_file_sectors = 3 * file_sectors;

TEST(HeaderPassOnWorker, TheBarsFollowThePassAndTheFileIsAnalysedAsAtOnce) {
    AnalysingWindow s;
    const std::string path = s.dir.file("long.txt");
    fixtures::write_large_sector_file(path, bar_file_sectors);
    s.choose(path);
    // The handler has handed the pass on: the window is free at once, and "Cancel" is offered.
    EXPECT_EQ(s.wb.controls.text("select_file_to_convert_button"), "Analysing Stage 1/2");
    EXPECT_TRUE(s.wb.controls.enabled("cancel_long_step_button"));
    ASSERT_FALSE(s.pass_over());
    ASSERT_TRUE(wait_for([&] { return s.pass_over(); }));
    int between = 0;
    for (std::size_t k = 0; k < s.bar_values.size(); ++k) {
        between += s.bar_values[k] > 0 && s.bar_values[k] < 100;
        EXPECT_TRUE(k == 0 || s.bar_values[k] >= s.bar_values[k - 1]) << "the bar went back at value " << k;
    }
    EXPECT_GE(between, 10) << "values shown: " << s.bar_values.size();
    EXPECT_EQ(s.wb.controls.value("start_page_progress_bar"), 100);
    EXPECT_EQ(s.wb.controls.value("progressBar1"), 100);
    EXPECT_FALSE(s.wb.controls.enabled("cancel_long_step_button"));

    EXPECT_EQ(s.wb.controls.text("textBox4"), std::to_string(bar_file_sectors * samples_per_sector));
    EXPECT_EQ(s.wb.input.total_samples, bar_file_sectors * samples_per_sector);
    EXPECT_EQ(s.wb.controls.text("select_file_to_convert_button"), "File analysed");
    EXPECT_TRUE(s.wb.controls.enabled("convertnow"));
    const PassAtOnce once(path, Answer::No);
    const Workbench& o = once.t.wb;
    for (const char* box : {"textBox4", "xfiles", "start_d", "start_h", "start_m", "start_s", "stop_d", "stop_h", "stop_m", "stop_s"}) {
        EXPECT_EQ(s.wb.controls.text(box), o.controls.text(box)) << box;
    }
    EXPECT_EQ(s.wb.input.freq_ctr, o.input.freq_ctr);
    EXPECT_EQ(s.wb.input.flags.calc_pressure_mag_on_load, o.input.flags.calc_pressure_mag_on_load);
    EXPECT_EQ(s.prompts.off_thread, 0);

    // The analysed file loads.
    s.wb.controls.set_text("eventsperfile", "1000000");
    click(*s.w, "convertnow");
    ASSERT_TRUE(wait_for([&] { return idle(s.wb, *s.loop, *s.w); }, 300000));
    EXPECT_EQ(s.wb.store.target_events, 1000000 / samples_per_sector * samples_per_sector);  // whole sectors
}

TEST(HeaderPassOnWorker, CancelStopsThePassLeavesTheProgramUsableAndSaysSo) {
    AnalysingWindow s;
    const std::string path = s.dir.file("long.txt");
    fixtures::write_large_sector_file(path, file_sectors);
    s.choose(path);
    // "Cancel" beside the bar, pressed while the pass is under way.
    ASSERT_FALSE(s.pass_over());
    press(*s.w, "cancel_long_step_button");
    ASSERT_TRUE(wait_for([&] { return s.pass_over(); }));
    const std::string said = s.prompts.last_text();
    EXPECT_EQ(said.rfind("Analysis cancelled: long.txt was not loaded.", 0), 0u) << said;
    EXPECT_EQ(s.prompts.shown.size(), 1u) << "no rejection message besides";
    EXPECT_EQ(s.wb.controls.text("textBox4"), "0");
    EXPECT_EQ(s.wb.input.total_samples, 0);
    EXPECT_FALSE(s.wb.controls.enabled("convertnow"));
    EXPECT_FALSE(s.wb.controls.enabled("cancel_long_step_button"));
    EXPECT_EQ(s.wb.controls.text("select_file_to_convert_button"), "Select data file");
    EXPECT_TRUE(s.wb.controls.enabled("select_file_to_convert_button"));

    // The program goes on: the same file chosen again is analysed in full and loads.
    s.choose(path);
    ASSERT_TRUE(wait_for([&] { return s.pass_over() && s.wb.controls.text("textBox4") != "0"; }));
    EXPECT_EQ(s.wb.input.total_samples, file_sectors * samples_per_sector);
    s.wb.controls.set_text("eventsperfile", "1000000");
    click(*s.w, "convertnow");
    ASSERT_TRUE(wait_for([&] { return idle(s.wb, *s.loop, *s.w); }, 300000));
    EXPECT_EQ(s.wb.loop.phase, LoopPhase::Running);
    EXPECT_EQ(s.prompts.off_thread, 0);
}

// "Cancel" during the load of the first split calls the load off as "Load new file" does: the
// start page is back and the next file can be chosen and loaded.
TEST(HeaderPassOnWorker, CancelDuringTheSplitLoadReturnsToTheStartPage) {
    AnalysingWindow s;
    const std::string path = s.dir.file("long.txt");
    fixtures::write_large_sector_file(path, file_sectors);
    s.choose(path);
    ASSERT_TRUE(wait_for([&] { return s.pass_over() && s.wb.controls.enabled("convertnow"); }));
    s.wb.controls.set_text("eventsperfile", "4000000");
    press(*s.w, "convertnow");
    ASSERT_TRUE(wait_for([&] { return s.loop->decoding() && s.wb.controls.enabled("cancel_long_step_button"); }));
    press(*s.w, "cancel_long_step_button");
    ASSERT_TRUE(wait_for([&] { return !s.loop->decoding() && s.wb.loop.phase == LoopPhase::Waiting && !loop_has_pending_work(s.wb); }));
    EXPECT_FALSE(s.wb.controls.enabled("cancel_long_step_button"));
    EXPECT_TRUE(s.wb.controls.enabled("select_file_to_convert_button"));

    s.choose(path);
    ASSERT_TRUE(wait_for([&] { return s.pass_over() && s.wb.controls.enabled("convertnow"); }));
    s.wb.controls.set_text("eventsperfile", "1000000");
    click(*s.w, "convertnow");
    ASSERT_TRUE(wait_for([&] { return idle(s.wb, *s.loop, *s.w); }, 300000));
    EXPECT_EQ(s.wb.store.target_events, 1000000 / samples_per_sector * samples_per_sector);
    EXPECT_EQ(s.prompts.off_thread, 0);
}

// A SWA file asks "Pebble Quilmar?" in its pass: the question is asked on the window thread while
// the worker waits, and each answer reaches the pass as it does when the pass runs at once.
TEST(HeaderPassOnWorker, TheQuestionOfThePassIsAskedOnTheWindowThreadAndAnswered) {
    for (Answer answer : {Answer::Yes, Answer::No}) {
        AnalysingWindow s;
        const std::string path = s.dir.file("swa.txt");
        fixtures::write_large_sector_file(path, file_sectors, fixtures::FixtureLayout::SWA);
        s.prompts.answers.push_back(answer);
        s.choose(path);
        ASSERT_TRUE(wait_for([&] { return s.pass_over() && s.wb.controls.text("textBox4") != "0"; }));
        std::string said;
        for (const ScriptedPrompts::Shown& p : s.prompts.shown) said += "\n" + p.text;
        ASSERT_EQ(s.prompts.shown.size(), 1u) << "shown:" << said;
        EXPECT_EQ(s.prompts.shown[0].text, "Pebble Quilmar?");
        EXPECT_TRUE(s.prompts.shown[0].question);
        EXPECT_EQ(s.prompts.off_thread, 0);
        EXPECT_EQ(s.wb.input.flags.pebble_quilmar_dont_switch_mag_yz, answer == Answer::Yes);
        const PassAtOnce once(path, answer);
        EXPECT_EQ(once.t.wb.input.flags.pebble_quilmar_dont_switch_mag_yz, answer == Answer::Yes);
        EXPECT_EQ(s.wb.input.total_samples, once.t.wb.input.total_samples);
        EXPECT_EQ(s.wb.input.total_samples, file_sectors * samples_per_sector);
    }
}

}  // namespace
}  // namespace vekt::testing
