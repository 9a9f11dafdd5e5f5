// The whole-file clock of a 512-byte-sector logger file: a split load takes the clock of its own
// samples, and the readers of the whole file's clock (bookmark autocreation by minutes, the GPS
// fixes put on the whole file) find every sample's time right after the file was chosen and
// loaded, without building the file's clock planes. Both are checked against the logger's clock
// worked out here from the file's bytes, across a midnight.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/load/load_pipeline.h"
#include "app/load/main_loop.h"
#include "fixtures/logger_writer.h"
#include "input/header_analysis.h"
#include "store/channel_table.h"
#include "store/split_state.h"
#include "support/logger_clock.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

// 66,000 sectors of 54 samples whose headers advance by 1.35 s: 89,100 s, one midnight.
constexpr std::int64_t file_sectors = 66'000;

// The logger's clock of the file at `path`.
LoggerClock logger_clock(const std::string& path, const LayoutFlags& flags) {
    std::ifstream f(path, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return logger_clock_of(bytes, flags);
}

// "Select data file" with the logger text entry, the split size typed, "Load data".
void choose_and_load(TestBench& b, const std::string& path, const char* split_size) {
    Workbench& wb = b.wb;
    b.fakes.files.choices.push_back({true, path, 1});
    wb.controls.table().at("select_file_to_convert_button").on_click(wb);
    ASSERT_TRUE(wb.controls.enabled("convertnow"));
    wb.controls.set_text("eventsperfile", split_size);
    wb.controls.table().at("convertnow").on_click(wb);
    run_pipeline(wb);
    ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
}

// The split navigator's choice of split `split`.
void switch_to(Workbench& wb, int split) {
    wb.requests.selecting_data_split_value = split;
    wb.requests.load_new_data = true;
    run_pipeline(wb);
    ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
    ASSERT_EQ(wb.split.split_loaded_tb_value, split);
}

void expect_split_clock(const Workbench& wb, const LoggerClock& c) {
    const std::int64_t base = split_start(wb.split, wb.split.split_loaded_tb_value);
    const std::int64_t n = wb.store.target_events;
    ASSERT_GT(n, 0);
    ASSERT_LE(base + n, static_cast<std::int64_t>(c.day.size()));
    int wrong = 0;
    for (std::int64_t i = 0; i < n && wrong < 5; ++i) {
        const auto x = static_cast<std::size_t>(base + i);
        const bool same = wb.store.at(ch::day, i) == c.day[x] && wb.store.at(ch::hour, i) == c.hour[x] &&
                          wb.store.at(ch::minute, i) == c.minute[x] && wb.store.at(ch::second, i) == c.second[x] &&
                          wb.store.at(ch::month, i) == 2 && wb.store.at(ch::year, i) == 2017;
        if (!same) {
            ++wrong;
            ADD_FAILURE() << "sample " << base + i << ": day " << wb.store.at(ch::day, i) << " (" << c.day[x] << ") "
                          << wb.store.at(ch::hour, i) << ':' << wb.store.at(ch::minute, i) << ':'
                          << wb.store.at(ch::second, i) << " (" << c.hour[x] << ':' << c.minute[x] << ':' << c.second[x]
                          << ") month " << wb.store.at(ch::month, i) << " year " << wb.store.at(ch::year, i);
        }
    }
}

TEST(WholeFileClock, SplitsTakeTheClockOfTheirOwnSamplesAcrossMidnight) {
    TempDir dir;
    const std::string path = dir.file("long.txt");
    fixtures::write_large_sector_file(path, file_sectors);
    TestBench b;
    Workbench& wb = b.wb;
    choose_and_load(b, path, "200000");
    const LoggerClock c = logger_clock(path, wb.input.flags);
    ASSERT_EQ(wb.input.total_samples, static_cast<std::int64_t>(c.day.size()));
    expect_split_clock(wb, c);
    // The split holding the midnight, then one before it again (the clock is not replayed from
    // where the last split ended).
    const std::int64_t midnight = std::find(c.day.begin(), c.day.end(), 2) - c.day.begin();
    ASSERT_LT(midnight, static_cast<std::int64_t>(c.day.size()));
    int split = 1;
    while (split_start(wb.split, split + 1) <= midnight - 1000) ++split;
    switch_to(wb, split);
    ASSERT_LT(split_start(wb.split, split), midnight);
    ASSERT_GT(split_start(wb.split, split) + wb.store.target_events, midnight);
    expect_split_clock(wb, c);
    switch_to(wb, 4);
    expect_split_clock(wb, c);
}

TEST(WholeFileClock, AutocreatedBookmarksFollowTheMinutesOfTheWholeFileAfterAFreshLoad) {
    TempDir dir;
    const std::string path = dir.file("long.txt");
    fixtures::write_large_sector_file(path, file_sectors);
    TestBench b;
    Workbench& wb = b.wb;
    choose_and_load(b, path, "200000");
    const LoggerClock c = logger_clock(path, wb.input.flags);
    // "Minutes per bookmark": 60.
    wb.controls.set_selected("bookmarks_autocreate_hours_combo", 59);
    wb.controls.table().at("bookmarks_autocreate_go_button").on_click(wb);
    EXPECT_EQ(b.fakes.prompts.last_text(), "Done!");
    // From the left white line on (split 1 starts the file), a bookmark runs from one change of
    // the minute to the sample before the 60th change after it.
    const TraceWindow& w = wb.traces.window;
    const std::int64_t line = w.Left_extreme_value + std::min(w.values_slider_value, w.values2_slider_value);
    std::vector<std::pair<std::int64_t, std::int64_t>> want;
    std::int64_t start = -1;
    int changes = 0;
    for (auto i = static_cast<std::size_t>(std::max<std::int64_t>(line + 1, 1)); i < c.minute.size(); ++i) {
        if (c.minute[i] == c.minute[i - 1]) continue;
        const auto at = static_cast<std::int64_t>(i);
        if (start < 0) {
            start = at;
        } else if (++changes % 60 == 0) {
            want.emplace_back(start, at - 1);
            start = at;
        }
    }
    ASSERT_GE(want.size(), 20u);
    const BookmarkTable& t = wb.bookmarks.table;
    ASSERT_EQ(t.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) {
        EXPECT_EQ(t[k].start, want[k].first) << k;
        EXPECT_EQ(t[k].stop, want[k].second) << k;
    }
    EXPECT_TRUE(wb.store.time_planes_deferred()) << "the whole-file clock was built";
}

// GPS fixes of a CSV file loaded on the GPS page while split 1 is loaded: the whole-file sync
// puts each fix number on the first sample of the whole file whose clock reads the fix's date and
// time (1 February 2017 from the day counter's day 1, 2 February after midnight), in splits far
// from the loaded one too; a fix of a second the file never reads lands nowhere.
TEST(WholeFileClock, GpsFixesLandOnTheSamplesOfTheWholeFileWithoutBuildingItsClock) {
    TempDir dir;
    const std::string path = dir.file("long.txt");
    fixtures::write_large_sector_file(path, file_sectors);
    TestBench b;
    Workbench& wb = b.wb;
    choose_and_load(b, path, "200000");
    const LoggerClock c = logger_clock(path, wb.input.flags);
    const auto n = static_cast<std::int64_t>(c.day.size());
    // The first sample of the second each pick reads.
    std::vector<std::int64_t> firsts;
    for (std::int64_t pick : {std::int64_t{500}, n / 2, n - 3000, n - 1}) {
        std::int64_t i = pick;
        const auto same = [&](std::int64_t a) {
            const auto x = static_cast<std::size_t>(a), y = static_cast<std::size_t>(pick);
            return c.day[x] == c.day[y] && c.hour[x] == c.hour[y] && c.minute[x] == c.minute[y] && c.second[x] == c.second[y];
        };
        while (i > 0 && same(i - 1)) --i;
        firsts.push_back(i);
    }
    ASSERT_EQ(c.day[static_cast<std::size_t>(firsts.front())], 1);
    ASSERT_EQ(c.day[static_cast<std::size_t>(firsts.back())], 2);
    std::string csv = "Date,Time,Latitude,Longitude,Height\r\n";
    char line[160];
    for (std::size_t k = 0; k < firsts.size(); ++k) {
        const auto x = static_cast<std::size_t>(firsts[k]);
        std::snprintf(line, sizeof line, "%02d/02/2017,%02d:%02d:%02d,%.4f,%.4f,%d\r\n", c.day[x], c.hour[x], c.minute[x],
                      c.second[x], 51.1 + 0.001 * static_cast<double>(k), -4.1, 5);
        csv += line;
    }
    csv += "05/02/2017,00:00:00,51.2,-4.2,5\r\n";  // three days after the file ends
    const std::string fixes = dir.file("fixes.csv");
    std::ofstream(fixes, std::ios::binary) << csv;
    b.fakes.files.choices.push_back({true, fixes, 1});
    wb.controls.table().at("load_new_gps_button").on_click(wb);
    ASSERT_TRUE(wb.gps.gps);
    EXPECT_EQ(wb.gps.full.sample, firsts);
    for (std::size_t k = 0; k < firsts.size(); ++k) {
        EXPECT_EQ(wb.gps.full.at(firsts[k]), static_cast<std::int32_t>(k + 1)) << k;
        if (firsts[k] > 0) {
            EXPECT_EQ(wb.gps.full.at(firsts[k] - 1), 0) << k;
        }
    }
    EXPECT_EQ(wb.gps.full.total_events, n);
    EXPECT_TRUE(wb.store.time_planes_deferred()) << "the whole-file clock was built";
}

}  // namespace
}  // namespace vekt::testing
