/*
 * Runs save() on a bench with fake services and compares the table files it leaves in a temporary
 * folder, byte for byte where the format matters. The ticked boxes and SaveInputs pick columns and
 * range, the channel store gives the samples, and save() writes the file, marks the written
 * samples in channel 46 and raises the split counter. That counter is part of the next file's
 * name, so tests that save several times depend on the order of their saves. TableWriter is also
 * tested directly, for number formats and for its use of the system's cache, and one test goes
 * from a loaded logger file through the save button.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/export/save.h"
#include "app/export/save_choice_controls.h"
#include "export/save_choices.h"
#include "export/table_writer.h"
#include "fixtures/logger_writer.h"
#include "support/sector_load.h"
#include "support/test_support.h"

namespace vekt {
namespace {

using testing::TempDir;
using testing::TestBench;

// Opened in binary so that CR LF reaches the checks unchanged. A missing file reads as an empty
// string, the same as an empty one.
std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The CR LF at the end of the text adds no empty line, so a header and three rows give 4. Text
// after the last CR LF is kept as a line of its own, and a lone LF does not split.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::size_t p = 0;
    while (p < text.size()) {
        std::size_t e = text.find("\r\n", p);
        if (e == std::string::npos) {
            out.push_back(text.substr(p));
            break;
        }
        out.push_back(text.substr(p, e - p));
        p = e + 2;
    }
    return out;
}

// A split of n samples on 13 Nov 2024 from 12:23:34.567 at 1 kHz, with simple channel values.
void fill_split(Workbench& wb, int n) {
    // The channels read here hold 4096 to the unit: 2048 / 4096 = 0.5. Channel 2 rises by one unit
    // a row, which lets a test tell the rows apart.
    wb.store.allocate(n);
    wb.store.target_events = n;
    for (int i = 0; i < n; ++i) {
        wb.store.at(0, i) = 2048;       // 0.5 g
        wb.store.at(1, i) = -1024;      // -0.25 g
        wb.store.at(2, i) = 4096 * (i + 1);
        wb.store.at(9, i) = 1024;       // VeDBA 0.25
        // Day, month, year, hour, minute, second and millisecond, in that order. They are equal in
        // all rows, so each prints 13/11/2024 12:23:34.567.
        wb.store.at(17, i) = 13;
        wb.store.at(58, i) = 11;
        wb.store.at(59, i) = 2024;
        wb.store.at(12, i) = 12;
        wb.store.at(11, i) = 23;
        wb.store.at(10, i) = 34;
        wb.store.at(40, i) = 567;
    }
}

// Clears the column choices alone. Options outside save_choices(), such as save_omit_headers_cb,
// keep their state, so a test may set them before or after this call.
void choose_only(Workbench& wb, std::initializer_list<const char*> boxes) {
    for (const SaveChoice& c : save_choices()) wb.controls.set_checked(c.box, false);
    for (const char* b : boxes) wb.controls.set_checked(b, true);
}

// A bench with a three-sample split, the file name "out" and a fresh folder. `wb` refers into `t`,
// so `t` has to be declared first.
struct ExportFixture : ::testing::Test {
    TestBench t;
    TempDir dir;
    SaveInputs in;
    Workbench& wb = t.wb;
    void SetUp() override {
        in.working_folder = dir.path().string();
        wb.controls.set_text("split_filename", "out");
        fill_split(wb, 3);
    }
    // For tests that save once and don't care about the name. It uses EXPECT because a fatal
    // assertion cannot stand in a function that returns a value; with no file it returns an empty
    // path, which then reads as no lines.
    std::string only_file() {
        std::vector<std::string> names;
        for (auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().string());
        EXPECT_EQ(names.size(), 1u);
        return names.empty() ? std::string() : names[0];
    }
};

TEST(TableWriter, NumberStateFollowsStreamRules) {
    // Without `fixed` the precision counts significant digits, with it the digits after the point:
    // 123.456789 at 8 gives 123.45679, while 1.5 fixed at 4 gives 1.5000. Precision 0 without
    // `fixed` counts as 1, and trailing zeros are dropped.
    struct Case {
        double v;
        bool fixed;
        int precision;
        const char* text;
    };
    const Case cases[] = {
        {0.5, false, 6, "0.5"},          {1234567.0, false, 6, "1.23457e+06"}, {0.0, false, 6, "0"},
        {-0.25, true, 6, "-0.250000"},   {1.5, true, 4, "1.5000"},             {123.456789, false, 8, "123.45679"},
        {2.0, false, 0, "2"},            {0.1, true, 16, "0.1000000000000000"}, {1e-5, false, 6, "1e-05"},
    };
    for (const Case& c : cases) EXPECT_EQ(TableWriter::format_real(c.v, c.fixed, c.precision), c.text) << c.v;
}

// Pages of `path` in the system's cache (the file mapped, nothing read).
std::size_t cached_pages(const std::string& path) {
    // Mapping a file loads none of its pages, so the count does not disturb what it measures. A
    // file that can't be opened or mapped also gives 0, so a zero alone does not prove that the
    // pages have left.
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return 0;
    const auto size = static_cast<std::size_t>(std::filesystem::file_size(path));
    // A mapping of length zero is an error, so an empty file goes straight to the failure value.
    // The mapping stays valid after the descriptor is closed.
    void* map = size > 0 ? ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0) : MAP_FAILED;
    ::close(fd);
    if (map == MAP_FAILED) return 0;
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // One byte for each page, with the last partial page rounded up: 5000 bytes in pages of 4096
    // need (5000 + 4095) / 4096 = 2.
    std::vector<unsigned char> in((size + page - 1) / page);
    std::size_t n = 0;
    // The lowest bit of each byte says whether the page is in memory; the other bits are reserved
    // and have to be masked off.
    if (::mincore(map, size, in.data()) == 0)
        for (unsigned char r : in) n += r & 1;
    ::munmap(map, size);
    return n;
}

// Rows "k<TAB>k*k<TAB>" + CR LF for k = 0 .. rows-1, written through `w` and as the test's own text.
std::string write_square_rows(TableWriter& w, std::int64_t rows) {
    // Built apart from the writer, so a fault in its number or line code can't hide in the
    // expected text. For k = 3 the row is "3", tab, "9", tab, CR LF. The squares go past 32 bits
    // in the longest table, hence the 64-bit counter.
    std::string own;
    for (std::int64_t k = 0; k < rows; ++k) {
        w.cell_int(k);
        w.cell_int(k * k);
        w.end_line();
        own += std::to_string(k) + "\t" + std::to_string(k * k) + "\t\r\n";
    }
    return own;
}

// The tables of a run over the whole file are streamed: each holds exactly its rows, and once
// on the disk its pages leave the system's cache when later tables close, the last ones when the
// run lets go of them. A table written as usual stays cached.
TEST(TableWriter, StreamedTablesHoldTheirRowsAndLeaveTheCacheOnceOnDisk) {
    TempDir d;
    struct statfs fs {};
    // In tmpfs the cached pages are the file itself, so they can't be dropped.
    if (::statfs(d.path().c_str(), &fs) == 0 && fs.f_type == TMPFS_MAGIC) GTEST_SKIP() << "a folder in memory has no disk to leave for";
    {
        // A filesystem that keeps written pages whatever it is told has nothing to show here.
        const std::string probe = d.file("probe.txt");
        // The temporary stream closes at the end of this statement, which hands the text to the
        // system before the sync. The sync in turn has to come before the advice below, because
        // pages not yet written to the disk are not dropped.
        std::ofstream(probe) << std::string(1 << 20, 'x');
        ::sync();
        const int fd = ::open(probe.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
        if (cached_pages(probe) > 0) GTEST_SKIP() << "this filesystem keeps its cached pages";
    }
    const std::string first = d.file("first.txt"), second = d.file("second.txt"), plain = d.file("plain.txt");
    std::string own_first, own_second, own_plain;
    {
        TableWriter w;
        // The second argument makes the table a streamed one; the plain table further down is
        // opened without it.
        ASSERT_TRUE(w.open(first, true));
        own_first = write_square_rows(w, 600'000);  // past a stretch handed to the disk on the way
        ASSERT_TRUE(w.close());
    }
    ::sync();
    {
        // Closing this table is what releases the first one. The sync just before makes sure that
        // the first is wholly on the disk by then.
        TableWriter w;
        ASSERT_TRUE(w.open(second, true));
        own_second = write_square_rows(w, 1000);
        ASSERT_TRUE(w.close());
    }
    {
        TableWriter w;
        ASSERT_TRUE(w.open(plain));
        own_plain = write_square_rows(w, 200'000);
        ASSERT_TRUE(w.close());
    }
    // Confirms that the first table is longer than 8 MiB, so the case of a long table is really
    // tested.
    EXPECT_GT(own_first.size(), 8u << 20);
    EXPECT_EQ(cached_pages(first), 0u) << "the first table, on the disk, left the cache when the second closed";
    ::sync();
    // The second table is on the disk after the sync, yet stays cached until
    // release_streamed_tables(), since no later streamed table has closed.
    EXPECT_GT(cached_pages(second), 0u) << "the run still holds the second table";
    release_streamed_tables();
    EXPECT_EQ(cached_pages(second), 0u);
    EXPECT_GT(cached_pages(plain), 0u);
    // Reading a file brings its pages back into the cache, so the contents are compared after the
    // last cache count. The two long tables are compared as a plain truth value, which keeps
    // megabytes of text out of a failure message.
    EXPECT_TRUE(slurp(first) == own_first);
    EXPECT_EQ(slurp(second), own_second);
    EXPECT_TRUE(slurp(plain) == own_plain);
}

TEST_F(ExportFixture, TextHasHeadersColumnsTabsAndFixedNotationInEveryRow) {
    // save_accel_x alone brings all three acceleration columns. The columns come out in the
    // table's own order, whatever the order of this list.
    choose_only(wb, {"save_local_event_number", "save_accel_x", "save_datetime", "save_vedba"});
    ASSERT_EQ(save(wb, in), SaveResult::Written);
    // The name is made of the text box, the split number 1 and the counter, still 0.
    const std::string path = dir.file("out_split#1_0.txt");
    ASSERT_TRUE(std::filesystem::exists(path));
    const std::string text = slurp(path);
    // Every line ends with a tab and CR LF.
    const auto lines = lines_of(text);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Datapoint no.\tAcc_x\tAcc_y\tAcc_z\tDate-Time\tVeDBA\t");
    // The Date-Time column puts every real number of the table in fixed notation, the cells
    // before it in the first row as well.
    EXPECT_EQ(lines[1], "1\t0.500000\t-0.250000\t1.000000\t13/11/2024 12:23:34.567\t0.250000\t");
    EXPECT_EQ(lines[2], "2\t0.500000\t-0.250000\t2.000000\t13/11/2024 12:23:34.567\t0.250000\t");
    EXPECT_EQ(text.substr(text.size() - 3), "\t\r\n");
    // The counter rises after a successful save, so the next one gets a new name.
    EXPECT_EQ(wb.controls.text("split_counter"), "1");
    ASSERT_EQ(t.fakes.tray.balloons.size(), 1u);
    EXPECT_EQ(t.fakes.tray.balloons[0].text, "File(s) created");
    EXPECT_EQ(t.fakes.tray.balloons[0].ms, 3000);
    // The written samples are marked in channel 46.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(wb.store.at(46, i), 255);
}

TEST_F(ExportFixture, GpsPrecisionHoldsForTheGpsCellsOnly) {
    in.gps = true;
    choose_only(wb, {"save_vedba", "save_gps_long_lat_alt", "save_norm_mag"});
    for (int i = 0; i < 3; ++i) {
        wb.store.at(19, i) = i;                    // fix number
        // GPS positions are stored as degrees times 10^7. There is no Date-Time column here, so
        // the 8 digits are significant ones: 12.3456789 becomes 12.345679 and -51.2345678 becomes
        // -51.234568. The altitude is in 4096ths: 40960 / 4096 = 10.
        wb.store.at(79, i) = 123456789;            // 12.3456789 degrees
        wb.store.at(80, i) = -512345678;
        wb.store.at(81, i) = 4096 * 10;
        wb.store.at(73, i) = 1024;
    }
    ASSERT_EQ(save(wb, in), SaveResult::Written);
    const auto lines = lines_of(slurp(only_file()));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0],
              "VeDBA\tGPS fix present\tGPS fix number cont\tGPS Longitude\tGPS Latitude\tGPS Altitude\t"
              "GPS velocity m/s\tGPS ground speed m/s\tNorm Mag X\tNorm Mag Y\tNorm Mag Z\t");
    // gps_full_sync_gps_number was never allocated: 0.
    EXPECT_EQ(lines[1], "0.25\t0\t0\t12.345679\t-51.234568\t10\t0\t0\t0.25\t0\t0\t");
    EXPECT_EQ(lines[2], "0.25\t1\t0\t12.345679\t-51.234568\t10\t0\t0\t0.25\t0\t0\t");
}

TEST_F(ExportFixture, SingleInstanceModeWritesNaOutsideTheFixSecond) {
    fill_split(wb, 4);
    in.gps = true;
    in.gps_save_single_instance = true;
    choose_only(wb, {"save_gps_long_lat_alt"});
    // Samples 0, 1 in second 34 (no fix at the first row), samples 2, 3 in second 35 with a fix.
    const int second[] = {34, 34, 35, 35};
    // Row 1 has a fix, but its second began without one, so it gets NA. Row 2 opens second 35 with
    // a fix and gets the position 1, 2, 1; row 3 is in the same second and gets NA again.
    const int fix[] = {0, 4095, 4095, 4095};
    for (int i = 0; i < 4; ++i) {
        wb.store.at(10, i) = second[i];
        wb.store.at(18, i) = fix[i];
        wb.store.at(79, i) = 10000000;
        wb.store.at(80, i) = 20000000;
        wb.store.at(81, i) = 4096;
    }
    ASSERT_EQ(save(wb, in), SaveResult::Written);
    const auto lines = lines_of(slurp(only_file()));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "GPS Longitude\tGPS Latitude\tGPS Altitude\t");
    EXPECT_EQ(lines[1], "NA\tNA\tNA\t");
    EXPECT_EQ(lines[2], "NA\tNA\tNA\t");
    EXPECT_EQ(lines[3], "1\t2\t1\t");
    EXPECT_EQ(lines[4], "NA\tNA\tNA\t");
}

TEST_F(ExportFixture, DefaultColumnsInTableOrder) {
    ASSERT_EQ(save(wb, in), SaveResult::Written);
    const auto lines = lines_of(slurp(only_file()));
    ASSERT_EQ(lines.size(), 4u);
    const std::string& h = lines[0];
    const char* in_order[] = {"Counter\tTotal Datapoint no.\tDatapoint no.\tFilename\tAcc_x\t",
                              "\tMag_z\tTemp C\tPressure hbar\tGyro X D/s\t",
                              "\tDate-Time\tDate\tDD\tMM\tYY\tTime hh:mm:ss\tTime hh:mm:ss.ddd\tTotal secs\t",
                              "\tBattery V\tAcc_x sm\t",
                              "\tSmth Press\tAltitude smth\t",
                              "\taccz_submean\tNorm Mag X\t",
                              "\tBitwise 1 \tBitwise 2 \t",
                              "\tCumulative heading\tDR Long\tDR Lat\tDR Alt\t"};
    // Each search starts where the piece before was found, which fixes the order of the pieces
    // without naming the columns between them.
    std::size_t pos = 0;
    for (const char* piece : in_order) {
        std::size_t at = h.find(piece, pos);
        ASSERT_NE(at, std::string::npos) << piece;
        // Set to the start of the piece, not its end: neighbouring pieces may share the tab
        // between them.
        pos = at;
    }
    EXPECT_EQ(h.find("GPS"), std::string::npos);  // no GPS data loaded
    EXPECT_EQ(h.find("Cyto"), std::string::npos);
    // Every row has as many cells as the header.
    auto cells = [](const std::string& l) { return std::count(l.begin(), l.end(), '\t'); };
    // Each cell ends with a tab, so counting tabs counts cells, empty ones included.
    for (std::size_t k = 1; k < lines.size(); ++k) EXPECT_EQ(cells(lines[k]), cells(h));
    // Fixed notation throughout (the table has a Date-Time column): 16 digits for the
    // dead-reckoning cells, 6 for the other real numbers, in the first row as in the others.
    for (std::size_t k = 1; k < lines.size(); ++k) {
        // The two tabs in front are an empty Filename cell followed by Acc_x.
        EXPECT_NE(lines[k].find("\t\t0.500000\t-0.250000\t"), std::string::npos) << k;
        EXPECT_NE(lines[k].find("\t0.0000000000000000\t0.0000000000000000\t0.0000000000000000\t"), std::string::npos) << k;
        // The 16 digits of the dead-reckoning cells must not carry over to the other real numbers
        // of the table.
        EXPECT_EQ(lines[k].find("\t0.5000000000000000\t"), std::string::npos) << k;
    }
}

TEST_F(ExportFixture, BasicColumnsOnlyWithoutExtendedAndNoHeaderWhenOmitted) {
    wb.controls.set_checked("save_extended_cb", false);
    wb.controls.set_checked("save_omit_headers_cb", true);
    // save_vedba is ticked, yet its column is missing from the row below: with save_extended_cb
    // off, only the basic columns are written. Three lines for three samples show that the header
    // is gone too.
    choose_only(wb, {"save_local_event_number", "save_vedba", "save_battery"});
    wb.store.at(38, 0) = 4096;
    ASSERT_EQ(save(wb, in), SaveResult::Written);
    const auto lines = lines_of(slurp(only_file()));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "1\t6.6\t");
}

TEST_F(ExportFixture, RangeTable) {
    // `max` is the first sample not written. With R = 60 the window ends at 61, so sample 60 is
    // included. The white lines count from L: 10 + 5 = 15 and 10 + 30 = 40, so the range is 15 ..
    // 41. Undersampling by 4 ends earlier: 100 - 4 = 96, 60 - 4 = 56, 40 - 4 = 36.
    struct Case {
        bool under, half;
        const char* box;
        std::int64_t step, min, max;
    };
    // T = 100, window L = 10 .. R = 60, white lines at 30 and 5 (from L), r = 4.
    const Case cases[] = {
        {true, false, "save_split_cb", 4, 0, 96},        {true, false, "extremes_cb", 4, 10, 56},
        {true, false, "save_between_white_lines_cb", 4, 15, 36},
        {false, false, "save_split_cb", 1, 0, 100},      {false, false, "extremes_cb", 1, 10, 61},
        {false, false, "save_between_white_lines_cb", 1, 15, 41},
        {false, true, "save_split_cb", 2, 0, 100},       {false, true, "extremes_cb", 2, 10, 61},
        {false, true, "save_between_white_lines_cb", 2, 15, 41},
    };
    for (const Case& c : cases) {
        // A new bench and folder for each case, so no counter, file or range is left over from the
        // case before.
        TestBench b;
        TempDir d;
        fill_split(b.wb, 100);
        SaveInputs si;
        si.working_folder = d.path().string();
        si.Left_extreme_value = 10;
        si.Right_extreme_value = 60;
        si.values_slider_value = 30;
        si.values2_slider_value = 5;
        si.half_sample_export = c.half;
        // Cleared first and then perhaps ticked again by the next line, so that exactly one range
        // box is on. With more than one, the whole split would be written.
        b.wb.controls.set_checked("save_split_cb", false);
        b.wb.controls.set_checked(c.box, true);
        b.wb.mirrors.extremes_cb_value = std::string(c.box) == "extremes_cb";
        b.wb.controls.set_checked("save_undersample_cb", c.under);
        choose_only(b.wb, {"save_local_event_number"});
        ASSERT_EQ(save(b.wb, si), SaveResult::Written) << c.box;
        EXPECT_EQ(b.wb.exporting.stepping_value, c.step) << c.box << c.under << c.half;
        EXPECT_EQ(b.wb.exporting.min_value, c.min) << c.box << c.under << c.half;
        EXPECT_EQ(b.wb.exporting.max_value, c.max) << c.box << c.under << c.half;
    }
}

TEST_F(ExportFixture, RangeIsClampedAndNotStaleWithoutASingleBox) {
    fill_split(wb, 10);
    choose_only(wb, {"save_local_event_number"});
    // Two boxes ticked and a stale range far outside the split: the whole split is written.
    wb.controls.set_checked("save_between_white_lines_cb", true);
    // Left as if by an earlier save, without range_set_by_caller: save() has to replace them with
    // 0 .. 10.
    wb.exporting.min_value = 500;
    wb.exporting.max_value = 900;
    ASSERT_EQ(save(wb, in), SaveResult::Written);
    EXPECT_EQ(wb.exporting.min_value, 0);
    EXPECT_EQ(wb.exporting.max_value, 10);
    // A caller's own range is used once, clamped to the split.
    wb.controls.set_text("split_counter", "7");
    wb.exporting.min_value = 4;
    wb.exporting.max_value = 900;
    // This flag is what makes save() keep the given range. The end 900 is cut to the split's 10
    // samples, so samples 4 .. 9 give 6 rows, and the flag is cleared so that the next save uses
    // the boxes again.
    wb.exporting.range_set_by_caller = true;
    ASSERT_EQ(save(wb, in), SaveResult::Written);
    EXPECT_EQ(wb.exporting.rows_written, 6);
    EXPECT_FALSE(wb.exporting.range_set_by_caller);
}

TEST_F(ExportFixture, EmptyAndInvertedRanges) {
    choose_only(wb, {"save_local_event_number"});
    wb.controls.set_checked("save_split_cb", false);
    wb.controls.set_checked("save_between_white_lines_cb", true);
    in.values_slider_value = 2;
    in.values2_slider_value = 2;
    wb.controls.set_checked("save_undersample_cb", true);  // range 2 .. 2 + 1 - 4 = -1: inverted
    // An end below the start is refused before anything is created: no file, no rise of the
    // counter, one message.
    EXPECT_EQ(save(wb, in), SaveResult::EmptyRange);
    EXPECT_EQ(t.fakes.prompts.last_text(), "Please make a white lines selection or zoom out...");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    EXPECT_EQ(wb.controls.text("split_counter"), "0");

    // min == max: the header line only, and the counter rises.
    wb.controls.set_checked("save_undersample_cb", false);
    wb.controls.set_checked("save_between_white_lines_cb", false);
    wb.controls.set_checked("save_split_cb", true);
    // A split without samples gives the range 0 .. 0, which counts as a valid save, unlike the
    // inverted range above.
    fill_split(wb, 0);
    ASSERT_EQ(save(wb, in), SaveResult::Written);
    EXPECT_EQ(slurp(only_file()), "Datapoint no.\t\r\n");
    EXPECT_EQ(wb.controls.text("split_counter"), "1");
}

TEST_F(ExportFixture, OverwriteOnlyAfterYes) {
    choose_only(wb, {"save_local_event_number"});
    const std::string path = dir.file("out_split#1_0.txt");
    // The name that the coming save will use: split 1, counter 0. The temporary stream closes at
    // once, so "old" is on the disk before save() looks.
    std::ofstream(path) << "old";
    t.fakes.prompts.answers = {Answer::No};
    EXPECT_EQ(save(wb, in), SaveResult::Declined);
    EXPECT_EQ(slurp(path), "old");
    // Because the counter stays at 0 after a refusal, the second save meets the same file and asks
    // again.
    EXPECT_EQ(wb.controls.text("split_counter"), "0");
    EXPECT_TRUE(t.fakes.tray.balloons.empty());
    ASSERT_EQ(t.fakes.prompts.shown.size(), 1u);
    EXPECT_EQ(t.fakes.prompts.shown[0].text, "Overwrite existing file? out_split#1_0.txt");
    EXPECT_EQ(t.fakes.prompts.shown[0].caption, "Overwrite?");
    EXPECT_EQ(t.fakes.prompts.shown[0].icon, MessageIcon::Question);

    t.fakes.prompts.answers = {Answer::Yes};
    EXPECT_EQ(save(wb, in), SaveResult::Written);
    EXPECT_EQ(lines_of(slurp(path))[0], "Datapoint no.\t");
    EXPECT_EQ(wb.controls.text("split_counter"), "1");
}

TEST_F(ExportFixture, CreationFailureIsReportedAsFailure) {
    choose_only(wb, {"save_local_event_number"});
    in.working_folder = dir.file("missing/folder");
    // Asks for a multisession row as well, so the unchanged multi_counter at the end means
    // something.
    in.multi_header = true;
    EXPECT_EQ(save(wb, in), SaveResult::Failed);
    // The message names the file and the system's reason.
    const std::string said = t.fakes.prompts.last_text();
    // rfind from position 0 finds the text at the very start or not at all, so this checks a
    // prefix. The file name that follows is left open.
    EXPECT_EQ(said.rfind("File creation error: " + dir.file("missing/folder") + "/", 0), 0u) << said;
    EXPECT_TRUE(said.ends_with(" could not be written (No such file or directory).")) << said;
    EXPECT_EQ(wb.controls.text("split_counter"), "0");
    EXPECT_TRUE(t.fakes.tray.balloons.empty());
    // No multisession row: the master table's count did not move.
    EXPECT_EQ(wb.exporting.multi_counter, 0);
}

TEST_F(ExportFixture, NamesFromTextBoxesStayInsideTheFolderAndCellsStayIntact) {
    choose_only(wb, {"save_file_name", "save_local_event_number"});
    // Separators and dots in the name or the counter must not lead out of the working folder: the
    // file has to lie directly in it.
    wb.controls.set_text("split_filename", "../../evil/name");
    wb.controls.set_text("split_counter", "..");
    // Each tab, CR and LF becomes one space, so CR LF turns into two. Left as they are, they would
    // break the row into extra cells and lines.
    wb.controls.set_text("save_file_name_tb", "a\tb\r\nc");
    ASSERT_EQ(save(wb, in), SaveResult::Written);
    const std::string f = only_file();
    EXPECT_EQ(std::filesystem::path(f).parent_path(), dir.path());
    const auto lines = lines_of(slurp(f));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "1\ta b  c\t");
    // An unparsable counter counts as 50 and then rises.
    EXPECT_EQ(wb.controls.text("split_counter"), "51");
}

TEST_F(ExportFixture, LongFolderNamesAreKept) {
    choose_only(wb, {"save_local_event_number"});
    std::filesystem::path deep = dir.path();
    while (deep.string().size() < 260) deep /= std::string(40, 'd');
    // The whole path is past 260 characters, while each folder added has a name of only 40.
    std::filesystem::create_directories(deep);
    in.working_folder = deep.string();
    ASSERT_EQ(save(wb, in), SaveResult::Written);
    EXPECT_TRUE(std::filesystem::exists(deep / "out_split#1_0.txt"));
}

TEST_F(ExportFixture, ThinningAndMarkedOnlyFilter) {
    fill_split(wb, 10);
    choose_only(wb, {"save_local_event_number"});
    // r = 1 at 20 Hz: u = 2, every second sample from the 2nd.
    wb.controls.set_checked("save_undersample_cb", true);
    wb.mirrors.data_resolution_value = 1;
    in.sampling_freq = 20;
    ASSERT_EQ(save(wb, in), SaveResult::Written);
    // An undersampled save has its own name form, but uses and raises the same counter; the next
    // save therefore ends in _1.
    auto lines = lines_of(slurp(dir.file("out_split#1__undersampled_split#1_0.txt")));
    // Undersampling cuts r = 1 sample off the end: samples 0..8, rows 2, 4, 6, 8.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1], "2\t");
    EXPECT_EQ(lines[4], "8\t");

    wb.controls.set_checked("save_undersample_cb", false);
    wb.controls.set_checked("save_expression_builder_marked_events_cb", true);
    // A mark in either channel 87 or channel 86 is enough. Samples 3 and 7 are numbered from 1 in
    // the table: 4 and 8.
    wb.store.at(87, 3) = 1;
    wb.store.at(86, 7) = 1;
    // The first save has already set 255 for the samples it wrote. Clearing them lets the checks
    // below see that the filtered save marks sample 3 and leaves sample 4 alone.
    for (int i = 0; i < 10; ++i) wb.store.at(46, i) = 0;
    ASSERT_EQ(save(wb, in), SaveResult::Written);
    lines = lines_of(slurp(dir.file("out_split#1_1.txt")));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "4\t");
    EXPECT_EQ(lines[2], "8\t");
    EXPECT_EQ(wb.store.at(46, 3), 255);
    EXPECT_EQ(wb.store.at(46, 4), 0);
}

TEST_F(ExportFixture, CallerDrivenExports) {
    fill_split(wb, 10);
    choose_only(wb, {"save_local_event_number", "save_total_event_number"});
    in.events_per_file = 10;
    in.initial_events_per_file = 10;
    in.split_number = 2;  // split 2 starts at whole-file sample 5

    // Event range: whole-file samples 7 .. 9 (the stop sample excluded) of split 2.
    wb.exporting.save_specific_events = true;
    wb.exporting.save_specific_events_start_split = 2;
    wb.exporting.save_specific_events_stop_split = 2;
    // These count over the whole file. Sample 7 is sample 7 - 5 = 2 of the split; both columns
    // count from 1, so the row reads 8 and 3. The stop 9 is left out, which leaves two rows.
    wb.exporting.save_total_event_start = 7;
    wb.exporting.save_total_event_stop = 9;
    ASSERT_EQ(save(wb, in), SaveResult::Written);
    auto lines = lines_of(slurp(dir.file("out_split#2_0.txt")));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Total Datapoint no.\tDatapoint no.\t");
    EXPECT_EQ(lines[1], "8\t3\t");
    EXPECT_EQ(lines[2], "9\t4\t");
    // save() clears this flag itself. The flags of the two exports that follow are switched off by
    // the test, or they would filter the later saves too.
    EXPECT_FALSE(wb.exporting.save_specific_events);

    // In-between export: only samples outside every bookmark.
    std::vector<std::uint8_t> inside(10, 0);
    // Samples 8 and 9 stay outside. The first of them is number 5 + 8 + 1 = 14 in the file and 9
    // in the split.
    for (int i = 0; i < 8; ++i) inside[static_cast<std::size_t>(i)] = 1;
    in.bookmark_mark_bookmarked_data = inside;
    wb.exporting.export_non_bm_data = true;
    ASSERT_EQ(save(wb, in), SaveResult::Written);
    lines = lines_of(slurp(dir.file("out_split#2_1.txt")));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "14\t9\t");
    wb.exporting.export_non_bm_data = false;

    // Dead-reckoning run: samples without a position are passed over.
    std::vector<double> dr(40, 0.0);
    for (int i = 0; i < 10; ++i)
        if (i != 4) dr[static_cast<std::size_t>(4 * i)] = 999.0;
    in.new_3d_dr_array_export = dr;
    wb.exporting.dr_continuous_calc_export_to_split_x_running = true;
    ASSERT_EQ(save(wb, in), SaveResult::Written);
    lines = lines_of(slurp(dir.file("out_split#2_2.txt")));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "10\t5\t");
    wb.exporting.dr_continuous_calc_export_to_split_x_running = false;

    // Export by days: the file is named after the first sample's date and o sums the days before.
    wb.exporting.load_and_split_by_day_max_events = true;
    // For split 2 the days before give 100 and the length array adds 20, so the first row is 120 +
    // 1 = 121. The range is the whole split again: a header and 10 rows.
    in.load_and_split_by_day_max_events_array = {100, 50};
    in.load_and_split_by_day_length_array = {0, 20, 30};
    ASSERT_EQ(save(wb, in), SaveResult::Written);
    lines = lines_of(slurp(dir.file("out_split#2_Dated_13_11_2024_Suffix_3.txt")));
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[1], "121\t1\t");  // o = 100 + 20
}

// The digits after the point of a number written in fixed notation; -1 for any other text.
int decimals_of(const std::string& cell) {
    // Skips one minus sign, then wants digits, a point and nothing but digits: "-51.2346" gives 4.
    // "12", "NA", "1e-05" and an empty cell give -1, and so does "1.5e+06", whose tail holds more
    // than digits. A cell that slipped out of fixed notation is caught this way.
    std::size_t k = cell.size() > 0 && cell[0] == '-' ? 1 : 0;
    const std::size_t int_digits = cell.find_first_not_of("0123456789", k);
    if (int_digits == k || int_digits == std::string::npos || cell[int_digits] != '.') return -1;
    const std::string after = cell.substr(int_digits + 1);
    if (after.empty() || after.find_first_not_of("0123456789") != std::string::npos) return -1;
    return static_cast<int>(after.size());
}

// The tab that ends a line adds no cell, while empty cells inside it are kept, so column numbers
// match those of the header. "a", tab, tab, "b", tab gives three cells.
std::vector<std::string> tab_cells(const std::string& line) {
    std::vector<std::string> out;
    for (std::size_t p = 0; p < line.size();) {
        const std::size_t e = line.find('\t', p);
        out.push_back(line.substr(p, e - p));
        if (e == std::string::npos) break;
        p = e + 1;
    }
    return out;
}

// A logger file chosen through "Select data file" and loaded, then saved with
// "Save data (current split)" and the columns ticked at start. The table holds a Date-Time
// column, so every real number is in fixed notation: each real column read back has, in every
// row, the digits after the point of its format (16 for the dead-reckoning positions, 6 for the
// others; 8 and 4 for GPS positions and velocities, were they in the table).
TEST(SaveDataButton, EveryRealColumnKeepsOneNumberFormatInEveryRow) {
    TempDir dir;
    TestBench b;
    Workbench& wb = b.wb;
    fixtures::FixtureOptions o;
    o.layout = fixtures::FixtureLayout::SWA;
    o.data_units = 40;
    o.keep_truth = false;
    const fixtures::LoggerFixture fx = fixtures::make_logger_fixture(o);
    const std::string path = dir.file("seal" + fx.extension);
    fx.write(path);
    b.fakes.prompts.default_answer = Answer::Yes;
    // A million samples a split is far more than the 2'160 of this recording, so one saved file
    // holds them all.
    testing::choose_and_load(b, path, "1000000");
    const std::filesystem::path out = dir.path() / "out";
    std::filesystem::create_directories(out);
    wb.controls.set_text("textBox3", out.string());
    wb.controls.set_text("split_filename", "seal");
    wb.controls.table().at("save_data_button").on_click(wb);
    // The split number is read from the window, since loading sets it.
    const std::string file = (out / ("seal_split#" + wb.controls.text("split_loaded_tb") + "_0.txt")).string();
    ASSERT_TRUE(std::filesystem::exists(file));
    const auto lines = lines_of(slurp(file));
    // 40 data units of 54 samples each, and the header.
    ASSERT_EQ(lines.size(), 1u + 40u * 54u);
    const std::vector<std::string> titles = tab_cells(lines[0]);
    // Date-Time has to be there because it is what puts the table in fixed notation; the other
    // three make sure that real columns of both precisions are among those checked.
    for (const char* t : {"Date-Time", "Acc_x", "DR Long", "Smth Press"})
        ASSERT_NE(std::find(titles.begin(), titles.end(), t), titles.end()) << t << " not in " << lines[0];

    // Titles whose cells are whole numbers, dates or text. A new column of that kind has to be
    // added here, or it is taken for a real number with 6 digits.
    const std::vector<std::string> not_real = {
        "Counter", "Total Datapoint no.", "Datapoint no.", "Filename", "Date-Time", "Date", "DD", "MM", "YY",
        "Time hh:mm:ss", "Time hh:mm:ss.ddd", "Hours", "Minutes", "Seconds", "Anlg", "Turning point",
        "GPS fix present", "GPS fix number cont", ""};
    const auto format_of = [&](const std::string& title) {
        if (std::find(not_real.begin(), not_real.end(), title) != not_real.end() || title.rfind("Bitwise ", 0) == 0) return -1;
        if (title == "GPS Longitude" || title == "GPS Latitude" || title == "GPS Altitude") return 8;
        if (title == "GPS velocity m/s" || title == "GPS ground speed m/s") return 4;
        if (title == "DR Long" || title == "DR Lat" || title == "DR Alt") return 16;
        return 6;
    };
    std::vector<std::vector<std::string>> rows;
    for (std::size_t row = 1; row < lines.size(); ++row) {
        rows.push_back(tab_cells(lines[row]));
        // Stops at a row of the wrong length; the loop below indexes each row by the header's
        // columns.
        ASSERT_EQ(rows.back().size(), titles.size()) << "row " << row;
    }
    int real_columns = 0;
    for (std::size_t col = 0; col < titles.size(); ++col) {
        const int want = format_of(titles[col]);
        if (want < 0) continue;
        ++real_columns;
        for (std::size_t row = 0; row < rows.size(); ++row)
            ASSERT_EQ(decimals_of(rows[row][col]), want) << titles[col] << " row " << row + 1 << ": " << rows[row][col];
    }
    // Guards the loop above against passing because nearly all titles were skipped.
    EXPECT_GT(real_columns, 50);
}

TEST(WhatToSaveSelection, EntriesFollowTheirBoxes) {
    TestBench t;
    WHAT_TO_SAVE_SELECTION& sel = t.wb.exporting.what_to_save_selection;
    EXPECT_EQ(sel.choice(19), 1);
    // A toggle changes both the entry and its box, so the menu and the window can't disagree.
    what_to_save_toggle(sel, t.wb.controls, 19);
    EXPECT_EQ(sel.choice(19), 0);
    EXPECT_FALSE(t.wb.controls.checked("save_datetime"));
    what_to_save_set_all(sel, t.wb.controls, false);
    EXPECT_FALSE(t.wb.controls.checked("save_counter"));
    EXPECT_FALSE(t.wb.controls.checked("save_differentials"));
    what_to_save_toggle(sel, t.wb.controls, 61);  // not a choice: ignored
    EXPECT_EQ(sel.select_all_hover(), 0);
    // sync_save_params copies boxes and clears GPS without GPS data.
    t.wb.controls.set_checked("save_vedba_smoothed", true);
    t.wb.controls.set_checked("save_gps_long_lat_alt", true);
    // The last argument says that no GPS data is loaded. The GPS box ticked just above is then
    // cleared together with its mirror, while the smoothed VeDBA box is copied as 1.
    sync_save_params(t.wb.controls, t.wb.mirrors, false);
    EXPECT_EQ(t.wb.mirrors.save_smooth_vedba_val, 1);
    EXPECT_EQ(t.wb.mirrors.save_counter_val, 0);
    EXPECT_EQ(t.wb.mirrors.save_gps_long_lat_alt_val, 0);
    EXPECT_FALSE(t.wb.controls.checked("save_gps_long_lat_alt"));
}

}  // namespace
}  // namespace vekt
