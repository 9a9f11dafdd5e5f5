// The header pass over a logger file of many 512-byte sectors, chosen and loaded as a user would:
// the sectors are counted up to the first whose marker bytes differ from the first sector's, the
// audio triggers and the midnights are reported in file order, the stop time is the last data
// sector's, and a split far into the file takes the clock of its own samples. The file is long
// enough to be read in several rounds and parts, with the triggers, the midnight and the end of
// the data placed at their edges; every expectation is worked out here from the file's bytes.
#include <gtest/gtest.h>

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

constexpr std::int64_t file_sectors = 70'000;  // 1.35 s a sector from midnight: one midnight at 64,000

std::vector<unsigned char> read_bytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void write_bytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

unsigned char* sector(std::vector<unsigned char>& bytes, std::int64_t u) { return bytes.data() + 1024 + u * 512; }

// What the pass must report, read from the bytes: the data sectors (up to the first whose bytes 10
// and 11 differ from the first sector's), the console lines of triggers (byte 511 above 1) and
// midnights (a sector's hour below the one before it), and the last data sector's header time.
struct Expected {
    std::int64_t sectors = 0;
    std::vector<std::int64_t> triggers;
    std::vector<std::string> lines;
    int stop_day = 1, stop_hour = 0, stop_minute = 0, stop_second = 0;
};

Expected expected_pass(const std::vector<unsigned char>& bytes) {
    Expected e;
    const unsigned char* first = bytes.data() + 1024;
    int day = 1, last_hour = -1;
    for (std::size_t at = 1024; at + 512 <= bytes.size(); at += 512) {
        const unsigned char* s = bytes.data() + at;
        if (s[10] != first[10] || s[11] != first[11]) break;
        if (s[511] > 1 && s[511] != 32) {
            e.triggers.push_back(e.sectors * 54);
            e.lines.push_back("Sector " + std::to_string(e.sectors + 1) + " ------------------------> Audio trigger!");
        }
        if (last_hour >= 0 && s[2] < last_hour) {
            ++day;
            e.lines.push_back("Day counter: " + std::to_string(day));
        }
        last_hour = s[2];
        e.stop_day = day;
        e.stop_hour = s[2];
        e.stop_minute = s[1];
        e.stop_second = s[0];
        ++e.sectors;
    }
    return e;
}

TEST(LongSectorPass, CountsTriggersMidnightsAndTheClockAcrossTheWholeFile) {
    TempDir dir;
    const std::string path = dir.file("long.txt");
    fixtures::write_large_sector_file(path, file_sectors);
    std::vector<unsigned char> bytes = read_bytes(path);
    // Triggers beside the edges of the parts and rounds the file is read in, and the data ends
    // inside the third round: the sectors after it carry other markers.
    for (std::int64_t u : {0, 4095, 4096, 8191, 32767, 32768, 40000, 65999}) sector(bytes, u)[511] = 7;
    sector(bytes, 66000)[10] ^= 0x55;
    write_bytes(path, bytes);
    const Expected want = expected_pass(bytes);
    ASSERT_EQ(want.sectors, 66000);
    ASSERT_EQ(want.triggers.size(), 8u);

    TestBench b;
    Workbench& wb = b.wb;
    b.fakes.files.choices.push_back({true, path, 1});
    wb.controls.table().at("select_file_to_convert_button").on_click(wb);
    EXPECT_EQ(wb.input.total_samples, want.sectors * 54);
    EXPECT_EQ(wb.input.audio_trigger_samples, want.triggers);
    std::vector<std::string> lines;
    for (const std::string& l : b.fakes.console.lines)
        if (l.rfind("Sector ", 0) == 0 || l.rfind("Day counter", 0) == 0) lines.push_back(l);
    EXPECT_EQ(lines, want.lines);
    EXPECT_EQ(wb.controls.text("stop_d"), std::to_string(want.stop_day));
    EXPECT_EQ(wb.controls.text("stop_h"), std::to_string(want.stop_hour));
    EXPECT_EQ(wb.controls.text("stop_m"), std::to_string(want.stop_minute));
    EXPECT_EQ(wb.controls.text("stop_s"), std::to_string(want.stop_second));

    // "Load data" in splits of 500,000, then the last split: it begins after the midnight, so its
    // clock starts from a state the pass kept after it.
    wb.controls.set_text("eventsperfile", "500000");
    wb.controls.table().at("convertnow").on_click(wb);
    run_pipeline(wb);
    ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
    const int last = static_cast<int>(wb.split.max_halves);
    ASSERT_GE(last, 3);
    ASSERT_GT(split_start(wb.split, last), 64000 * 54);
    wb.requests.selecting_data_split_value = last;
    wb.requests.load_new_data = true;
    run_pipeline(wb);
    ASSERT_EQ(wb.split.split_loaded_tb_value, last);
    const LoggerClock clock = logger_clock_of(bytes, wb.input.flags, want.sectors);
    const std::int64_t base = split_start(wb.split, last);
    const std::int64_t n = wb.store.target_events;
    ASSERT_GT(n, 0);
    ASSERT_EQ(base + n, static_cast<std::int64_t>(clock.day.size()));
    int wrong = 0;
    for (std::int64_t i = 0; i < n && wrong < 5; ++i) {
        const auto x = static_cast<std::size_t>(base + i);
        const int day = clock.day[x], hour = clock.hour[x], minute = clock.minute[x], second = clock.second[x];
        const bool same = wb.store.at(ch::day, i) == day && wb.store.at(ch::hour, i) == hour &&
                          wb.store.at(ch::minute, i) == minute && wb.store.at(ch::second, i) == second &&
                          wb.store.at(ch::seconds_of_day, i) == hour * 3600 + minute * 60 + second;
        if (!same) {
            ++wrong;
            ADD_FAILURE() << "sample " << base + i << ": day " << wb.store.at(ch::day, i) << ' ' << wb.store.at(ch::hour, i)
                          << ':' << wb.store.at(ch::minute, i) << ':' << wb.store.at(ch::second, i) << " against " << day
                          << ' ' << hour << ':' << minute << ':' << second;
        }
    }
}

}  // namespace
}  // namespace vekt::testing
