// The example recording saved whole: chosen through the file chooser, "Load data", "Full split",
// "Save data (current split)". The file read back holds the program's channels, and those agree
// with what the recording's story and an independent computation say.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "export/save_choices.h"
#include "fixtures/example_recording.h"
#include "input/file_selection.h"
#include "store/load_pipeline.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

std::filesystem::path example_path() {
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "examples" /
           fixtures::example_recording_name;
}

// A table file: its titles and rows of cells.
struct Table {
    std::vector<std::string> titles;
    std::vector<std::vector<std::string>> rows;
    std::size_t column(const std::string& title) const {
        const auto at = std::find(titles.begin(), titles.end(), title);
        EXPECT_NE(at, titles.end()) << title;
        return static_cast<std::size_t>(at - titles.begin());
    }
};

std::vector<std::string> cells_of(const std::string& line) {
    std::vector<std::string> out;
    std::size_t p = 0;
    while (p < line.size()) {
        const std::size_t e = line.find('\t', p);
        if (e == std::string::npos) break;
        out.push_back(line.substr(p, e - p));
        p = e + 1;
    }
    return out;
}

Table read_table(const std::filesystem::path& path) {
    std::ifstream f(path, std::ios::binary);
    Table t;
    std::string line;
    bool first = true;
    while (std::getline(f, line)) {
        EXPECT_FALSE(line.empty() || line.back() != '\r') << "lines end with CR LF";
        if (!line.empty()) line.pop_back();
        (first ? t.titles : t.rows.emplace_back()) = cells_of(line);
        first = false;
    }
    return t;
}

double number(const std::string& s) {
    double v = std::nan("");
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

// Altitude in metres after sample i of the example's story: the legs' climb rates, summed per
// sample as the recording was made.
std::vector<double> story_altitude(std::int64_t n) {
    struct Leg {
        double t0, climb;
    };
    const Leg legs[] = {{0, 0}, {130, 0.7}, {220, 0}, {260, -0.9}, {330, 0}};
    std::vector<double> alt(static_cast<std::size_t>(n));
    double a = 0;
    for (std::int64_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / fixtures::example_rate_hz;
        double climb = 0;
        for (const Leg& l : legs)
            if (t >= l.t0) climb = l.climb;
        a += climb / fixtures::example_rate_hz;
        alt[static_cast<std::size_t>(i)] = a;
    }
    return alt;
}

// VeDBA in g: the square root of the summed squares of each axis minus its mean over the
// window of w samples i - w/2 .. i - w/2 + w - 1; 0 where the window leaves the split.
std::vector<double> reference_vedba(const ChannelStore& st, int w) {
    const std::int64_t n = st.target_events, h = w / 2;
    std::vector<double> out(static_cast<std::size_t>(n), 0.0);
    for (std::int64_t i = h; i + h < n; ++i) {
        double s2 = 0;
        for (int a = 0; a < 3; ++a) {
            double mean = 0;
            for (std::int64_t k = i - h; k < i - h + w; ++k) mean += st.at(a, k);
            mean /= w;
            const double dyn = (st.at(a, i) - mean) / 4096.0;
            s2 += dyn * dyn;
        }
        out[static_cast<std::size_t>(i)] = std::sqrt(s2);
    }
    return out;
}

TEST(ExampleFullSplit, SavedColumnsHoldTheChannelsAndAgreeWithTheStory) {
    TestBench b;
    TempDir dir;
    Workbench& wb = b.wb;
    ControlModel& c = wb.controls;
    b.fakes.files.choices.push_back({true, example_path().string(), 1});
    wb.input.select_data_file_selection = 2;
    select_data_file_actual(wb);
    c.table().at("convertnow").on_click(wb);
    run_pipeline(wb);
    ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
    const ChannelStore& st = wb.store;
    const std::int64_t n = st.target_events;

    c.set_text("textBox3", dir.path().string());
    c.set_text("split_filename", "walk");
    for (const SaveChoice& ch : save_choices()) c.set_checked(ch.box, false);
    for (const char* box : {"save_total_event_number", "save_accel_x", "save_mag_x", "save_pressure", "save_vedba",
                            "save_pitch", "save_mag_heading"})
        c.set_checked(box, true);
    ASSERT_TRUE(c.checked("save_split_cb"));  // "Full split (all data in memory)"
    c.table().at("save_data_button").on_click(wb);
    const std::filesystem::path file = dir.path() / "walk_split#1_0.txt";
    ASSERT_TRUE(std::filesystem::exists(file));

    const Table t = read_table(file);
    ASSERT_EQ(static_cast<std::int64_t>(t.rows.size()), n);
    const std::size_t pressure = t.column("Temp C") + 1;
    EXPECT_EQ(t.titles[pressure], wb.shell.pressure_string);
    struct Col {
        std::size_t at;
        int channel;
        double k, offset;
    };
    const Col cols[] = {
        {t.column("Acc_x"), 0, 4096, 0},
        {t.column("Acc_z"), 2, 4096, 0},
        {t.column("Mag_x"), 3, 4096, wb.derived.magxoff},
        {t.column("Mag_z"), 5, 4096, wb.derived.magzoff},
        {pressure, 7, 100000, 0},
        {t.column("VeDBA"), 9, 4096, 0},
        {t.column("Pitch angle"), 140, 500, 0},
        {t.column("Pitch smoothed angle"), 67, 500, 0},
        {t.column("Roll angle"), 61, 500, 0},
        {t.column("Mag heading"), 133, 4096, 0},
    };
    const std::size_t total_no = t.column("Total Datapoint no.");
    const std::vector<double> vedba = reference_vedba(st, c.value("vedba_window_width_slider"));
    const std::vector<double> alt = story_altitude(n);
    std::int64_t compared = 0;
    for (std::int64_t i = 0; i < n; ++i) {
        const std::vector<std::string>& r = t.rows[static_cast<std::size_t>(i)];
        ASSERT_EQ(r.size(), t.titles.size()) << "row " << i;
        ASSERT_EQ(r[total_no], std::to_string(i + 1));
        // Each column is its channel as the program holds it, to the 6 significant digits the
        // file writes.
        for (const Col& col : cols) {
            const double want = (st.at(col.channel, i) - col.offset) / col.k;
            ASSERT_NEAR(number(r[col.at]), want, 5e-6 * std::max(1.0, std::abs(want))) << t.titles[col.at] << " row " << i;
        }
        // VeDBA as computed here from the decoded acceleration.
        const double v = number(r[t.column("VeDBA")]);
        ASSERT_NEAR(v, vedba[static_cast<std::size_t>(i)], 2e-3) << "VeDBA row " << i;
        // Pressure in mbar as the story made it: 1005 mbar at the start, 0.12 mbar less per
        // metre climbed (the sensor noise and the spacing of its readings stay below 0.1 mbar).
        const double p = number(r[pressure]);
        ASSERT_NEAR(p, (100500.0 - 12.0 * alt[static_cast<std::size_t>(i)]) / 100.0, 0.1) << "pressure row " << i;
        ++compared;
    }
    EXPECT_EQ(compared, n);
    // The walking bouts move: VeDBA is far from 0 while walking and small at rest.
    EXPECT_GT(vedba[static_cast<std::size_t>(60 * fixtures::example_rate_hz)], 0.1);
    EXPECT_LT(vedba[static_cast<std::size_t>(20 * fixtures::example_rate_hz)], 0.05);
}

}  // namespace
}  // namespace vekt::testing
