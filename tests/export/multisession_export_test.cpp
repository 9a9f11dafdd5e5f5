// A multisession the user's way: the example recording loaded through the chooser and "Load
// data", "Initialise multi file", two exports with "Save data (current split)" (the whole split,
// then a selection between white lines moved with their sliders), "Stop multisession"; both
// tables are then read back and checked against values computed here.
#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <numeric>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "export/save_choices.h"
#include "fixtures/example_recording.h"
#include "app/load/load_pipeline.h"
#include "app/load/main_loop.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

// Drives a multisession through the click handlers in the control table and compares the tables it
// leaves with numbers worked out from the channel store. The fixture loads the recording into a
// fresh bench, points the export at a temporary folder and ticks a fixed set of columns. A test
// then presses buttons in session order: initialise, save, stop, with select_between changing the
// range before a save. lines_of and cells_of take the written tables apart, and stats and
// expect_close supply and judge the expected values.
void load_example(TestBench& b) { ASSERT_TRUE(load_example_recording(b)); }

void press(Workbench& wb, const char* button) {
    const auto& d = wb.controls.table().at(button);
    // An empty handler would throw when called; the assertion names the button and leaves this
    // helper first. An unknown button name already throws in at().
    ASSERT_TRUE(d.on_click) << button;
    d.on_click(wb);
}

// Splits on CR LF only, reading in binary so that the line ends arrive as written. A final CR LF
// adds no empty line: "a\r\nb\r\n" gives two entries, so the size is the row count. Text after the
// last CR LF is kept as a line, and a file that can't be opened gives no lines.
std::vector<std::string> lines_of(const std::filesystem::path& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    const std::string text = ss.str();
    std::vector<std::string> out;
    std::size_t p = 0;
    while (p < text.size()) {
        const std::size_t e = text.find("\r\n", p);
        if (e == std::string::npos) {
            out.push_back(text.substr(p));
            break;
        }
        out.push_back(text.substr(p, e - p));
        p = e + 2;
    }
    return out;
}

// The cells of a line; every cell is followed by a tab, so the line ends with one.
std::vector<std::string> cells_of(const std::string& line) {
    std::vector<std::string> out;
    std::size_t p = 0;
    while (p < line.size()) {
        const std::size_t e = line.find('\t', p);
        if (e == std::string::npos) {
            ADD_FAILURE() << "a cell without its tab: " << line.substr(p);
            break;
        }
        // Empty cells are kept, so positions stay in step with the titles: "x\t\ty\t" gives "x",
        // "" and "y".
        out.push_back(line.substr(p, e - p));
        p = e + 1;
    }
    return out;
}

double number(const std::string& s) {
    // from_chars leaves v alone when it finds no number, so an empty or wordy cell stays NaN and
    // fails the comparison in expect_close.
    double v = std::nan("");
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

// Writes `want` to 6 significant digits or more.
void expect_close(const std::string& cell, double want, const char* what) {
    // The tolerance is absolute up to 1 and relative above it: 0.00001 for a value of 0.5, 0.0025
    // for 250.
    EXPECT_NEAR(number(cell), want, 1e-5 * std::max(1.0, std::abs(want))) << what << ": " << cell;
}

struct Stats {
    // min and max start beyond the sample values expected here, so the first sample replaces both.
    double sum = 0, mean = 0, variance = 0, min = 1e300, max = -1e300;
};
// Both ends of a to b are included, and b must not be below a, or n is no longer a positive count.
// k turns stored counts into the table's unit. The variance needs the finished mean, hence the
// second pass, and divides by n, not n - 1: values 1 and 3 give mean 2 and variance 1.
Stats stats(const ChannelStore& st, int c, std::int64_t a, std::int64_t b, double k) {
    Stats s;
    const double n = static_cast<double>(b - a + 1);
    for (std::int64_t i = a; i <= b; ++i) {
        const double v = st.at(c, i) / k;
        s.sum += v;
        s.min = std::min(s.min, v);
        s.max = std::max(s.max, v);
    }
    s.mean = s.sum / n;
    for (std::int64_t i = a; i <= b; ++i) s.variance += (st.at(c, i) / k - s.mean) * (st.at(c, i) / k - s.mean);
    s.variance /= n;
    return s;
}

const char* const kHeaderTitles =
    "Description \tFilename\tPointer\tDay#\tTime(hh:mm:ss)\tTotal Event start\tEvent start\tNumber events\t"
    "Duration(s)\tWalking\tRunning\tJumping\tDiving\tType 5\tFighting\tSearching\tClimbing\tSwimming\tResting\t"
    "Sum VeDBA\tMean VeDBA\tMean Dyn AccX\tMean Dyn AccY\tMean Dyn AccZ\tSum VeSBA\tMean VeSBA\tMean smth AccX\t"
    "Mean smth AccY\tMean smth AccZ\tVeDBA_Var\tVeDBA_SD\tVeSBA_Var\tVeSBA_SD\tMean VeSBA+\tSum VeSBA+\tVeSBA+_Var\t"
    "VeSBA+_SD\tAcc_x_Var\tAcc_x_SD\tAcc_y_Var\tAcc_y_SD\tAcc_z_Var\tAcc_z_SD\tPredominant freq Hz\tSmth press val\t"
    "Gnd air press\tAltitude begin\tAltitude end\tDelta max/min altitude\t";

struct MultisessionExport : ::testing::Test {
    TestBench b;
    TempDir dir;
    Workbench& wb = b.wb;
    void SetUp() override {
        load_example(b);
        ControlModel& c = wb.controls;
        c.set_text("textBox3", dir.path().string());
        c.set_text("split_filename", "walk");
        c.set_text("multi_header_desc_textbox", "two bouts");
        // Every box is cleared first, so the columns don't depend on the defaults. The seven
        // ticked below give nine columns, because save_accel_x brings all three axes.
        for (const SaveChoice& ch : save_choices()) c.set_checked(ch.box, false);
        for (const char* box : {"save_counter", "save_total_event_number", "save_local_event_number", "save_accel_x",
                                "save_pressure", "save_vedba", "save_smoothed_pressure"})
            c.set_checked(box, true);
    }
    std::filesystem::path header() const { return dir.path() / "walk_multi_header_0.txt"; }
    std::filesystem::path master() const { return dir.path() / "walk_multi_master_0.txt"; }
    // "Selection" instead of "Full split", with the white lines moved by their sliders.
    void select_between(int left, int right) {
        wb.controls.set_checked("save_between_white_lines_cb", true);
        // One pass follows the change of range mode and another the slider moves, so the loop has
        // handled the mode before the new positions arrive. The assertions then check that the
        // whole-split box went off.
        main_loop_pass(wb);
        wb.controls.set_value("values_slider", left);
        wb.controls.set_value("values2_slider", right);
        main_loop_pass(wb);
        ASSERT_TRUE(wb.controls.checked("save_between_white_lines_cb"));
        ASSERT_FALSE(wb.controls.checked("save_split_cb"));
    }
};

TEST_F(MultisessionExport, HeaderAndMasterTablesHoldEveryExportOfTheSession) {
    const ChannelStore& st = wb.store;
    const std::int64_t n = st.target_events;
    press(wb, "initialise_multi_session_button");
    ASSERT_TRUE(wb.controls.checked("multi_header_cb"));
    press(wb, "save_data_button");           // the whole split
    select_between(2600, 3900);
    press(wb, "save_data_button");           // 1301 samples of a walking bout
    press(wb, "multi_button");               // "Stop multisession"

    // The export files are there as well, and the counter rose with each.
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "walk_split#1_0.txt"));
    // The number at the end of each name is the counter's value when that export was saved: 0,
    // then 1, which leaves it at 2.
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "walk_selection_split#1_1.txt"));
    EXPECT_EQ(wb.controls.text("split_counter"), "2");

    // Header table: the titles, then one row per export.
    const std::vector<std::string> h = lines_of(header());
    ASSERT_EQ(h.size(), 3u);
    EXPECT_EQ(h[0], kHeaderTitles);
    const std::vector<std::string> titles = cells_of(h[0]);
    // Equal cell counts let the lookup by title below index a row without running past its end.
    for (std::size_t r = 1; r < 3; ++r) EXPECT_EQ(cells_of(h[r]).size(), titles.size()) << r;
    const std::vector<std::string> first = cells_of(h[1]), second = cells_of(h[2]);
    EXPECT_EQ(first[0], "two bouts");
    EXPECT_EQ(first[1], "walk_split#1_0.txt");
    EXPECT_EQ(first[2], "0");        // pointer: the first master row of this export
    EXPECT_EQ(first[3], std::to_string(st.at(17, 0)));  // the day of the first sample
    EXPECT_EQ(first[4], "9:14:0");   // its first sample
    EXPECT_EQ(first[5], "1");
    EXPECT_EQ(first[7], std::to_string(n));
    EXPECT_EQ(second[1], "walk_selection_split#1_1.txt");
    // The first export filled master rows 0 to n - 1, so the second begins at row n.
    EXPECT_EQ(second[2], std::to_string(n));
    // Event numbers count from 1 while slider offsets count from 0, so offset 2600 appears as
    // 2601.
    EXPECT_EQ(second[5], "2601");
    EXPECT_EQ(second[6], "2601");
    EXPECT_EQ(second[7], "1301");
    // Duration spans the gaps between samples: 1301 samples have 1300 gaps.
    expect_close(second[8], 1300.0 / fixtures::example_rate_hz, "Duration(s)");
    // Columns 9 to 18 are the ten activities from Walking to Resting.
    for (std::size_t k = 9; k < 19; ++k) EXPECT_EQ(second[k], "0") << titles[k];
    // The statistics displays between the white lines, computed here from the channels.
    const Stats vedba = stats(st, 9, 2600, 3900, 4096), vesbap = stats(st, 47, 2600, 3900, 4096);
    const Stats vesba = stats(st, 28, 2600, 3900, 4096), dynx = stats(st, 29, 2600, 3900, 4096);
    // Finds a cell by its title, not its position. An unknown title gives an empty string, which
    // number() turns into NaN, so a numeric check fails instead of reading a wrong column.
    auto cell = [&](const std::vector<std::string>& row, const char* title) {
        const auto at = std::find(titles.begin(), titles.end(), title);
        return at == titles.end() ? std::string() : row[static_cast<std::size_t>(at - titles.begin())];
    };
    expect_close(cell(second, "Sum VeDBA"), vedba.sum, "Sum VeDBA");
    expect_close(cell(second, "Mean VeDBA"), vedba.mean, "Mean VeDBA");
    expect_close(cell(second, "Mean Dyn AccX"), dynx.mean, "Mean Dyn AccX");
    expect_close(cell(second, "Sum VeSBA"), vesba.sum, "Sum VeSBA");
    expect_close(cell(second, "VeDBA_Var"), vedba.variance, "VeDBA_Var");
    expect_close(cell(second, "VeDBA_SD"), std::sqrt(vedba.variance), "VeDBA_SD");
    expect_close(cell(second, "Mean VeSBA+"), vesbap.mean, "Mean VeSBA+");
    expect_close(cell(second, "Sum VeSBA+"), vesbap.sum, "Sum VeSBA+");
    expect_close(cell(second, "VeSBA+_SD"), std::sqrt(vesbap.variance), "VeSBA+_SD");
    EXPECT_GT(vedba.sum, 0.0);
    {
        // The strongest component of VeDBA between the lines, by a plain discrete Fourier
        // transform of the mean-free values.
        std::vector<double> v;
        for (std::int64_t i = 2600; i <= 3900; ++i) v.push_back(st.at(9, i) / 4096.0);
        const double mean = std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
        // Inside this block n is the selection's 1301 values and hides the split's sample count.
        const std::size_t n = v.size();
        double best = 0;
        std::size_t best_k = 0;
        // Bin 0 is the constant part and is left out. For real input the bins above n / 2 mirror
        // those below, so 1 to 650 cover every frequency.
        for (std::size_t k = 1; k <= n / 2; ++k) {
            double re = 0, im = 0;
            for (std::size_t j = 0; j < n; ++j) {
                // The angle repeats every n steps, so the remainder keeps it within one turn: k =
                // 2 and j = 1300 give 2600 % 1301 = 1299.
                const double w = 2.0 * std::numbers::pi * static_cast<double>(k * j % n) / static_cast<double>(n);
                re += (v[j] - mean) * std::cos(w);
                im -= (v[j] - mean) * std::sin(w);
            }
            // Squared magnitudes rank the bins without a root, and the strict comparison keeps the
            // lowest bin on a tie. A signal with no variation would leave best_k at 0.
            if (re * re + im * im > best) best = re * re + im * im, best_k = k;
        }
        ASSERT_GT(best_k, 0u);
        // Bin k makes k cycles in n samples, which last n / rate seconds, hence k * rate / n.
        expect_close(cell(second, "Predominant freq Hz"),
                     static_cast<double>(best_k) * fixtures::example_rate_hz / static_cast<double>(n), "Predominant freq Hz");
    }
    EXPECT_EQ(cell(second, "Smth press val"), std::to_string(wb.controls.value("pressure_smoothing_slider")));
    EXPECT_EQ(cell(second, "Gnd air press"), "1000");
    const Stats alt = stats(st, 33, 2600, 3900, 100);
    expect_close(cell(second, "Altitude begin"), st.at(33, 2600) / 100.0, "Altitude begin");
    expect_close(cell(second, "Altitude end"), st.at(33, 3900) / 100.0, "Altitude end");
    // The delta is the highest less the lowest altitude anywhere in the selection, not the end
    // less the beginning.
    expect_close(cell(second, "Delta max/min altitude"), alt.max - alt.min, "Delta max/min altitude");

    // Master table: the titles of the chosen columns, then every exported sample of both exports
    // with a running counter.
    const std::vector<std::string> m = lines_of(master());
    ASSERT_EQ(static_cast<std::int64_t>(m.size()), 1 + n + 1301);
    EXPECT_EQ(m[0], "Counter\tTotal Event no.\tEvent no.\tAcc_x\tAcc_y\tAcc_z\tPressure hbar\tVeDBA\tPressure sm\t");
    EXPECT_EQ(wb.exporting.multi_counter, n + 1301);
    // A stride of 97 samples the table cheaply and still lands at least 13 times in the second
    // export's 1301 rows.
    for (std::int64_t r = 0; r < n + 1301; r += 97) {
        // Maps a master row back to its sample: row n is sample 2600 and row n + 1300 is sample
        // 3900. The counter column runs on across that join while the event numbers start again at
        // 2601.
        const std::int64_t i = r < n ? r : 2600 + (r - n);
        const std::vector<std::string> c = cells_of(m[static_cast<std::size_t>(r + 1)]);
        ASSERT_EQ(c.size(), 9u) << r;
        EXPECT_EQ(c[0], std::to_string(r));
        EXPECT_EQ(c[1], std::to_string(i + 1));
        EXPECT_EQ(c[2], std::to_string(i + 1));
        expect_close(c[3], st.at(0, i) / 4096.0, "Acc_x");
        expect_close(c[5], st.at(2, i) / 4096.0, "Acc_z");
        expect_close(c[6], st.at(7, i) / 100000.0, "Pressure");
        expect_close(c[7], st.at(9, i) / 4096.0, "VeDBA");
        expect_close(c[8], st.at(32, i) / 100000.0, "Pressure sm");
    }
}

TEST_F(MultisessionExport, HeaderFileOnlyAddsARowButNoFiles) {
    wb.controls.set_checked("multisession_header_file_only_cb", true);
    press(wb, "initialise_multi_session_button");
    select_between(400, 439);
    press(wb, "save_data_button");
    press(wb, "multi_button");
    EXPECT_FALSE(std::filesystem::exists(master()));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "walk_selection_split#1_0.txt"));
    // The row still names the file that would have been written, but the counter does not move
    // because none was.
    EXPECT_EQ(wb.controls.text("split_counter"), "0");
    const std::vector<std::string> h = lines_of(header());
    ASSERT_EQ(h.size(), 2u);
    const std::vector<std::string> row = cells_of(h[1]);
    EXPECT_EQ(row[1], "walk_selection_split#1_0.txt");
    EXPECT_EQ(row[5], "401");
    // Offsets 400 to 439 are 40 samples with both ends included, and so 39 gaps in the duration.
    EXPECT_EQ(row[7], "40");
    expect_close(row[8], 39.0 / fixtures::example_rate_hz, "Duration(s)");
    // The samples are counted all the same.
    EXPECT_EQ(wb.exporting.multi_counter, 40);
}

}  // namespace
}  // namespace vekt::testing
