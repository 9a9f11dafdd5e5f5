// "Load new file" between any two file kinds: file A loaded through the chooser, "Load new file"
// pressed, then file B loaded the same way, must leave the program as B loaded in a fresh program
// does: every channel of the loaded split and every control's state.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/load/file_selection.h"
#include "app/load/load_pipeline.h"
#include "app/load/main_loop.h"
#include "app/shell/startup.h"
#include "fixtures/file_kind_writers.h"
#include "fixtures/logger_writer.h"
#include "store/channel_store.h"
#include "support/fresh_program_diff.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

constexpr std::int32_t old_samples = 120;  // samples an ".old" file is taken to hold here

struct Kind {
    const char* name;
    std::function<std::string(const TempDir&)> write;
    int entry;  // data-file dialog entry (0-based)
};

std::string write_logger(const TempDir& dir, fixtures::FixtureOptions o) {
    const fixtures::LoggerFixture fx = fixtures::make_logger_fixture(o);
    const std::string path = dir.file("logger" + fx.extension);
    fx.write(path);
    return path;
}

fixtures::FixtureOptions units(fixtures::FixtureLayout l, int n) {
    fixtures::FixtureOptions o;
    o.layout = l;
    o.data_units = n;
    return o;
}

// One small file of each row of the reader table and of the logger text layouts.
std::vector<Kind> kinds() {
    fixtures::FixtureOptions record = units(fixtures::FixtureLayout::Record, 300);
    record.letters = "AMTP";
    record.rate_code = "40";
    record.record_code = "000";
    VektOptions rich;
    rich.date_time = true;
    rich.combined_analogue = 4;
    rich.flags = true;
    rich.heading = true;
    return {
        {"SWL sectors", [](const TempDir& d) { return write_logger(d, units(fixtures::FixtureLayout::SWL, 6)); }, entry_txt},
        {"record layout", [record](const TempDir& d) { return write_logger(d, record); }, entry_txt},
        {"column text", [](const TempDir& d) { return write_columns(d, 120); }, entry_col},
        {"lidar", [](const TempDir& d) { return write_las(d); }, entry_las},
        {"comma text", [](const TempDir& d) { return write_comma(d, 120); }, entry_csv},
        {"hex text", [](const TempDir& d) { return write_hex(d, 100); }, entry_dat},
        {"converted", [](const TempDir& d) { return write_raw(d, "c.raw", 'S', 100); }, entry_raw},
        {"converted, merged", [](const TempDir& d) { return write_raw(d, "m.raw", 'W', 100); }, entry_raw},
        {"vekt", [rich](const TempDir& d) { return write_vekt(d, "f.vekt", 90, rich); }, entry_vekt},
        {"ORV blocks", [](const TempDir& d) { return write_logger(d, units(fixtures::FixtureLayout::ORV, 10)); }, entry_orv},
        {"KSA sectors", [](const TempDir& d) { return write_logger(d, units(fixtures::FixtureLayout::KSA, 4)); }, entry_ksa},
        {"old", [](const TempDir& d) { return write_old(d, old_samples); }, entry_old},
        {"CAP sectors", [](const TempDir& d) { return write_logger(d, units(fixtures::FixtureLayout::CAP, 4)); }, entry_cap},
        {"CAT sectors", [](const TempDir& d) { return write_logger(d, units(fixtures::FixtureLayout::CAT, 4)); }, entry_cat},
    };
}

// Controls that rightly differ between a program that loaded another file before and a fresh one.
const std::set<std::string_view>& kept_across_files() {
    // The working folder: once chosen it serves the next file as well (column text asks for it
    // only while none is set).
    static const std::set<std::string_view> names = {
        "textBox3", "primary_panel_working_dir_tb", "merge_file_set_working_directory_tb",
        "merge_csv_files_working_directory_tb",
        // The sample-rate estimate runs once per program run and stays shown as it was.
        "estimated_sampling_freq_tb", "estimated_sampling_freq_label",
    };
    return names;
}

// "Select data file" and the file at `entry`; column text also gets its working folder when none
// is set yet.
void load(TestBench& b, const std::string& path, int entry) {
    b.fakes.files.choices.push_back({true, path, entry});
    select_data_file_actual(b.wb);
    if (entry == entry_col && !b.wb.controls.enabled("convertnow")) {
        b.fakes.files.choices.push_back({true, std::filesystem::path(path).parent_path().string(), 0});
        b.wb.controls.table().at("set_working_directory_button").on_click(b.wb);
    }
    ASSERT_TRUE(b.wb.controls.enabled("convertnow")) << path;
    b.wb.controls.table().at("convertnow").on_click(b.wb);
    run_pipeline(b.wb);
    ASSERT_EQ(b.wb.loop.phase, LoopPhase::Running) << path;
}

void load_new_file(TestBench& b) {
    ASSERT_TRUE(b.wb.controls.visible("reset_load_file_button"));
    ASSERT_TRUE(b.wb.controls.enabled("reset_load_file_button"));
    b.wb.controls.table().at("reset_load_file_button").on_click(b.wb);
    run_pipeline(b.wb);
    ASSERT_EQ(b.wb.loop.phase, LoopPhase::Waiting);
    ASSERT_TRUE(b.wb.loop.start_pages_shown);
}

std::unique_ptr<TestBench> new_bench() {
    auto b = std::make_unique<TestBench>();
    EXPECT_TRUE(construct_main_window_state(b->wb, 1600, 1000));  // the program's start-up
    b->wb.input.old_issue_samples = old_samples;
    return b;
}

// What differs between `after` (A, "Load new file", B) and `fresh` (B only).
std::string differences(const Workbench& after, const Workbench& fresh) {
    return controls_and_channels_differences(after, fresh, [](std::string_view n) { return kept_across_files().count(n) > 0; });
}

void load_a_then_b(TestBench& bench, const std::string& a, int a_entry, const std::string& b, int b_entry, const Workbench& fresh) {
    load(bench, a, a_entry);
    load_new_file(bench);
    bench.wb.input.old_issue_samples = old_samples;
    load(bench, b, b_entry);
    EXPECT_EQ(differences(bench.wb, fresh), "");
}

TEST(LoadNewFilePairs, EveryPairOfFileKindsLoadsTheSecondAsAFreshProgramDoes) {
    const std::vector<Kind> all = kinds();
    std::vector<std::unique_ptr<TempDir>> dirs;
    std::vector<std::string> paths;
    std::vector<std::unique_ptr<TestBench>> fresh;
    for (const Kind& k : all) {
        dirs.push_back(std::make_unique<TempDir>());
        paths.push_back(k.write(*dirs.back()));
        fresh.push_back(new_bench());
        SCOPED_TRACE(k.name);
        load(*fresh.back(), paths.back(), k.entry);
    }
    ASSERT_FALSE(::testing::Test::HasFailure());

    for (std::size_t a = 0; a < all.size(); ++a)
        for (std::size_t b = 0; b < all.size(); ++b) {
            SCOPED_TRACE(std::string(all[a].name) + " then " + all[b].name);
            auto bench = new_bench();
            load_a_then_b(*bench, paths[a], all[a].entry, paths[b], all[b].entry, fresh[b]->wb);
        }
}

}  // namespace
}  // namespace vekt::testing
