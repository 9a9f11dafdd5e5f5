// A text export writes the same bytes whether one core or all of them format its rows: a logger
// file chosen through "Select data file", loaded with "Load data" and saved with "Save data
// (current split)" with every column ticked, under VEKT_THREADS=1 and under VEKT_THREADS=8.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "export/save_choices.h"
#include "fixtures/logger_writer.h"
#include "app/load_pipeline.h"
#include "app/main_loop.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Loads `path`, saves the first split with every column into `folder` and returns the file.
std::string load_and_save(const std::string& path, const std::filesystem::path& folder, const char* threads) {
    ThreadsVariable v(threads);
    TestBench b;
    Workbench& wb = b.wb;
    b.fakes.prompts.default_answer = Answer::Yes;
    b.fakes.files.choices.push_back({true, path, 1});
    wb.controls.table().at("select_file_to_convert_button").on_click(wb);
    wb.controls.set_text("eventsperfile", "1000000");
    wb.controls.table().at("convertnow").on_click(wb);
    run_pipeline(wb);
    EXPECT_EQ(wb.loop.phase, LoopPhase::Running);
    wb.controls.set_text("textBox3", folder.string());
    wb.controls.set_text("split_filename", "all");
    for (const SaveChoice& c : save_choices()) wb.controls.set_checked(c.box, true);
    wb.controls.table().at("save_data_button").on_click(wb);
    std::string found;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().filename().string().rfind("all", 0) == 0) found = e.path().string();
    EXPECT_FALSE(found.empty()) << "no export in " << folder;
    return found.empty() ? std::string() : slurp(found);
}

TEST(ParallelExport, EveryColumnSavedOnEightCoresHasTheBytesOfOneCore) {
    TempDir dir;
    // 40:13:4:4 with GPS fixes, so the columns that change the number notation and precision
    // part-way through a row (date and time, GPS) are in the table.
    fixtures::FixtureOptions o;
    o.layout = fixtures::FixtureLayout::SWA;
    o.data_units = 800;
    o.gps_fixes = 20;
    o.keep_truth = false;
    const fixtures::LoggerFixture fx = fixtures::make_logger_fixture(o);
    const std::string path = dir.file("logger" + fx.extension);
    fx.write(path);
    std::filesystem::create_directories(dir.path() / "one");
    std::filesystem::create_directories(dir.path() / "eight");

    const std::string one = load_and_save(path, dir.path() / "one", "1");
    const std::string eight = load_and_save(path, dir.path() / "eight", "8");
    // A header and one row per sample of the split, each ending CR LF.
    std::size_t lines = 0;
    for (std::size_t p = one.find("\r\n"); p != std::string::npos; p = one.find("\r\n", p + 2)) ++lines;
    EXPECT_EQ(lines, 1u + 800u * 54u) << "one core";
    ASSERT_EQ(one.size(), eight.size());
    const auto diff = std::mismatch(one.begin(), one.end(), eight.begin());
    EXPECT_TRUE(diff.first == one.end()) << "first difference at byte " << (diff.first - one.begin());
}

}  // namespace
}  // namespace vekt::testing
