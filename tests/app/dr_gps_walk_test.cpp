// A walk whose positions are known, dead-reckoned the user's way: the example recording (a
// generated logger file of an animal whose heading is known at every instant) chosen and loaded,
// a GPS file of every thirtieth second of the true walk chosen with "Load GPS data", a
// dead-reckoning scene made with the selector ring and its cells pressed. Without correction the
// track stays within the step model's own error of the truth; with correction every segment
// ends on its fix, and the track passes through the fixes as the GPS file gives them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "annotate/bookmark_support.h"
#include "fixtures/example_recording.h"
#include "support/menu_hand.h"

namespace vekt::testing {
namespace {

constexpr double kDeg = std::numbers::pi / 180.0;
constexpr double kEarth = 6378100.0;  // the sphere a step is taken on
// The true animal covers this far per sample; the scene's step table says 0.05 m.
constexpr double kTrueStep = 0.06, kModelStep = 0.05;

// East and north metres from the start to degrees, on the sphere of the steps.
void to_degrees(double lon0, double lat0, double east, double north, double& lon, double& lat) {
    lat = lat0 + north / kEarth / kDeg;
    lon = lon0 + east / (kEarth * std::cos(lat0 * kDeg)) / kDeg;
}
// Metres between two positions, on the local plane at the start's latitude.
double plane_metres(double lat0, double lon1, double lat1, double lon2, double lat2) {
    const double e = (lon2 - lon1) * kDeg * kEarth * std::cos(lat0 * kDeg), n = (lat2 - lat1) * kDeg * kEarth;
    return std::hypot(e, n);
}

class DrGpsWalk : public MenuHandTest {
protected:
    TempDir dir;
    const double lon0 = -3.5, lat0 = 50.7;
    std::int64_t start = 0, end = 0;
    // Per sample of the range: the true position after its step and the model's own error bound.
    std::vector<double> true_east, true_north, bound;
    struct Fix {
        std::int64_t sample;
        double lon, lat;
    };
    std::vector<Fix> fixes;

    int make_dr_scene() {
        click(background(), PressButton::Right, ctrl);
        move(ring_item(10));
        click(ring_item(10));
        const int v = wb.vis.which_3d_engaged - 1;
        click(cell("which_3d_reset_ready"), PressButton::Right);
        click(cell("which_3d_selected_ready1"));
        return v;
    }
    Visualisation& slot(int v) { return wb.vis.myViz[static_cast<std::size_t>(v)]; }
    const DrTrack& track(int v) { return slot(v).dr_track; }

    // The truth over the scene's range, the bound of the step model's error against it, and the
    // GPS file of the truth at the first sample of every thirtieth second.
    void write_truth_and_gps_file(const std::string& path) {
        const ChannelStore& st = wb.store;
        const double rate = fixtures::example_rate_hz;
        double e = 0, n = 0, err = 0;
        std::string csv = "Date,Time,Latitude,Longitude,Height\r\n";
        int seconds_seen = 0;
        for (std::int64_t i = start; i < end; ++i) {
            const double h = fixtures::example_true_heading_degrees(static_cast<double>(i) / rate) * kDeg;
            const double hm = st.at(69, i) / 4096.0 * kDeg;  // the heading the logger gives
            e += kTrueStep * std::sin(h);
            n += kTrueStep * std::cos(h);
            // Each step of the model misses the true step by this much at most.
            err += std::hypot(kTrueStep * std::sin(h) - kModelStep * std::sin(hm), kTrueStep * std::cos(h) - kModelStep * std::cos(hm));
            true_east.push_back(e);
            true_north.push_back(n);
            bound.push_back(err);
            const bool new_second = i > start && st.at(13, i) != st.at(13, i - 1);
            if (!new_second || ++seconds_seen % 30 != 0) continue;
            Fix f{i, 0, 0};
            to_degrees(lon0, lat0, e, n, f.lon, f.lat);
            const int s = st.at(13, i);
            char line[160];
            std::snprintf(line, sizeof line, "%02d/%02d/%04d,%02d:%02d:%02d,%.10f,%.10f,0\r\n", st.at(17, i), st.at(58, i),
                          st.at(59, i), s / 3600, s / 60 % 60, s % 60, f.lat, f.lon);
            csv += line;
            fixes.push_back(f);
        }
        std::ofstream(path, std::ios::binary) << csv;
    }
    // The track point made at sample i (the last one when several).
    std::size_t point_at(int v, std::int64_t i) {
        const DrTrack& t = track(v);
        std::size_t p = t.sample.size();
        for (std::size_t k = 0; k < t.sample.size(); ++k)
            if (t.sample[k] == i) p = k;
        return p;
    }
};

TEST_F(DrGpsWalk, UncorrectedWithinTheStepModelsErrorCorrectedOnEveryFix) {
    const int v = make_dr_scene();
    ASSERT_GE(v, 0);
    ASSERT_EQ(slot(v).kind, VisKind::DeadReckoning);
    // A flat track from the walk's start, one step of the coefficient per sample, as the scene's
    // long/lat/alt and step-table panels set them.
    slot(v).dr_settings.dr_start_longitude = lon0;
    slot(v).dr_settings.dr_start_latitude = lat0;
    slot(v).dr_settings.dr_step_threshold_on.fill(0);
    click(cell("which_3d_dr_use_pitch_ready"));
    ASSERT_FALSE(slot(v).dr_settings.dr_3d);
    start = slot(v).event_start;
    end = slot(v).event_end;
    ASSERT_GT(end - start, 40 * 120) << "two minutes of walk at least";

    write_truth_and_gps_file(dir.file("walk.csv"));
    ASSERT_GE(fixes.size(), 4u);
    b.fakes.files.choices.push_back({true, dir.file("walk.csv"), 1});
    wb.controls.set_text("textBox3", dir.path().string());
    vekt::testing::press(wb, "load_new_gps_button");
    ASSERT_TRUE(wb.gps.gps);
    ASSERT_EQ(wb.gps.table.GPS_coords, static_cast<std::int64_t>(fixes.size()));
    // Uncorrected: at every sample the track is no further from the truth than the sum of its
    // steps' misses.
    {
        const DrTrack& t = track(v);
        ASSERT_EQ(t.sample.size(), static_cast<std::size_t>(end - start) + 1);
        double worst = 0;
        for (std::size_t k = 1; k < t.sample.size(); ++k) {
            const std::size_t r = static_cast<std::size_t>(t.sample[k] - start);
            double lon = 0, lat = 0;
            to_degrees(lon0, lat0, true_east[r], true_north[r], lon, lat);
            const double miss = plane_metres(lat0, t.longitude[k], t.latitude[k], lon, lat);
            ASSERT_LE(miss, bound[r] + 0.05) << "sample " << t.sample[k];
            worst = std::max(worst, miss);
        }
        EXPECT_GT(worst, 10.0) << "the model walks slower than the animal: the track drifts";
    }

    // Corrected: the cell is offered now that fixes are loaded.
    click(cell("which_3d_dr_gps_correction_ready"));
    ASSERT_TRUE(slot(v).dr_settings.dr_gps_correction);
    const DrTrack& t = track(v);
    ASSERT_EQ(t.segments.size(), fixes.size());
    for (std::size_t k = 0; k < fixes.size(); ++k) {
        SCOPED_TRACE("fix " + std::to_string(k + 1));
        const DrSegment& g = t.segments[k];
        EXPECT_EQ(g.stop_fix, static_cast<std::int32_t>(k));
        EXPECT_LT(g.end_error, 1.0);
        const std::size_t p = point_at(v, fixes[k].sample);
        ASSERT_LT(p, t.sample.size());
        EXPECT_NEAR(t.longitude[p], fixes[k].lon, 1e-9);
        EXPECT_NEAR(t.latitude[p], fixes[k].lat, 1e-9);
        // The point before it ends the corrected run one model step short of the fix.
        ASSERT_GT(p, 0u);
        EXPECT_LT(plane_metres(lat0, t.longitude[p - 1], t.latitude[p - 1], fixes[k].lon, fixes[k].lat), 1.0 + 2 * kTrueStep);
    }
}

}  // namespace
}  // namespace vekt::testing
