// The example recording saved whole: chosen through the file chooser, "Load data", "Full split",
// "Save data (current split)". The file read back holds the program's channels, and those agree
// with what the recording's story and an independent computation say.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "export/save_choices.h"
#include "fixtures/example_recording.h"
#include "app/load/load_pipeline.h"
#include "app/load/main_loop.h"
#include "support/test_support.h"

namespace vekt::testing {
namespace {

std::filesystem::path example_path() { return testing::example_recording_path(); }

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

// "Select data file" with the "txt" entry (No to "Pebble Quilmar?"), then "Load data".
void load_example(TestBench& b) {
    Workbench& wb = b.wb;
    ControlModel& c = wb.controls;
    b.fakes.files.choices.push_back({true, example_path().string(), 1});
    b.fakes.prompts.answers.push_back(Answer::No);
    c.table().at("select_file_to_convert_button").on_click(wb);
    ASSERT_TRUE(c.enabled("convertnow"));
    c.table().at("convertnow").on_click(wb);
    run_pipeline(wb);
    ASSERT_EQ(wb.loop.phase, LoopPhase::Running);
}

TEST(ExampleFullSplit, SavedColumnsHoldTheChannelsAndAgreeWithTheStory) {
    TestBench b;
    TempDir dir;
    Workbench& wb = b.wb;
    ControlModel& c = wb.controls;
    load_example(b);
    const ChannelStore& st = wb.store;
    const std::int64_t n = st.target_events;

    c.set_text("textBox3", dir.path().string());
    c.set_text("split_filename", "walk");
    for (const SaveChoice& ch : save_choices()) c.set_checked(ch.box, false);
    for (const char* box : {"save_total_event_number", "save_accel_x", "save_mag_x", "save_temperature", "save_pressure", "save_vedba",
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

    // Pitch, roll and heading in the file follow the legs of the story: the mean over a stretch
    // well inside each leg (after the 3 s the animal takes to turn) is the leg's attitude. Pitch
    // and roll are compared by their size: with the default axis signs the program counts pitch
    // nose-down positive and roll from the inverted Z axis (near 180 degrees on a level animal).
    struct Leg {
        double from, to, heading, pitch, roll, tolerance;
    };
    const Leg legs[] = {
        {8, 38, 30, 0, 6, 3},       // lying down
        {105, 128, 75, 0, 3, 3},    // standing
        {225, 258, 200, 4, 0, 3},   // resting at the top
        {135, 163, 120, 12, 0, 4},  // walking uphill
        {335, 358, 330, 0, 8, 3},   // lying down again
    };
    const std::size_t pitch_at = t.column("Pitch angle"), roll_at = t.column("Roll angle"),
                      heading_at = t.column("Mag heading");
    constexpr double kRad = 3.141592653589793 / 180.0;
    for (const Leg& leg : legs) {
        SCOPED_TRACE(leg.from);
        double pitch = 0, rs = 0, rc = 0, s = 0, cs = 0;
        std::int64_t count = 0;
        for (auto i = static_cast<std::int64_t>(leg.from * fixtures::example_rate_hz);
             i < static_cast<std::int64_t>(leg.to * fixtures::example_rate_hz); ++i) {
            const std::vector<std::string>& r = t.rows[static_cast<std::size_t>(i)];
            pitch += number(r[pitch_at]);
            rs += std::sin(number(r[roll_at]) * kRad);
            rc += std::cos(number(r[roll_at]) * kRad);
            s += std::sin(number(r[heading_at]) * kRad);
            cs += std::cos(number(r[heading_at]) * kRad);
            ++count;
        }
        pitch /= static_cast<double>(count);
        const double roll = std::abs(std::atan2(rs, rc) / kRad);
        double heading = std::atan2(s, cs) / kRad;
        if (heading < 0) heading += 360.0;
        double dh = std::abs(heading - leg.heading);
        dh = std::min(dh, 360.0 - dh);
        EXPECT_NEAR(std::abs(pitch), leg.pitch, leg.tolerance);
        EXPECT_LT(std::min(std::abs(roll - leg.roll), std::abs(180.0 - roll - leg.roll)), leg.tolerance) << "roll " << roll;
        EXPECT_LT(dh, leg.tolerance) << "heading " << heading;
    }
    // The walking bouts move: VeDBA is far from 0 while walking and small at rest.
    EXPECT_GT(vedba[static_cast<std::size_t>(60 * fixtures::example_rate_hz)], 0.1);
    EXPECT_LT(vedba[static_cast<std::size_t>(20 * fixtures::example_rate_hz)], 0.05);
}

// Magnetometer offsets with fractions, typed into "Magnetometer offsets" and set with "Set using
// above values", reach both exports: the text columns subtract them, the converted data file
// holds the counts minus them to the nearest whole count.
TEST(ExampleFullSplit, MagnetometerOffsetsReachTheTextAndTheConvertedFile) {
    TestBench b;
    TempDir dir;
    Workbench& wb = b.wb;
    ControlModel& c = wb.controls;
    load_example(b);
    const ChannelStore& st = wb.store;
    const std::int64_t n = st.target_events;
    const double off[3] = {120.25, -40.75, 7.0};
    c.set_text("geomag_offset_x_tb", "120.25");
    c.set_text("geomag_offset_y_tb", "-40.75");
    c.set_text("geomag_offset_z_tb", "7");
    c.table().at("geomag_offset_set_button").on_click(wb);

    c.set_text("textBox3", dir.path().string());
    c.set_text("split_filename", "walk");
    for (const SaveChoice& ch : save_choices()) c.set_checked(ch.box, false);
    for (const char* box : {"save_local_event_number", "save_mag_x", "save_median_mag_x"}) c.set_checked(box, true);
    c.table().at("save_data_button").on_click(wb);
    const Table t = read_table(dir.path() / "walk_split#1_0.txt");
    ASSERT_EQ(static_cast<std::int64_t>(t.rows.size()), n);
    EXPECT_EQ(t.titles, (std::vector<std::string>{"Datapoint no.", "Mag_x", "Mag_y", "Mag_z", "Median Mag X",
                                                  "Median Mag Y", "Median Mag Z"}));
    for (std::int64_t i = 0; i < n; i += 7) {
        const std::vector<std::string>& r = t.rows[static_cast<std::size_t>(i)];
        for (int a = 0; a < 3; ++a) {
            const double want = (st.at(3 + a, i) - off[a]) / 4096.0;
            ASSERT_NEAR(number(r[static_cast<std::size_t>(1 + a)]), want, 5e-6 * std::max(1.0, std::abs(want)))
                << "Mag row " << i;
            const double median = (st.at(53 + a, i) - off[a]) / 4096.0;
            ASSERT_NEAR(number(r[static_cast<std::size_t>(4 + a)]), median, 5e-6 * std::max(1.0, std::abs(median)))
                << "Median row " << i;
        }
    }

    // "Raw data (allows the file to be reloaded on a new session)": variant "V", the source name,
    // then blocks of channels 0 to 12 (and 17, 58, 59, 38, 39) of N int32 values each.
    c.set_checked("output_raw_cb", true);
    main_loop_pass(wb);
    c.table().at("save_data_button").on_click(wb);
    std::ifstream f(dir.path() / "walk_split#1_1.raw", std::ios::binary);
    ASSERT_TRUE(f);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    auto i32 = [&bytes](std::size_t at) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes.at(at)) | static_cast<std::uint32_t>(bytes.at(at + 1)) << 8 |
                                         static_cast<std::uint32_t>(bytes.at(at + 2)) << 16 |
                                         static_cast<std::uint32_t>(bytes.at(at + 3)) << 24);
    };
    ASSERT_EQ(bytes.at(0), 'R');
    ASSERT_EQ(bytes.at(1), 'V');
    ASSERT_EQ(i32(2), n);
    const std::size_t name_length = static_cast<std::size_t>(i32(6));
    EXPECT_EQ(std::string(bytes.begin() + 10, bytes.begin() + 10 + static_cast<std::ptrdiff_t>(name_length)),
              fixtures::example_recording_name);
    const std::size_t body = 10 + name_length, N = static_cast<std::size_t>(n);
    EXPECT_EQ(bytes.size(), body + 18 * 4 * N);
    for (std::size_t i = 0; i < N; ++i) {
        const auto s = static_cast<std::int64_t>(i);
        ASSERT_EQ(i32(body + 4 * i), st.at(0, s)) << i;  // acceleration as it is
        for (int a = 0; a < 3; ++a) {
            const std::int32_t want = static_cast<std::int32_t>(std::lround(st.at(3 + a, s) - off[a]));
            ASSERT_EQ(i32(body + 4 * (static_cast<std::size_t>(3 + a) * N + i)), want) << "channel " << 3 + a << " sample " << i;
        }
    }
    // The store keeps its counts.
    EXPECT_EQ(wb.derived.magxoff, 120.25f);
}

}  // namespace
}  // namespace vekt::testing
