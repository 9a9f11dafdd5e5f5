// The header pass over `vekt` containers: fields by version, timing planes, marked events.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "app/load/file_selection.h"
#include "support/test_support.h"

namespace vekt {
namespace {

// Builds a container image in memory. Integers and doubles go in lowest byte first, whatever the
// host's own order, and a text is a 32-bit byte count followed by its bytes with no terminator.
struct VektWriter {
    std::vector<std::uint8_t> b;
    void i32(std::int32_t v) {
        // The cast to unsigned comes before the shift, so negative values are split up as plain
        // bit patterns.
        for (int k = 0; k < 4; ++k) b.push_back(static_cast<std::uint8_t>((static_cast<std::uint32_t>(v) >> (8 * k)) & 0xFF));
    }
    void f64(double v) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, 8);
        for (int k = 0; k < 8; ++k) b.push_back(static_cast<std::uint8_t>((bits >> (8 * k)) & 0xFF));
    }
    void text(const std::string& s) {
        i32(static_cast<std::int32_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
    }
};

// The year counts from 2000. Adding 40 and 10 keeps leading digits from vanishing: 24-11-13
// 12:23:34.567 gives the date part 641113 and the time part 223344567, together 641113223344567,
// which a double holds exactly.
double date_time(int yy, int month, int day, int hour, int minute, int second, int ms) {
    return ((yy + 40) * 10000.0 + month * 100 + day) * 1e9 +
           ((hour + 10) * 10000.0 + (minute + 10) * 100 + (second + 10)) * 1000 + ms;
}
double time_of_day(int hour, int minute, int second, int ms) {
    return ((hour + 10) * 10000.0 + (minute + 10) * 100 + (second + 10)) * 1000 + ms;
}

// A version-10 container: N samples, the given codes and timing values, two burst channels.
std::vector<std::uint8_t> container(int n, const std::vector<std::int32_t>& codes, const std::vector<double>& timing,
                                    int rate) {
    // The writes follow the byte order of the file: six 32-bit fields put the rate at offset 20,
    // and the samples come last. The caller must pass timing values that match the codes and n,
    // since nothing here checks them.
    VektWriter w;
    w.i32(10);
    w.i32(n);
    w.i32(0);
    w.i32(static_cast<std::int32_t>(codes.size()));
    w.i32(0);  // combined analogue channels
    w.i32(rate);
    w.i32(2);
    w.text("a");
    w.text("bb");
    for (std::int32_t c : codes) w.i32(c);
    for (double t : timing) w.f64(t);
    for (int i = 0; i < n; ++i) w.i32(i % 3);  // marked events
    w.i32(1);
    w.text("walk");
    for (int i = 0; i < n * static_cast<int>(codes.size()); ++i) w.f64(0.5);
    return w.b;
}

// The result refers to data reached through tb, so the bench must outlive every use of it.
const DayCounterInfo& analyse(testing::TestBench& tb, const testing::TempDir& dir, const std::vector<std::uint8_t>& b) {
    {
        // The inner block closes the stream, so all bytes are on disk before the file is selected.
        std::ofstream out(dir.file("c.vekt"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    tb.fakes.files.choices.push_back({true, dir.file("c.vekt"), 13});
    select_data_file_actual(tb.wb);
    return tb.wb.store.day_counter_info();
}

TEST(VektHeader, FieldsOfAVersionTenContainer) {
    testing::TempDir dir;
    testing::TestBench tb;
    const auto b = container(3, {0, 1, 2, 15}, {}, 40);
    const DayCounterInfo& d = analyse(tb, dir, b);
    const VektHeader& h = tb.wb.input.vekt_header;
    EXPECT_EQ(tb.wb.controls.text("textBox4"), "3");
    EXPECT_EQ(h.burst_chans_names, (std::vector<std::string>{"a", "bb"}));
    // The codes sit 15 bytes after the rate field (offset 20): 4 + (4 + 1) + (4 + 2).
    EXPECT_EQ(b[20 + 4 + 15], 0);
    EXPECT_EQ(h.channels, (std::vector<std::int32_t>{0, 1, 2, 15}));
    EXPECT_EQ(h.marked_event_labels, std::vector<std::string>{"walk"});
    // Four codes at 8 bytes per double.
    EXPECT_EQ(h.record_size, 32);
    // The samples end the file, so their start can be counted back from its size: 175 - 96 = 79.
    EXPECT_EQ(h.data_start, static_cast<std::int64_t>(b.size()) - 3 * 32);
    EXPECT_EQ(tb.wb.controls.text("freq_det_val"), "40");
    EXPECT_TRUE(tb.wb.input.do_not_calc_heading);
    const auto& marks = tb.wb.store.marked_events_global;
    EXPECT_EQ(std::vector<std::uint8_t>(marks.begin(), marks.end()), (std::vector<std::uint8_t>{0, 1, 2}));
    EXPECT_EQ(d.samples, 3);
}

TEST(VektHeader, TimingPlanesFromEachKindOfTiming) {
    struct Case {
        const char* name;
        std::vector<std::int32_t> codes;
        std::vector<double> timing;
        int n;
        int rate;
        std::int64_t sample;
        int year2000, month, day, hour, minute, second, ms;
    };
    std::vector<double> no_timing;
    // The midnight case looks at sample 1: the hour drops from 23 to 0, so the day becomes 2.
    // Separate date and time codes expect 0 ms although 900 is written. Without timing, sample 40
    // at 40 Hz falls one second after the start of 2024.
    const Case cases[] = {
        {"date-time", {0, 10}, {date_time(24, 11, 13, 12, 23, 34, 567)}, 1, 10, 0, 24, 11, 13, 12, 23, 34, 567},
        {"time only across midnight", {9, 0}, {time_of_day(23, 59, 59, 0), time_of_day(0, 0, 0, 250)}, 2, 10, 1, 0, 1, 2,
         0, 0, 0, 250},
        {"date and time", {8, 9, 0}, {(24 + 40) * 10000.0 + 2 * 100 + 29, time_of_day(6, 7, 8, 900)}, 1, 10, 0, 24, 2,
         29, 6, 7, 8, 0},
        {"no timing at 40 Hz", {0}, no_timing, 41, 40, 40, 24, 1, 1, 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        testing::TestBench tb;
        const DayCounterInfo& d = analyse(tb, dir, container(c.n, c.codes, c.timing, c.rate));
        // Stops the test before the planes are indexed if the sample count is wrong.
        ASSERT_EQ(d.samples, c.n);
        const auto u = static_cast<std::size_t>(c.sample);
        EXPECT_EQ(d.year[u], c.year2000);
        EXPECT_EQ(d.month[u], c.month);
        EXPECT_EQ(d.day[u], c.day);
        EXPECT_EQ(d.hour[u], c.hour);
        EXPECT_EQ(d.minute[u], c.minute);
        EXPECT_EQ(d.second[u], c.second);
        EXPECT_EQ(d.decimals[u], c.ms);
    }
}

TEST(VektHeader, NewerVersionsAreRefusedWithTheirMessage) {
    testing::TempDir dir;
    testing::TestBench tb;
    VektWriter w;
    // Two fields are enough here, because the version alone must cause the refusal.
    w.i32(11);
    w.i32(1);
    analyse(tb, dir, w.b);
    bool seen = false;
    for (const auto& s : tb.fakes.prompts.shown) {
        seen = seen || s.text.find("This data file requires the latest version of VEKT to load. Please update and try "
                                   "again.") != std::string::npos;
    }
    EXPECT_TRUE(seen);
    EXPECT_EQ(tb.wb.controls.text("textBox4"), "0");
}

}  // namespace
}  // namespace vekt
