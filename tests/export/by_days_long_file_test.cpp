// "Load/export by days" on a sector file of several days: each day's file holds that day with
// its dates and times, and the run never builds the file's whole clock nor makes the pages of
// its whole-file marks resident (what it holds is a day's store, however many days the file has).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "app/load/file_selection.h"
#include "app/load/load_pipeline.h"
#include "app/load/main_loop.h"
#include "fixtures/logger_writer.h"
#include "store/split_state.h"
#include "support/by_days_columns.h"
#include "support/page_map.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

std::vector<std::string> file_lines(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(l);
    }
    return lines;
}

std::vector<std::string> cells(const std::string& line) {
    std::vector<std::string> out;
    std::string cell;
    for (char c : line) {
        if (c == ',' || c == '\t') {
            out.push_back(cell);
            cell.clear();
        } else {
            cell += c;
        }
    }
    out.push_back(cell);
    return out;
}

TEST(ExportByDaysLongFile, EveryDayOfASectorFileIsWrittenFromAClockNeverBuiltWhole) {
    // 54-sample sectors at 1 Hz from 23:59:10 of the first day: 50 samples on that day, then
    // whole days of 86,400 samples, then 1,000 samples of the last. Four whole days make the marks
    // large enough to be given as fresh pages; smaller arrays come zeroed from the heap.
    fixtures::FixtureOptions o;
    o.layout = fixtures::FixtureLayout::SWL;
    o.rate_hz = 1;
    o.start = {1, 23, 59, 10};
    const std::int64_t whole_days = 4;
    o.data_units = static_cast<int>((50 + whole_days * 86400 + 1000 + 53) / 54);
    o.keep_truth = false;
    const fixtures::LoggerFixture fx = fixtures::make_logger_fixture(o);
    TempDir in_dir, out_dir;
    const std::string path = in_dir.file("logger.txt");
    fx.write(path);
    TestBench b;
    Workbench& wb = b.wb;
    ControlModel& m = wb.controls;
    b.fakes.files.choices.push_back({true, path, 1});
    wb.input.select_data_file_selection = 2;
    select_data_file_actual(wb);
    const std::int64_t samples = fx.header_samples;
    ASSERT_EQ(m.text("textBox4"), std::to_string(samples));
    choose_day_columns(m, out_dir.path().string());
    m.table().at("load_export_by_days_button").on_click(wb);
    type_day_start(m, "23", "59", "10", "27", "2", "2024", "0");
    m.table().at("load_export_by_days_go_button").on_click(wb);
    run_pipeline(wb, 100000);
    EXPECT_EQ(b.fakes.prompts.last_text(), "All done!");

    std::vector<std::int64_t> days = {50};
    for (int d = 0; d < whole_days; ++d) days.push_back(86400);
    days.push_back(samples - 50 - whole_days * 86400);
    ASSERT_EQ(wb.split.day_sample_counts, days);
    EXPECT_TRUE(wb.store.time_planes_deferred()) << "the file's whole clock was built";
    // Nobody marked anything: the whole-file marks kept no page of their own over the days.
    const auto& marks = wb.store.marked_events_global;
    ASSERT_EQ(static_cast<std::int64_t>(marks.size()), samples);
    // The whole pages inside the array: those at its ends may hold the allocator's neighbours.
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<std::uintptr_t>(marks.data()) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(marks.data()) + marks.size()) & ~(page - 1);
    ASSERT_GT(end, begin);
    const std::int64_t pages = written_pages(reinterpret_cast<const void*>(begin), end - begin);
    if (pages >= 0) {
        EXPECT_EQ(pages, 0);
    }

    struct Want {
        const char* name;
        const char* date;
    };
    const Want want[] = {{"27_2_2024", "27/02/2024"},
                         {"28_2_2024", "28/02/2024"},
                         {"29_2_2024", "29/02/2024"},
                         {"1_3_2024", "01/03/2024"},
                         {"2_3_2024", "02/03/2024"},
                         {"3_3_2024", "03/03/2024"}};
    std::int64_t first = 0;
    for (std::size_t d = 0; d < days.size(); ++d) {
        SCOPED_TRACE(want[d].name);
        std::filesystem::path file;
        for (const auto& e : std::filesystem::directory_iterator(out_dir.path()))
            if (e.path().filename().string().find(std::string("Dated_") + want[d].name + "_Suffix_") != std::string::npos)
                file = e.path();
        ASSERT_FALSE(file.empty());
        const std::vector<std::string> lines = file_lines(file);
        ASSERT_EQ(static_cast<std::int64_t>(lines.size()), days[d] + 1);
        const std::vector<std::string> head = cells(lines[1]), tail = cells(lines.back());
        ASSERT_GE(head.size(), 3u);
        ASSERT_GE(tail.size(), 3u);
        EXPECT_EQ(head[0], std::to_string(first + 1));
        EXPECT_EQ(head[1], want[d].date);
        EXPECT_EQ(tail[1], want[d].date);
        EXPECT_EQ(head[2], d == 0 ? "23:59:10" : "00:00:00");
        if (d + 1 < days.size()) {
            EXPECT_EQ(tail[2], "23:59:59");
        }
        first += days[d];
    }
}

}  // namespace
}  // namespace vekt::testing
