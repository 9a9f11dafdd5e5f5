// The dead-reckoned track: a synthetic walk whose headings and speeds are known follows the step
// model within its own error, and with GPS correction every corrected segment ends on its fix.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "channels/dead_reckoning.h"
#include "export/gps_export.h"
#include "input/gps_fixes.h"

namespace vekt {
namespace {

constexpr double kPi = 3.141592653589793;
// Steps are taken on a sphere of 6378100 m and measured on one of 6371000 m.
constexpr double kMeasured = 6371000.0 / 6378100.0;

// A walk of n samples: heading (degrees) and VeDBA (g) per sample, pitch 0.
struct Walk {
    std::vector<std::int32_t> speed, heading, pitch, pressure, marked, fix;
    explicit Walk(std::size_t n) : speed(n), heading(n), pitch(n), pressure(n), marked(n), fix(n) {}
    DrChannels channels() const { return {speed, heading, pitch, pressure, marked, fix}; }
};

Walk make_walk(std::size_t n) {
    Walk w(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Three legs and a slow turn; VeDBA between 0.3 and 0.7 g.
        double h = i < n / 3 ? 30.0 : (i < 2 * n / 3 ? 30.0 + 90.0 * (static_cast<double>(i) - n / 3.0) / (n / 3.0) : 200.0);
        w.heading[i] = static_cast<std::int32_t>(h * 4096);
        w.speed[i] = static_cast<std::int32_t>((0.5 + 0.2 * std::sin(static_cast<double>(i) / 50.0)) * 4096);
    }
    return w;
}

// Local east/north metres to degrees about a reference latitude.
void to_degrees(double lat0, double east, double north, double lon0, double& lon, double& lat) {
    const double R = 6378100.0;
    lat = lat0 + north / R * 180.0 / kPi;
    lon = lon0 + east / (R * std::cos(lat0 * kPi / 180.0)) * 180.0 / kPi;
}

TEST(DeadReckoning, AWalkFollowsTheStepModel) {
    const std::size_t n = 3000;
    const Walk w = make_walk(n);
    DrSettings s;
    s.dr_3d = false;
    s.dr_start_longitude = -4.0;
    s.dr_start_latitude = 51.5;
    const DrTrack t = build_dead_reckoned_track(s, w.channels(), nullptr, 0, static_cast<std::int64_t>(n));
    // Independently: every sample steps (v - 0.1) x 0.05 m along its heading, summed on a plane.
    double east = 0, north = 0, path = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double L = (w.speed[i] / 4096.0 - 0.1) * 0.05;
        const double h = w.heading[i] / 4096.0 * kPi / 180.0;
        east += L * std::sin(h);
        north += L * std::cos(h);
        path += L;
    }
    ASSERT_EQ(t.longitude.size(), n + 1);
    double lon = 0, lat = 0;
    to_degrees(51.5, east, north, -4.0, lon, lat);
    // About 60 m walked: the plane and the sphere differ by far less than a centimetre.
    EXPECT_NEAR(t.path_length, path * kMeasured, 1e-6);
    EXPECT_NEAR(long_lat_to_distance(t.longitude.back(), t.latitude.back(), lon, lat), 0.0, 0.01);
    EXPECT_EQ(t.sample.back(), static_cast<std::int64_t>(n) - 1);
}

TEST(DeadReckoning, WithTheThresholdSwitchOffEverySampleStepsByTheCoefficient) {
    Walk w(100);
    DrSettings s;
    s.dr_3d = false;
    s.dr_step_threshold_on.fill(0);
    const DrTrack t = build_dead_reckoned_track(s, w.channels(), nullptr, 0, 100);
    ASSERT_EQ(t.longitude.size(), 101u);
    EXPECT_NEAR(t.path_length, 5.0 * kMeasured, 1e-6);
    EXPECT_NEAR(long_lat_to_distance(0, 0, t.longitude.back(), t.latitude.back()), 5.0 * kMeasured, 1e-6);
}

TEST(DeadReckoning, SamplesWithoutAMarkedEventDoNotMoveWhenSteppingByThem) {
    Walk w(100);
    for (std::size_t i = 0; i < 100; ++i) w.speed[i] = 4096, w.marked[i] = i % 2 == 0 ? 2 : 0;
    DrSettings s;
    s.dr_3d = false;
    s.dr_step_by_marked_events = true;
    s.dr_step_coefficient[2] = 0.5;
    const DrTrack t = build_dead_reckoned_track(s, w.channels(), nullptr, 0, 100);
    EXPECT_EQ(t.longitude.size(), 51u);
    EXPECT_NEAR(t.path_length, 50 * 0.9 * 0.5 * kMeasured, 1e-6);
}

TEST(DeadReckoning, HeightModeThreeNearTheSplitEndStaysInsideTheSplit) {
    // Steep pitch everywhere: the look-ahead would pass the split's end for the last samples, where
    // the step falls back to L cos p. The spans end with the split: a read past it would be caught
    // by the sanitiser.
    Walk w(40);
    for (std::size_t i = 0; i < 40; ++i) w.pitch[i] = 30 * 500, w.speed[i] = 4096, w.pressure[i] = static_cast<std::int32_t>(i) * 1000;
    DrSettings s;
    s.dr_height_mode = 3;
    s.dr_mode3_lookahead = 10;
    const DrTrack t = build_dead_reckoned_track(s, w.channels(), nullptr, 0, 40);
    ASSERT_EQ(t.longitude.size(), 41u);
    const double L = 0.9 * 0.05 * std::cos(30 * kPi / 180);
    const double last = long_lat_to_distance(t.longitude[39], t.latitude[39], t.longitude[40], t.latitude[40]);
    EXPECT_NEAR(last, L * kMeasured, 1e-6);
    // Inside: depth change 0.01 bar x 10.2 m/bar per sample over tan 30 degrees.
    const double first = long_lat_to_distance(t.longitude[0], t.latitude[0], t.longitude[1], t.latitude[1]);
    EXPECT_NEAR(first, 0.01 * 10.2 / std::tan(30 * kPi / 180) * kMeasured, 1e-6);
    EXPECT_NEAR(t.height[40], -(39 * 1000 / 100000.0) * 10.2, 1e-9);
}

// The GPS file of the true walk: the logger's heading reads 8 degrees low and its speed 20 % slow.
TEST(DeadReckoning, GpsCorrectionEndsEverySegmentOnItsFix) {
    const std::size_t n = 3000, every = 250;
    Walk w = make_walk(n);
    const double lon0 = -4.0, lat0 = 51.5;
    std::string csv;
    std::vector<std::pair<double, double>> truth_at_fix;
    double east = 0, north = 0;
    int fixes = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double L = (w.speed[i] / 4096.0 - 0.1) * 0.05 * 1.2;
        const double h = (w.heading[i] / 4096.0 + 8.0) * kPi / 180.0;
        east += L * std::sin(h);
        north += L * std::cos(h);
        if ((i + 1) % every == 0) {
            double lon = 0, lat = 0;
            to_degrees(lat0, east, north, lon0, lon, lat);
            char line[128];
            const int secs = 10 * 3600 + fixes;
            std::snprintf(line, sizeof line, "14/3/2021,%02d:%02d:%02d,%.12f,%.12f,0\n", secs / 3600, secs / 60 % 60, secs % 60, lat, lon);
            csv += line;
            w.fix[i] = ++fixes;
            truth_at_fix.push_back({lon, lat});
        }
    }
    GpsTable table;
    ASSERT_TRUE(read_gps_comma_text(csv, false, table).ok);
    ASSERT_EQ(table.GPS_coords, fixes);
    DrSettings s;
    s.dr_3d = false;
    s.dr_start_longitude = lon0;
    s.dr_start_latitude = lat0;
    const DrTrack plain = build_dead_reckoned_track(s, w.channels(), &table, 0, static_cast<std::int64_t>(n));
    s.dr_gps_correction = true;
    const DrTrack t = build_dead_reckoned_track(s, w.channels(), &table, 0, static_cast<std::int64_t>(n));
    ASSERT_EQ(t.segments.size(), static_cast<std::size_t>(fixes));
    // Without correction the track drifts away; with it every segment's end is its fix.
    EXPECT_GT(long_lat_to_distance(plain.longitude.back(), plain.latitude.back(), truth_at_fix.back().first,
                                   truth_at_fix.back().second),
              5.0);
    for (int k = 0; k < fixes; ++k) {
        SCOPED_TRACE("fix " + std::to_string(k + 1));
        const std::int64_t sample = static_cast<std::int64_t>((k + 1) * every - 1);
        std::size_t p = 0;
        while (p < t.sample.size() && t.sample[p] != sample) ++p;
        ASSERT_LT(p, t.sample.size());
        EXPECT_EQ(t.longitude[p], table.longitude(k));
        EXPECT_EQ(t.latitude[p], table.latitude(k));
        // The corrected run of the segment ended on the fix before being pinned to it.
        const DrSegment& g = t.segments[static_cast<std::size_t>(k)];
        EXPECT_NEAR(g.correction, 8.0, 3.0);
        EXPECT_NEAR(g.dr_length / g.gps_length, 1 / 1.2, 0.05);
        EXPECT_LT(g.end_error, 1.0);
    }
    // Between fixes the corrected track stays close to the truth.
    EXPECT_NEAR(t.gps_dr_correction[0], t.segments[0].correction, 1e-9);
}

TEST(DeadReckoning, ACorrectionIsBroughtIntoPlusMinus180) {
    // A fix due west of a track that heads slightly west of north: bearing GPS 270, DR about 355.
    Walk w(10);
    for (std::size_t i = 0; i < 10; ++i) w.speed[i] = 4096, w.heading[i] = 355 * 4096;
    w.fix[9] = 1;
    GpsTable table;
    ASSERT_TRUE(read_gps_comma_text("14/3/2021,10:00:00,0,-0.00001,0\n", false, table).ok);
    DrSettings s;
    s.dr_3d = false;
    s.dr_gps_correction = true;
    const DrTrack t = build_dead_reckoned_track(s, w.channels(), &table, 0, 10);
    ASSERT_EQ(t.segments.size(), 1u);
    EXPECT_NEAR(t.gps_dr_correction[0], -85.0, 1e-3);
}

TEST(DeadReckoning, PositionsPerSampleHoldThePreviousPoint) {
    DrTrack t;
    t.longitude = {1, 2};
    t.latitude = {3, 4};
    t.height = {5, 6};
    t.sample = {2, 4};
    std::vector<double> out(4 * 6);
    dr_track_to_samples(t, out, 6);
    EXPECT_EQ(out[0], 999.0);
    EXPECT_EQ(out[4 * 1 + 1], 999.0);
    EXPECT_EQ(out[4 * 2], 1.0);
    EXPECT_EQ(out[4 * 3 + 2], 5.0);
    EXPECT_EQ(out[4 * 3 + 3], 1.0);
    EXPECT_EQ(out[4 * 5 + 1], 4.0);
}

// The bearing and range correction file: one row per corrected segment. A track that fell short
// of its fix is corrected towards it; one that overshot is turned round (the bearing entry points
// back, the range entry is the overshoot).
TEST(DeadReckoning, TheCorrectionFileTurnsRoundATrackThatOvershotItsFix) {
    struct Case {
        const char* name;
        double heading;              // degrees, every sample
        double fix_lon, fix_lat;     // the fix at the last of 10 samples
        double gps_bearing;          // from the start (0, 0) to the fix
        bool overshoots;
    };
    const Case cases[] = {{"short of a fix due west", 355, -0.00001, 0, 270, false},
                          {"past a fix due north", 0, 0, 0.0000018, 0, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Walk w(10);
        for (std::size_t i = 0; i < 10; ++i) w.speed[i] = 4096, w.heading[i] = static_cast<std::int32_t>(k.heading * 4096);
        w.fix[9] = 1;
        char line[96];
        std::snprintf(line, sizeof line, "14/3/2021,10:00:07,%.7f,%.7f,0\n", k.fix_lat, k.fix_lon);
        GpsTable table;
        ASSERT_TRUE(read_gps_comma_text(line, false, table).ok);
        DrSettings s;
        s.dr_3d = false;
        s.dr_gps_correction = true;
        const DrTrack t = build_dead_reckoned_track(s, w.channels(), &table, 0, 10);
        ASSERT_EQ(t.segments.size(), 1u);
        const std::string csv = dr_correction_table(t.segments, table);
        std::istringstream in(csv);
        std::string count_line, header, row;
        std::getline(in, count_line);
        std::getline(in, header);
        std::getline(in, row);
        EXPECT_EQ(count_line, "Dead reckoning bearing and range correction data - number of segments: 1\r");
        std::vector<std::string> f;
        std::stringstream rs(row.substr(0, row.size() - 1));
        for (std::string cell; std::getline(rs, cell, ',');) f.push_back(cell);
        f.resize(12);
        // Independently: ten steps of 0.9 x 0.05 m measured on the GPS sphere, and the fix's
        // distance from the start along its meridian or parallel.
        const double dr_len = 10 * 0.045 * kMeasured;
        const double gps_len = long_lat_to_distance(0, 0, k.fix_lon, k.fix_lat);
        EXPECT_EQ(f[0], "1");
        EXPECT_NEAR(std::stod(f[1]), k.heading, 1e-6);
        EXPECT_NEAR(std::stod(f[2]), k.gps_bearing, 1e-6);
        const double raw = k.gps_bearing - k.heading - (k.overshoots ? 180.0 : 0.0);
        EXPECT_NEAR(std::stod(f[3]), std::fmod(raw + 720.0, 360.0), 1e-6);
        EXPECT_NEAR(std::stod(f[4]), dr_len, 1e-6);
        EXPECT_NEAR(std::stod(f[5]), gps_len, 1e-6);
        EXPECT_EQ(std::stod(f[6]) > 1, k.overshoots);
        EXPECT_NEAR(std::stod(f[7]), k.overshoots ? dr_len - gps_len : gps_len - dr_len, 1e-6);
        EXPECT_EQ(f[8], "") << "the segment starts at the track's start, not at a fix";
        EXPECT_EQ(f[10], "10:0:7");
        EXPECT_EQ(f[11], "14/3/2021");
    }
}

}  // namespace
}  // namespace vekt
