/*
 * Builds small input files in a temporary directory, or passes digits and columns in memory, runs
 * the loaders on them and compares the resulting channels with values worked out by hand. File
 * loaders get a path, a start or size setting, the store of a fresh TestBench and its fake
 * prompts. They return false when a needed file is missing, so each load is asserted before the
 * store is read. Several tests use a second bench so that no channel values carry over from an
 * earlier load.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "input/text_loaders.h"
#include "support/test_support.h"

namespace vekt {
namespace {

using testing::TempDir;
using testing::TestBench;

// One ".old" sample of 62 characters from 4-bit digits ('A' = 0 ... 'P' = 15).
std::string old_sample(std::initializer_list<std::pair<int, int>> digits) {
    // Digits not listed stay 0, and a position listed twice keeps its last value. Positions must
    // be below 62, because the index is unchecked.
    std::string s(62, 'A');
    for (auto [pos, value] : digits) s[static_cast<std::size_t>(pos)] = static_cast<char>('A' + value);
    return s;
}

TEST(OldLoader, DecodesAccelerationMagnetometerAndClock) {
    TempDir dir;
    // Sample 0: X = 0x010 * 16 = 256, Y = 0xFFF0 (negative 16), mag X = 0xFFFF (-1), mag Y = 1370,
    // temperature 25, pressure 0x000400, 12:34:56.
    const std::string s0 = old_sample({{3, 0}, {0, 1}, {1, 0},
                                       {7, 15}, {4, 15}, {5, 15},
                                       {13, 15}, {14, 15}, {15, 15}, {16, 15},
                                       {17, 0}, {18, 5}, {19, 5}, {20, 10},
                                       {29, 9}, {28, 1},
                                       {34, 4},
                                       {38, 5}, {39, 6}, {40, 3}, {41, 4}, {42, 1}, {43, 2}});
    // Eight samples of 62 characters make 496, and 16 filler characters complete a 512-byte
    // sector. 'Z' lies outside 'A' to 'P', so the filler is no valid digit.
    std::string sector;
    for (int k = 0; k < 8; ++k) sector += s0;
    sector += std::string(16, 'Z');
    const std::string file = sector + sector + s0 + "AAA";  // 17 whole samples and a short tail
    std::ofstream(dir.file("a.old"), std::ios::binary) << file;

    TestBench t;
    ASSERT_TRUE(load_old_data_into_array(dir.file("a.old"), 606600, t.wb.store, t.fakes.prompts));
    const ChannelStore& s = t.wb.store;
    EXPECT_EQ(s.target_events, 17);
    EXPECT_EQ(s.ctr_1000000, 17);
    // These are the first samples of the three sectors. Samples 8 and 16 come out right only if
    // the filler before them is skipped.
    for (int i : {0, 8, 16}) {
        EXPECT_EQ(s.at(0, i), 256);
        EXPECT_EQ(s.at(1, i), -16);   // negative acceleration stays negative
        EXPECT_EQ(s.at(50, i), -16);
        EXPECT_EQ(s.at(3, i), -2);    // -1 count / 1370 * 4096 = -2.99 -> -2
        EXPECT_EQ(s.at(4, i), 4096);  // 1370 counts = 1 gauss
        // Digit 28 is the high one: 1 * 16 + 9 = 25, stored in tenths.
        EXPECT_EQ(s.at(6, i), 25 * 10);
        EXPECT_EQ(s.at(7, i), 0x400 * 1000);
        // Clock digits are decimal pairs, so 5 and 6 at positions 38 and 39 read as 56, not 0x56.
        EXPECT_EQ(s.at(10, i), 56);
        EXPECT_EQ(s.at(11, i), 34);
        EXPECT_EQ(s.at(12, i), 12);
    }
}

TEST(OldLoader, MagnetometerSignIsExact) {
    TestBench t;
    t.wb.store.allocate(1);
    t.wb.store.target_events = 1;
    // 0xFFFF is -1 count; 0x8000 is -32768 counts.
    decode_old_sample(old_sample({{13, 15}, {14, 15}, {15, 15}, {16, 15}}).c_str(), 0, t.wb.store);
    EXPECT_EQ(t.wb.store.at(3, 0), static_cast<int>(-1 / 1370.0 * 4096));
    // Position 13 holds the top digit, so a lone 8 there gives 0x8000. The call overwrites sample
    // 0, and the result truncates to -97969.
    decode_old_sample(old_sample({{13, 8}}).c_str(), 0, t.wb.store);
    EXPECT_EQ(t.wb.store.at(3, 0), static_cast<int>(-32768 / 1370.0 * 4096));
}

TEST(FingerLoader, WordsAndRecords) {
    // The expected values scale by sign: -32768 / 16 = -2048, but 32767 / 4 = 8191 after
    // truncation.
    EXPECT_EQ(finger_word_value(0x8000), -2048);
    EXPECT_EQ(finger_word_value(0x7FFF), 8191);
    EXPECT_EQ(finger_word_value(0xFFF0), -1);
    EXPECT_EQ(finger_word_value(0), 0);

    TempDir dir;
    // The header and the unfinished last line are not counted, which leaves two records.
    const std::string text = "header\r\n0004 8000 7FFF \r\n0010 zz10 FFF0 \r\nshort";
    std::ofstream(dir.file("f.dat"), std::ios::binary) << text;
    TestBench t;
    ASSERT_TRUE(load_finger_data_into_array(dir.file("f.dat"), 0, t.wb.store, t.fakes.prompts));
    const ChannelStore& s = t.wb.store;
    ASSERT_EQ(s.target_events, 2);
    EXPECT_EQ(s.at(0, 0), 1);
    EXPECT_EQ(s.at(1, 0), -2048);
    EXPECT_EQ(s.at(2, 0), 8191);
    EXPECT_EQ(s.at(0, 1), 4);
    EXPECT_EQ(s.at(1, 1), 4);  // "zz10": the lower-case letters count 0
    EXPECT_EQ(s.at(51, 1), -1);

    TestBench t2;
    // Passing 1 instead of 0 leaves one of the two records.
    ASSERT_TRUE(load_finger_data_into_array(dir.file("f.dat"), 1, t2.wb.store, t2.fakes.prompts));
    EXPECT_EQ(t2.wb.store.target_events, 1);
    EXPECT_FALSE(load_finger_data_into_array(dir.file("none.dat"), 0, t2.wb.store, t2.fakes.prompts));
}

TEST(ColumnLoader, SplitsOfTheColumnStore) {
    std::vector<std::int32_t> col;
    // Samples are interleaved as x, y, z. With scale 2, sample 5 has x = 1000 / 2 = 500, which is
    // first * 100.
    for (int i = 0; i < 15; ++i) col.insert(col.end(), {i * 200, -i * 200, 2000});
    struct Case {
        int m;
        std::int64_t first, n;
    };
    // Split size 10: split 1 samples 0..9, split 2 5..14, split 3 10..14.
    for (const Case& c : {Case{1, 0, 10}, Case{2, 5, 10}, Case{3, 10, 5}}) {
        TestBench t;
        ASSERT_TRUE(load_accel_text_columns(col, 10, c.m, column_scale("2"), t.wb.store, t.fakes.prompts));
        EXPECT_EQ(t.wb.store.target_events, c.n);
        EXPECT_EQ(t.wb.store.at(49, 0), c.first * 100);
        EXPECT_EQ(t.wb.store.at(50, 0), -c.first * 100);
        EXPECT_EQ(t.wb.store.at(51, c.n - 1), 1000);
    }
    // Text that is no number, and zero, both fall back to 9.81, which keeps a zero out of the
    // division.
    EXPECT_EQ(column_scale("abc"), 9.81);
    EXPECT_EQ(column_scale("0"), 9.81);
    EXPECT_EQ(column_scale("2"), 2.0);
}

TEST(CommaLoader, SiblingFilesAndMissingOnes) {
    TempDir dir;
    auto write_lines = [&](const std::string& name, int count, double value) {
        std::ofstream f(dir.file(name));
        // Each row is a multiple of its 1-based position, so a value shows which row it was read
        // from.
        for (int i = 0; i < count; ++i) f << value * (i + 1) << "\n";
    };
    write_lines("accx_bird.csv", 4000, 0.001);
    write_lines("accy_bird.csv", 4000, -0.002);
    write_lines("accz_bird.csv", 3700, 9.81);
    write_lines("temp_bird.csv", 5, 21.5);
    write_lines("hrav_bird.csv", 1, 80);
    TestBench t;
    ASSERT_TRUE(load_accel_text_comma(dir.file("accx_bird.csv"), 1000000, 9.81, 0, t.wb.store, t.fakes.prompts));
    const ChannelStore& s = t.wb.store;
    ASSERT_EQ(s.target_events, 3700);  // the shortest axis file
    EXPECT_EQ(s.at(49, 0), static_cast<int>(0.001 / 9.81 * 4096));
    EXPECT_EQ(s.at(51, 0), 4096);
    // Two whole blocks of 1800 samples; the last 100 samples stay empty.
    EXPECT_EQ(s.at(6, 0), 2150);
    EXPECT_EQ(s.at(6, 1800), 4300);
    EXPECT_EQ(s.at(6, 3600), 0);
    EXPECT_EQ(s.at(8, 1799), 80);
    // The file has a single row, so the second block has nothing to fill it.
    EXPECT_EQ(s.at(8, 1800), 0);
    EXPECT_EQ(s.at(7, 0), 0);  // no "alt" file: skipped

    // A later split reads its own part of the files.
    TestBench t2;
    ASSERT_TRUE(load_accel_text_comma(dir.file("accx_bird.csv"), 1000, 9.81, 1000, t2.wb.store, t2.fakes.prompts));
    // Sample 0 of this split is row index 1000, whose value is 9.81 * 1001 = 9819.81.
    EXPECT_EQ(t2.wb.store.at(51, 0), static_cast<int>(9819.81 / 9.81 * 4096));

    std::filesystem::remove(dir.file("accy_bird.csv"));
    TestBench t3;
    // A missing axis file fails the load, unlike the missing "alt" file above, and the prompt
    // names the absent file rather than the one passed in.
    EXPECT_FALSE(load_accel_text_comma(dir.file("accx_bird.csv"), 1000000, 9.81, 0, t3.wb.store, t3.fakes.prompts));
    EXPECT_EQ(t3.fakes.prompts.last_text(), "Missing file: " + dir.file("accy_bird.csv"));
}

TEST(DeadReckoningStub, ReportsOnTheConsole) {
    TestBench t;
    load_acc_mag_total_data(t.fakes.console);
    // The size is asserted first because indexing an empty list would be undefined.
    ASSERT_EQ(t.fakes.console.lines.size(), 1u);
    EXPECT_EQ(t.fakes.console.lines[0], "All data DR!!!");
}

}  // namespace
}  // namespace vekt
