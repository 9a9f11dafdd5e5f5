// The ethogram merge pressed in the real window: its panel opened from "Merge ML Ethograms", the
// files chosen through the chooser, the merge run on the worker with its bar moving; "Cancel"
// pressed as it starts leaves no file, and a run let finish equals the headless merge.
#include <QProgressBar>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/load/main_loop.h"
#include "export/file_tools_extra.h"
#include "support/gui_thread_prompts.h"
#include "support/view_hand.h"

namespace vekt::testing {
namespace {

// Builds the text of one ethogram: 17 header lines, then `rows` lines of 999, start, start + 40
// and a label from 0 to 8.
std::string ethogram(int rows, int seed) {
    std::string s;
    for (int k = 0; k < 17; ++k) s += "header " + std::to_string(k) + "\n";
    for (int i = 0; i < rows; ++i) {
        // The starts come out of order, so the merge input is not sorted: with seed 0, row 126
        // starts at 997794 and row 127 wraps to 5710. The product passes the 32-bit range well
        // before row 400000, hence the long long.
        const long long start = (static_cast<long long>(i) * 7919 + seed) % 1000003;
        s += "999," + std::to_string(start) + "," + std::to_string(start + 40) + "," + std::to_string(i % 9) + "\n";
    }
    return s;
}

struct EthogramWindow : ShownWindow {
    GuiThreadPrompts prompts;
    TempDir in;
    std::vector<std::string> paths;
    std::vector<int> shown;
    QMetaObject::Connection watch;

    EthogramWindow() {
        wb.platform.prompts = &prompts;
        for (int k = 0; k < 3; ++k) {
            paths.push_back(in.file("day" + std::to_string(k) + ".csv"));
            // The temporary stream closes at the end of this statement, so each file is complete
            // before it is chosen.
            std::ofstream(paths.back(), std::ios::binary) << ethogram(400000, k * 31);
        }
        click(*w, "merge_multiple_999_ethograms_button");
        t.fakes.files.multiple.push_back({true, paths, 0});
        click(*w, "merge_multiple_999_ethograms_select_files_button");
        auto* bar = qobject_cast<QProgressBar*>(w->widget("merge_multiple_999_ethograms_progress_bar"));
        watch = QObject::connect(bar, &QProgressBar::valueChanged, bar, [this](int v) { shown.push_back(v); });
    }
    // The slot writes to `shown`, which is destroyed before the base's window, so the connection
    // must end first.
    ~EthogramWindow() { QObject::disconnect(watch); }
    bool over() const { return !wb.loop.long_step && !loop->stepping() && !loop_has_pending_work(wb); }
};

TEST(MergeToolsWindow, EthogramMergeRunsOnTheWorkerAndCancelLeavesNoFile) {
    EthogramWindow ew;
    const std::string output = merged_ethogram_path(ew.paths.front());
    click(*ew.w, "merge_multiple_999_ethograms_convert_button");
    QWidget* stop = ew.w->widget("merge_multiple_999_ethograms_cancel_button");
    // Read before the click, because stopping ends the step this looks at.
    const bool usable = ew.wb.loop.long_step != nullptr && stop->isVisible() && stop->isEnabled();
    QTest::mouseClick(stop, Qt::LeftButton);
    ASSERT_TRUE(wait_for([&] { return ew.over(); }, 120000));
    EXPECT_TRUE(usable);
    EXPECT_EQ(ew.prompts.last_text(), "The merge stopped: no file was written.");
    EXPECT_FALSE(std::filesystem::exists(output));

    // Drops values from the cancelled run, so the later check speaks for the second run alone.
    ew.shown.clear();
    const std::size_t said = ew.prompts.shown.size();
    click(*ew.w, "merge_multiple_999_ethograms_convert_button");
    // `over()` can also hold before a run gets going; the extra prompt shows that this one ended.
    ASSERT_TRUE(wait_for([&] { return ew.over() && ew.prompts.shown.size() > said; }, 180000));
    EXPECT_EQ(ew.prompts.last_text(), "Merge complete");
    EXPECT_FALSE(ew.shown.empty());
    EXPECT_EQ(ew.prompts.off_thread, 0);
    const std::string windowed = read_text_file(output);
    TempDir again;
    const std::string headless = again.file("h.csv");
    // The same paths in the same order, merged by a direct call into a separate folder, give the
    // bytes to compare.
    ASSERT_TRUE(merge_ethograms(ew.paths, headless).ok);
    EXPECT_EQ(windowed, read_text_file(headless));
}

}  // namespace
}  // namespace vekt::testing
