// "Stats whole file" as a user runs it: a logger file of a few hours chosen through the chooser
// and loaded in half-overlapping splits, the button pressed, the table read back and every cell
// compared with the test's own float64 computation over the samples of each period, as the file
// loaded in one split holds them; the table of a run over many splits equal to that of the file
// loaded whole; a clock that jumps; medians off, a stop before the end, no whole hour, a folder
// that cannot be written.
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
// A split size above every file here: the file loaded whole.
constexpr const char* kWholeFile = "10000000";

// A logger file of 54-sample sectors at `rate` Hz from `hour`:`minute` on day 1 over `seconds`
// seconds; from sample `jump_at` on (none when negative) its clock runs `jump_seconds` ahead.
std::string write_logger_file(const TempDir& dir, int rate, int hour, int minute, std::int64_t seconds,
                              std::int64_t jump_at = -1, int jump_seconds = 0) {
    fixtures::FixtureOptions o;
    o.layout = fixtures::FixtureLayout::SWA;
    o.rate_hz = rate;
    o.start = {1, hour, minute, 0};
    o.data_units = static_cast<int>((seconds * rate + 53) / 54);
    o.keep_truth = false;
    o.clock_jump_at = jump_at;
    o.clock_jump_seconds = jump_seconds;
    const fixtures::LoggerFixture fx = fixtures::make_logger_fixture(o);
    const std::string path = dir.file("hours" + fx.extension);
    fx.write(path);
    return path;
}

// A 40 Hz logger file from `hour`:`minute` on day 1 over `seconds` seconds.
std::string write_hours_file(const TempDir& dir, int hour, int minute, std::int64_t seconds) {
    return write_logger_file(dir, 40, hour, minute, seconds);
}

// The whole file as it is when loaded in one split: the clock and the 36 channels of the table,
// as values.
struct WholeFile {
    std::vector<std::int32_t> ms, s, mi, h, d, mo, y;
    std::vector<std::vector<float>> values;  // per table channel
};

WholeFile gather_whole(const std::string& path) {
    TestBench b;
    Workbench& wb = b.wb;
    WholeFile f;
    choose_and_load(b, path, kWholeFile);
    EXPECT_EQ(wb.split.number_of_splits_in_file, 1);
    const auto& table = whole_file_stats_channels();
    const ChannelStore& st = wb.store;
    EXPECT_EQ(st.target_events, wb.split.total_events);
    const auto total = static_cast<std::size_t>(st.target_events);
    for (auto* v : {&f.ms, &f.s, &f.mi, &f.h, &f.d, &f.mo, &f.y}) v->assign(total, -1);
    f.values.assign(table.size(), std::vector<float>(total, 0));
    for (std::size_t w = 0; w < total; ++w) {
        const auto i = static_cast<std::int64_t>(w);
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
    return f;
}

// Rows of the table the test expects: hour, day, month, year (per minute led by the minute), then
// six numbers per channel. A period runs from a boundary sample to the next boundary stamped with
// another period's time, both included; it is labelled by its first sample.
std::vector<std::vector<double>> expected_rows(const WholeFile& f, bool per_minute, bool medians) {
    const auto& table = whole_file_stats_channels();
    std::vector<std::vector<double>> rows;
    std::int64_t start = -1;
    const auto label = [&](std::size_t i) {
        std::vector<double> l{double(f.h[i]), double(f.d[i]), double(f.mo[i]), double(f.y[i])};
        if (per_minute) l.insert(l.begin(), double(f.mi[i]));
        return l;
    };
    for (std::size_t i = 0; i < f.ms.size(); ++i) {
        if (f.ms[i] != 0 || f.s[i] != 0 || (!per_minute && f.mi[i] != 0)) continue;
        const auto st = static_cast<std::size_t>(start);
        if (start >= 0 && label(i) != label(st)) {
            std::vector<double> row = label(st);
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

// Two tables written by the program, cell by cell, to the six significant digits printed.
void expect_same_tables(const Table& got, const Table& want) {
    EXPECT_EQ(got.header, want.header);
    ASSERT_EQ(got.rows.size(), want.rows.size());
    for (std::size_t r = 0; r < got.rows.size(); ++r) {
        ASSERT_EQ(got.rows[r].size(), want.rows[r].size()) << "row " << r;
        for (std::size_t c = 0; c < got.rows[r].size(); ++c) {
            const double tol = 1e-5 * std::max(std::abs(want.rows[r][c]), std::abs(got.rows[r][c])) + 1e-9;
            EXPECT_NEAR(got.rows[r][c], want.rows[r][c], tol) << "row " << r << " cell " << c;
        }
    }
}

struct StatsBench {
    TestBench b;
    TempDir in_dir, out_dir;

    void load(int hour, int minute, std::int64_t seconds) {
        load_file(write_hours_file(in_dir, hour, minute, seconds), kSplitSize);
    }
    void load_file(const std::string& file, const std::string& split_size) {
        choose_and_load(b, file, split_size);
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
    // "Stats whole file" over every split from the first; the table written, read back.
    Table run_over_all_splits(bool per_minute, bool medians) {
        Workbench& wb = b.wb;
        const std::string counter = wb.controls.text("split_counter");
        if (wb.split.split_loaded_tb_value != 1) switch_to(wb, 1);
        press(per_minute, medians, std::to_string(wb.split.number_of_splits_in_file));
        run_pipeline(wb, 100000);
        EXPECT_FALSE(wb.requests.load_and_save_all_data);
        const std::string file = path(counter.c_str(), per_minute);
        EXPECT_TRUE(std::filesystem::exists(file)) << file;
        return read_table(file);
    }
    std::string path(const char* counter = "1", bool per_minute = false) const {
        const std::string kind = per_minute ? "_all_file_per_minute_stats_" : "_all_file_hourly_stats_";
        return (out_dir.path() / ("rec" + kind + counter + ".csv")).string();
    }
};

TEST(WholeFileStatsRun, HourlyTableEqualsTheTestsComputation) {
    StatsBench sb;
    // 09:50 to 12:15: hours 10 and 11 whole, each across split edges; 12 incomplete.
    const std::string file = write_hours_file(sb.in_dir, 9, 50, 145 * 60);
    sb.load_file(file, kSplitSize);
    Workbench& wb = sb.b.wb;
    ASSERT_GE(wb.split.number_of_splits_in_file, 5);
    const WholeFile f = gather_whole(file);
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
        const std::vector<std::vector<double>> want = expected_rows(f, false, medians);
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

// A split's smoothed, VeDBA-family and angle channels are 0 over its last (and first) half
// window. A run over many splits must not take a period's samples from there: its table is the
// one of the same file loaded in one split, cell by cell.
struct SplitCase {
    const char* name;
    bool per_minute;
    bool medians;
};

class WholeFileStatsSplits : public ::testing::TestWithParam<SplitCase> {};

TEST_P(WholeFileStatsSplits, ManySplitsGiveTheTableOfTheFileLoadedWhole) {
    const SplitCase& sc = GetParam();
    TempDir in_dir;
    // Six hours at 2 Hz from 22:50 over midnight (hours 23 to 3 whole, 359 whole minutes), loaded
    // in splits of about 16,000 samples (two hours and a quarter, five or more splits): every
    // split's end falls inside some period.
    const std::string file = write_logger_file(in_dir, 2, 22, 50, 6 * 3600);

    StatsBench whole;
    whole.load_file(file, kWholeFile);
    ASSERT_EQ(whole.b.wb.split.number_of_splits_in_file, 1);
    const Table want = whole.run_over_all_splits(sc.per_minute, sc.medians);

    StatsBench split;
    split.load_file(file, "16000");
    ASSERT_GE(split.b.wb.split.number_of_splits_in_file, 5);
    const Table got = split.run_over_all_splits(sc.per_minute, sc.medians);

    ASSERT_EQ(want.rows.size(), sc.per_minute ? 359u : 5u);
    expect_same_tables(got, want);
    // The file loaded whole gives what the test computes.
    expect_rows(want.rows, expected_rows(gather_whole(file), sc.per_minute, sc.medians));
}

INSTANTIATE_TEST_SUITE_P(Cases, WholeFileStatsSplits,
                         ::testing::Values(SplitCase{"hourly_with_medians", false, true},
                                           SplitCase{"per_minute", true, false}),
                         [](const ::testing::TestParamInfo<SplitCase>& i) { return std::string(i.param.name); });

// The clock of a six-hour file jumps 80 minutes ahead at 00:20:27 (to 01:40:27). The hour and the
// minute open at the jump are closed by the first boundary past it, and every later period is
// written, from a run over many splits as from the file loaded whole.
TEST(WholeFileStatsRun, AJumpOfTheClockLosesNoPeriod) {
    TempDir in_dir;
    // 2 Hz from 22:50:00: sample 10,854 (a sector's first) is 5,427 s in, at 00:20:27.
    const std::string file = write_logger_file(in_dir, 2, 22, 50, 6 * 3600, 201 * 54, 80 * 60);
    const WholeFile f = gather_whole(file);
    ASSERT_EQ(f.h[10853], 0);
    ASSERT_EQ(f.mi[10853], 20);
    ASSERT_EQ(f.h[10854], 1);
    ASSERT_EQ(f.mi[10854], 40);

    // The periods the clock holds, worked out here from its times: hours 23 and 0 (its hour ends at
    // 02:00, the first hour boundary past the jump), then 2, 3, 4 and 5 (the clock ends at 06:10
    // on day 2); minutes 22:50 to 00:20 (that minute ends at 01:41), then 01:41 to 06:08.
    std::vector<std::vector<double>> hours;
    for (const int h : {23, 0, 2, 3, 4, 5}) hours.push_back({double(h)});
    std::vector<std::vector<double>> minutes;
    for (int m = 22 * 60 + 50; m <= 24 * 60 + 20; ++m) minutes.push_back({double(m % 60), double(m / 60 % 24)});
    for (int m = 60 + 41; m <= 6 * 60 + 8; ++m) minutes.push_back({double(m % 60), double(m / 60)});

    for (const bool per_minute : {false, true}) {
        SCOPED_TRACE(per_minute ? "per minute" : "hourly");
        const std::vector<std::vector<double>> want = expected_rows(f, per_minute, false);
        const std::vector<std::vector<double>>& times = per_minute ? minutes : hours;
        ASSERT_EQ(want.size(), times.size());
        for (const char* split_size : {kWholeFile, "16000"}) {
            SCOPED_TRACE(split_size);
            StatsBench sb;
            sb.load_file(file, split_size);
            const Table t = sb.run_over_all_splits(per_minute, false);
            ASSERT_EQ(t.rows.size(), times.size());
            for (std::size_t r = 0; r < times.size(); ++r)
                for (std::size_t k = 0; k < times[r].size(); ++k) EXPECT_EQ(t.rows[r][k], times[r][k]) << "row " << r;
            expect_rows(t.rows, want);
        }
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
