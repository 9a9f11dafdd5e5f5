// A text export writes the same bytes whether one core or all of them format its rows: a logger
// file chosen through "Select data file", loaded with "Load data" and saved with "Save data
// (current split)" with every column ticked, under VEKT_THREADS=1 and under VEKT_THREADS=8; the
// whole split, a selection whose row count fills no whole number of blocks, and a single row. A
// write that fails part-way through is reported as a failure and leaves no file.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/resource.h>

#include "export/save_choices.h"
#include "fixtures/logger_writer.h"
#include "app/load/load_pipeline.h"
#include "app/load/main_loop.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The rows to save: the whole split, or the samples between the white lines at these offsets.
struct Range {
    bool whole = true;
    int left = 0, right = 0;
};

// Chooses and loads `path`, sets the range and ticks every column; the workbench is ready for
// "Save data".
void load_for_saving(TestBench& b, const std::string& path, const std::filesystem::path& folder, Range range) {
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
    if (!range.whole) {
        wb.controls.set_checked("save_split_cb", false);
        wb.controls.set_checked("save_between_white_lines_cb", true);
        main_loop_pass(wb);
        wb.controls.set_value("values_slider", range.left);
        wb.controls.set_value("values2_slider", range.right);
        main_loop_pass(wb);
    }
}

std::string exported_file(const std::filesystem::path& folder) {
    std::string found;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().filename().string().rfind("all", 0) == 0) found = e.path().string();
    return found;
}

// Loads `path`, saves the range with every column into `folder` and returns the file.
std::string load_and_save(const std::string& path, const std::filesystem::path& folder, const char* threads,
                          Range range = {}) {
    ThreadsVariable v(threads);
    TestBench b;
    load_for_saving(b, path, folder, range);
    b.wb.controls.table().at("save_data_button").on_click(b.wb);
    const std::string found = exported_file(folder);
    EXPECT_FALSE(found.empty()) << "no export in " << folder;
    return found.empty() ? std::string() : slurp(found);
}

std::size_t lines_of(const std::string& text) {
    std::size_t lines = 0;
    for (std::size_t p = text.find("\r\n"); p != std::string::npos; p = text.find("\r\n", p + 2)) ++lines;
    return lines;
}

std::string logger_file(const TempDir& dir) {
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
    return path;
}

TEST(ParallelExport, EveryColumnSavedOnEightCoresHasTheBytesOfOneCore) {
    TempDir dir;
    const std::string path = logger_file(dir);
    struct Case {
        const char* name;
        Range range;
        std::size_t rows;
    };
    // The selection's rows after the first (written alone) are 30,011, a prime: no block size
    // divides them, so the last block of the last wave is a short one.
    const Case cases[] = {
        {"whole split", {}, 800u * 54u},
        {"selection of 30,012 rows", {false, 7, 7 + 30011}, 30012},
        {"one row", {false, 1000, 1000}, 1},
    };
    int k = 0;
    for (const Case& c : cases) {
        const std::filesystem::path one_dir = dir.path() / ("one" + std::to_string(k));
        const std::filesystem::path eight_dir = dir.path() / ("eight" + std::to_string(k));
        ++k;
        std::filesystem::create_directories(one_dir);
        std::filesystem::create_directories(eight_dir);
        const std::string one = load_and_save(path, one_dir, "1", c.range);
        const std::string eight = load_and_save(path, eight_dir, "8", c.range);
        // A header and one row per sample, each ending CR LF.
        EXPECT_EQ(lines_of(one), 1u + c.rows) << c.name;
        ASSERT_EQ(one.size(), eight.size()) << c.name;
        const auto diff = std::mismatch(one.begin(), one.end(), eight.begin());
        EXPECT_TRUE(diff.first == one.end()) << c.name << ": first difference at byte " << (diff.first - one.begin());
    }
}

// The file system refuses to let the export grow past 256 KiB, as a full disk would: the export
// on all cores says so, reports no file as created and leaves no file behind.
TEST(ParallelExport, AWriteThatFailsPartWayIsReportedAndLeavesNoFile) {
    TempDir dir;
    const std::string path = logger_file(dir);
    std::filesystem::create_directories(dir.path() / "out");
    ThreadsVariable v("8");
    TestBench b;
    load_for_saving(b, path, dir.path() / "out", {});

    const std::string counter = b.wb.controls.text("split_counter");
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 256 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    b.wb.controls.table().at("save_data_button").on_click(b.wb);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, old_handler);

    // The file named, with the system's reason for the refused write.
    const std::string said = b.fakes.prompts.last_text();
    EXPECT_EQ(said.rfind("File creation error: " + (dir.path() / "out").string() + "/", 0), 0u) << said;
    EXPECT_TRUE(said.ends_with(" could not be written (File too large).")) << said;
    EXPECT_TRUE(b.fakes.tray.balloons.empty());
    EXPECT_EQ(b.wb.controls.text("split_counter"), counter);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "out"));
}

}  // namespace
}  // namespace vekt::testing
