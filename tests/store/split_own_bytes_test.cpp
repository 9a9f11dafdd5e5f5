// A split is loaded from its own bytes: switching to a split reads that split (and at most a
// short stretch before it for the clock), never the file before it; a split reached through other
// splits holds exactly what it holds right after a fresh header pass. Leaving a split writes back
// only the marks that changed, and "Load new file" gives the closed file's memory back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "app/export/batch_export.h"
#include "app/load/load_pipeline.h"
#include "export/save_choices.h"
#include "app/load/main_loop.h"
#include "fixtures/file_kind_writers.h"
#include "fixtures/logger_writer.h"
#include "store/channel_table.h"
#include "store/split_state.h"
#include "support/page_map.h"
#include "support/sector_load.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

// Bytes this process has asked the system to read so far (page-cache hits included).
std::int64_t bytes_read_by_process() {
    std::ifstream f("/proc/self/io");
    std::string key;
    std::int64_t value = 0;
    while (f >> key >> value)
        if (key == "rchar:") return value;
    return -1;
}

std::int64_t written_bytes_of_marks(const ChannelStore& s) {
    return written_pages(s.marked_events_global.data(), s.marked_events_global.size()) * ::sysconf(_SC_PAGESIZE);
}

int entry_of(const fixtures::LoggerFixture& fx) {
    if (fx.extension == ".cap") return entry_cap;
    if (fx.extension == ".cat") return entry_cat;
    if (fx.extension == ".orv") return entry_orv;
    if (fx.extension == ".ksa") return entry_ksa;
    return entry_txt;
}

// The fixture written, chosen with the entry of its kind ("Pebble Quilmar?" answered as it was
// written), the split size typed and "Load data" pressed.
void load_with_split_size(TestBench& b, const TempDir& dir, const fixtures::LoggerFixture& fx, std::int64_t split) {
    const std::string path = dir.file("logger" + fx.extension);
    fx.write(path);
    if (fx.options.answer_yes) b.fakes.prompts.answers.push_back(Answer::Yes);
    ASSERT_TRUE(choose_file_kind(b, path, entry_of(fx)));
    b.wb.controls.set_text("eventsperfile", std::to_string(split));
    b.wb.controls.table().at("convertnow").on_click(b.wb);
    run_pipeline(b.wb);
    ASSERT_EQ(b.wb.loop.phase, LoopPhase::Running);
}

TEST(SplitOwnBytes, ASplitReachedThroughOthersEqualsItAfterAFreshHeaderPass) {
    for (fixtures::FixtureOptions o : fixtures::all_fixture_options()) {
        if (o.gps_fixes > 0) continue;  // the same layouts with fixes appended
        SCOPED_TRACE(o.name);
        o.data_units = std::max(o.data_units, 24);
        o.keep_truth = false;
        const fixtures::LoggerFixture fx = fixtures::make_logger_fixture(o);
        // About six split lengths: eleven splits, the last two ending at the end of the file.
        const std::int64_t split = std::max<std::int64_t>(2, fx.written_samples / 6);
        TempDir dir;
        TestBench fresh, walked;
        ASSERT_NO_FATAL_FAILURE(load_with_split_size(fresh, dir, fx, split));
        ASSERT_NO_FATAL_FAILURE(load_with_split_size(walked, dir, fx, split));
        const std::int64_t splits = walked.wb.split.max_halves;
        ASSERT_GE(splits, 5) << "split size " << fresh.wb.controls.text("eventsperfile");
        const int middle = static_cast<int>(splits / 2);
        // The walked bench visits the last split, the first and one past the middle before the
        // middle one; the fresh one goes there straight from its first load.
        for (int s : {static_cast<int>(splits), 2, middle + 1}) ASSERT_NO_FATAL_FAILURE(switch_to(walked.wb, s));
        for (int s : {middle, static_cast<int>(splits)}) {
            SCOPED_TRACE("split " + std::to_string(s));
            ASSERT_NO_FATAL_FAILURE(switch_to(walked.wb, s));
            TestBench once;
            ASSERT_NO_FATAL_FAILURE(load_with_split_size(once, dir, fx, split));
            ASSERT_NO_FATAL_FAILURE(switch_to(once.wb, s));
            ASSERT_EQ(walked.wb.store.target_events, once.wb.store.target_events);
            const std::vector<std::int32_t> a = split_channels(walked.wb.store), b = split_channels(once.wb.store);
            const std::int64_t n = walked.wb.store.target_events;
            int wrong = 0;
            for (int c = 0; c < number_of_channels && wrong < 5; ++c)
                for (std::int64_t i = 0; i < n && wrong < 5; ++i)
                    if (a[static_cast<std::size_t>(c * n + i)] != b[static_cast<std::size_t>(c * n + i)]) {
                        ++wrong;
                        ADD_FAILURE() << "channel " << c << " sample " << i << ": " << a[static_cast<std::size_t>(c * n + i)]
                                      << " after the walk, " << b[static_cast<std::size_t>(c * n + i)] << " fresh";
                    }
        }
    }
}

// A 40:13:4:4 file of 20,000 sectors (1,080,000 samples, 10 MB) in splits of 54,000 samples
// (1,000 sectors): switching to the last split from the first reads little more than that
// split's bytes, whether or not a split near it was loaded before.
TEST(SplitOwnBytes, SwitchingToTheLastSplitReadsThatSplitOnly) {
    TempDir dir;
    const std::string path = dir.file("long.txt");
    fixtures::write_large_sector_file(path, 20'000);
    TestBench b;
    Workbench& wb = b.wb;
    choose_and_load(b, path, "54000");
    ASSERT_EQ(wb.store.target_events, 54'000);
    const int last = static_cast<int>(wb.split.max_halves);
    ASSERT_EQ(last, 39);
    constexpr std::int64_t split_bytes = 1'000 * 512;
    for (int s : {last, 21, 1, last - 2}) {
        SCOPED_TRACE("split " + std::to_string(s));
        const std::int64_t before = bytes_read_by_process();
        ASSERT_NO_FATAL_FAILURE(switch_to(wb, s));
        const std::int64_t read = bytes_read_by_process() - before;
        EXPECT_LT(read, 2 * split_bytes) << read << " bytes read";
        EXPECT_EQ(wb.split.split_loaded_tb_value, s);
    }
}

// Visiting every split of a file nobody marks leaves the whole-file marks without a resident
// page; a mark set in a split comes back with it and costs its own page only.
TEST(SplitOwnBytes, LeavingASplitWritesBackOnlyTheMarksThatChanged) {
    TempDir dir;
    const std::string path = dir.file("marks.txt");
    fixtures::write_large_sector_file(path, 20'000);  // 1,080,000 samples: 1 MB of marks
    TestBench b;
    Workbench& wb = b.wb;
    choose_and_load(b, path, "108000");
    ASSERT_EQ(wb.store.marked_events_global.size(), 1'080'000u);
    ASSERT_GE(written_pages(wb.store.marked_events_global.data(), 1), 0) << "no page map to read";
    for (int s = 3; s <= wb.split.max_halves; s += 2) ASSERT_NO_FATAL_FAILURE(switch_to(wb, s));
    ASSERT_NO_FATAL_FAILURE(switch_to(wb, 1));
    EXPECT_EQ(written_bytes_of_marks(wb.store), 0) << "pages of zeros became resident";

    // A mark in split 5 (whole-file sample 216,000 + 10) survives a visit to split 9 and costs
    // its own page only.
    ASSERT_NO_FATAL_FAILURE(switch_to(wb, 5));
    wb.store.at(ch::marked_events, 10) = 3;
    ASSERT_NO_FATAL_FAILURE(switch_to(wb, 9));
    EXPECT_EQ(wb.store.marked_events_global[216'010], 3);
    ASSERT_NO_FATAL_FAILURE(switch_to(wb, 5));
    EXPECT_EQ(wb.store.at(ch::marked_events, 10), 3);
    EXPECT_EQ(written_bytes_of_marks(wb.store), ::sysconf(_SC_PAGESIZE));
}

// "Export splits list" over every split of a file nobody marked: each split's write-back finds
// nothing changed, so the whole-file marks stay without resident pages however many splits the
// run visits (each visit used to make half a split's bytes resident for good).
TEST(SplitOwnBytes, SplitListExportOverEverySplitKeepsTheMarksWithoutResidentPages) {
    TempDir dir, out;
    const std::string path = dir.file("export.txt");
    fixtures::write_large_sector_file(path, 20'000);
    TestBench b;
    Workbench& wb = b.wb;
    choose_and_load(b, path, "21600");
    const int splits = static_cast<int>(wb.split.max_halves);
    ASSERT_EQ(splits, 99);
    start_split_list_export(wb, out.path().string(), splits);
    run_pipeline(wb, 100'000);
    EXPECT_EQ(b.fakes.prompts.last_text(), "All done!");
    EXPECT_EQ(wb.exporting.batch_files_written, splits);
    EXPECT_EQ(written_bytes_of_marks(wb.store), 0);
}

// "Correct time/date" makes the planes whole; "Load new file" gives them, and the marks, back.
TEST(SplitOwnBytes, LoadNewFileGivesBackTheWholeFileArraysOfTheFileItCloses) {
    TempDir dir;
    const std::string path = write_sector_file(dir, "first", 200);
    TestBench b;
    Workbench& wb = b.wb;
    choose_and_load(b, path, "2700");
    wb.controls.set_text("year_offset", "2025");
    wb.controls.table().at("set_start_date_button").on_click(wb);
    ASSERT_GT(wb.store.day_counter_info().day.capacity(), 0u);
    ASSERT_GT(wb.store.marked_events_global.capacity(), 0u);
    load_new(wb);
    EXPECT_EQ(wb.loop.phase, LoopPhase::Waiting);
    EXPECT_EQ(wb.store.time_plane_samples(), 0);
    EXPECT_EQ(wb.store.day_counter_info().day.capacity(), 0u);
    EXPECT_EQ(wb.store.day_counter_info().second.capacity(), 0u);
    EXPECT_EQ(wb.store.marked_events_global.capacity(), 0u);
    // The next file loads as in a fresh program.
    const std::string next = write_sector_file(dir, "second", 100);
    choose_and_load(b, next, "2700");
    EXPECT_EQ(wb.input.total_samples, 100 * 54);
}

}  // namespace
}  // namespace vekt::testing
