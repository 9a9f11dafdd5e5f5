// Choosing a data file: dialog entries, layout flags, working folder and rejected files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "fixtures/logger_writer.h"
#include "app/load/file_selection.h"
#include "input/header_analysis.h"
#include "support/test_support.h"

namespace vekt {
namespace {

// Plays the user's part in choosing a file: the tests write a small file, queue the dialog's
// answer, run the selection and read back controls, layout flags and prompts. The byte builders
// make minimal files of several formats, while logger layouts come from the fixtures. Some tests
// damage such files at chosen offsets, so the builders' field order matters to them. A TestBench
// holds the state of one program run; a second choice on the same bench shows what the first left
// behind.
void write_bytes(const std::string& path, const std::vector<std::uint8_t>& b) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}
void write_text(const std::string& path, const std::string& s) {
    std::ofstream out(path, std::ios::binary);
    out << s;
}
// Appends the value low byte first. Going through unsigned keeps the shifts free of the sign: -5
// becomes FB FF FF FF.
void put32(std::vector<std::uint8_t>& b, std::int32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<std::uint8_t>((static_cast<std::uint32_t>(v) >> (8 * k)) & 0xFF));
}
void put_f32(std::vector<std::uint8_t>& b, float f) {
    std::int32_t v;
    std::memcpy(&v, &f, 4);
    put32(b, v);
}

// Entries count from 1 but the dialog's filter index from 0, hence entry - 1. The answer must be
// queued before the selection runs, because a dialog without one counts as cancelled.
void choose(testing::TestBench& tb, const std::string& path, int entry) {
    tb.fakes.files.choices.push_back({true, path, entry - 1});
    tb.wb.input.select_data_file_selection = entry;
    select_data_file_actual(tb.wb);
}

// Compares the whole text, so a message that goes on with a reason after the general rejection is
// not found here; shown_containing or a prefix test is needed for that.
bool shown(const testing::TestBench& tb, const std::string& text) {
    for (const auto& s : tb.fakes.prompts.shown) {
        if (s.text == text) return true;
    }
    return false;
}
bool shown_containing(const testing::TestBench& tb, const std::string& part) {
    for (const auto& s : tb.fakes.prompts.shown) {
        if (s.text.find(part) != std::string::npos) return true;
    }
    return false;
}

// HOME pointing at a folder of the test's own, restored afterwards.
class HomeFolder {
public:
    // The old values are copied into strings because a pointer from getenv may go stale once the
    // environment changes. The had_ flags tell an unset variable from an empty one.
    // XDG_DESKTOP_DIR is removed so that a setting of the machine cannot name the desktop.
    explicit HomeFolder(const std::string& path) {
        const char* old = std::getenv("HOME");
        had_ = old != nullptr;
        if (had_) old_ = old;
        const char* xdg = std::getenv("XDG_DESKTOP_DIR");
        had_xdg_ = xdg != nullptr;
        if (had_xdg_) old_xdg_ = xdg;
        ::unsetenv("XDG_DESKTOP_DIR");
        ::setenv("HOME", path.c_str(), 1);
    }
    // HOME is removed again if it was unset before. XDG_DESKTOP_DIR needs no such branch, as the
    // constructor has already unset it.
    ~HomeFolder() {
        if (had_) ::setenv("HOME", old_.c_str(), 1);
        else ::unsetenv("HOME");
        if (had_xdg_) ::setenv("XDG_DESKTOP_DIR", old_xdg_.c_str(), 1);
    }

private:
    bool had_ = false, had_xdg_ = false;
    std::string old_, old_xdg_;
};

// Checks the filter text, the numbering from 1 and the entry that each listed button preselects.
// The order is part of the contract, since the rest of the selection works with entry numbers.
TEST(DataFileDialog, SeventeenEntriesInTheirOrder) {
    EXPECT_EQ(data_file_filter_string(),
              "data files (*.dat)|*.dat|txt files (*.txt)|*.txt|raw files (*.raw)|*.raw|issue1 files (*.old)|*.old|"
              "cyto files (*.cyt)|*.cyt|Vicon files (*.vic)|*.vic|col file (*.txt)|*.txt|Goose accx csv file (accx "
              "###.csv)|*.csv|Binatone VeDBA file (*.csv)|*.csv|EEG files (*.data)|*.data|CAP files (*.cap)|*.cap|CAT "
              "files (*.cat)|*.cat|SAS files (*.csv)|*.csv|vekt files (*.vekt)|*.vekt|orvena files "
              "(*.orv)|*.orv|LAS files(*.ldat)|*.ldat|KSA files (*.ksa)|*.ksa");
    const auto& e = data_file_dialog_entries();
    for (std::size_t k = 0; k < e.size(); ++k) EXPECT_EQ(e[k].entry, static_cast<int>(k + 1));
    // The buttons preselect their entries.
    testing::TestBench tb;
    const std::pair<const char*, int> buttons[] = {
        {"select_file_to_convert_button", 2}, {"select_file_by_type_button_vekt", 14},
        {"select_file_by_type_button_txt", 2}, {"select_file_by_type_button_col", 7},
        {"select_file_by_type_button_raw", 3}, {"select_file_by_type_button_orv", 15},
        {"select_file_by_type_button_cat", 17}, {"select_file_by_type_button_cap", 11},
        {"select_file_by_type_button_sas", 13}};
    for (const auto& [name, entry] : buttons) {
        // No answer is queued, so each click ends in a cancelled dialog, yet the preselected entry
        // must stay set afterwards.
        tb.wb.controls.table().at(name).on_click(tb.wb);  // cancelled: no file
        EXPECT_EQ(tb.wb.input.select_data_file_selection, entry) << name;
    }
    // One dialog for each of the nine buttons: a click that opened none, or two, would change this
    // count.
    EXPECT_EQ(tb.fakes.files.asked.size(), 9u);
    EXPECT_EQ(tb.fakes.files.asked.front().filters.size(), 17u);
}

// A small valid file of each kind that only the right reader accepts.
struct KindCase {
    const char* name;
    // Entry number in the dialog, counted from 1.
    int entry;
    const char* file_name;
    std::vector<std::uint8_t> bytes;
    // Compared as a whole list with set_layout_flags, so an extra flag or another order fails as
    // well.
    std::vector<std::string> flags;  // flags the selection and header pass leave set
    // Sample count expected in textBox4 after the selection, before any load.
    std::int64_t count;
};

std::vector<std::uint8_t> text_bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Two letters, the count, then 72 zero bytes a sample: n = 3 gives 6 + 216 = 222 bytes. The size
// does not depend on the variant letter. The count must be small and not negative, so the cases
// with absurd counts build their bytes by hand.
std::vector<std::uint8_t> raw_file(char variant, std::int32_t n) {
    std::vector<std::uint8_t> b{'R', static_cast<std::uint8_t>(variant)};
    put32(b, n);
    b.resize(b.size() + static_cast<std::size_t>(18 * 4 * n), 0);
    return b;
}

// Writes the same fields whatever the version, marks and labels included, so a version below 5
// would not match its own layout. For version 5 with 3 samples and 2 channels that is 16 header
// bytes, 8 of codes, 12 of marks, 4 for the labels and 48 of values, 88 in all.
std::vector<std::uint8_t> vekt_file(std::int32_t version, std::int32_t n, std::int32_t channels) {
    std::vector<std::uint8_t> b;
    put32(b, version);
    put32(b, n);
    put32(b, 0);
    put32(b, channels);
    for (int c = 0; c < channels; ++c) put32(b, c);
    for (int k = 0; k < n; ++k) put32(b, 0);  // marked events (version > 2)
    put32(b, 0);                              // no labels (version > 4)
    b.resize(b.size() + static_cast<std::size_t>(8 * n * channels), 0);
    return b;
}

// The four cell counts 2, 0, 1 and 1 add up to the 4 points, which the reader checks. The points
// stand at byte 0, the grid size at 4 and the first cell count at 8; the damaged copies further
// down rely on these offsets.
std::vector<std::uint8_t> las_file() {
    std::vector<std::uint8_t> b;
    put32(b, 4);  // points
    put32(b, 2);  // 2 x 2 grid
    for (int c : {2, 0, 1, 1}) put32(b, c);
    const float pts[4][3] = {{0, 0, 0}, {1, 1, 1}, {2, 0, 2}, {4, 2, 4}};
    for (const auto& p : pts) {
        for (float v : p) put_f32(b, v);
    }
    return b;
}

// Each of the five groups starts with a line break, so the first line is empty and must not count:
// the expected result is 5 samples.
std::vector<std::uint8_t> hex_text() {
    std::string s;
    for (int k = 0; k < 5; ++k) s += "\r\nABCD 1234 5678 9ABC";
    return text_bytes(s + "\r\n");
}

// Shows when the entry decides and when the ending does: f.dat is hex text through entry 1 but
// column text through entry 7, while f.csv gives the csv flag through both 8 and 2. The two
// converted files differ in their variant letter, which alone turns raw into rawpartial. KSA is
// the exception with two flags.
TEST(DataFileSelection, EntryAndEndingSetOneLayoutFlag) {
    testing::TempDir dir;
    fixtures::FixtureOptions cap;
    cap.layout = fixtures::FixtureLayout::CAP;
    fixtures::FixtureOptions orv;
    orv.layout = fixtures::FixtureLayout::ORV;
    fixtures::FixtureOptions ksa;
    ksa.layout = fixtures::FixtureLayout::KSA;
    fixtures::FixtureOptions cat = cap;
    cat.layout = fixtures::FixtureLayout::CAT;
    // Some counts do not follow from the file size. The one-byte .old file gets the fixed 606600,
    // and the column text counts 3 because its last line is incomplete.
    const std::vector<KindCase> cases = {
        {"hex text", 1, "f.dat", hex_text(), {"finger_acc"}, 5},
        {"converted", 3, "f.raw", raw_file('S', 3), {"raw"}, 3},
        {"converted, merged", 3, "f.raw", raw_file('W', 2), {"rawpartial"}, 2},
        {"issue 1", 4, "f.old", text_bytes("x"), {"old"}, 606600},
        {"column text with any ending", 7, "f.dat", text_bytes("1 2 3\n4 5 6\n7 8 9\n1"), {"col_file"}, 3},
        {"goose comma", 8, "f.csv", text_bytes("a 1 2 3"), {"csv"}, 3},
        {"comma file through the txt entry", 2, "f.csv", text_bytes("a 1 2"), {"csv"}, 2},
        {"CAP", 11, "f.cap", fixtures::make_logger_fixture(cap).bytes, {"cap_file"}, 160},
        {"CAT", 12, "f.cat", fixtures::make_logger_fixture(cat).bytes, {"cat_file"}, 160},
        {"vekt", 14, "f.vekt", vekt_file(5, 3, 2), {"vekt_file"}, 3},
        {"orvena", 15, "f.orv", fixtures::make_logger_fixture(orv).bytes, {"orv_file"}, 90},
        {"LAS points although the name ends in dat", 16, "f.ldat", las_file(), {"lidar"}, 4},
        {"KSA", 17, "f.ksa", fixtures::make_logger_fixture(ksa).bytes, {"ksa_file", "kitchen_sink"}, 156},
    };
    for (const KindCase& k : cases) {
        SCOPED_TRACE(k.name);
        // Cases share the folder and some share a name, so a later file replaces an earlier one.
        // The bench is new for each case, which keeps flags and prompts from carrying over.
        const std::string path = dir.file(k.file_name);
        write_bytes(path, k.bytes);
        testing::TestBench tb;
        choose(tb, path, k.entry);
        EXPECT_EQ(tb.wb.controls.text("textBox4"), std::to_string(k.count));
        EXPECT_EQ(set_layout_flags(tb.wb.input.flags), k.flags);
        EXPECT_EQ(tb.wb.controls.text("textBox2"), path);
        EXPECT_EQ(tb.wb.controls.text("qm_filename_tb"), k.file_name);
        EXPECT_EQ(tb.wb.controls.text("qm_filename_tb2"), dir.path().string() + "/");
        EXPECT_EQ(tb.wb.input.window_title, tb.wb.shell.date_time_string + " : -------->" + k.file_name + " <--------");
        EXPECT_FALSE(shown(tb, incompatible_file_message));
    }
}

// These endings are accepted by the dialog, but the text has no logger header. Apart from the
// message, the controls must be back at the start: the select button enabled with its first
// caption, the load and folder buttons disabled.
TEST(DataFileSelection, LoggerTextEntriesWithoutLoggerHeaderAreIncompatible) {
    testing::TempDir dir;
    for (const auto& [entry, name] : {std::pair{5, "f.cyt"}, std::pair{6, "f.vic"}, std::pair{10, "f.data"}}) {
        SCOPED_TRACE(name);
        std::string text(3000, 'q');
        write_text(dir.file(name), text);
        testing::TestBench tb;
        choose(tb, dir.file(name), entry);
        // One message: the rejection first, then why.
        ASSERT_EQ(tb.fakes.prompts.shown.size(), 1u);
        // Searching backwards from position 0 can match only at the start, so this means "begins
        // with".
        EXPECT_EQ(tb.fakes.prompts.last_text().rfind(incompatible_file_message, 0), 0u) << tb.fakes.prompts.last_text();
        EXPECT_TRUE(set_layout_flags(tb.wb.input.flags).empty());
        EXPECT_EQ(tb.wb.controls.text("select_file_to_convert_button"), "Select data file");
        EXPECT_TRUE(tb.wb.controls.enabled("select_file_to_convert_button"));
        EXPECT_FALSE(tb.wb.controls.enabled("set_working_directory_button"));
        EXPECT_FALSE(tb.wb.controls.enabled("convertnow"));
    }
}

// The two groups of entries together cover all 17: eight set the working folder and nine leave the
// box at its initial text. The same a.txt goes through the eight, whether or not it suits the
// entry, so the folder does not hang on the file's kind.
TEST(DataFileSelection, WorkingFolderIsTheDesktopOrElseHome) {
    testing::TempDir home;
    testing::TempDir data;
    fixtures::FixtureOptions options;
    const auto fx = fixtures::make_logger_fixture(options);
    fx.write(data.file("a.txt"));
    write_bytes(data.file("a.dat"), hex_text());
    // Declared after the temporary folders, so it is destroyed first and HOME is restored while
    // the folder it names still exists.
    HomeFolder h(home.path().string());
    {
        testing::TestBench tb;
        choose(tb, data.file("a.txt"), 2);
        EXPECT_EQ(tb.wb.controls.text("textBox3"), home.path().string());
        EXPECT_EQ(tb.wb.controls.text("primary_panel_working_dir_tb"), home.path().string());
    }
    // Has to come after the first block, which needs a home without a desktop to show the
    // fallback.
    std::filesystem::create_directory(home.path() / "Desktop");
    const std::string desktop = (home.path() / "Desktop").string();
    for (int entry : {2, 3, 7, 13, 14, 15, 16, 17}) {
        testing::TestBench tb;
        choose(tb, data.file("a.txt"), entry);
        EXPECT_EQ(tb.wb.controls.text("textBox3"), desktop) << entry;
        EXPECT_EQ(tb.wb.input.working_folder, desktop) << entry;
    }
    for (int entry : {1, 4, 5, 6, 8, 9, 10, 11, 12}) {
        testing::TestBench tb;
        choose(tb, data.file("a.dat"), entry);
        EXPECT_EQ(tb.wb.controls.text("textBox3"), tb.wb.controls.table().at("textBox3").initial.text) << entry;
    }
    // The dialog opens in the home folder (the desktop's stand-in for the root of drive C).
    testing::TestBench tb;
    choose(tb, data.file("a.txt"), 2);
    EXPECT_EQ(tb.fakes.files.asked.back().initial_dir, home.path().string());
}

// A flag is set beforehand so that clearing it can be seen. The cancelled dialog gives the bare
// rejection text, hence the exact comparison; a file that cannot be opened gives the system's
// reason instead.
TEST(DataFileSelection, CancelAndUnopenableFilesAreRejectedWithAllFlagsCleared) {
    testing::TestBench tb;
    tb.wb.input.flags.cap_file = true;
    tb.wb.input.select_data_file_selection = 11;
    select_data_file_actual(tb.wb);  // no choice scripted: cancelled
    EXPECT_TRUE(shown(tb, incompatible_file_message));
    EXPECT_TRUE(set_layout_flags(tb.wb.input.flags).empty());

    // One message saying both: the file is refused, and why.
    testing::TestBench tb2;
    choose(tb2, "/nonexistent/folder/f.txt", 2);
    ASSERT_EQ(tb2.fakes.prompts.shown.size(), 1u);
    EXPECT_EQ(tb2.fakes.prompts.last_text(), "Unable to open file /nonexistent/folder/f.txt (No such file or directory).");
    EXPECT_EQ(tb2.wb.controls.text("textBox4"), "0");
}

// A file that must be refused. The message holds just the words that tell this reason from the
// others, or the file's name where that is what matters.
struct BadCase {
    const char* name;
    int entry;
    const char* file_name;
    std::vector<std::uint8_t> bytes;
    const char* message;  // a text the user sees (a part of it)
};

std::vector<std::uint8_t> logger_bytes(fixtures::FixtureOptions options) { return fixtures::make_logger_fixture(options).bytes; }

// Each case damages one thing in an otherwise plausible file, so that the refusal comes from the
// intended check. The same bench then loads a good file's header, which fails if flags, counts or
// buttons were left over from the refused one.
TEST(DataFileSelection, BadFilesGiveAMessageAndLeaveTheProgramReady) {
    fixtures::FixtureOptions swl;
    std::vector<std::uint8_t> header_only = logger_bytes(swl);
    header_only.resize(1024);
    std::vector<std::uint8_t> unknown_code = header_only;
    std::memcpy(unknown_code.data(), "       ", 7);
    // The structure code sits at byte 494 of the second 512-byte sector. The filler added next
    // gives the file sectors after its header, so it is not refused for ending there.
    std::memcpy(unknown_code.data() + 512 + 494, "XYZ", 3);
    unknown_code.resize(8192, 0x77);
    // A structure code of control and stray high bytes: named in the message, escaped.
    std::vector<std::uint8_t> binary_code = unknown_code;
    binary_code[512 + 494] = 0x01;
    binary_code[512 + 495] = 0x9F;
    binary_code[512 + 496] = 0x07;
    std::vector<std::uint8_t> dud = logger_bytes(swl);
    // Clears two bytes in each sector after the two header sectors; the header stays valid, so the
    // message must be about the data.
    for (std::size_t s = 1024; s < dud.size(); s += 512) dud[s + 10] = dud[s + 11] = 0;
    std::vector<std::uint8_t> garbage(9000);
    // A fixed formula instead of random numbers gives the same bytes on each run.
    for (std::size_t k = 0; k < garbage.size(); ++k) garbage[k] = static_cast<std::uint8_t>((k * 7919) >> 3);
    std::vector<std::uint8_t> huge_raw{'R', 'S'};
    // The largest 32-bit count in a file of 200 bytes. At 72 bytes a sample the needed size does
    // not fit in 32 bits, so the comparison with the file's length must be made in a wider type.
    put32(huge_raw, 0x7FFFFFFF);
    huge_raw.resize(200, 0);
    std::vector<std::uint8_t> negative_raw{'R', 'V'};
    put32(negative_raw, -5);
    std::vector<std::uint8_t> odd_raw{'R', 'Q'};
    put32(odd_raw, 1);
    // One byte of the four-byte count, so the file ends inside its header.
    std::vector<std::uint8_t> short_raw{'R', 'M', 1};
    std::vector<std::uint8_t> vekt_new = vekt_file(11, 1, 1);
    std::vector<std::uint8_t> vekt_big = vekt_file(5, 2, 2);
    // Bytes 4 to 7 are the sample count, low byte first: FF FF FF 0F is 268435455 samples, where
    // the file holds 2.
    vekt_big[4] = 0xFF;
    vekt_big[5] = 0xFF;
    vekt_big[6] = 0xFF;
    vekt_big[7] = 0x0F;
    std::vector<std::uint8_t> vekt_cut = vekt_file(5, 10, 3);
    // Ten samples of three channels take 240 bytes of values; dropping 20 ends the file in the
    // middle of a value.
    vekt_cut.resize(vekt_cut.size() - 20);
    std::vector<std::uint8_t> las_big = las_file();
    // The top byte stays 0, so the count becomes 16777215 points and remains positive; it is
    // refused for exceeding the file.
    las_big[0] = 0xFF;
    las_big[1] = 0xFF;
    las_big[2] = 0xFF;
    std::vector<std::uint8_t> las_grid = las_file();
    // A grid size of 65535 on a side, whose square overflows a signed 32-bit number.
    las_grid[4] = 0xFF;
    las_grid[5] = 0xFF;
    std::vector<std::uint8_t> las_counts = las_file();
    // Turns the first cell count from 2 into 9: the cells now add up to 11 against 4 points.
    las_counts[8] = 9;
    std::vector<std::uint8_t> tiny(100, 0x39);
    fixtures::FixtureOptions orv;
    orv.layout = fixtures::FixtureLayout::ORV;
    std::vector<std::uint8_t> orv_header_only = logger_bytes(orv);
    orv_header_only.resize(256);

    const std::vector<BadCase> cases = {
        {"empty", 2, "e.txt", {}, "too short"},
        {"two header sectors only", 2, "h.txt", header_only, incompatible_file_message},
        {"unknown structure code", 2, "u.txt", unknown_code, "no logger layout"},
        {"structure code of binary bytes", 2, "b.txt", binary_code, "(structure code \"\\x01\\x9F\\x07\")"},
        {"garbage", 2, "g.txt", garbage, incompatible_file_message},
        {"empty markers", 2, "d.txt", dud, no_qm_data_message},
        {"converted file larger than its bytes", 3, "r.raw", huge_raw, "2147483647 samples"},
        {"converted file with a negative count", 3, "n.raw", negative_raw, "-5 samples"},
        {"converted file of an unknown variant", 3, "q.raw", odd_raw, "unknown variant"},
        {"converted file cut in its header", 3, "s.raw", short_raw, "s.raw"},
        {"vekt of a newer version", 14, "v.vekt", vekt_new, "latest version of VEKT"},
        {"vekt with a count beyond the file", 14, "b.vekt", vekt_big, "b.vekt"},
        {"vekt cut short", 14, "c.vekt", vekt_cut, "shorter than its header"},
        {"LAS with more points than bytes", 16, "p.ldat", las_big, "points"},
        {"LAS with an impossible grid", 16, "g.ldat", las_grid, "grid size"},
        {"LAS whose cells do not add up", 16, "c.ldat", las_counts, "do not add up"},
        {"orvena shorter than its header", 15, "t.orv", tiny, "too short"},
        {"orvena header only", 15, "o.orv", orv_header_only, incompatible_file_message},
        {"KSA shorter than its header", 17, "t.ksa", tiny, "too short"},
        {"CAP shorter than a sector", 11, "t.cap", tiny, incompatible_file_message},
    };
    testing::TempDir dir;
    fixtures::FixtureOptions good;
    const auto fx = fixtures::make_logger_fixture(good);
    fx.write(dir.file("good.txt"));
    for (const BadCase& k : cases) {
        SCOPED_TRACE(k.name);
        write_bytes(dir.file(k.file_name), k.bytes);
        testing::TestBench tb;
        choose(tb, dir.file(k.file_name), k.entry);
        // Exactly one message, and nothing of the file's bytes unescaped in it.
        ASSERT_EQ(tb.fakes.prompts.shown.size(), 1u);
        EXPECT_TRUE(shown_containing(tb, k.message)) << tb.fakes.prompts.last_text();
        // Read as unsigned char so that a raw byte above 0x7F counts as a large value rather than
        // a negative one. Line feeds and printable ASCII pass; a carriage return would not.
        for (unsigned char ch : tb.fakes.prompts.last_text())
            EXPECT_TRUE(ch == '\n' || (ch >= 0x20 && ch < 0x7F)) << static_cast<int>(ch);
        EXPECT_EQ(tb.wb.controls.text("textBox4"), "0");
        EXPECT_TRUE(set_layout_flags(tb.wb.input.flags).empty());
        EXPECT_FALSE(tb.wb.controls.enabled("convertnow"));
        // Ready for the next file.
        choose(tb, dir.file("good.txt"), 2);
        // The expected number comes from the fixture, so it follows any change to the fixture's
        // defaults.
        EXPECT_EQ(tb.wb.controls.text("textBox4"), std::to_string(fx.header_samples));
    }
}

// Four whole units are followed by 300 stray bytes and no end unit. SWL must give 4 * 54 = 216;
// rounding the cut unit up would give 270.
TEST(DataFileSelection, TruncatedFilesCountOnlyWholeUnits) {
    struct Case {
        fixtures::FixtureLayout layout;
        std::int64_t expected;
    };
    for (const Case& c : {Case{fixtures::FixtureLayout::SWL, 4 * 54}, Case{fixtures::FixtureLayout::CAP, 4 * 40},
                          Case{fixtures::FixtureLayout::TRB, 4 * 43}}) {
        fixtures::FixtureOptions options;
        options.layout = c.layout;
        options.end_unit = false;
        options.trailing_bytes = 300;  // a unit cut off in the middle
        const auto fx = fixtures::make_logger_fixture(options);
        testing::TempDir dir;
        const std::string path = dir.file("cut" + fx.extension);
        fx.write(path);
        testing::TestBench tb;
        // The CAP fixture needs its own dialog entry; the other two layouts go through the txt
        // entry.
        choose(tb, path, fx.extension == ".cap" ? 11 : 2);
        EXPECT_EQ(tb.wb.controls.text("textBox4"), std::to_string(c.expected)) << fx.extension;
    }
}

TEST(DataFileSelection, LoggingParametersViewerTogglesAndStaysInsideTheHeader) {
    fixtures::FixtureOptions options;
    auto fx = fixtures::make_logger_fixture(options);
    // With no zero byte to end the string, a reader that looks for one would run on into the
    // second sector. That sector is left as the fixture made it, so the special characters can
    // still be described.
    std::memset(fx.bytes.data(), 'A', 512);  // a first sector without any zero byte
    std::memcpy(fx.bytes.data(), "AMTP", 4);
    testing::TempDir dir;
    fx.write(dir.file("v.txt"));
    testing::TestBench tb;
    choose(tb, dir.file("v.txt"), 2);
    // The caption of 16 characters plus exactly one sector of 512.
    EXPECT_EQ(tb.wb.input.command_string_actual.size(), std::string("Command string: ").size() + 512);
    EXPECT_EQ(tb.wb.input.command_string_actual_special,
              "Special characters: SWL\r\nAccelerometer, Magnetometer, Temperature, Pressure at 40:13:4:4 sampling "
              "ratio\r\nBMP180 Bosch pressure sensor, LSM303DLHC Acc/Mag");
    ControlModel& c = tb.wb.controls;
    // The first click shows the box and fills it with both strings joined by a line break; the
    // second hides it and restores the caption. The text has to be read between the two clicks.
    c.table().at("view_command_string_button").on_click(tb.wb);
    EXPECT_EQ(c.text("view_command_string_button"), "Close command string viewer");
    EXPECT_TRUE(c.visible("view_command_string_tb"));
    EXPECT_EQ(c.text("view_command_string_tb"),
              tb.wb.input.command_string_actual + "\r\n" + tb.wb.input.command_string_actual_special);
    c.table().at("view_command_string_button").on_click(tb.wb);
    EXPECT_EQ(c.text("view_command_string_button"), "View command string");
    EXPECT_FALSE(c.visible("view_command_string_tb"));
}

// The answer is queued by hand instead of through choose, because the button starts the selection
// itself; index 1 is entry 2. Both buttons only leave requests here: the test checks the flags
// without running the loop that would act on them.
TEST(DataFileSelection, QuickSelectRequestsTheLoadAndLoadNewFileEndsTheLoop) {
    fixtures::FixtureOptions options;
    const auto fx = fixtures::make_logger_fixture(options);
    testing::TempDir dir;
    fx.write(dir.file("q.txt"));
    testing::TestBench tb;
    tb.fakes.files.choices.push_back({true, dir.file("q.txt"), 1});
    tb.wb.controls.table().at("quick_select_file_to_convert_button").on_click(tb.wb);
    EXPECT_TRUE(tb.wb.input.quick_load);
    EXPECT_TRUE(tb.wb.input.load_requested);
    tb.wb.controls.table().at("reset_load_file_button").on_click(tb.wb);
    EXPECT_TRUE(tb.wb.shell.exit_main_loop);
}

}  // namespace
}  // namespace vekt
