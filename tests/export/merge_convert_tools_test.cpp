// The merge of two converted files, the ethogram merge and the developer's text-to-CAP converter,
// each reached through its controls with the files chosen through the chooser; the outputs read
// back by readers written here and checked against values worked out here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/common/workbench.h"
#include "export/file_tools_extra.h"
#include "input/raw_file.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

// Binary mode keeps the "\r\n" of the ethogram and pressure texts exactly as the tests spell them.
void write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

void press(Workbench& wb, const char* name) { wb.controls.table().at(name).on_click(wb); }
// The state is set before the handler runs, so that the handler finds the new value when it reads
// the box.
void tick(Workbench& wb, const char* name, bool on) {
    wb.controls.set_checked(name, on);
    wb.controls.table().at(name).on_change(wb);
}

// Directory iteration has no fixed order, so the names are sorted before they are compared with a
// list.
std::vector<std::string> files_in(const std::filesystem::path& folder) {
    std::vector<std::string> v;
    for (const auto& e : std::filesystem::directory_iterator(folder)) v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
}

// Copies the bytes because the values do not lie on 4-byte boundaries: the count starts at byte 2
// and the samples at byte 6.
std::int32_t int32_at(const std::string& b, std::size_t at) {
    std::int32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

TEST(MergeConvertTools, TwoFileMergeJoinsFileAThenFileB) {
    TestBench b;
    Workbench& wb = b.wb;
    TempDir in, out;
    const int counts[2] = {120, 75};
    std::string paths[2];
    for (int k = 0; k < 2; ++k) {
        RawFileContent c;
        c.header.letter = 'S';
        c.header.count = counts[k];
        for (std::size_t ch = 0; ch < raw_body_channels('S').size(); ++ch) {
            std::vector<std::int32_t> v;
            // The value names its file, channel and sample: file B, channel 2, sample 5 is 202005.
            // With at most 120 samples the channels cannot run into each other.
            for (int i = 0; i < counts[k]; ++i) v.push_back((k + 1) * 100000 + static_cast<int>(ch) * 1000 + i);
            c.blocks.push_back(v);
        }
        paths[k] = in.file(k == 0 ? "a.raw" : "b.raw");
        ASSERT_TRUE(write_raw_file(paths[k], c));
    }
    // The two-file mode is reached by clearing the multiple-merge box.
    EXPECT_TRUE(wb.controls.visible("checkBox1"));
    EXPECT_FALSE(wb.controls.visible("merge_file_a"));
    tick(wb, "checkBox1", false);
    ASSERT_TRUE(wb.controls.visible("merge_file_a"));
    ASSERT_TRUE(wb.controls.visible("merge_file_b"));
    EXPECT_FALSE(wb.controls.visible("merge_multiple_files_button"));
    // The output goes to a folder apart from the inputs, so that files_in(out) lists nothing but
    // what the merge wrote.
    wb.controls.set_text("merge_file_set_working_directory_tb", out.path().string());
    b.fakes.files.choices.push_back({true, paths[0], 0});
    press(wb, "merge_file_a");
    EXPECT_EQ(wb.controls.text("file_a_events"), "120");
    // One file is not enough: the go button stays disabled until both sides hold a file.
    EXPECT_FALSE(wb.controls.enabled("merge_file_go"));
    b.fakes.files.choices.push_back({true, paths[1], 0});
    press(wb, "merge_file_b");
    EXPECT_EQ(wb.controls.text("file_b_events"), "75");
    ASSERT_TRUE(wb.controls.enabled("merge_file_go"));
    wb.controls.set_text("split_filename", "dive");
    wb.controls.set_text("split_counter", "7");
    // The output name is made from the two texts, "dive" and "7". A finished merge moves the
    // counter on to 8, so that the next one gets a new name.
    press(wb, "merge_file_go");
    ASSERT_EQ(files_in(out.path()), std::vector<std::string>{"dive_merged_7.raw"});
    EXPECT_EQ(wb.controls.text("split_counter"), "8");
    const std::string m = read_text_file(out.file("dive_merged_7.raw"));
    const std::size_t channels = raw_body_channels('S').size();
    // Two letters and a 4-byte count make 6 bytes; after them come 4 bytes for each of the 120 +
    // 75 = 195 samples of every channel.
    ASSERT_EQ(m.size(), 6u + 4u * 195u * channels);
    EXPECT_EQ(m.substr(0, 2), "RS");
    ASSERT_EQ(int32_at(m, 2), 195);
    // The channels lie one after another, each with the samples of A and then those of B, so
    // joining the files end to end would not do. Sample 120 of channel 1 sits at 6 + 4 * (195 +
    // 120) = 1266 and is the first one of B, 201000.
    for (std::size_t ch = 0; ch < channels; ++ch)
        for (int i = 0; i < 195; ++i) {
            const int k = i < 120 ? 0 : 1, s = i < 120 ? i : i - 120;
            ASSERT_EQ(int32_at(m, 6 + 4 * (ch * 195 + static_cast<std::size_t>(i))),
                      (k + 1) * 100000 + static_cast<int>(ch) * 1000 + s);
        }
    // A bookmark file with a plain one is refused before anything is written.
    RawFileContent bm;
    bm.header.letter = 'M';
    bm.header.count = 10;
    for (std::size_t ch = 0; ch < raw_body_channels('M').size(); ++ch) bm.blocks.emplace_back(10, 1);
    const std::string bm_path = in.file("bm.raw");
    if (write_raw_file(bm_path, bm)) {
        b.fakes.files.choices.push_back({true, bm_path, 0});
        press(wb, "merge_file_b");
        EXPECT_FALSE(wb.controls.enabled("merge_file_go"));
        // press() calls the handler even though the button is disabled, so the handler itself has
        // to refuse the pair.
        press(wb, "merge_file_go");
        EXPECT_EQ(files_in(out.path()), std::vector<std::string>{"dive_merged_7.raw"});
    }
}

struct Row {
    long long start, stop, category;
};

std::string ethogram(const std::vector<Row>& rows, const std::string& tag) {
    std::string s;
    for (int k = 0; k < 17; ++k) s += "header " + tag + " " + std::to_string(k) + "\r\n";
    for (const Row& r : rows)
        s += "999," + std::to_string(r.start) + "," + std::to_string(r.stop) + "," + std::to_string(r.category) + "\r\n";
    return s;
}

TEST(MergeConvertTools, EthogramMergeSortsByStartAndKeepsTheLastOfEqualStarts) {
    TestBench b;
    Workbench& wb = b.wb;
    TempDir d;
    // Start 300 occurs three times over the two files and start 100 twice. The last one read wins,
    // so 300 ends with stop 370 and 100 with stop 150, and the merged starts are 50, 100, 300,
    // 500, 900.
    const std::vector<Row> first = {{500, 600, 1}, {100, 200, 2}, {300, 350, 3}, {300, 360, 4}};
    const std::vector<Row> second = {{300, 370, 5}, {50, 60, 6}, {900, 950, 7}, {100, 150, 8}};
    write_bytes(d.file("day1.csv"), ethogram(first, "one"));
    write_bytes(d.file("day2.csv"), ethogram(second, "two"));
    EXPECT_FALSE(wb.controls.visible("merge_multiple_999_ethograms_select_files_button"));
    press(wb, "merge_multiple_999_ethograms_button");
    ASSERT_TRUE(wb.controls.visible("merge_multiple_999_ethograms_select_files_button"));
    b.fakes.files.multiple.push_back({true, {d.file("day1.csv"), d.file("day2.csv")}, 0});
    press(wb, "merge_multiple_999_ethograms_select_files_button");
    press(wb, "merge_multiple_999_ethograms_convert_button");
    EXPECT_EQ(b.fakes.prompts.last_text(), "Merge complete");
    // Expected: the rows in file order into a map by start, a later row of the same start replacing
    // an earlier one, read out in order of start.
    std::map<long long, Row> by_start;
    for (const auto* rows : {&first, &second})
        for (const Row& r : *rows) by_start[r.start] = r;
    std::string expected;
    // The header comes from the first file alone and keeps its "\r\n", while the merged rows end
    // in a plain "\n".
    for (int k = 0; k < 17; ++k) expected += "header one " + std::to_string(k) + "\r\n";
    for (const auto& [start, r] : by_start)
        expected += "999," + std::to_string(r.start) + "," + std::to_string(r.stop) + "," + std::to_string(r.category) + "\n";
    EXPECT_EQ(read_text_file(d.file("day1_merged_ethogram.csv")), expected);

    // A file that is not an ethogram is named with its line; nothing is written.
    std::filesystem::remove(d.file("day1_merged_ethogram.csv"));
    write_bytes(d.file("bad.csv"), ethogram({{1, 2, 3}}, "bad") + "999,4,five,6\r\n");
    b.fakes.files.multiple.push_back({true, {d.file("day1.csv"), d.file("bad.csv")}, 0});
    press(wb, "merge_multiple_999_ethograms_select_files_button");
    press(wb, "merge_multiple_999_ethograms_convert_button");
    EXPECT_EQ(b.fakes.prompts.last_text(), "The file " + d.file("bad.csv") +
                                               " is not an ethogram: line 19 does not hold four whole numbers (\"999,4,five,6\").");
    EXPECT_FALSE(std::filesystem::exists(d.file("day1_merged_ethogram.csv")));
}

// The lowest byte comes first. The casts keep a char above 127 from spreading its sign into the
// higher bytes, and values from 2^23 up stand for negatives: FF FF FF is 16777215 - 16777216 = -1.
int signed24(const std::string& b, std::size_t at) {
    int v = static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8) |
            (static_cast<unsigned char>(b[at + 2]) << 16);
    return v >= (1 << 23) ? v - (1 << 24) : v;
}

TEST(MergeConvertTools, TextToCapGivesEachRowTheFirstPressureOfItsGroup) {
    TestBench b;
    Workbench& wb = b.wb;
    TempDir d;
    // 93 rows: two rows without pressure, then groups of one row with a pressure and some without;
    // the rows after the last pressure value are left out.
    struct In {
        double x, y, z;
        bool has_p;
        double p;
    };
    std::vector<In> rows;
    for (int i = 0; i < 93; ++i)
        rows.push_back({0.001 * i - 0.04, -0.5 + i * 0.01, 1.0 - i * 0.002, i >= 2 && i % 5 == 2, 1000.0 + i * 0.125});
    std::string text;
    for (const In& r : rows) {
        char line[160];
        if (r.has_p) std::snprintf(line, sizeof line, "%.4f\t%.4f\t%.4f\t%.3f\r\n", r.x, r.y, r.z, r.p);
        else std::snprintf(line, sizeof line, "%.4f\t%.4f\t%.4f\t%s\r\n", r.x, r.y, r.z, r.x < 0 ? "nan" : "");
        text += line;
    }
    const std::string input = d.file("accp.txt");
    write_bytes(input, text);
    // Expected rows: the pressure of the last row with one at or before it (999 before the first);
    // the rows after the last row with a pressure dropped; whole sectors of 40 rows.
    std::vector<std::pair<In, double>> kept;
    double p = 999;
    std::size_t last_p = 0;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].has_p) last_p = i;
    // The loop ends before last_p, so the last row with a pressure is left out as well: rows 0 to
    // 91 are kept, 92 in all. Rows 0 and 1 get 999, rows 2 to 6 get 1000.25.
    for (std::size_t i = 0; i < last_p; ++i) {
        if (rows[i].has_p) p = rows[i].p;
        kept.push_back({rows[i], p});
    }
    // 92 / 40 gives 2 whole sectors; the 12 rows left over do not reach the CAP file.
    const std::size_t sectors = kept.size() / 40;
    ASSERT_EQ(sectors, 2u);

    EXPECT_FALSE(wb.controls.visible("pw_tb"));
    tick(wb, "checkBox2", true);
    ASSERT_TRUE(wb.controls.visible("pw_tb"));
    wb.controls.set_text("pw_tb", "kiv");
    b.fakes.files.choices.push_back({true, input, 0});
    // Clearing the box starts the conversion, so the text and the chosen file have to be in place
    // before it.
    tick(wb, "checkBox2", false);
    EXPECT_FALSE(wb.controls.visible("pw_tb"));
    const std::string cap = read_text_file(input + ".cap");
    ASSERT_EQ(cap.size(), sectors * 512);
    for (std::size_t k = 0; k < sectors * 40; ++k) {
        // A row takes 12 bytes, four values of 3 bytes, and 40 rows fill 480 of the 512 bytes in a
        // sector. Row 41 therefore starts at 512 + 12 = 524.
        const std::size_t at = (k / 40) * 512 + (k % 40) * 12;
        const In& r = kept[k].first;
        // The axes are stored as counts of 1/32768, and the tolerance is one count. The pressure
        // is stored in thousandths, so 1000.25 becomes 1000250.
        EXPECT_NEAR(signed24(cap, at) / 32768.0, r.x, 1.0 / 32768 + 1e-9) << k;
        EXPECT_NEAR(signed24(cap, at + 3) / 32768.0, r.y, 1.0 / 32768 + 1e-9) << k;
        EXPECT_NEAR(signed24(cap, at + 6) / 32768.0, r.z, 1.0 / 32768 + 1e-9) << k;
        EXPECT_NEAR(signed24(cap, at + 9) / 1000.0, kept[k].second, 0.0011) << k;
    }
    for (std::size_t s = 0; s < sectors; ++s)
        EXPECT_EQ(cap.substr(s * 512 + 480, 32), std::string(32, '\0'));
    // The rows file: every kept row with its group's pressure.
    const std::string rows_text = read_text_file(d.file("text_re_press.txt"));
    // This file also holds the 12 rows that did not fill a sector, hence 92 lines and not 80.
    EXPECT_EQ(static_cast<std::size_t>(std::count(rows_text.begin(), rows_text.end(), '\n')), kept.size());
    EXPECT_EQ(read_text_file(input), text);
}

TEST(MergeConvertTools, StoppedOrFailedConversionsLeaveNothing) {
    TempDir d;
    std::string text;
    for (int i = 0; i < 200000; ++i) text += "0.1\t0.2\t0.3\t" + std::string(i % 3 == 0 ? "1000.5" : "") + "\n";
    write_bytes(d.file("a.txt"), text);
    // The stop takes effect only when the converter asks the callback, so it has to do so at least
    // once during this input.
    const auto stop = [](int, int) { return false; };
    const CapConversion c = convert_text_to_cap(d.file("a.txt"), d.file("rows.txt"), d.file("a.cap"), stop);
    EXPECT_TRUE(c.result.stopped);
    // The first line is good and the second is not, so the failure comes after a row has already
    // been accepted.
    write_bytes(d.file("b.txt"), "0.1\t0.2\t0.3\t5\nx\ty\tz\t1\n");
    const CapConversion bad = convert_text_to_cap(d.file("b.txt"), d.file("rows.txt"), d.file("b.cap"));
    EXPECT_FALSE(bad.result.ok);
    EXPECT_EQ(bad.result.message, "The file " + d.file("b.txt") +
                                      " is not a tab-separated text of X, Y, Z and pressure: line 2 (\"x\ty\tz\t1\").");
    // Both runs name the same rows file, and neither it nor a CAP file may remain; only the two
    // inputs are left.
    EXPECT_EQ(files_in(d.path()), (std::vector<std::string>{"a.txt", "b.txt"}));
    // 300 * 32768 = 9830400 does not fit in 24 signed bits, so the count is held at the limit. Cut
    // to 24 bits instead, it would read back as 9830400 - 16777216 = -6946816, a value of the
    // wrong sign.
    EXPECT_EQ(cap_count(300.0, 32768), 8388607);
    EXPECT_EQ(cap_count(-300.0, 32768), -8388608);
}

}  // namespace
}  // namespace vekt::testing
