/*
 * Encodes small vekt files from a spec, writes them to a temporary directory and checks what the
 * reader makes of them. The header pass comes first: it fills a VektFileHeader with codes, labels,
 * clock planes and the offset of the samples. Decoding then takes that header and the same path,
 * and needs a channel store already allocated with its target set. Clock planes reach the store in
 * a separate step afterwards. Tests on damaged files stop at the header pass and compare the
 * prompt it shows.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <fstream>

#include "input/vekt_reader.h"
#include "support/test_support.h"

namespace vekt {
namespace {

using testing::TempDir;
using testing::TestBench;

// Builds a vekt file in memory, field by field as the format lays them out.
struct VektSpec {
    int version = 10;
    std::vector<int> codes{0, 1, 2};
    // Goes into the file as a number of its own, while analogue_labels is written without a count.
    // The two must therefore agree for the labels to be read back correctly.
    int combined = 0;
    int rate = 40;
    std::vector<std::string> burst;
    std::vector<double> timing;  // already in file order
    // May be shorter than records, in which case the encoder writes 0 for the remaining ones.
    std::vector<int> marks;
    std::vector<std::string> labels;
    std::vector<std::string> analogue_labels;
    std::vector<std::vector<double>> records;
    // The tests that decode samples compute this with vekt_check_value from the first three Accel
    // X samples, scaled by 4096.
    int check = 0;
    int count = -1;  // -1: the number of records
};

struct Bytes {
    std::string s;
    void i32(std::int32_t v) {
        for (int k = 0; k < 4; ++k) s.push_back(static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * k)) & 0xff));
    }
    void f64(double v) {
        const auto u = std::bit_cast<std::uint64_t>(v);
        for (int k = 0; k < 8; ++k) s.push_back(static_cast<char>((u >> (8 * k)) & 0xff));
    }
    void text(const std::string& t) {
        i32(static_cast<std::int32_t>(t.size()));
        s += t;
    }
};

// Each version test below adds or drops whole fields, so one spec can be encoded for any version
// and fields the version lacks are silently left out. Version 1 stores neither count nor check
// value, so its reader has to work out the number of records from the rest of the file.
std::string encode(const VektSpec& v) {
    Bytes b;
    b.i32(v.version);
    if (v.version >= 2) {
        // A count set by hand is written even when it disagrees with the records, which lets a
        // test claim more samples than the file holds.
        b.i32(v.count >= 0 ? v.count : static_cast<int>(v.records.size()));
        b.i32(v.check);
    }
    b.i32(static_cast<int>(v.codes.size()));
    if (v.version > 5) b.i32(v.combined);
    if (v.version > 8) b.i32(v.rate);
    if (v.version > 9) {
        b.i32(static_cast<int>(v.burst.size()));
        for (const auto& n : v.burst) b.text(n);
    }
    for (int c : v.codes) b.i32(c);
    // Timing values sit in the header, ahead of the marks, and not inside the records. Their
    // number is not checked against the records.
    for (double t : v.timing) b.f64(t);
    if (v.version > 2)
        for (std::size_t i = 0; i < v.records.size(); ++i) b.i32(i < v.marks.size() ? v.marks[i] : 0);
    if (v.version > 4) {
        b.i32(static_cast<int>(v.labels.size()));
        for (const auto& l : v.labels) b.text(l);
    }
    if (v.version > 5)
        for (const auto& l : v.analogue_labels) b.text(l);
    for (const auto& r : v.records)
        for (double x : r) b.f64(x);
    return b.s;
}

std::string write(const TempDir& dir, const std::string& name, const std::string& bytes) {
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before its path is returned. Binary mode keeps bytes equal to a newline from being
    // translated.
    std::ofstream(dir.file(name), std::ios::binary) << bytes;
    return dir.file(name);
}

TEST(VektTiming, DateTimeEncodingAndDecoding) {
    // Read in groups, the number is 64 11 13 22 33 44 567: the year less 1960, month and day as
    // they are, then hour, minute and second each raised by 10, and the milliseconds.
    EXPECT_EQ(vekt_date_time_value(2024, 11, 13, 12, 23, 34, 567), 641113223344567);
    VektClock c;
    ASSERT_TRUE(vekt_decode_date_time(641113223344567.0, c));
    EXPECT_EQ(c.year, 2024);
    EXPECT_EQ(c.month, 11);
    EXPECT_EQ(c.day, 13);
    EXPECT_EQ(c.hour, 12);
    EXPECT_EQ(c.minute, 23);
    EXPECT_EQ(c.second, 34);
    EXPECT_EQ(c.milliseconds, 567);
    // Decoding must report a month of 13, and a negative number, through its return value.
    EXPECT_FALSE(vekt_decode_date_time(vekt_date_time_value(2024, 13, 1, 0, 0, 0, 0), c));
    EXPECT_FALSE(vekt_decode_date_time(-1.0, c));
}

// DateTime stands for code 10, TimeOnly for code 9 and DateAndTime for codes 8 and 9 together.
// None adds no timing code.
enum class Timing { None, DateTime, TimeOnly, DateAndTime };

TEST(VektReader, VersionsOneToTenLoad) {
    struct Case {
        int version;
        Timing timing;
    };
    // The four kinds of timing repeat in turn over the ten versions, so each kind meets both older
    // and newer layouts.
    const Case cases[] = {{1, Timing::None},     {2, Timing::DateTime},    {3, Timing::TimeOnly},
                          {4, Timing::DateAndTime}, {5, Timing::None},     {6, Timing::DateTime},
                          {7, Timing::TimeOnly}, {8, Timing::DateAndTime}, {9, Timing::None},
                          {10, Timing::DateTime}};
    TempDir dir;
    for (const Case& k : cases) {
        VektSpec v;
        v.version = k.version;
        v.codes = {0, 1, 2, 3, 7, 15, 16, 17, 12, 20};
        if (k.version > 9) {
            v.burst = {"a", "bb"};
            // Burst codes start at 40, so 41 is the second burst channel, "bb".
            v.codes.push_back(41);
        }
        const int n = 5;
        for (int i = 0; i < n; ++i) {
            std::vector<double> r = {0.5 + i, -0.25, 1.0, 0.125, 1.5, 90.0, 10.0, -5.0, 1.5, 5.0};
            if (k.version > 9) r.push_back(2.5 * i);
            v.records.push_back(r);
        }
        if (k.timing == Timing::DateTime) {
            v.codes.push_back(10);
            // A timing code still takes up a slot in each record, so a zero is added to keep the
            // record as long as the code list. The real value goes into the timing list.
            for (auto& r : v.records) r.push_back(0);
            for (int i = 0; i < n; ++i) v.timing.push_back(double(vekt_date_time_value(2024, 11, 13, 12, 23, 34, 100 * i)));
        } else if (k.timing == Timing::TimeOnly) {
            v.codes.push_back(9);
            for (auto& r : v.records) r.push_back(0);
            // The hour falls only between records 1 and 2. The second 0 and the 1 after it must
            // not move the date again.
            const int hours[] = {22, 23, 0, 0, 1};
            for (int i = 0; i < n; ++i) v.timing.push_back(double(vekt_time_value(hours[i], 5, 6, 7)));
        } else if (k.timing == Timing::DateAndTime) {
            v.codes.push_back(8);
            v.codes.push_back(9);
            for (auto& r : v.records) r.insert(r.end(), {0, 0});
            for (int i = 0; i < n; ++i) {
                // With both codes present, each record contributes its date and then its time, in
                // the order of the codes.
                v.timing.push_back(double(vekt_date_value(2023, 2, 28)));
                v.timing.push_back(double(vekt_time_value(8, 9, 10 + i, 0)));
            }
        }
        v.marks = {0, 3, 0, 0, 7};
        v.labels = {"Dive", "Flight"};
        v.combined = 2;
        v.analogue_labels = {"Heart", "Wing"};
        v.check = vekt_check_value(2048, 6144, 10240);  // Accel X 0.5, 1.5, 2.5 g
        const std::string path = write(dir, "v" + std::to_string(k.version) + ".vekt", encode(v));

        TestBench t;
        VektFileHeader h;
        ASSERT_TRUE(read_vekt_header(path, 40, h, t.fakes.prompts, &t.fakes.console)) << k.version << t.fakes.prompts.last_text();
        EXPECT_EQ(h.version, k.version);
        EXPECT_EQ(h.count, n) << k.version;
        EXPECT_EQ(h.codes.size(), v.codes.size());
        EXPECT_TRUE(h.do_not_calc_heading);
        EXPECT_TRUE(h.heading_or_magnetometry_present);
        // The spec carries labels for all versions, but the encoder drops them below version 5, so
        // the reader must return an empty list there. The next checks follow the same pattern for
        // their own fields.
        EXPECT_EQ(h.marked_event_labels, k.version > 4 ? v.labels : std::vector<std::string>{});
        EXPECT_EQ(h.analogue_labels, k.version > 5 ? v.analogue_labels : std::vector<std::string>{});
        EXPECT_EQ(h.sampling_rate, k.version > 8 ? 40 : 0);
        EXPECT_EQ(h.burst_chans_names, k.version > 9 ? v.burst : std::vector<std::string>{});
        if (k.version > 2) {
            EXPECT_EQ(h.marked_events_global[1], 3);
        }

        // Both lines must come before decoding, which writes into this store.
        t.wb.store.allocate(n);
        t.wb.store.target_events = n;
        VektDecoder d;
        ASSERT_TRUE(decode_vekt_records(path, h, 0, n, d, t.wb.store)) << k.version;
        EXPECT_FALSE(d.check_failed) << k.version;
        vekt_fill_clock_channels(h.planes, 0, t.wb.store);
        const ChannelStore& s = t.wb.store;
        // Arguments are channel and sample. Most values here are scaled by 4096, so 2.5 becomes
        // 10240, and channel 49 must repeat channel 0. Code 7 is scaled by 100000 instead, and
        // code 20 is stored unscaled.
        EXPECT_EQ(s.at(0, 2), 2.5 * 4096);
        EXPECT_EQ(s.at(49, 2), 2.5 * 4096);
        EXPECT_EQ(s.at(1, 0), -1024);
        EXPECT_EQ(s.at(3, 0), 512);
        EXPECT_EQ(s.at(134, 0), 512);
        EXPECT_EQ(s.at(7, 0), 150000);
        EXPECT_EQ(s.at(69, 0), 90 * 4096);
        EXPECT_EQ(s.at(133, 0), 90 * 4096);  // heading copied
        EXPECT_EQ(s.at(67, 0), 10 * 4096);   // pitch smoothed
        EXPECT_EQ(s.at(68, 0), -5 * 4096);   // roll smoothed
        EXPECT_EQ(s.at(38, 0), 1.5 * 4096);
        EXPECT_EQ(s.at(161, 0), 5);
        if (k.version > 9) {
            // There is one plane per burst name, even though only "bb" has a code. Its sample 2 is
            // 2.5 * 2 = 5.
            ASSERT_EQ(d.burst_data.size(), 2u);
            EXPECT_EQ(d.burst_data[1][2], 5.0f);
        }
        switch (k.timing) {
            case Timing::DateTime:
                EXPECT_EQ(s.at(17, 3), 13);
                EXPECT_EQ(s.at(58, 3), 11);
                // The store holds the full year, while the header's planes hold it counted from
                // 2000.
                EXPECT_EQ(s.at(59, 3), 2024);
                EXPECT_EQ(s.at(12, 3), 12);
                EXPECT_EQ(s.at(40, 3), 300);
                break;
            case Timing::TimeOnly:
                // The made-up date moves to 2 January when the hour falls from 23 to 0.
                EXPECT_EQ(s.at(17, 1), 1);
                EXPECT_EQ(s.at(17, 2), 2);
                EXPECT_EQ(s.at(17, 4), 2);
                EXPECT_EQ(s.at(59, 4), 2000);
                EXPECT_EQ(s.at(12, 2), 0);
                EXPECT_EQ(s.at(40, 2), 7);
                break;
            case Timing::DateAndTime:
                EXPECT_EQ(s.at(17, 4), 28);
                EXPECT_EQ(s.at(58, 4), 2);
                EXPECT_EQ(s.at(59, 4), 2023);
                EXPECT_EQ(s.at(10, 4), 14);
                EXPECT_EQ(s.at(40, 4), 0);
                break;
            case Timing::None:
                EXPECT_TRUE(h.no_timing_present);
                EXPECT_EQ(s.at(17, 4), 1);
                EXPECT_EQ(s.at(59, 4), 2024);
                // Sample 4 at 40 Hz is only 0.1 s after the start, so the second is still 0.
                EXPECT_EQ(s.at(10, 4), 0);
                break;
        }
    }
}

TEST(VektReader, MadeUpClockWithoutTiming) {
    TempDir dir;
    VektSpec v;
    v.version = 9;
    v.rate = 40;
    v.codes = {0};
    v.check = vekt_check_value(0, 0, 0);
    v.records.assign(200, std::vector<double>{0.0});
    TestBench t;
    VektFileHeader h;
    // The rate passed in is 1 but the file says 40, and the file's rate must win: at 1 Hz, sample
    // 40 would fall at 40 s and not at 1 s.
    ASSERT_TRUE(read_vekt_header(write(dir, "a.vekt", encode(v)), 1, h, t.fakes.prompts));
    // Sample 40 at 00:00:01 of 1 January 2024; sample 60 half a second later.
    EXPECT_EQ(h.planes.second[39], 0);
    EXPECT_EQ(h.planes.second[40], 1);
    EXPECT_EQ(h.planes.milliseconds[60], 500);
    EXPECT_EQ(h.planes.day[199], 1);
    EXPECT_EQ(h.planes.year[199], 24);
}

TEST(VektReader, HeaderLayoutWithBurstNamesAndDateOnlyFiles) {
    TempDir dir;
    VektSpec v;
    v.version = 10;
    v.burst = {"a", "bb"};
    v.codes = {0, 8};  // a date code without a time code
    v.records.assign(2, std::vector<double>{1.0, 0.0});
    v.timing = {double(vekt_date_value(2024, 5, 6)), double(vekt_date_value(2024, 5, 6))};
    // There are only two records, so the third value of the check is 0.
    v.check = vekt_check_value(4096, 4096, 0);
    TestBench t;
    VektFileHeader h;
    ASSERT_TRUE(read_vekt_header(write(dir, "b.vekt", encode(v)), 40, h, t.fakes.prompts));
    EXPECT_EQ(h.burst_chans_names, (std::vector<std::string>{"a", "bb"}));
    EXPECT_EQ(h.codes, (std::vector<std::int32_t>{0, 8}));
    // Rate field at 20; codes 15 bytes after its end (4 + 5 + 6), two codes, the dates (16), the
    // marked events (8) and the empty label list (4).
    EXPECT_EQ(h.data_start, 24u + 15u + 8u + 16u + 8u + 4u);
    // The dates alone give no clock: it is made up.
    EXPECT_TRUE(h.no_timing_present);
    // The stored dates are 6 May, so January shows that they were not used.
    EXPECT_EQ(h.planes.year[0], 24);
    EXPECT_EQ(h.planes.month[0], 1);
}

TEST(VektReader, FillerCodesDoNotOverwriteAccelX) {
    TempDir dir;
    VektSpec v;
    v.version = 10;
    v.codes = {0, 13, 21, 31, 39, 18};
    // The filler values differ from 0.25, so any of them landing in channel 0 would change the
    // expected 0.25 * 4096 = 1024.
    for (int i = 0; i < 3; ++i) v.records.push_back({0.25, 7.0, 8.0, 9.0, 10.0, 11.0});
    v.check = vekt_check_value(1024, 1024, 1024);
    TestBench t;
    VektFileHeader h;
    const std::string path = write(dir, "f.vekt", encode(v));
    ASSERT_TRUE(read_vekt_header(path, 40, h, t.fakes.prompts));
    t.wb.store.allocate(3);
    t.wb.store.target_events = 3;
    VektDecoder d;
    ASSERT_TRUE(decode_vekt_records(path, h, 0, 3, d, t.wb.store));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(t.wb.store.at(0, i), 1024);
}

TEST(VektReader, FailedIntegrityCheckLeavesTheRestEmpty) {
    TempDir dir;
    VektSpec v;
    v.version = 4;
    v.codes = {0};
    for (int i = 0; i < 6; ++i) v.records.push_back({1.0});
    v.check = 12345;  // wrong
    TestBench t;
    VektFileHeader h;
    const std::string path = write(dir, "c.vekt", encode(v));
    ASSERT_TRUE(read_vekt_header(path, 40, h, t.fakes.prompts));
    t.wb.store.allocate(6);
    t.wb.store.target_events = 6;
    VektDecoder d;
    // A failed check is reported through check_failed and not through the return value, which
    // stays true.
    ASSERT_TRUE(decode_vekt_records(path, h, 0, 6, d, t.wb.store));
    EXPECT_TRUE(d.check_failed);
    // The first three samples, which the check covers, are kept. From sample 3 on the channel
    // stays 0, yet the counter still reaches 6.
    EXPECT_EQ(t.wb.store.at(0, 2), 4096);
    EXPECT_EQ(t.wb.store.at(0, 3), 0);
    EXPECT_EQ(t.wb.store.ctr_1000000, 6);
}

// "Load new file" while a long split decodes: the reader stops at the next batch and keeps what
// it decoded; the records it consumed are counted for the progress display.
TEST(VektReader, CancelStopsDecodingAndRecordsAreCounted) {
    TempDir dir;
    VektSpec v;
    v.codes = {0};
    for (int i = 0; i < 5000; ++i) v.records.push_back({0.5});
    v.check = vekt_check_value(2048, 2048, 2048);
    TestBench t;
    VektFileHeader h;
    const std::string path = write(dir, "n.vekt", encode(v));
    ASSERT_TRUE(read_vekt_header(path, 40, h, t.fakes.prompts));
    // The cancelled pass runs second, so its expected zeros also depend on allocate clearing the
    // 2048s left by the full pass.
    for (bool cancelled : {false, true}) {
        t.wb.store.allocate(5000);
        t.wb.store.target_events = 5000;
        // The flag is set before decoding begins, so nothing is consumed, and the call still
        // returns true.
        std::atomic<bool> cancel{cancelled};
        std::atomic<std::int64_t> records{0};
        VektDecoder d;
        ASSERT_TRUE(decode_vekt_records(path, h, 0, 5000, d, t.wb.store, &cancel, &records));
        EXPECT_EQ(t.wb.store.ctr_1000000, cancelled ? 0 : 5000);
        EXPECT_EQ(records.load(), cancelled ? 0 : 5000);
        EXPECT_EQ(t.wb.store.at(0, 4999), cancelled ? 0 : 2048);
    }
}

TEST(VektReader, DamagedAndNewerFilesGiveAMessage) {
    TempDir dir;
    // Gives every case a fresh valid spec, so each file has just one thing wrong with it.
    auto base = [] {
        VektSpec v;
        v.version = 10;
        v.codes = {0, 1};
        v.burst = {"x"};
        v.records.assign(4, std::vector<double>{1.0, 2.0});
        return v;
    };
    struct Case {
        const char* name;
        std::string bytes;
        const char* message_part;
    };
    std::vector<Case> cases;
    {
        VektSpec v = base();
        v.version = 11;
        cases.push_back({"newer", encode(v), "requires the latest version"});
    }
    {
        VektSpec v = base();
        v.codes = {0, -3};
        cases.push_back({"negative_code", encode(v), "channel code"});
    }
    {
        VektSpec v = base();
        v.codes = {0, 42};  // burst plane 2 of a file with one burst channel
        cases.push_back({"burst_plane", encode(v), "channel code"});
    }
    {
        VektSpec v = base();
        // A million samples of two doubles would need 16,000,000 bytes, but only 64 follow the
        // header.
        v.count = 1000000;
        cases.push_back({"count", encode(v), "sample count"});
    }
    {
        VektSpec v = base();
        v.codes = {};
        // Without channels a record has no size, so the records go too and only the channel count
        // is left to complain about.
        v.records.clear();
        cases.push_back({"no_channels", encode(v), "channel count"});
    }
    {
        std::string b = encode(base());
        // The cut leaves 61 of the 64 sample bytes, so the last record is incomplete.
        b.resize(b.size() - 3);
        cases.push_back({"short", b, "records"});
    }
    {
        VektSpec v = base();
        v.burst = {std::string(10, 'q')};
        std::string b = encode(v);
        // Version to rate fill 24 bytes and the burst count 4, so the name length occupies bytes
        // 28 to 31. Setting its highest byte turns 10 into 2130706442.
        b[31] = 0x7f;  // name length beyond the file
        cases.push_back({"burst_name", b, "burst channel names"});
    }
    {
        VektSpec v = base();
        v.labels = {"abc"};
        std::string b = encode(v);
        // Removes the 64 sample bytes and the last two letters of "abc", so the label ends early.
        cases.push_back({"truncated_labels", b.substr(0, b.size() - 64 - 2), "damaged vekt file"});
    }
    cases.push_back({"empty", "", "no header"});
    for (const Case& c : cases) {
        // A new bench per case makes the count of exactly one prompt meaningful.
        TestBench t;
        VektFileHeader h;
        EXPECT_FALSE(read_vekt_header(write(dir, std::string(c.name) + ".vekt", c.bytes), 40, h, t.fakes.prompts))
            << c.name;
        ASSERT_EQ(t.fakes.prompts.shown.size(), 1u) << c.name;
        EXPECT_NE(t.fakes.prompts.shown[0].text.find(c.message_part), std::string::npos)
            << c.name << ": " << t.fakes.prompts.shown[0].text;
    }
}

}  // namespace
}  // namespace vekt
