// The heading turning points of a dead-reckoned track on the example recording, whose generator
// turns the walking animal at known times: the turns the program finds equal a computation of the
// detector written here and lie at the generator's turns; the marks they put into the marked
// events; and the turning-point summaries file with its overwrite question. The routines the
// scene's turning-point and KML cells call are exercised here directly; the cells themselves are
// pressed through the view in track_menu_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>

#include "annotate/bookmark_support.h"
#include "app/dr_support.h"
#include "app/tracks/gps_actions.h"
#include "app/kinds/dead_reckoning.h"
#include "app/load/load_pipeline.h"
#include "app/kinds/turning_point_actions.h"
#include "app/common/workbench.h"
#include "fixtures/example_recording.h"
#include "vis/vis_slots.h"

namespace vekt::testing {
namespace {

// The detector as described for the track: the circular dispersion -2 ln R of the heading over
// samples i - h .. i + h - 1, the middles of the stretches above its average, and the turns where
// the direction of the stretch starting at a change point differs by more than `threshold`
// degrees from the last direction taken.
std::vector<std::int64_t> expected_turns(const std::vector<double>& heading, int W, double threshold) {
    const auto n = static_cast<std::int64_t>(heading.size());
    const std::int64_t h = W / 2;
    const double rad = std::numbers::pi / 180;
    std::vector<double> disp(heading.size(), 0.0);
    double total = 0;
    for (std::int64_t i = h; i < n - h; ++i) {
        double c = 0, s = 0;
        for (std::int64_t j = i - h; j < i + h; ++j) {
            c += std::cos(heading[static_cast<std::size_t>(j)] * rad);
            s += std::sin(heading[static_cast<std::size_t>(j)] * rad);
        }
        const double R = std::min(std::hypot(c, s) / (2.0 * h), 1.0);
        disp[static_cast<std::size_t>(i)] = R > 0 ? -2 * std::log(R) : 0;
        total += disp[static_cast<std::size_t>(i)];
    }
    const double avg = total / static_cast<double>(n);
    std::vector<std::int64_t> cp;
    for (std::int64_t i = 0; i < n; ++i) {
        if (!(static_cast<float>(disp[static_cast<std::size_t>(i)]) > avg)) continue;
        std::int64_t j = i;
        while (j < n && static_cast<float>(disp[static_cast<std::size_t>(j)]) > avg) ++j;
        if (j >= n) break;
        cp.push_back(i + (j - i) / 2);
        i = j;
    }
    auto direction = [&](std::size_t k) {
        double c = 0, s = 0;
        for (std::int64_t j = cp[k]; j < cp[k + 1]; ++j) {
            c += std::cos(heading[static_cast<std::size_t>(j)] * rad);
            s += std::sin(heading[static_cast<std::size_t>(j)] * rad);
        }
        return std::atan2(s, c);
    };
    std::vector<std::int64_t> turns;
    if (cp.size() < 3) return turns;
    double ref = direction(0);
    for (std::size_t k = 1; k + 2 < cp.size(); ++k) {
        const double d = direction(k);
        double diff = std::fmod(std::fabs(d - ref), 2 * std::numbers::pi);
        if (diff > std::numbers::pi) diff = 2 * std::numbers::pi - diff;
        if (diff / rad > threshold) {
            turns.push_back(cp[k]);
            ref = d;
        }
    }
    return turns;
}

std::vector<std::string> comma_cells(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream in(line);
    std::string c;
    while (std::getline(in, c, ',')) out.push_back(c);
    return out;
}

class DrTurningPoints : public ::testing::Test {
protected:
    TestBench b;
    TempDir dir;
    int v = -1;
    void SetUp() override {
        Workbench& wb = b.wb;
        ASSERT_TRUE(load_example_recording(b));
        // The calibration a user confirms for this recording (see the end-to-end heading test).
        press(wb, "geomag_offset_set_button");
        wb.controls.set_checked("apply_median_filter_heading_mag_cb", true);
        run_pipeline(wb);
        wb.controls.set_text("textBox3", dir.path().string());
        wb.controls.set_text("split_filename", "walk");
        v = new_flat_dr_slot(b, 8.5, 47.3);
        ASSERT_GE(v, 0);
    }
    Visualisation& slot() { return b.wb.vis.myViz[static_cast<std::size_t>(v)]; }
    std::vector<std::int64_t> flagged() const {
        std::vector<std::int64_t> out;
        const auto& d = b.wb.derived.turning.turning_points_detected;
        for (std::size_t i = 0; i < d.size(); ++i)
            if (d[i] != 0) out.push_back(static_cast<std::int64_t>(i));
        return out;
    }
};

TEST_F(DrTurningPoints, TheTurnsFoundAreTheDetectorsAndLieAtTheGeneratorsTurns) {
    Workbench& wb = b.wb;
    dr_turning_points_show(wb, v);
    EXPECT_TRUE(slot().turning_points_shown);
    EXPECT_NE(wb.traces.table._3d_2d_channels_enabled.at(25), 0);

    const std::int64_t n = wb.store.target_events;
    std::vector<double> heading(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i) heading[static_cast<std::size_t>(i)] = wb.store.at(69, i) / 4096.0;
    const std::vector<std::int64_t> want = expected_turns(heading, 26, 30);
    const std::vector<std::int64_t> got = flagged();
    EXPECT_EQ(got, want);

    // The generator turns the animal at these seconds (by 40 degrees or more, eased over 3 s).
    const double turns[] = {100, 130, 165, 260, 290};
    ASSERT_GE(got.size(), 3u);
    for (std::int64_t i : got) {
        const double t = static_cast<double>(i) / fixtures::example_rate_hz;
        const bool near = std::any_of(std::begin(turns), std::end(turns), [&](double s) { return t > s - 8 && t < s + 11; });
        EXPECT_TRUE(near) << "turn at " << t << " s";
        EXPECT_GT(wb.derived.turning.turning_points_detected_angle[static_cast<std::size_t>(i)], 30.0f);
    }
    // The export copy carries each turn over the 49 samples after it.
    const auto& ex = wb.derived.turning.turning_points_detected_export;
    for (std::int64_t i : got)
        for (std::int64_t k = i; k < std::min(i + 50, n); ++k) EXPECT_NE(ex[static_cast<std::size_t>(k)], 0) << k;
}

TEST_F(DrTurningPoints, TurnsMarkedInTheDataTakeTheMarkerValue) {
    Workbench& wb = b.wb;
    dr_turning_points_show(wb, v);
    // Ctrl + Shift on the cell: marking in the data, here with marker value 3.
    slot().turning_points_on = true;
    slot().turning_points_marker_size = 3;
    calculate_turning_point_data(wb);
    const std::vector<std::int64_t> got = flagged();
    ASSERT_FALSE(got.empty());
    for (std::int64_t i = 0; i < wb.store.target_events; ++i) {
        const bool turn = std::binary_search(got.begin(), got.end(), i);
        ASSERT_EQ(wb.store.at(87, i), turn ? 3 : 0) << i;
    }
}

TEST_F(DrTurningPoints, TheSummariesFileHasARowPerTurnAndAsksBeforeOverwriting) {
    Workbench& wb = b.wb;
    dr_turning_points_show(wb, v);
    export_dr_turning_point_summaries(wb, v);
    const std::string path = dir.file("turning_point_summaries_walk.csv");
    ASSERT_TRUE(std::filesystem::exists(path));
    const std::vector<std::string> lines = crlf_lines(path);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0],
              "Count,Time point,Date point,Global event number,No. points before,mean VeDBA before,No. points after, mean "
              "VeDBA after,Heading sm,Turn angle,r value,Longitude,Latitude");

    const std::vector<std::int64_t> turns = flagged();
    const DrTrack& t = slot().dr_track;
    ASSERT_FALSE(turns.empty());
    std::size_t rows = 0;
    for (std::size_t k = 0; k < turns.size(); ++k) {
        const std::int64_t i = turns[k];
        ASSERT_LT(k + 1, lines.size());
        const std::vector<std::string> c = comma_cells(lines[k + 1]);
        ASSERT_EQ(c.size(), 13u) << lines[k + 1];
        ++rows;
        EXPECT_EQ(c[0], std::to_string(k + 1));
        EXPECT_EQ(c[1], std::to_string(wb.store.at(12, i)) + ":" + std::to_string(wb.store.at(11, i)) + ":" +
                            std::to_string(wb.store.at(10, i)));
        // The year channel holds all four digits.
        const int year = wb.store.at(59, i);
        ASSERT_GE(year, 2000);
        EXPECT_EQ(c[2], std::to_string(wb.store.at(17, i)) + "/" + std::to_string(wb.store.at(58, i)) + "/" + std::to_string(year));
        EXPECT_EQ(std::stoll(c[3]), i);  // the first split starts the file
        // Every sample is a track point: the points between turns are the samples between them.
        auto point = [&](std::int64_t s) {
            return static_cast<std::int64_t>(std::lower_bound(t.sample.begin(), t.sample.end(), s) - t.sample.begin());
        };
        const std::int64_t p = point(i), before = k == 0 ? 0 : point(turns[k - 1]);
        const std::int64_t after = k + 1 < turns.size() ? point(turns[k + 1]) : static_cast<std::int64_t>(t.sample.size());
        EXPECT_EQ(std::stoll(c[4]), p - before);
        EXPECT_EQ(std::stoll(c[6]), after - p);
        auto mean = [&](std::int64_t a, std::int64_t z) {
            double s = 0;
            for (std::int64_t q = a; q < z; ++q) s += wb.store.at(111, t.sample[static_cast<std::size_t>(q)]) / 4096.0;
            return z > a ? s / static_cast<double>(z - a) : 0.0;
        };
        EXPECT_NEAR(std::stod(c[5]), mean(before, p), 1e-6);
        EXPECT_NEAR(std::stod(c[7]), mean(p, after), 1e-6);
        EXPECT_NEAR(std::stod(c[8]), wb.store.at(69, i) / 4096.0, 1e-5);  // eight significant digits
        EXPECT_NEAR(std::stod(c[9]), wb.derived.turning.turning_points_detected_angle[static_cast<std::size_t>(i)], 1e-4);
        EXPECT_NEAR(std::stod(c[10]), wb.derived.turning.turning_points[static_cast<std::size_t>(i)], 1e-6);
        EXPECT_NEAR(std::stod(c[11]), t.longitude[static_cast<std::size_t>(p)], 1e-9);
        EXPECT_NEAR(std::stod(c[12]), t.latitude[static_cast<std::size_t>(p)], 1e-9);
    }
    EXPECT_EQ(lines.size(), rows + 1);
    EXPECT_EQ(b.fakes.tray.balloons.back().text, "File(s) created");

    // Present already: No leaves the file as it was, Yes writes it again.
    std::filesystem::resize_file(path, 5);
    b.fakes.prompts.answers.push_back(Answer::No);
    export_dr_turning_point_summaries(wb, v);
    EXPECT_EQ(b.fakes.prompts.last_text(), "Overwrite existing summaries file? (walk, csv)");
    EXPECT_EQ(std::filesystem::file_size(path), 5u);
    b.fakes.prompts.answers.push_back(Answer::Yes);
    export_dr_turning_point_summaries(wb, v);
    EXPECT_EQ(crlf_lines(path).size(), rows + 1);
}

// The dead-reckoning KML of the same track with the bookmark-category labels shown and the KML
// option on: GDAL reads a placemark per bookmark, named after its category, on the track point at
// the bookmark's middle, and a line of one coordinate every 1000 points, each altitude the track's
// height lifted by the slot's pseudo altitude (1000 m unless changed).
TEST_F(DrTurningPoints, TheKmlCarriesTheBookmarkLabelsAndIsThinnedWithTheKmlOption) {
    Workbench& wb = b.wb;
    import_bouts(b, dir, {{2000, 2999, 0}, {6000, 6999, 2}, {9000, 9399, 0}}, {"Rest", "Walk", "Climb"});
    ASSERT_EQ(wb.bookmarks.table.size(), 3u);
    // The scene's options: the bookmark labels shown, the KML option (Shift on the KML cell) on.
    slot().dr_show_bookmark_categories = true;
    slot().dr_kml_export = true;
    create_dead_reckoned_arrays_new_vis(wb, v);
    const DrTrack& t = slot().dr_track;
    ASSERT_GT(t.sample.size(), 10000u);
    wb.controls.set_text("split_counter", "4");
    export_dr_kml_data(wb, v);
    const std::string kml = dir.file("dead_reckoned_walk_data_4.kml");
    ASSERT_TRUE(std::filesystem::exists(kml));
    if (std::system("command -v ogrinfo > /dev/null 2>&1") != 0) GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
    const std::string out = kml + ".txt";
    ASSERT_EQ(std::system(("ogrinfo -ro -al -geom=ISO_WKT '" + kml + "' > '" + out + "' 2>&1").c_str()), 0);

    struct Mark {
        std::string name;
        double lon, lat, alt;
    };
    struct Point {
        double lon, lat, alt;
    };
    std::vector<Mark> marks;
    std::vector<Point> line;
    std::string name;
    std::ifstream in(out);
    for (std::string l; std::getline(in, l);) {
        if (const auto at = l.find("Name (String) = "); at != std::string::npos) name = l.substr(at + 16);
        if (const auto at = l.find("POINT Z ("); at != std::string::npos) {
            Mark m{name, 0, 0, 0};
            std::istringstream(l.substr(at + 9)) >> m.lon >> m.lat >> m.alt;
            marks.push_back(m);
        }
        if (const auto at = l.find("LINESTRING Z ("); at != std::string::npos) {
            std::string body = l.substr(at + 14);
            std::stringstream points(body.substr(0, body.find(')')));
            for (std::string p; std::getline(points, p, ',');) {
                Point q{0, 0, 0};
                std::istringstream(p) >> q.lon >> q.lat >> q.alt;
                line.push_back(q);
            }
        }
    }
    auto point_at = [&](std::int64_t s) {
        return static_cast<std::size_t>(std::lower_bound(t.sample.begin(), t.sample.end(), s) - t.sample.begin());
    };
    const std::vector<std::pair<std::string, std::size_t>> want = {{"Start of dead-reckoning", 0},
                                                                   {"End of dead-reckoning", t.sample.size() - 1},
                                                                   {"Rest", point_at(2499)},
                                                                   {"Climb", point_at(6499)},
                                                                   {"Rest", point_at(9199)}};
    ASSERT_EQ(marks.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) {
        EXPECT_EQ(marks[k].name, want[k].first) << k;
        EXPECT_NEAR(marks[k].lon, t.longitude[want[k].second], 1e-9) << k;
        EXPECT_NEAR(marks[k].lat, t.latitude[want[k].second], 1e-9) << k;
        EXPECT_NEAR(marks[k].alt, t.height[want[k].second] + 1000.0, 1e-6) << k;
    }
    ASSERT_EQ(line.size(), (t.sample.size() + 999) / 1000);
    for (std::size_t k = 0; k < line.size(); ++k) {
        EXPECT_NEAR(line[k].lon, t.longitude[k * 1000], 1e-9) << k;
        EXPECT_NEAR(line[k].lat, t.latitude[k * 1000], 1e-9) << k;
        EXPECT_NEAR(line[k].alt, t.height[k * 1000] + 1000.0, 1e-6) << k;
    }
}

}  // namespace
}  // namespace vekt::testing
