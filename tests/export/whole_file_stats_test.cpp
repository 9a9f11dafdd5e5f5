// "Stats whole file" as a user runs it: a logger file of a few hours chosen through the chooser
// and loaded in half-overlapping splits, the button pressed, the table read back and every cell
// compared with the test's own float64 computation over the samples of each hour, as the splits
// hold them; medians off, a stop before the end, no whole hour, a folder that cannot be written.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "channels/whole_file_statistics.h"
#include "support/sector_load.h"

namespace vekt::testing {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr const char* kSplitSize = "100000";

// A 40 Hz logger file from `hour`:`minute` on day 1 over `seconds` seconds.
std::string write_hours_file(const TempDir& dir, int hour, int minute, std::int64_t seconds) {
    fixtures::FixtureOptions o;
    o.layout = fixtures::FixtureLayout::SWA;
    o.start = {1, hour, minute, 0};
    o.data_units = static_cast<int>((seconds * 40 + 53) / 54);
    o.keep_truth = false;
    const fixtures::LoggerFixture fx = fixtures::make_logger_fixture(o);
    const std::string path = dir.file("hours" + fx.extension);
    fx.write(path);
    return path;
}

// The whole file as the splits hold it, each sample taken from the first split that holds it:
// the clock and the 36 channels of the table, as values.
struct WholeFile {
    std::vector<std::int32_t> ms, s, mi, h, d, mo, y;
    std::vector<std::vector<float>> values;  // per table channel
};

WholeFile gather(TestBench& b) {
    Workbench& wb = b.wb;
    const auto& table = whole_file_stats_channels();
    const auto total = static_cast<std::size_t>(wb.split.total_events);
    WholeFile f;
    for (auto* v : {&f.ms, &f.s, &f.mi, &f.h, &f.d, &f.mo, &f.y}) v->assign(total, -1);
    f.values.assign(table.size(), std::vector<float>(total, 0));
    std::vector<bool> have(total, false);
    const int splits = static_cast<int>(wb.split.number_of_splits_in_file);
    for (int sp = 1; sp <= splits; ++sp) {
        switch_to(wb, sp);
        const ChannelStore& st = wb.store;
        const std::int64_t first = split_start(wb.split, sp);
        for (std::int64_t i = 0; i < st.target_events; ++i) {
            const auto w = static_cast<std::size_t>(first + i);
            if (w >= total || have[w]) continue;
            have[w] = true;
            f.ms[w] = st.at(40, i);
            f.s[w] = st.at(10, i);
            f.mi[w] = st.at(11, i);
            f.h[w] = st.at(12, i);
            f.d[w] = st.at(17, i);
            f.mo[w] = st.at(58, i);
            f.y[w] = st.at(59, i);
            for (std::size_t c = 0; c < table.size(); ++c)
                f.values[c][w] = static_cast<float>(st.at(table[c].channel, i)) / table[c].divisor;
        }
    }
    switch_to(wb, 1);
    return f;
}

// Rows of the table the test expects: hour, day, month, year, then six numbers per channel.
std::vector<std::vector<double>> expected_rows(const WholeFile& f, bool medians) {
    const auto& table = whole_file_stats_channels();
    std::vector<std::vector<double>> rows;
    std::int64_t start = -1;
    for (std::size_t i = 0; i < f.ms.size(); ++i) {
        if (f.ms[i] != 0 || f.s[i] != 0 || f.mi[i] != 0) continue;
        const auto st = static_cast<std::size_t>(start);
        if (start >= 0 && (f.h[i] == f.h[st] + 1 || (f.h[i] == 0 && f.h[st] == 23))) {
            std::vector<double> row{double(f.h[st]), double(f.d[st]), double(f.mo[st]), double(f.y[st])};
            for (std::size_t c = 0; c < table.size(); ++c) {
                std::vector<double> v(f.values[c].begin() + start, f.values[c].begin() + static_cast<std::ptrdiff_t>(i) + 1);
                const double n = static_cast<double>(v.size());
                double mean = 0, sd = 0, S = 0, C = 0;
                for (double x : v) {
                    S += std::sin(x * kPi / 180);
                    C += std::cos(x * kPi / 180);
                }
                if (table[c].circular) {
                    mean = std::atan2(S / n, C / n) * 180 / kPi;
                    if (mean < 0) mean += 360;
                    if (std::hypot(S / n, C / n) < 1e-12) mean = 0;
                    for (double x : v) sd += std::pow(std::remainder(x - mean, 360.0), 2);
                } else {
                    for (double x : v) mean += x;
                    mean /= n;
                    for (double x : v) sd += (x - mean) * (x - mean);
                }
                std::vector<double> sorted = v;
                std::sort(sorted.begin(), sorted.end());
                const bool heading = table[c].channel == 133 || table[c].channel == 69;
                row.insert(row.end(), {mean, medians ? sorted[sorted.size() / 2] : 0.0, sorted.front(), sorted.back(),
                                       std::sqrt(sd / n), heading ? std::hypot(S / n, C / n) : 0.0});
            }
            rows.push_back(std::move(row));
            start = static_cast<std::int64_t>(i);
        } else if (start < 0) {
            start = static_cast<std::int64_t>(i);
        }
    }
    return rows;
}

// A table written by the program: its lines (without CR LF) split into cells.
struct Table {
    std::string header;
    std::vector<std::vector<double>> rows;
};

Table read_table(const std::string& path) {
    const std::string text = read_text_file(path);
    Table t;
    std::size_t at = 0;
    bool first = true;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
        if (end == std::string::npos) break;
        const std::string line = text.substr(at, end - at);
        at = end + 2;
        if (first) {
            t.header = line;
            first = false;
            continue;
        }
        std::vector<double> row;
        std::size_t p = 0;
        while (p < line.size()) {
            const std::size_t comma = line.find(',', p);
            EXPECT_NE(comma, std::string::npos) << "every cell is followed by a comma";
            if (comma == std::string::npos) break;
            double v = 0;
            const auto r = std::from_chars(line.data() + p, line.data() + comma, v);
            EXPECT_EQ(r.ptr, line.data() + comma) << line.substr(p, comma - p);
            row.push_back(v);
            p = comma + 1;
        }
        t.rows.push_back(std::move(row));
    }
    return t;
}

void expect_rows(const std::vector<std::vector<double>>& got, const std::vector<std::vector<double>>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t r = 0; r < got.size(); ++r) {
        ASSERT_EQ(got[r].size(), want[r].size()) << "row " << r;
        for (std::size_t c = 0; c < got[r].size(); ++c) {
            // Six significant digits printed.
            const double tol = 6e-6 * std::abs(want[r][c]) + 1e-9;
            EXPECT_NEAR(got[r][c], want[r][c], tol) << "row " << r << " cell " << c;
        }
    }
}

struct StatsBench {
    TestBench b;
    TempDir in_dir, out_dir;

    void load(int hour, int minute, std::int64_t seconds) {
        choose_and_load(b, write_hours_file(in_dir, hour, minute, seconds), kSplitSize);
        Workbench& wb = b.wb;
        wb.controls.set_text("textBox3", out_dir.path().string());
        wb.controls.set_text("split_filename", "rec");
        wb.controls.set_text("split_counter", "1");
    }
    // The choices on the save page, then "Stats whole file".
    void press(bool per_minute, bool medians, const std::string& to_split) {
        Workbench& wb = b.wb;
        wb.controls.set_checked("all_file_stats_per_minute_cb", per_minute);
        wb.controls.set_checked("all_file_stats_include_median_cb", medians);
        wb.controls.set_text("all_file_stats_per_minute_tb", to_split);
        wb.controls.table().at("all_file_stats").on_click(wb);
    }
    std::string path(const char* counter = "1") const {
        return (out_dir.path() / (std::string("rec_all_file_hourly_stats_") + counter + ".csv")).string();
    }
};

TEST(WholeFileStatsRun, HourlyTableEqualsTheTestsComputation) {
    StatsBench sb;
    // 09:50 to 12:15: hours 10 and 11 whole, each across split edges; 12 incomplete.
    sb.load(9, 50, 145 * 60);
    Workbench& wb = sb.b.wb;
    ASSERT_GE(wb.split.number_of_splits_in_file, 5);
    const WholeFile f = gather(sb.b);
    const std::string last = std::to_string(wb.split.number_of_splits_in_file);

    for (const bool medians : {true, false}) {
        SCOPED_TRACE(medians ? "with medians" : "without medians");
        const std::string counter = medians ? "1" : "2";
        // The run goes from the loaded split on: back to the first.
        switch_to(wb, 1);
        sb.press(false, medians, last);
        run_pipeline(wb, 100000);
        EXPECT_FALSE(wb.requests.load_and_save_all_data);
        ASSERT_TRUE(std::filesystem::exists(sb.path(counter.c_str())));
        ASSERT_FALSE(sb.b.fakes.tray.balloons.empty());
        EXPECT_EQ(sb.b.fakes.tray.balloons.back().text, "File(s) created");
        EXPECT_EQ(sb.b.fakes.tray.balloons.back().path, sb.path(counter.c_str()));
        const Table t = read_table(sb.path(counter.c_str()));
        EXPECT_EQ(t.header.rfind("Hour,Day,Month,Year,Acc X Mean,Acc X Median,", 0), 0u);
        const std::vector<std::vector<double>> want = expected_rows(f, medians);
        ASSERT_EQ(want.size(), 2u);
        EXPECT_EQ(want[0][0], 10);
        EXPECT_EQ(want[1][0], 11);
        expect_rows(t.rows, want);
        if (!medians) {
            for (const auto& row : t.rows)
                for (std::size_t c = 4 + 1; c < row.size(); c += 6) EXPECT_EQ(row[c], 0.0);
        }
        // The counter rose.
        EXPECT_EQ(wb.controls.text("split_counter"), medians ? "2" : "3");
    }
}

TEST(WholeFileStatsRun, NoWholeHourGivesTheHeaderAlone) {
    StatsBench sb;
    sb.load(10, 5, 20 * 60);
    sb.press(false, true, "9");
    run_pipeline(sb.b.wb, 100000);
    const std::string text = read_text_file(sb.path());
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
    EXPECT_EQ(text.rfind("Hour,Day,Month,Year,", 0), 0u);
}

TEST(WholeFileStatsRun, AStopLeavesNoFile) {
    for (const char* control : {"stop_export_button", "cancel_long_step_button"}) {
        SCOPED_TRACE(control);
        StatsBench sb;
        sb.load(9, 58, 90 * 60);
        Workbench& wb = sb.b.wb;
        sb.press(false, true, "9");
        ASSERT_TRUE(wb.requests.load_and_save_all_data);
        // A few passes: the run is under way, a split collected.
        run_pipeline(wb, 3);
        ASSERT_TRUE(wb.requests.load_and_save_all_data);
        ASSERT_TRUE(wb.controls.enabled(control));
        wb.controls.table().at(control).on_click(wb);
        run_pipeline(wb, 100000);
        EXPECT_FALSE(wb.requests.load_and_save_all_data);
        EXPECT_FALSE(std::filesystem::exists(sb.path()));
        EXPECT_EQ(sb.b.fakes.prompts.last_text(), "Whole-file statistics stopped: no file was written.");
        EXPECT_EQ(wb.controls.text("split_counter"), "1");
    }
}

TEST(WholeFileStatsRun, AFolderThatCannotBeWrittenIsNotReportedAsCreated) {
    StatsBench sb;
    sb.load(9, 58, 20 * 60);
    Workbench& wb = sb.b.wb;
    wb.controls.set_text("textBox3", (sb.out_dir.path() / "missing" / "deeper").string());
    sb.press(false, false, "9");
    run_pipeline(wb, 100000);
    EXPECT_FALSE(wb.requests.load_and_save_all_data);
    EXPECT_NE(sb.b.fakes.prompts.last_text().find("could not be written"), std::string::npos)
        << sb.b.fakes.prompts.last_text();
    for (const auto& balloon : sb.b.fakes.tray.balloons) EXPECT_NE(balloon.text, "File(s) created");
    EXPECT_EQ(wb.controls.text("split_counter"), "1");
}

}  // namespace
}  // namespace vekt::testing
