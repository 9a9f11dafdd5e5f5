// GPS raw tracks and step distances the user's way: a logger file loaded through the dialog
// (its clock starts at 23:59:58 on 31 March 2021), a GPS file chosen with "Preload GPS data file"
// or "Load GPS data", the resampler and "Save GPS" pressed, and the files read back by readers
// written here: the raw file's records, the comma file's lines, the listing's cells and the KML
// track through GDAL.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "annotate/bookmark_support.h"
#include "app/common/workbench.h"

namespace vekt::testing {
namespace {

using fixtures::FixtureLayout;

constexpr double kPi = 3.14159265358979323846;
constexpr double kTableRadiusKm = 6372.795;  // the usual mean Earth radius of the step distances

fixtures::LoggerFixture midnight_logger() {
    fixtures::FixtureOptions o = fixtures::fixture_options_of(FixtureLayout::ORV);
    o.name = "raw tracks";
    o.data_units = 12;
    o.date = {2021, 3, 31};  // the clock starts 23:59:58
    return fixtures::make_logger_fixture(o);
}

// Seconds from 1 January 2000, counted here on its own (dates within 2021).
std::int64_t seconds_2021(int month, int day, int h, int m, int s) {
    static const int len[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    std::int64_t days = 0;
    for (int y = 2000; y < 2021; ++y) days += (y % 4 == 0) ? 366 : 365;
    for (int k = 1; k < month; ++k) days += len[k - 1];
    days += day - 1;
    return days * 86400 + h * 3600 + m * 60 + s;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

std::vector<std::string> crlf_lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            lines.push_back(text.substr(at));
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// A 36-character raw record: time, HDOP 01.2, latitude 51 degrees and `lat_min` minutes north,
// longitude 3 degrees and `lon_min` minutes west, valid, 7 satellites, 12.3 m.
std::string record(const char* hhmmss, double lat_min, double lon_min) {
    char r[64];
    std::snprintf(r, sizeof r, "%s01251%07.4fN003%07.4fWA7001230", hhmmss, lat_min, lon_min);
    std::string s(r);
    s.erase(std::remove(s.begin(), s.end(), '.'), s.end());
    return s.substr(0, 36);
}

std::string raw_file(const std::vector<std::string>& records) {
    std::string bytes = "GS";
    const auto n = static_cast<std::int32_t>(records.size());
    bytes.append(reinterpret_cast<const char*>(&n), 4);
    for (const std::string& r : records) bytes += r;
    return bytes;
}

// A fix as a reader written here takes it from a raw record.
struct RecordFix {
    int seconds;
    double lat, lon, height;
};
RecordFix read_record(const std::string& r) {
    auto num = [&](int from, int n) { return std::stoi(r.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(n))); };
    RecordFix f{};
    f.seconds = num(0, 2) * 3600 + num(2, 2) * 60 + num(4, 2);
    f.lat = num(9, 2) + (num(11, 2) + num(13, 4) / 10000.0) / 60.0;
    if (r[17] == 'S') f.lat = -f.lat;
    f.lon = num(18, 3) + (num(21, 2) + num(23, 4) / 10000.0) / 60.0;
    if (r[27] == 'W') f.lon = -f.lon;
    f.height = num(30, 4) + num(34, 1) / 10.0;
    return f;
}

// Kilometres along the great circle on the sphere of the table's step distances.
double table_km(double lon1, double lat1, double lon2, double lat2) {
    const double k = kPi / 180.0;
    const double c = std::cos((lon1 - lon2) * k) * std::cos(lat1 * k) * std::cos(lat2 * k) + std::sin(lat1 * k) * std::sin(lat2 * k);
    return std::acos(std::min(1.0, c)) * kTableRadiusKm;
}

// The coordinates of the first line geometry ogrinfo reports; `ran` false when it cannot run.
std::vector<std::array<double, 3>> ogr_line(const std::string& kml, bool& ran) {
    ran = false;
    std::vector<std::array<double, 3>> pts;
    if (std::system("command -v ogrinfo > /dev/null 2>&1") != 0) return pts;
    const std::string out = kml + ".ogr.txt";
    const std::string cmd = "ogrinfo -ro -al -geom=ISO_WKT '" + kml + "' > '" + out + "' 2>&1";
    if (std::system(cmd.c_str()) != 0) return pts;
    ran = true;
    const std::string text = slurp(out);
    const std::size_t at = text.find("LINESTRING Z (");
    if (at == std::string::npos) return pts;
    std::istringstream s(text.substr(at + 14, text.find(')', at) - at - 14));
    std::string item;
    while (std::getline(s, item, ',')) {
        std::array<double, 3> p{};
        std::istringstream(item) >> p[0] >> p[1] >> p[2];
        pts.push_back(p);
    }
    return pts;
}

class GpsRawTracks : public ::testing::Test {
protected:
    TempDir dir;
    TestBench b;
    Workbench& wb = b.wb;
    std::int64_t T = 0;
    std::vector<std::int64_t> key;  // per split sample, seconds from 2000 by its clock channels

    void load() {
        ASSERT_TRUE(load_logger(b, dir, midnight_logger(), "100000"));
        T = wb.store.target_events;
        ASSERT_GT(T, 300);
        key.clear();
        for (std::int64_t i = 0; i < T; ++i) {
            const int s = wb.store.at(13, i);
            ASSERT_EQ(wb.store.at(59, i), 2021);
            key.push_back(seconds_2021(wb.store.at(58, i), wb.store.at(17, i), s / 3600, s / 60 % 60, s % 60));
        }
        ASSERT_EQ(key.front(), seconds_2021(3, 31, 23, 59, 58));
    }
    void choose(const std::string& name, const std::string& bytes, int entry) {
        std::ofstream(dir.file(name), std::ios::binary | std::ios::trunc) << bytes;
        b.fakes.files.choices.push_back({true, dir.file(name), entry});
    }
    std::int64_t first_sample_at(std::int64_t k) const {
        for (std::int64_t i = 0; i < T; ++i)
            if (key[static_cast<std::size_t>(i)] == k) return i;
        return -1;
    }
    void save_gps(const std::string& name) {
        wb.controls.set_text("textBox3", dir.path().string());
        wb.controls.set_text("split_filename", name);
        wb.controls.set_text("split_counter", "0");
        press(wb, "export_GPS");
    }
};

// Undated raw fixes lie on the day their time of day falls inside the recording: a file whose
// first fix is already past midnight belongs to the recording's second day, one that crosses
// midnight to both; read before the logger file or after it.
TEST_F(GpsRawTracks, RawFixesLandOnTheRecordingsDaysAcrossMidnight) {
    struct Case {
        const char* what;
        std::vector<const char*> times;
        std::vector<std::int64_t> want;  // seconds from 2000 each fix must land on
        bool preload;
    };
    const std::vector<Case> cases = {
        {"after midnight, preloaded", {"000000", "000002", "000004"},
         {seconds_2021(4, 1, 0, 0, 0), seconds_2021(4, 1, 0, 0, 2), seconds_2021(4, 1, 0, 0, 4)}, true},
        {"after midnight, loaded later", {"000001", "000003", "000005"},
         {seconds_2021(4, 1, 0, 0, 1), seconds_2021(4, 1, 0, 0, 3), seconds_2021(4, 1, 0, 0, 5)}, false},
        {"across midnight, loaded later", {"235959", "000002", "000004"},
         {seconds_2021(3, 31, 23, 59, 59), seconds_2021(4, 1, 0, 0, 2), seconds_2021(4, 1, 0, 0, 4)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> recs;
        for (std::size_t k = 0; k < c.times.size(); ++k) recs.push_back(record(c.times[k], 10.0 + static_cast<double>(k), 20.0));
        // A bench of its own per case.
        TempDir here;
        std::ofstream(here.file("t.raw"), std::ios::binary) << raw_file(recs);
        TestBench tb;
        if (c.preload) {
            tb.fakes.files.choices.push_back({true, here.file("t.raw"), 0});
            press(tb.wb, "load_gps_raw_file");
        }
        ASSERT_TRUE(load_logger(tb, here, midnight_logger(), "100000"));
        if (!c.preload) {
            tb.fakes.files.choices.push_back({true, here.file("t.raw"), 0});
            press(tb.wb, "load_new_gps_button");
        }
        ASSERT_TRUE(tb.wb.gps.gps);
        const std::int64_t n = tb.wb.store.target_events;
        for (std::size_t k = 0; k < c.want.size(); ++k) {
            std::int64_t first = -1;
            for (std::int64_t i = 0; i < n && first < 0; ++i) {
                const int s = tb.wb.store.at(13, i);
                if (seconds_2021(tb.wb.store.at(58, i), tb.wb.store.at(17, i), s / 3600, s / 60 % 60, s % 60) == c.want[k]) first = i;
            }
            ASSERT_GE(first, 0) << "the recording misses fix " << k;
            EXPECT_EQ(tb.wb.store.at(19, first), static_cast<std::int32_t>(k + 1)) << "fix " << k;
            EXPECT_EQ(tb.wb.store.at(18, first), 4095) << "fix " << k;
            EXPECT_EQ(tb.wb.store.at(80, first), static_cast<std::int32_t>((51 + (10.0 + static_cast<double>(k)) / 60.0) * 1e7))
                << "fix " << k;
        }
    }
}

// A raw track resampled to one fix per second, then "Save GPS": every file is written and reads
// back. The raw file's records hold the resampled fixes (the originals unchanged), the comma
// file dates them on the recording's days, the listing's distances are on the 6372.795 km sphere
// with speeds in metres a second and miles an hour, and the KML track is the resampled one.
TEST_F(GpsRawTracks, AResampledRawTrackSavesFilesThatReadBack) {
    const std::vector<std::string> recs = {record("235959", 10.0, 20.0), record("000003", 10.4, 20.8),
                                           record("000004", 10.6, 21.0)};
    choose("walk.raw", raw_file(recs), 0);
    press(wb, "load_gps_raw_file");
    ASSERT_TRUE(wb.gps.gps);
    load();
    press(wb, "gps_resample_button");
    ASSERT_EQ(wb.controls.text("number_GPS"), "6");
    save_gps("rs");
    EXPECT_EQ(b.fakes.tray.balloons.size(), 1u);

    // The expected fixes: four seconds from 23:59:59 placed linearly, then the last one.
    struct Want {
        std::int64_t when;
        double lat, lon;
    };
    const RecordFix a = read_record(recs[0]), c = read_record(recs[1]), d = read_record(recs[2]);
    std::vector<Want> want;
    for (int k = 0; k < 4; ++k)
        want.push_back({seconds_2021(3, 31, 23, 59, 59) + k, a.lat + (c.lat - a.lat) * k / 4.0, a.lon + (c.lon - a.lon) * k / 4.0});
    want.push_back({seconds_2021(4, 1, 0, 0, 3), c.lat, c.lon});
    want.push_back({seconds_2021(4, 1, 0, 0, 4), d.lat, d.lon});

    // The raw file: "GS", the count and a record per fix; the read fixes' records as they were.
    const std::string raw = slurp(dir.file("GPS_rs_raw_0.raw"));
    ASSERT_EQ(raw.substr(0, 2), "GS");
    std::int32_t count = 0;
    std::memcpy(&count, raw.data() + 2, 4);
    ASSERT_EQ(count, 6);
    ASSERT_EQ(raw.size(), 6u + 6u * 36u);
    for (std::size_t k = 0; k < want.size(); ++k) {
        SCOPED_TRACE("record " + std::to_string(k));
        const std::string r = raw.substr(6 + 36 * k, 36);
        const RecordFix f = read_record(r);
        EXPECT_EQ(f.seconds, static_cast<int>(want[k].when % 86400));
        EXPECT_NEAR(f.lat, want[k].lat, 0.6e-4 / 60.0);
        EXPECT_NEAR(f.lon, want[k].lon, 0.6e-4 / 60.0);
        EXPECT_NEAR(f.height, 12.3, 1e-9);
        EXPECT_EQ(r.substr(6, 3), "012");
        EXPECT_EQ(r.substr(28, 2), "A7");
    }
    EXPECT_EQ(raw.substr(6, 36), recs[0]);
    EXPECT_EQ(raw.substr(6 + 4 * 36, 36), recs[1]);
    EXPECT_EQ(raw.substr(6 + 5 * 36, 36), recs[2]);

    // The comma file: a header, then day/month/year and the time of each fix, read here.
    const std::vector<std::string> csv = crlf_lines_of(slurp(dir.file("GPS_rs_data_0.csv")));
    ASSERT_EQ(csv.size(), 7u);
    EXPECT_EQ(csv[0], "Date,Day:Hr:Min:Sec,Latitude,Longitude,Height m");
    for (std::size_t k = 0; k < want.size(); ++k) {
        SCOPED_TRACE("comma line " + std::to_string(k));
        const auto cells = split(csv[k + 1], ',');
        ASSERT_EQ(cells.size(), 5u);
        const auto date = split(cells[0], '/');
        const auto time = split(cells[1], ':');
        ASSERT_EQ(date.size(), 3u);
        ASSERT_EQ(time.size(), 3u);
        EXPECT_EQ(date[2], "2021");
        EXPECT_EQ(seconds_2021(std::stoi(date[1]), std::stoi(date[0]), std::stoi(time[0]), std::stoi(time[1]), std::stoi(time[2])),
                  want[k].when);
        EXPECT_NEAR(std::stod(cells[2]), want[k].lat, 1e-6);
        EXPECT_NEAR(std::stod(cells[3]), want[k].lon, 1e-6);
    }

    // The listing: a row per record, the step to the next fix in metres and its speed.
    const std::vector<std::string> txt = crlf_lines_of(slurp(dir.file("GPS_rs_data_0.txt")));
    ASSERT_EQ(txt.size(), 7u);
    const auto head = split(txt[0], '\t');
    ASSERT_EQ(head.size(), 15u);
    EXPECT_EQ(head[12], "Dist A->B, m");
    EXPECT_EQ(head[14], "Vel, mph");
    for (std::size_t k = 0; k + 1 < want.size(); ++k) {
        SCOPED_TRACE("listing row " + std::to_string(k));
        const auto cells = split(txt[k + 1], '\t');
        ASSERT_EQ(cells.size(), 15u);
        const double metres = table_km(want[k].lon, want[k].lat, want[k + 1].lon, want[k + 1].lat) * 1000.0;
        const double seconds = static_cast<double>(want[k + 1].when - want[k].when);
        EXPECT_NEAR(std::stod(cells[12]), metres, metres * 1e-5);
        EXPECT_NEAR(std::stod(cells[13]), metres / seconds, metres / seconds * 1e-5);
        // 1.607 km to the mile.
        EXPECT_NEAR(std::stod(cells[14]), metres / seconds * 3600.0 / 1607.0, metres / seconds * 1e-5);
    }

    bool ran = false;
    const auto pts = ogr_line(dir.file("GPS_rs_data_0.kml"), ran);
    if (!ran) GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
    ASSERT_EQ(pts.size(), want.size());
    for (std::size_t k = 0; k < pts.size(); ++k) {
        EXPECT_NEAR(pts[k][0], want[k].lon, 0.6e-4 / 60.0) << k;
        EXPECT_NEAR(pts[k][1], want[k].lat, 0.6e-4 / 60.0) << k;
        EXPECT_NEAR(pts[k][2], 12.3, 1e-6) << k;
    }
}

// Two fixes a second apart and one degree of latitude apart: the step the split's channels carry
// is 111.23 km (one degree on the 6372.795 km sphere), its speed likewise per second.
TEST_F(GpsRawTracks, OneDegreeOfLatitudeIsItsKnownDistance) {
    load();
    choose("degree.csv",
           "Date,Time,Latitude,Longitude,Height\r\n01/04/2021,00:00:01,50.0,-4.0,1\r\n01/04/2021,00:00:02,51.0,-4.0,1\r\n", 1);
    press(wb, "load_new_gps_button");
    ASSERT_TRUE(wb.gps.gps);
    const std::int64_t at = first_sample_at(seconds_2021(4, 1, 0, 0, 2));
    ASSERT_GE(at, 0);
    ASSERT_EQ(wb.store.at(19, at), 2);
    const double degree_km = kTableRadiusKm * kPi / 180.0;
    ASSERT_NEAR(degree_km, 111.226, 0.001);
    EXPECT_NEAR(wb.store.at(20, at) / 4096000.0, degree_km, 1e-4);
    EXPECT_EQ(wb.store.at(21, at), 1);
    EXPECT_NEAR(wb.store.at(22, at) / 4096000.0, degree_km, 1e-4);
}

}  // namespace
}  // namespace vekt::testing
