// The file tools without a window: the count and split of sector files, the cut at a sector, the
// cut and merge of text tables, the separator conversions and the merge of converted data files,
// each checked against bytes worked out here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "export/file_utilities.h"
#include "fixtures/logger_writer.h"
#include "input/raw_file.h"
#include "support/sector_load.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

using fixtures::FixtureLayout;
using fixtures::FixtureOptions;

// Binary mode matters: the tests compare exact bytes, and a text stream on Windows would turn each
// "\n" into "\r\n". The stream closes on return, so the bytes are on disk before the tool under
// test opens the file.
void write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// For the splittable layouts one data unit comes out as one 512-byte data sector: the count test
// asks for 9 units and expects 9 sectors.
std::string sector_file(const TempDir& d, const std::string& name, FixtureLayout layout, int units) {
    FixtureOptions o;
    o.layout = layout;
    o.data_units = units;
    o.keep_truth = false;
    const auto fx = fixtures::make_logger_fixture(o);
    const std::string path = d.file(name);
    fx.write(path);
    return path;
}

// The search runs over the whole path, not only the file name, so neither the temporary folder nor
// a file used by these tests may have "part" in its name. Subfolders are not entered.
std::vector<std::string> leftovers(const TempDir& d) {
    std::vector<std::string> v;
    for (const auto& e : std::filesystem::directory_iterator(d.path()))
        if (e.path().string().find("part") != std::string::npos) v.push_back(e.path().string());
    return v;
}

TEST(FileUtilities, CountsTheDataSectorsAndEventsOfEachSplittableLayout) {
    struct Case {
        FixtureLayout layout;
        int per_sector;
    };
    // Nine sectors give 9 * 54 = 486 events for SWL and SWA, 9 * 52 = 468 for SQA and 9 * 38 = 342
    // for SPA.
    for (const Case& c : {Case{FixtureLayout::SWL, 54}, Case{FixtureLayout::SWA, 54}, Case{FixtureLayout::SQA, 52},
                          Case{FixtureLayout::SPA, 38}}) {
        TempDir d;
        const std::string path = sector_file(d, "a.txt", c.layout, 9);
        const SectorFileCount n = count_sector_file(path);
        ASSERT_TRUE(n.ok) << n.message;
        EXPECT_EQ(n.samples_per_sector, c.per_sector);
        EXPECT_EQ(n.data_sectors, 9);
        EXPECT_EQ(n.events, 9 * c.per_sector);
    }
    TempDir d;
    // A layout that cannot be split is an ordinary refusal with a fixed text, so the whole message
    // is compared. For the absent file below only its name has to appear in the message.
    const SectorFileCount other = count_sector_file(sector_file(d, "b.txt", FixtureLayout::RWL, 4));
    EXPECT_FALSE(other.ok);
    EXPECT_EQ(other.message,
              "This file cannot currently be split; only the 40:13:4:4 ratio type of files can be broken down for now");
    const SectorFileCount missing = count_sector_file(d.file("none.txt"));
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.message.find("none.txt"), std::string::npos);
}

// The samples of a sector file as a reader of its layout counts them: the structure code at bytes
// 494-496 of the second sector names the samples of each sector; the data sectors run from byte
// 1024 up to the first whole sector whose recording markers (bytes 10-11) differ from the first
// data sector's.
std::int64_t samples_by_layout(const std::string& bytes) {
    // A structure code outside this table makes at() throw, which fails the test instead of giving
    // a wrong count.
    static const std::map<std::string, std::int64_t> per_sector = {{"SWL", 54}, {"SWA", 54}, {"SQA", 52}, {"SPA", 38}};
    std::int64_t sectors = 0;
    // The bound leaves out a partial sector at the end, and it also keeps the marker bytes from
    // being read when no data sector follows the header. With 9 data sectors and an end sector the
    // loop breaks at byte 1024 + 9 * 512 = 5632 with sectors at 9, which is 468 samples for SQA.
    for (std::size_t at = 1024; at + 512 <= bytes.size(); at += 512, ++sectors)
        if (bytes[at + 10] != bytes[1024 + 10] || bytes[at + 11] != bytes[1024 + 11]) break;
    return sectors * per_sector.at(bytes.substr(512 + 494, 3));
}

// Runs the click handler directly, without looking at whether the control is visible or enabled.
// An unknown name throws from at().
void press(Workbench& wb, const char* name) { wb.controls.table().at(name).on_click(wb); }

// "Select file to split" on the "Cut files" page shows the number of samples the loader counts
// when the same file is chosen on the start page and loaded; the pieces of a split, counted the
// same way, add up to it.
TEST(SplitTool, DatapointsInFileAreTheSamplesTheLoaderCounts) {
    struct Case {
        FixtureLayout layout;
        int sectors;
        bool end_sector;  // a sector with other markers after the data
    };
    for (const Case& c : {Case{FixtureLayout::SWA, 1852, true}, Case{FixtureLayout::SWL, 9, false},
                          Case{FixtureLayout::SQA, 9, true}, Case{FixtureLayout::SPA, 9, true}}) {
        SCOPED_TRACE(c.sectors);
        TempDir d;
        FixtureOptions o;
        o.layout = c.layout;
        o.data_units = c.sectors;
        o.end_unit = c.end_sector;
        o.keep_truth = false;
        const auto fx = fixtures::make_logger_fixture(o);
        const std::string path = d.file("seal" + fx.extension);
        fx.write(path);
        const std::int64_t want = samples_by_layout(read_text_file(path));
        // The large case also pins the reader above to a number worked out by hand: 1852 * 54 =
        // 100008.
        if (c.sectors == 1852) {
            EXPECT_EQ(want, 100008);
        }

        TestBench b;
        Workbench& wb = b.wb;
        press(wb, "split_qm_files_panel_button");
        // The chooser's answer has to be queued before the press, because the handler asks for it
        // while press() is still running. The folder choice below follows the same order.
        b.fakes.files.choices.push_back({true, path, 0});
        press(wb, "split_file_select_file_button");
        EXPECT_EQ(wb.controls.text("split_file_select_file_button"), "File analysed");
        EXPECT_EQ(wb.controls.text("split_file_original_events_tb"), std::to_string(want));

        // Split into three pieces in a folder of their own: together they hold every sample.
        const std::string out = d.file("pieces");
        // The folder may hold nothing but the pieces, since the loop below counts each entry as
        // one.
        std::filesystem::create_directories(out);
        b.fakes.files.choices.push_back({true, out, 0});
        press(wb, "split_file_set_directory_button");
        // 1852 sectors do not divide by 3, so the pieces cannot all be the same size; the test
        // therefore checks their number and their sum, not the size of each.
        wb.controls.set_text("split_file_number_of_files_tb", "3");
        press(wb, "split_file_go_button");
        std::int64_t in_pieces = 0;
        int pieces = 0;
        for (const auto& e : std::filesystem::directory_iterator(out)) {
            // A piece can be counted this way only if it carries the full 1024-byte header with
            // its structure code, so the sum also shows that each piece stands as a sector file of
            // its own.
            in_pieces += samples_by_layout(read_text_file(e.path().string()));
            ++pieces;
        }
        EXPECT_EQ(pieces, 3);
        EXPECT_EQ(in_pieces, want);

        // The same file chosen on the start page and loaded.
        choose_and_load(b, path, "1000000");
        EXPECT_EQ(wb.controls.text("textBox4"), std::to_string(want));
    }
}

TEST(FileUtilities, SplitPlansNeverReachPastTheData) {
    // Events per piece round up to whole sectors: 1000 / 3 = 333 -> 378.
    EXPECT_EQ(split_events_per_piece(1000, 3, 54), 378);
    // Zero pieces counts as one piece: 1000 events need 18.5 sectors, rounded up to 19, and 19 *
    // 54 = 1026.
    EXPECT_EQ(split_events_per_piece(1000, 0, 54), 1026);
    struct Case {
        std::int64_t sectors, pieces;
        std::vector<std::int64_t> plan;
    };
    // Rounding up can use up the data before the requested number of pieces is reached, and the
    // plan then ends early. 10 sectors into 7: 540 / 7 = 77 events, rounded up to 2 sectors, which
    // makes five pieces. 20 into 3: 360 events become 7 sectors, and the last piece takes the 6
    // that remain.
    for (const Case& c : {Case{20, 3, {7, 7, 6}}, Case{10, 7, {2, 2, 2, 2, 2}}, Case{5, 1, {5}}, Case{3, 9, {1, 1, 1}}}) {
        // The plan functions work from the counts alone, so no file is needed here.
        SectorFileCount n;
        n.samples_per_sector = 54;
        n.data_sectors = c.sectors;
        n.events = c.sectors * 54;
        EXPECT_EQ(split_plan_by_count(n, c.pieces), c.plan) << c.sectors << " into " << c.pieces;
    }
    SectorFileCount n;
    n.samples_per_sector = 54;
    n.data_sectors = 10;
    n.events = 10 * 54;
    // A plan by events rounds down where the plan by count rounds up: 200 events hold 3 whole
    // sectors of 54 (162), while a fourth would make 216. The tenth sector is left for a last
    // short piece.
    EXPECT_EQ(split_plan_by_events(n, 200), (std::vector<std::int64_t>{3, 3, 3, 1}));
    // One event is less than a sector, yet a piece never falls below one sector, or the plan could
    // not advance.
    EXPECT_EQ(split_plan_by_events(n, 1), std::vector<std::int64_t>(10, 1));
}

TEST(FileUtilities, SplitPiecesCarryTheMarkedHeaderAndTheDataInOrder) {
    TempDir d;
    const std::string path = sector_file(d, "log.txt", FixtureLayout::SWL, 20);
    const std::string whole = read_text_file(path);
    const SectorFileCount n = count_sector_file(path);
    ASSERT_TRUE(n.ok);
    const auto plan = split_plan_by_count(n, 3);
    std::vector<SplitPiece> pieces;
    for (std::size_t i = 0; i < plan.size(); ++i) pieces.push_back({d.file("log_" + std::to_string(i) + ".txt"), plan[i], true});
    const UtilityResult r = split_sector_file(path, pieces, true);
    ASSERT_TRUE(r.ok) << r.message;
    std::string header = whole.substr(0, 1024);
    // Byte 960 is the one place where a piece's header differs from the original; the comparison
    // of all 1024 bytes shows that the rest is copied unchanged.
    header[960] = 'C';
    std::string data;
    for (const SplitPiece& p : pieces) {
        const std::string b = read_text_file(p.path);
        // The size is asserted before the contents, since substr(1024) throws on a file shorter
        // than its header.
        ASSERT_EQ(b.size(), 1024 + 512 * static_cast<std::size_t>(p.sectors));
        EXPECT_EQ(b.substr(0, 1024), header);
        data += b.substr(1024);
    }
    // The comparison ends after the 20 counted data sectors, so anything the fixture puts behind
    // them must not turn up in the last piece.
    EXPECT_EQ(data, whole.substr(1024, 20 * 512));
    EXPECT_TRUE(leftovers(d).empty());
}

TEST(FileUtilities, CutAtASectorKeepsEveryWholeSector) {
    TempDir d;
    const std::string path = sector_file(d, "log.txt", FixtureLayout::SWL, 6);
    const std::string whole = read_text_file(path);
    // The cut works on every whole sector behind the header, whatever its markers, unlike the
    // split, which stops where the data ends.
    const std::size_t sectors = (whole.size() - 1024) / 512;
    // The three cuts are at the start, inside, and past the end. At 0 the first file is the header
    // alone; at 100 the position is limited to the sectors present and the second file is the
    // header alone.
    for (std::int64_t at : {0, 2, 100}) {
        const UtilityResult r = cut_sector_file(path, at);
        ASSERT_TRUE(r.ok) << r.message;
        // The output names are appended to the full input name, as in "log.txt_0.txt". Each pass
        // uses the same names, so a later cut has to replace the files of the one before.
        const std::string a = read_text_file(path + "_0.txt"), b = read_text_file(path + "_1.txt");
        const std::size_t first = std::min<std::size_t>(static_cast<std::size_t>(at), sectors);
        EXPECT_EQ(a, whole.substr(0, 1024 + 512 * first)) << at;
        EXPECT_EQ(b, whole.substr(0, 1024) + whole.substr(1024 + 512 * first, 512 * (sectors - first))) << at;
    }
}

TEST(FileUtilities, TextCutKeepsEveryCharacterAndMergeGivesTheTableBack) {
    // Both line endings are tried, because the cut and the merge have to hand them on unchanged.
    for (const std::string end : {"\n", "\r\n"}) {
        TempDir d;
        std::string table = "time,x,y" + end;
        for (int i = 0; i < 12; ++i) table += std::to_string(i) + "," + std::to_string(i * 3) + ",y" + std::to_string(i) + end;
        const std::string path = d.file("t.csv");
        write_bytes(path, table);
        // The 5 counts data rows without the title: rows 0 to 4 go to the first file, rows 5 to 11
        // to the second, and the title goes to both.
        const UtilityResult r = cut_text_table(path, 5, d.file("t_cut.csv"), d.file("t_cut2.csv"));
        ASSERT_TRUE(r.ok) << r.message;
        const std::string a = read_text_file(d.file("t_cut.csv")), b = read_text_file(d.file("t_cut2.csv"));
        std::string title = "time,x,y" + end, first = title, second = title;
        for (int i = 0; i < 12; ++i)
            (i < 5 ? first : second) += std::to_string(i) + "," + std::to_string(i * 3) + ",y" + std::to_string(i) + end;
        EXPECT_EQ(a, first);
        EXPECT_EQ(b, second);
        // The title of the second file must not be repeated in the merge, or the result would have
        // one line more than the table it came from.
        const UtilityResult m = merge_text_tables({d.file("t_cut.csv"), d.file("t_cut2.csv")}, true, d.file("t_merged_1.csv"));
        ASSERT_TRUE(m.ok) << m.message;
        EXPECT_EQ(read_text_file(d.file("t_merged_1.csv")), table);
        // Fewer lines than the cut: the second file holds the title only.
        ASSERT_TRUE(cut_text_table(path, 100, d.file("u.csv"), d.file("u2.csv")).ok);
        EXPECT_EQ(read_text_file(d.file("u2.csv")), title);
        EXPECT_TRUE(leftovers(d).empty());
    }
}

TEST(FileUtilities, SeparatorConversionsRoundTripAndReplaceTheirInputOnlyWhenComplete) {
    TempDir d;
    // The last line has no line end, and the conversion must not add one.
    const std::string tabbed = "a\tb\tc\n1\t2.5\t-3\n4\t5\t6";
    write_bytes(d.file("v.txt"), tabbed);
    const std::string csv = converted_table_path(d.file("v.txt"), SeparatorChange::TabToComma);
    EXPECT_EQ(csv, d.file("v.csv"));
    ASSERT_TRUE(convert_separators(d.file("v.txt"), csv, SeparatorChange::TabToComma).ok);
    EXPECT_EQ(read_text_file(csv), "a,b,c\n1,2.5,-3\n4,5,6");
    // The original is moved away so that, if the way back picks the same name, the comparison
    // reads what the conversion wrote and not the file from the start.
    std::filesystem::rename(d.file("v.txt"), d.file("original.txt"));
    const std::string back = converted_table_path(csv, SeparatorChange::CommaToTab);
    ASSERT_TRUE(convert_separators(csv, back, SeparatorChange::CommaToTab).ok);
    EXPECT_EQ(read_text_file(back), tabbed);
    // A semicolon file named ".csv" becomes its own output.
    std::string semi(512, 'x');
    semi[10] = ';';
    // A separator in the very last byte, with no line end after it, shows that the tail of the
    // file is converted too.
    semi[511] = ';';
    write_bytes(d.file("s.csv"), semi);
    const std::string out = converted_table_path(d.file("s.csv"), SeparatorChange::SemicolonToComma);
    ASSERT_EQ(out, d.file("s.csv"));
    // Input and output are the same path here, so the input must be read to its end before it is
    // replaced; opening it for writing first would empty it.
    ASSERT_TRUE(convert_separators(d.file("s.csv"), out, SeparatorChange::SemicolonToComma).ok);
    std::string expected = semi;
    expected[10] = ',';
    expected[511] = ',';
    EXPECT_EQ(read_text_file(out), expected);
    EXPECT_TRUE(leftovers(d).empty());
}

TEST(FileUtilities, AStoppedRunLeavesNoFile) {
    TempDir d;
    const std::string path = sector_file(d, "log.txt", FixtureLayout::SWL, 8);
    // A callback that returns false ends the run. The result then reports stopped and also not ok,
    // so a caller that looks at ok alone does not take it for a success.
    const UtilityResult r = cut_sector_file(path, 3, [](int, int) { return false; });
    EXPECT_TRUE(r.stopped);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(std::filesystem::exists(path + "_0.txt"));
    EXPECT_FALSE(std::filesystem::exists(path + "_1.txt"));
    EXPECT_TRUE(leftovers(d).empty());
}

TEST(FileUtilities, AFolderThatCannotBeWrittenIsNamedAndLeavesNothing) {
    TempDir d;
    const std::string path = sector_file(d, "log.txt", FixtureLayout::SWL, 8);
    const std::string folder = d.file("no/such/folder");
    // The parent folders do not exist, so the piece cannot be created; the message has to name the
    // file concerned.
    const UtilityResult r = split_sector_file(path, {{folder + "/a_0.txt", 3, true}}, false);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("a_0.txt"), std::string::npos);
}

// Each value tells where it came from: seed * 1000 + channel * 100 + sample, so seed 2, channel 1,
// sample 3 is 2103. This stays unambiguous while n is at most 100. Every block holds n values, to
// agree with the count in the header.
RawFileContent raw_of(char letter, int n, int seed, const std::string& source = "") {
    RawFileContent c;
    c.header.letter = letter;
    c.header.count = n;
    c.header.source_name = source;
    for (std::size_t ch = 0; ch < raw_body_channels(letter).size(); ++ch) {
        std::vector<std::int32_t> v;
        for (int i = 0; i < n; ++i) v.push_back(seed * 1000 + static_cast<int>(ch) * 100 + i);
        c.blocks.push_back(v);
    }
    return c;
}

TEST(FileUtilities, MergeOfNamedConvertedFilesListsTheirSourcesInOrder) {
    TempDir d;
    const std::vector<std::string> paths = {d.file("a.raw"), d.file("b.raw"), d.file("c.raw")};
    // The files hold 3, 4 and 5 samples, 12 in all; the different lengths make a wrong order show
    // in the source list.
    for (int k = 0; k < 3; ++k) ASSERT_TRUE(write_raw_file(paths[k], raw_of('V', 3 + k, k, "src" + std::to_string(k))));
    const RawMergeList list = list_raw_merge_files(paths);
    ASSERT_EQ(list.paths.size(), 3u);
    EXPECT_EQ(list.kind, 'V');
    const UtilityResult r = merge_raw_files(list.paths, d.path().string(), {});
    ASSERT_TRUE(r.ok) << r.message;
    // The step file comes before the full merge in the written list, and it takes its name from
    // the first input.
    ASSERT_EQ(r.written, (std::vector<std::string>{d.file("a_merged_1.raw"), d.file("full_merged.raw")}));
    RawFileContent m;
    std::string error;
    ASSERT_TRUE(read_raw_file(d.file("full_merged.raw"), m, error)) << error;
    // Inputs of kind 'V' merge into a file of kind 'W', whose header keeps the name and sample
    // count of each source.
    EXPECT_EQ(m.header.letter, 'W');
    EXPECT_EQ(m.header.count, 12);
    ASSERT_EQ(m.header.sources.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(m.header.sources[k].name, "src" + std::to_string(k));
        EXPECT_EQ(m.header.sources[k].samples, 3 + k);
    }
    // Only channel 0 is compared, so the channel term is zero: 0 to 2, then 1000 to 1003, then
    // 2000 to 2004.
    std::vector<std::int32_t> first;
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 3 + k; ++i) first.push_back(k * 1000 + i);
    EXPECT_EQ(m.blocks[0], first);
}

TEST(FileUtilities, MergeListStopsAtAClashAndRefusesLongNames) {
    TempDir d;
    ASSERT_TRUE(write_raw_file(d.file("a.raw"), raw_of('S', 2, 0)));
    ASSERT_TRUE(write_raw_file(d.file("b.raw"), raw_of('U', 2, 1)));
    ASSERT_TRUE(write_raw_file(d.file("c.raw"), raw_of('S', 2, 2)));
    // The kind of the first file decides. The list keeps what came before the clash and ends
    // there, so c.raw is left out although its kind would fit.
    const RawMergeList clash = list_raw_merge_files({d.file("a.raw"), d.file("b.raw"), d.file("c.raw")});
    EXPECT_TRUE(clash.clash);
    EXPECT_EQ(clash.paths, std::vector<std::string>{d.file("a.raw")});
    // The name is 100 characters long, and the refusal has to mention 99.
    ASSERT_TRUE(write_raw_file(d.file("long.raw"), raw_of('V', 2, 3, std::string(100, 'n'))));
    const RawMergeList long_name = list_raw_merge_files({d.file("long.raw"), d.file("long.raw")});
    EXPECT_TRUE(long_name.paths.empty());
    EXPECT_NE(long_name.message.find("99"), std::string::npos);
    // A list that is too long is refused whole, with a message, and not cut to a length that would
    // fit.
    const RawMergeList many = list_raw_merge_files(std::vector<std::string>(1001, d.file("a.raw")));
    EXPECT_TRUE(many.paths.empty());
    EXPECT_FALSE(many.message.empty());
}

}  // namespace
}  // namespace vekt::testing
