// Behaviour ethograms loaded through the bookmark dialog: bouts given by sample numbers and
// dated bouts crossing midnight become bookmarks at the samples the clock planes give, computed
// here from the fixture's own planes; faulty rows stop the import with their message.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "annotate/bookmark_ethogram.h"
#include "annotate/bookmark_support.h"
#include "app/common/workbench.h"

namespace vekt::testing {
namespace {

using fixtures::FixtureLayout;

struct Clock {
    const fixtures::TimePlanes& p;
    std::int64_t n;
    // First sample showing day/month/year/h/m/s, or -1.
    std::int64_t find(int d, int mo, int y, int h, int mi, int s) const {
        for (std::int64_t i = 0; i < n; ++i) {
            const auto k = static_cast<std::size_t>(i);
            if (p.day[k] == d && p.month[k] == mo && p.year[k] + 2000 == y && p.hour[k] == h && p.minute[k] == mi &&
                p.second[k] == s)
                return i;
        }
        return -1;
    }
    std::int64_t in_second(std::int64_t first) const {
        std::int64_t i = first;
        const auto same = [&](std::int64_t a) {
            const auto x = static_cast<std::size_t>(a), y = static_cast<std::size_t>(first);
            return p.second[x] == p.second[y] && p.minute[x] == p.minute[y] && p.hour[x] == p.hour[y] && p.day[x] == p.day[y];
        };
        while (i < n && same(i)) ++i;
        return i - first;
    }
};

std::string header_lines(char sep) {
    std::string s = std::string("Ethogram") + sep + "exported\r\n";
    for (int k = 0; k < 14; ++k)
        s += "Behaviour " + std::to_string(k + 1) + sep + "x" + sep + std::to_string(k * 10) + sep + "7" + sep + "200\r\n";
    s += "unused\r\nunused\r\n";
    return s;
}

std::string dated(const fixtures::TimePlanes& p, std::int64_t i, char sep, const std::string& duration, int category,
                  const std::string& f, int count) {
    const auto k = static_cast<std::size_t>(i);
    std::string r;
    for (int v : {p.day[k], p.month[k], p.year[k] + 2000, p.hour[k], p.minute[k], p.second[k]}) r += std::to_string(v) + sep;
    return r + duration + sep + std::to_string(category) + sep + f + sep + std::to_string(count) + "\r\n";
}

TEST(BookmarkEthogram, BoutsAcrossMidnightLandOnTheClockSamples) {
    for (char sep : {',', ';'}) {
        SCOPED_TRACE(sep);
        TempDir dir;
        TestBench b;
        Workbench& wb = b.wb;
        const fixtures::LoggerFixture fx = logger_file(FixtureLayout::SWL, 20);  // starts 23:59:58
        ASSERT_TRUE(load_logger(b, dir, fx, "400"));
        const std::int64_t total = wb.split.total_events;
        const int rate = 40;
        ASSERT_EQ(fx.options.rate_hz, rate);
        const Clock clock{fx.planes, total};
        ASSERT_EQ(fx.planes.hour[0], 23);

        // Bout 1: at 23:59:59 + 0.5 of that second, 2.75 s: 0.75 + 0.5 passes a second, so it
        // ends in 00:00:02 of the next day, 0.25 s into it.
        const std::int64_t s59 = clock.find(fx.planes.day[0], fx.planes.month[0], fx.planes.year[0] + 2000, 23, 59, 59);
        ASSERT_GE(s59, 0);
        const std::int64_t after = s59 + clock.in_second(s59) + 2 * rate;  // a sample of 00:00:02
        const auto a = static_cast<std::size_t>(after);
        ASSERT_EQ(fx.planes.hour[a], 0);
        ASSERT_EQ(fx.planes.second[a], 2);
        const std::int64_t s02 = clock.find(fx.planes.day[a], fx.planes.month[a], fx.planes.year[a] + 2000, 0, 0, 2);
        const std::int64_t start1 = s59 + static_cast<std::int64_t>(0.5 * static_cast<double>(clock.in_second(s59)));
        const std::int64_t stop1 = s02 - 1 + static_cast<std::int64_t>(std::trunc(0.25 * rate));
        // Bout 2: at 00:00:03 with a sample count of 30.
        const std::int64_t s03 = clock.find(fx.planes.day[a], fx.planes.month[a], fx.planes.year[a] + 2000, 0, 0, 3);

        std::string text = header_lines(sep);
        text += dated(fx.planes, s59, sep, "2.75", 4, "0.5", 0);
        text += dated(fx.planes, s03, sep, "1", 2, "0", 30);
        text += "999" + std::string(1, sep) + "1" + sep + "100" + sep + "3\r\n";
        text += "999" + std::string(1, sep) + "201" + sep + std::to_string(total + 500) + sep + "14\r\n";  // clipped
        const std::string path = dir.file("etho.csv");
        std::ofstream(path, std::ios::binary) << text;
        b.fakes.files.choices.push_back({true, path, 1});
        wb.controls.set_selected("load_save_bookmark_action_combo", 0);
        press(wb, "load_save_bookmark_do_action_button");

        std::vector<std::array<std::int64_t, 3>> got;
        for (const Bookmark& x : wb.bookmarks.table) got.push_back({x.start, x.stop, x.category});
        // In file order; the table sorts them by start, ties keeping that order.
        const std::vector<std::array<std::int64_t, 3>> want = {
            {start1, stop1, 3}, {s03, s03 + 30, 1}, {0, 99, 2}, {200, total - 1, 13}};
        std::vector<std::array<std::int64_t, 3>> sorted = want;
        std::stable_sort(sorted.begin(), sorted.end(), [](auto& x, auto& y) { return x[0] < y[0]; });
        EXPECT_EQ(got, sorted);
        EXPECT_EQ(wb.controls.text("bm_categ_c"), "Behaviour 3");
        EXPECT_EQ(wb.bookmarks.table.categories[2].rgb, (std::array<int, 3>{20, 7, 200}));
        EXPECT_EQ(wb.controls.text("textBox2"), dir.file("logger.txt"));
        EXPECT_EQ(wb.controls.text("number_of_bookmarks_tb"), "4");
        // Read a block at a time from the file: the whole-file clock planes are not built.
        EXPECT_TRUE(wb.store.time_planes_deferred());
    }
}

TEST(BookmarkEthogram, FaultyRowsStopTheImportWithTheirMessage) {
    TempDir dir;
    TestBench b;
    Workbench& wb = b.wb;
    const fixtures::LoggerFixture fx = logger_file(FixtureLayout::SWL, 20);
    ASSERT_TRUE(load_logger(b, dir, fx, "400"));
    const std::int64_t total = wb.split.total_events;
    struct Case {
        std::string rows;
        std::string message;
        std::size_t kept;
    };
    const std::vector<Case> cases = {
        {"999,1,10,3\r\n999,20,30,15\r\n", "Behaviour category value out of bounds; should be between 1 and 14: 15 at line 19", 1},
        {"999,0,10,3\r\n", "Event value (start or stop) out of bounds for the entire file; at line 18", 0},
        {"999," + std::to_string(total + 1) + "," + std::to_string(total + 9) + ",1\r\n",
         "Event value (start or stop) out of bounds for the entire file; at line 18", 0},
        // A year far outside any clock: refused before the seconds are counted.
        {"14,3,99999999999999,10,0,0,1,1,0,0\r\n", "Date, time, duration or fraction out of range at line 18", 0},
        {dated(fx.planes, 200, ',', "1", 1, "0", 0) + dated(fx.planes, 100, ',', "1", 1, "0", 0),
         "You have behaviour ethogram out of chronological order at line 19. Please address this and reload ethogram", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        b.fakes.prompts.answers.push_back(Answer::Yes);
        wb.controls.set_selected("delete_bookmark_actions_combo", 3);
        if (!wb.bookmarks.table.empty()) press(wb, "delete_bookmark_do_action_button");
        ASSERT_TRUE(wb.bookmarks.table.empty());
        b.fakes.prompts.answers.clear();
        const std::string path = dir.file("bad.csv");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << header_lines(',') + c.rows;
        b.fakes.files.choices.push_back({true, path, 1});
        wb.controls.set_selected("load_save_bookmark_action_combo", 0);
        press(wb, "load_save_bookmark_do_action_button");
        EXPECT_EQ(b.fakes.prompts.last_text(), c.message);
        EXPECT_EQ(wb.bookmarks.table.size(), c.kept);
    }
}

}  // namespace
}  // namespace vekt::testing

namespace vekt::testing {
namespace {

// A heart-rate file through the same dialog: each row's rate on every sample of its second in
// channel 8, nothing elsewhere; the count of points in the message; the trace switched on.
TEST(BookmarkEthogram, HeartRatesLandOnTheSamplesOfTheirSecond) {
    TempDir dir;
    TestBench b;
    Workbench& wb = b.wb;
    const fixtures::LoggerFixture fx = logger_file(FixtureLayout::SWL, 20);
    ASSERT_TRUE(load_logger(b, dir, fx, "1000000"));
    const std::int64_t n = wb.store.target_events;
    ASSERT_EQ(n, wb.split.total_events);
    const auto& p = fx.planes;
    auto row = [&](std::int64_t i, int rate) {
        const auto k = static_cast<std::size_t>(i);
        std::string r;
        for (int v : {p.day[k], p.month[k], p.year[k] + 2000, p.hour[k], p.minute[k], p.second[k]}) r += std::to_string(v) + ",";
        return r + "0.0," + std::to_string(rate) + "\r\n";
    };
    // Second samples 0 and 100 lie in, and one after midnight.
    const std::int64_t picks[3] = {0, 100, 200};
    const int rates[3] = {61, 75, 140};
    std::string text = "day,month,year,hour,minute,second,x,hr\r\n";
    for (int k = 0; k < 3; ++k) text += row(picks[k], rates[k]);
    const std::string path = dir.file("beats.hra");
    std::ofstream(path, std::ios::binary) << text;
    b.fakes.files.choices.push_back({true, path, 2});
    wb.controls.set_selected("load_save_bookmark_action_combo", 0);
    press(wb, "load_save_bookmark_do_action_button");
    EXPECT_EQ(b.fakes.prompts.last_text(), "3 heartrate points loaded");
    EXPECT_TRUE(wb.controls.checked("CB5"));
    auto same_second = [&](std::int64_t a, std::int64_t i) {
        const auto x = static_cast<std::size_t>(a), y = static_cast<std::size_t>(i);
        return p.day[x] == p.day[y] && p.hour[x] == p.hour[y] && p.minute[x] == p.minute[y] && p.second[x] == p.second[y];
    };
    for (std::int64_t i = 0; i < n; ++i) {
        std::int32_t want = 0;
        for (int k = 0; k < 3; ++k)
            if (same_second(picks[k], i)) want = rates[k];
        ASSERT_EQ(wb.store.at(8, i), want) << "sample " << i;
    }
    EXPECT_TRUE(wb.bookmarks.table.empty());
    EXPECT_TRUE(wb.store.time_planes_deferred());
}

// Dated bouts whose duration and start fraction are decimals that binary doubles hold a little
// low, the worked example among them (2.5 s from second 59 with f = 0.7 ends 3 s later at the
// next minute plus 0.2 s): start and stop follow the decimals, worked out here in whole
// thousandths of a second.
TEST(BookmarkEthogram, DecimalDurationsAndFractionsEndOnTheSamplesTheirDecimalsGive) {
    struct Case {
        const char* duration;
        const char* f;
        std::int64_t duration_ms, f_ms;
    };
    const Case cases[] = {{"2.5", "0.7", 2500, 700}, {"0.3", "0.6", 300, 600}, {"1.15", "0.05", 1150, 50},
                          {"0.7", "0.3", 700, 300}};
    TempDir dir;
    TestBench b;
    Workbench& wb = b.wb;
    const fixtures::LoggerFixture fx = logger_file(FixtureLayout::SWL, 20);  // starts 23:59:58
    ASSERT_TRUE(load_logger(b, dir, fx, "400"));
    const std::int64_t total = wb.split.total_events;
    const int rate = fx.options.rate_hz;
    const Clock clock{fx.planes, total};
    const auto& p = fx.planes;
    const std::int64_t s59 = clock.find(p.day[0], p.month[0], p.year[0] + 2000, 23, 59, 59);
    ASSERT_GE(s59, 0);
    const std::int64_t in59 = clock.in_second(s59);
    std::string text = header_lines(',');
    std::vector<std::array<std::int64_t, 2>> want;
    for (const Case& c : cases) {
        text += dated(p, s59, ',', c.duration, 3, c.f, 0);
        const std::int64_t rest_ms = c.duration_ms % 1000 + c.f_ms;
        const std::int64_t carry = rest_ms >= 1000 ? 1 : 0;
        const std::int64_t end_second = c.duration_ms / 1000 + carry;  // seconds after 23:59:59
        // The first sample of that second: 00:00:00 follows 23:59:59 on the next day.
        std::int64_t end_first = s59;
        for (std::int64_t k = 0; k < end_second; ++k) end_first += clock.in_second(end_first);
        want.push_back({s59 + c.f_ms * in59 / 1000, end_first - 1 + (rest_ms - 1000 * carry) * rate / 1000});
    }
    ASSERT_EQ(want[0][1] - (s59 + in59 + 2 * rate), 7) << "the worked example: 0.2 s of 40 samples, from 0";
    const std::string path = dir.file("decimals.csv");
    std::ofstream(path, std::ios::binary) << text;
    b.fakes.files.choices.push_back({true, path, 1});
    wb.controls.set_selected("load_save_bookmark_action_combo", 0);
    press(wb, "load_save_bookmark_do_action_button");
    ASSERT_EQ(wb.bookmarks.table.size(), std::size(cases)) << b.fakes.prompts.last_text();
    std::vector<std::array<std::int64_t, 2>> got;
    for (const Bookmark& x : wb.bookmarks.table) got.push_back({x.start, x.stop});
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
}

// A dated bout longer than any recording (a duration of 1.9 x 10^22 s) runs to the file's last
// sample like any bout past the file's end; the rows after it are read as usual.
TEST(BookmarkEthogram, ABoutLongerThanAnyRecordingEndsAtTheFilesLastSample) {
    TempDir dir;
    TestBench b;
    Workbench& wb = b.wb;
    const fixtures::LoggerFixture fx = logger_file(FixtureLayout::SWL, 20);
    ASSERT_TRUE(load_logger(b, dir, fx, "400"));
    const std::int64_t total = wb.split.total_events;
    const Clock clock{fx.planes, total};
    const auto& p = fx.planes;
    const std::int64_t first = clock.find(p.day[0], p.month[0], p.year[0] + 2000, p.hour[0], p.minute[0], p.second[0]);
    ASSERT_EQ(first, 0);
    const std::string path = dir.file("long.csv");
    std::ofstream(path, std::ios::binary) << header_lines(',') + dated(p, 0, ',', "19223400000000000000000", 5, "0", 0) +
                                                 "999,11,20,2\r\n";
    b.fakes.files.choices.push_back({true, path, 1});
    b.fakes.prompts.shown.clear();
    wb.controls.set_selected("load_save_bookmark_action_combo", 0);
    press(wb, "load_save_bookmark_do_action_button");
    EXPECT_TRUE(b.fakes.prompts.shown.empty()) << b.fakes.prompts.last_text();
    ASSERT_EQ(wb.bookmarks.table.size(), 2u);
    EXPECT_EQ(wb.bookmarks.table[0].start, 0);
    EXPECT_EQ(wb.bookmarks.table[0].stop, total - 1);
    EXPECT_EQ(wb.bookmarks.table[0].category, 4);
    EXPECT_EQ(wb.bookmarks.table[1].start, 10);
    EXPECT_EQ(wb.bookmarks.table[1].stop, 19);
    EXPECT_EQ(wb.loop.phase, LoopPhase::Running);
}

// A heart-rate row with a clock field out of range (an hour of sixteen digits, a year past any
// calendar, a minute of 60) stops the import at that row with its line named; the rows before
// it are kept, and the next good file loads as usual.
TEST(BookmarkEthogram, AHeartRateRowWithAClockFieldOutOfRangeStopsTheImportAtItsLine) {
    TempDir dir;
    TestBench b;
    Workbench& wb = b.wb;
    const fixtures::LoggerFixture fx = logger_file(FixtureLayout::SWL, 20);
    ASSERT_TRUE(load_logger(b, dir, fx, "1000000"));
    const auto& p = fx.planes;
    auto row = [&](std::int64_t i, const std::string& hour, const std::string& year, const std::string& minute, int rate) {
        const auto k = static_cast<std::size_t>(i);
        return std::to_string(p.day[k]) + "," + std::to_string(p.month[k]) + "," + year + "," + hour + "," + minute + "," +
               std::to_string(p.second[k]) + ",0.0," + std::to_string(rate) + "\r\n";
    };
    auto good = [&](std::int64_t i, int rate) {
        const auto k = static_cast<std::size_t>(i);
        return row(i, std::to_string(p.hour[k]), std::to_string(p.year[k] + 2000), std::to_string(p.minute[k]), rate);
    };
    auto load_hra = [&](const std::string& text) {
        const std::string path = dir.file("beats.hra");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << "day,month,year,hour,minute,second,x,hr\r\n" + text;
        b.fakes.files.choices.push_back({true, path, 2});
        b.fakes.prompts.shown.clear();
        wb.controls.set_selected("load_save_bookmark_action_combo", 0);
        press(wb, "load_save_bookmark_do_action_button");
    };
    const std::int64_t second_of_100 = 100;
    const auto k = static_cast<std::size_t>(second_of_100);
    const std::string year = std::to_string(p.year[k] + 2000), hour = std::to_string(p.hour[k]), minute = std::to_string(p.minute[k]);
    const std::vector<std::string> bad = {row(second_of_100, "8888888888888823", year, minute, 70),
                                          row(second_of_100, hour, "99999999999999", minute, 70),
                                          row(second_of_100, hour, year, "60", 70)};
    for (const std::string& r : bad) {
        SCOPED_TRACE(r);
        load_hra(good(0, 61) + r);
        ASSERT_GE(b.fakes.prompts.shown.size(), 2u);
        EXPECT_EQ(b.fakes.prompts.shown[b.fakes.prompts.shown.size() - 2].text, "Unreadable heart-rate row at line 3");
        EXPECT_EQ(b.fakes.prompts.last_text(), "1 heartrate points loaded");
        EXPECT_EQ(wb.store.at(8, 0), 61);
        EXPECT_EQ(wb.store.at(8, second_of_100), p.second[k] == p.second[0] && p.minute[k] == p.minute[0] ? 61 : 0);
    }
    // Still usable: a good file loads whole.
    load_hra(good(0, 61) + good(second_of_100, 90));
    EXPECT_EQ(b.fakes.prompts.last_text(), "2 heartrate points loaded");
    EXPECT_EQ(wb.store.at(8, second_of_100), 90);
    EXPECT_EQ(wb.loop.phase, LoopPhase::Running);
}

}  // namespace
}  // namespace vekt::testing
