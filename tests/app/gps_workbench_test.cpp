// GPS files the user's way: a logger file loaded through the dialog, a GPS file chosen with "Load
// GPS data" or "Preload GPS data file", the fixes checked on the samples an independent reading of
// the clock channels gives (across midnight and a month end); "Save GPS" writes files that read
// back and open in GDAL; overwrite questions and write failures leave files and counter alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "annotate/bookmark_support.h"
#include "app/common/workbench.h"
#include "input/gps_fixes.h"

namespace vekt::testing {
namespace {

using fixtures::FixtureLayout;

fixtures::LoggerFixture month_end_logger(int units) {
    fixtures::FixtureOptions o = fixtures::fixture_options_of(FixtureLayout::ORV);
    o.name = "gps";
    o.data_units = units;
    o.date = {2021, 3, 31};  // the header's start date; the clock starts 23:59:58
    return fixtures::make_logger_fixture(o);
}

// Seconds from 1 January 2000 of a date and time, counted here on its own; a day past the month's
// length belongs to the next month.
std::int64_t seconds_since_2000(int year, int month, int day, int h, int m, int s) {
    auto leap = [](int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; };
    auto len = [&](int y, int mo) {
        static const int l[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        return mo == 2 && leap(y) ? 29 : l[mo - 1];
    };
    while (day > len(year, month)) {
        day -= len(year, month);
        if (++month > 12) month = 1, ++year;
    }
    std::int64_t days = day - 1;
    for (int y = 2000; y < year; ++y) days += leap(y) ? 366 : 365;
    for (int k = 1; k < month; ++k) days += len(year, k);
    return days * 86400 + h * 3600 + m * 60 + s;
}

struct CsvFix {
    int day, month, year, h, m, s;
    double lat, lon, height;
};

std::string csv_text(const std::vector<CsvFix>& fixes) {
    std::string t = "Date,Time,Latitude,Longitude,Height\r\n";
    char b[160];
    for (const CsvFix& f : fixes) {
        std::snprintf(b, sizeof b, "%02d/%02d/%04d,%02d:%02d:%02d,%.7f,%.7f,%.2f\r\n", f.day, f.month, f.year, f.h, f.m, f.s,
                      f.lat, f.lon, f.height);
        t += b;
    }
    return t;
}

void choose_gps_file(TestBench& b, const std::string& path, const std::string& text, int entry) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    b.fakes.files.choices.push_back({true, path, entry});
}

// The great-circle step of the fix table, kilometres, written out here on its own.
double table_step_km(double lon1, double lat1, double lon2, double lat2) {
    const double k = 0.0174532925;
    const double c = std::cos((lon1 - lon2) * k) * std::cos(lat1 * k) * std::cos(lat2 * k) + std::sin(lat1 * k) * std::sin(lat2 * k);
    return std::acos(std::min(1.0, c)) * 6372.79548;
}

class GpsWorkbench : public ::testing::Test {
protected:
    TempDir dir;
    TestBench b;
    fixtures::LoggerFixture fx = month_end_logger(12);
    std::int64_t T = 0;
    std::vector<std::int64_t> key;  // per sample of the split

    // Loads the logger file (".orv": its header gives the calendar date of the first sample).
    void load() {
        ASSERT_TRUE(load_logger(b, dir, fx, "100000"));
        Workbench& wb = b.wb;
        T = wb.store.target_events;
        ASSERT_GT(T, 300);
        // The expected clock of every sample, from its clock channels.
        for (std::int64_t i = 0; i < T; ++i) {
            const int secs = at(13, i);
            key.push_back(seconds_since_2000(at(59, i), at(58, i), at(17, i), secs / 3600, secs / 60 % 60, secs % 60));
        }
        EXPECT_EQ(key.front(), seconds_since_2000(2021, 3, 31, 23, 59, 58));
    }
    std::int32_t at(int channel, std::int64_t i) const { return b.wb.store.at(channel, i); }
};

TEST_F(GpsWorkbench, FixesAcrossMidnightAndAMonthEndLandOnTheirSamples) {
    load();
    const std::vector<CsvFix> fixes = {
        {30, 3, 2021, 23, 59, 59, 51.10, -4.10, 5},    // the day before: no sample
        {31, 3, 2021, 23, 59, 58, 51.20, -4.20, 6.5},
        {31, 3, 2021, 23, 59, 59, 51.2001, -4.2002, 7},
        {1, 4, 2021, 0, 0, 0, 51.2003, -4.2001, 8},
        {1, 4, 2021, 0, 0, 1, 51.2004, -4.2004, 9},
        {1, 4, 2021, 0, 0, 4, 51.2010, -4.2010, 10},
        {1, 4, 2021, 0, 0, 6, 51.2020, -4.2005, 11.25},
        {2, 4, 2021, 0, 0, 2, 51.30, -4.30, 12},       // a day later: no sample
    };
    choose_gps_file(b, dir.file("fixes.csv"), csv_text(fixes), 1);
    press(b.wb, "load_new_gps_button");
    Workbench& wb = b.wb;
    ASSERT_TRUE(wb.gps.gps);
    EXPECT_EQ(wb.controls.text("number_GPS"), "8");
    EXPECT_EQ(wb.controls.text("GPS_yes_no"), "Yes");
    EXPECT_TRUE(wb.controls.enabled("export_GPS"));
    EXPECT_FALSE(wb.controls.visible("load_new_gps_button"));
    EXPECT_EQ(wb.controls.text("load_gps_raw_file"), "GPS data loaded");

    std::map<std::int32_t, int> fix_numbers_seen;
    for (std::int64_t i = 0; i < T; ++i)
        if (at(19, i) > 0) ++fix_numbers_seen[at(19, i)];
    for (std::size_t k = 0; k < fixes.size(); ++k) {
        SCOPED_TRACE("fix " + std::to_string(k));
        const CsvFix& f = fixes[k];
        const std::int64_t fk = seconds_since_2000(f.year, f.month, f.day, f.h, f.m, f.s);
        std::int64_t first = -1;
        for (std::int64_t i = 0; i < T; ++i)
            if (key[static_cast<std::size_t>(i)] == fk) {
                if (first < 0) first = i;
                EXPECT_EQ(at(18, i), 4095) << i;
                EXPECT_EQ(at(79, i), static_cast<std::int32_t>(f.lon * 1e7)) << i;
                EXPECT_EQ(at(80, i), static_cast<std::int32_t>(f.lat * 1e7)) << i;
                EXPECT_EQ(at(81, i), static_cast<std::int32_t>(f.height * 4096)) << i;
                if (i != first) {
                    EXPECT_EQ(at(19, i), 0);
                    EXPECT_EQ(at(82, i), 0);
                }
            }
        const auto number = static_cast<std::int32_t>(k + 1);
        if (k == 0 || k + 1 == fixes.size()) {
            EXPECT_LT(first, 0) << "the fixture's clock covers this fix";
            EXPECT_EQ(fix_numbers_seen.count(number), 0u);
            continue;
        }
        ASSERT_GE(first, 0) << "the fixture's clock misses this fix";
        EXPECT_EQ(at(19, first), number);
        EXPECT_EQ(at(82, first), 1);
        EXPECT_EQ(fix_numbers_seen[number], 1);
        // The whole-file marks put the fix number on the same sample (one split holds the file).
        EXPECT_EQ(wb.gps.full.at(first), number);
        // The step into this fix from the previous one.
        const CsvFix& p = fixes[k - 1];
        const double d = table_step_km(p.lon, p.lat, f.lon, f.lat);
        const std::int64_t dt = fk - seconds_since_2000(p.year, p.month, p.day, p.h, p.m, p.s);
        EXPECT_EQ(at(20, first), static_cast<std::int32_t>(d * 4096000.0));
        EXPECT_EQ(at(21, first), dt);
        EXPECT_EQ(at(22, first), static_cast<std::int32_t>(d * 4096000.0 / static_cast<double>(dt)));
    }
    // Samples without a fix carry nothing.
    for (std::int64_t i = 0; i < T; ++i)
        if (at(18, i) == 0) {
            ASSERT_TRUE(at(79, i) == 0 && at(80, i) == 0 && at(19, i) == 0 && at(82, i) == 0) << i;
        }
    EXPECT_EQ(wb.controls.text("gps_ptp_loaded_start"), "2");
    EXPECT_EQ(wb.controls.text("gps_ptp_loaded_stop"), "7");
}

TEST_F(GpsWorkbench, FixesOfAnotherDateNeverMatchAndTheProgramSaysWhy) {
    load();
    choose_gps_file(b, dir.file("may.csv"),
                    csv_text({{1, 5, 2021, 23, 59, 58, 51.2, -4.2, 1}, {1, 5, 2021, 23, 59, 59, 51.3, -4.3, 1},
                              {2, 5, 2021, 0, 0, 1, 51.4, -4.4, 1}}),
                    1);
    press(b.wb, "load_new_gps_button");
    ASSERT_TRUE(b.wb.gps.gps);
    for (int c : {18, 19, 20, 21, 22, 79, 80, 81, 82})
        for (std::int64_t i = 0; i < T; ++i) ASSERT_EQ(at(c, i), 0) << "channel " << c << " sample " << i;
    const std::string why = b.wb.controls.text("gps_sync_label");
    EXPECT_NE(why.find("No GPS fix matches"), std::string::npos) << why;
    EXPECT_NE(why.find("1/5/2021"), std::string::npos) << why;
    EXPECT_NE(why.find("31/3/2021"), std::string::npos) << why;
}

TEST_F(GpsWorkbench, ARawFilePreloadedBeforeTheLoggerFileIsPutOnItsSamples) {
    // Raw records carry no date: their day counter starts on the logger file's first day.
    auto record = [](const char* t, int lat_min, int lon_min) {
        char r[40];
        std::snprintf(r, sizeof r, "%s0125137%02d00N00357%02d00W70012305", t, lat_min, lon_min);
        return std::string(r, 36);
    };
    std::string bytes = "GS";
    const std::int32_t n = 3;
    bytes.append(reinterpret_cast<const char*>(&n), 4);
    bytes += record("235959", 10, 20) + record("000001", 11, 21) + record("000003", 12, 22);
    choose_gps_file(b, dir.file("track.raw"), bytes, 0);
    press(b.wb, "load_gps_raw_file");
    EXPECT_FALSE(b.wb.controls.enabled("load_gps_raw_file"));
    load();
    const std::int64_t targets[3] = {seconds_since_2000(2021, 3, 31, 23, 59, 59), seconds_since_2000(2021, 4, 1, 0, 0, 1),
                                      seconds_since_2000(2021, 4, 1, 0, 0, 3)};
    for (int k = 0; k < 3; ++k) {
        std::int64_t first = -1;
        for (std::int64_t i = 0; i < T && first < 0; ++i)
            if (key[static_cast<std::size_t>(i)] == targets[k]) first = i;
        ASSERT_GE(first, 0);
        EXPECT_EQ(at(19, first), k + 1);
        EXPECT_EQ(at(80, first), static_cast<std::int32_t>((51 + (37 + (10 + k) / 100.0) / 60.0) * 1e7));
        EXPECT_EQ(at(79, first), static_cast<std::int32_t>(-(3 + (57 + (20 + k) / 100.0) / 60.0) * 1e7));
    }
}

// A raw record whose time or position is not digits or not a real one (an hour of 0A, 61
// minutes of arc, 95 degrees of latitude) is passed over with its number named, the readable
// records are taken; a file of unreadable records only is refused and the button stays usable.
TEST_F(GpsWorkbench, UnreadableRawRecordsArePassedOverAndNamed) {
    auto record = [](const char* t, const char* lat) {
        char r[40];
        std::snprintf(r, sizeof r, "%s012%sN003572000WA7001230", t, lat);
        return std::string(r, 36);
    };
    auto file = [](const std::vector<std::string>& records) {
        std::string bytes = "GS";
        const auto n = static_cast<std::int32_t>(records.size());
        bytes.append(reinterpret_cast<const char*>(&n), 4);
        for (const std::string& r : records) bytes += r;
        return bytes;
    };
    choose_gps_file(b, dir.file("bad.raw"), file({record("0A0001", "51371000"), record("120001", "95000000")}), 0);
    press(b.wb, "load_gps_raw_file");
    EXPECT_EQ(b.fakes.prompts.last_text(),
              "The GPS raw file has 2 fix record(s) without a readable time or position; they were passed over: records "
              "1, 2. Nothing was read.");
    EXPECT_TRUE(b.wb.controls.enabled("load_gps_raw_file"));
    EXPECT_FALSE(b.wb.gps.gps_data_preloaded);

    choose_gps_file(b, dir.file("mixed.raw"), file({record("120000", "51371000"), record("120001", "51611000"),
                                                    record("120002", "51372000"), record("1200x3", "51373000")}),
                    0);
    press(b.wb, "load_gps_raw_file");
    EXPECT_EQ(b.fakes.prompts.last_text(),
              "The GPS raw file has 2 fix record(s) without a readable time or position; they were passed over: records "
              "2, 4.");
    EXPECT_FALSE(b.wb.controls.enabled("load_gps_raw_file"));
    const GpsTable& t = b.wb.gps.table;
    ASSERT_EQ(t.GPS_coords, 2);
    EXPECT_EQ(t.gps_accum_time[0], 12 * 3600);
    EXPECT_EQ(t.gps_accum_time[1], 12 * 3600 + 2);
    EXPECT_NEAR(t.latitude(1), 51 + (37 + 0.2) / 60.0, 1e-9);
    EXPECT_NEAR(t.longitude(1), -(3 + (57 + 0.2) / 60.0), 1e-9);
}

// A comma line whose hour has seven digits is passed over and named like any other bad time;
// the lines around it are read.
TEST_F(GpsWorkbench, AnHourOfSevenDigitsIsALineNotRead) {
    const std::string text = "Date,Time,Latitude,Longitude,Height\r\n"
                             "01/04/2021,00:00:00,51.2003,-4.2001,8\r\n"
                             "01/04/2021,5555501:00:00,51.2004,-4.2004,9\r\n"
                             "01/04/2021,00:00:04,51.2010,-4.2010,10\r\n";
    choose_gps_file(b, dir.file("fixes.csv"), text, 1);
    press(b.wb, "load_gps_raw_file");
    EXPECT_NE(b.fakes.prompts.last_text().find("1 GPS line(s) were not read: 3."), std::string::npos)
        << b.fakes.prompts.last_text();
    const GpsTable& t = b.wb.gps.table;
    ASSERT_EQ(t.GPS_coords, 2);
    EXPECT_EQ(t.gps_accum_time[0], 0);
    EXPECT_EQ(t.gps_accum_time[1], 4);
    EXPECT_FALSE(b.wb.controls.enabled("load_gps_raw_file"));
}

// ---- "Save GPS" ---------------------------------------------------------------------------

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The coordinates of the first line geometry ogrinfo reports, or nothing when it cannot run.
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

TEST_F(GpsWorkbench, SaveGpsWritesFilesThatReadBackAndOpenInGdal) {
    const std::vector<CsvFix> fixes = {{31, 3, 2021, 23, 59, 58, 51.2, -4.2, 6.5},
                                       {1, 4, 2021, 0, 0, 1, 51.2004, -4.2004, 9},
                                       {1, 4, 2021, 0, 0, 4, 51.201, -4.201, 10.25}};
    choose_gps_file(b, dir.file("walk.csv"), csv_text(fixes), 1);
    press(b.wb, "load_gps_raw_file");
    Workbench& wb = b.wb;
    ASSERT_TRUE(wb.gps.gps);
    wb.controls.set_text("textBox3", dir.path().string());
    wb.controls.set_text("split_filename", "walk");
    wb.controls.set_text("split_counter", "3");
    press(wb, "export_GPS");
    EXPECT_TRUE(b.fakes.prompts.shown.empty());
    EXPECT_EQ(wb.controls.text("split_counter"), "4");
    ASSERT_EQ(b.fakes.tray.balloons.size(), 1u);
    EXPECT_EQ(b.fakes.tray.balloons[0].text, "File(s) created");
    const std::string txt = dir.file("GPS_walk_data_3.txt"), csv = dir.file("GPS_walk_data_3.csv");
    const std::string kml = dir.file("GPS_walk_data_3.kml");
    EXPECT_FALSE(std::filesystem::exists(dir.file("GPS_walk_raw_3.raw"))) << "comma fixes have no raw file";
    // The listing has its header only; the comma file reads back through the reader.
    EXPECT_EQ(slurp(txt).find("\r\n") + 2, slurp(txt).size());
    GpsTable back;
    ASSERT_TRUE(read_gps_comma_text(slurp(csv), false, back).ok);
    ASSERT_EQ(back.GPS_coords, 3);
    for (std::int64_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(back.latitude(i), fixes[static_cast<std::size_t>(i)].lat, 1e-6);
        EXPECT_NEAR(back.longitude(i), fixes[static_cast<std::size_t>(i)].lon, 1e-6);
    }
    EXPECT_EQ(back.gps_time_diff[1], 3);
    bool ran = false;
    const auto pts = ogr_line(kml, ran);
    if (!ran) GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
    ASSERT_EQ(pts.size(), fixes.size());
    for (std::size_t i = 0; i < pts.size(); ++i) {
        EXPECT_NEAR(pts[i][0], fixes[i].lon, 1e-9);
        EXPECT_NEAR(pts[i][1], fixes[i].lat, 1e-9);
        EXPECT_NEAR(pts[i][2], fixes[i].height, 1e-9);
    }
}

TEST_F(GpsWorkbench, NoToTheOverwriteQuestionLeavesEveryFileAndTheCounter) {
    choose_gps_file(b, dir.file("walk.csv"), csv_text({{1, 4, 2021, 0, 0, 1, 51.2, -4.2, 9}, {1, 4, 2021, 0, 0, 4, 51.3, -4.3, 10}}), 1);
    press(b.wb, "load_gps_raw_file");
    Workbench& wb = b.wb;
    wb.controls.set_text("textBox3", dir.path().string());
    wb.controls.set_text("split_filename", "walk");
    wb.controls.set_text("split_counter", "7");
    // Only the comma file exists: the question is still asked, and No keeps it.
    const std::string csv = dir.file("GPS_walk_data_7.csv");
    std::ofstream(csv) << "precious";
    b.fakes.prompts.answers.push_back(Answer::No);
    press(wb, "export_GPS");
    ASSERT_EQ(b.fakes.prompts.shown.size(), 1u);
    EXPECT_TRUE(b.fakes.prompts.shown[0].question);
    EXPECT_EQ(b.fakes.prompts.shown[0].caption, "Overwrite?");
    EXPECT_EQ(slurp(csv), "precious");
    EXPECT_FALSE(std::filesystem::exists(dir.file("GPS_walk_data_7.txt")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("GPS_walk_data_7.kml")));
    EXPECT_EQ(wb.controls.text("split_counter"), "7");
    EXPECT_TRUE(b.fakes.tray.balloons.empty());
    // Yes writes all of them.
    b.fakes.prompts.answers.push_back(Answer::Yes);
    press(wb, "export_GPS");
    EXPECT_NE(slurp(csv), "precious");
    EXPECT_TRUE(std::filesystem::exists(dir.file("GPS_walk_data_7.kml")));
    EXPECT_EQ(wb.controls.text("split_counter"), "8");
}

TEST_F(GpsWorkbench, AFailedWriteIsNeverReportedAsFilesCreated) {
    choose_gps_file(b, dir.file("walk.csv"), csv_text({{1, 4, 2021, 0, 0, 1, 51.2, -4.2, 9}}), 1);
    press(b.wb, "load_gps_raw_file");
    Workbench& wb = b.wb;
    wb.controls.set_text("textBox3", dir.file("no such folder"));
    wb.controls.set_text("split_counter", "2");
    press(wb, "export_GPS");
    EXPECT_TRUE(b.fakes.tray.balloons.empty());
    ASSERT_FALSE(b.fakes.prompts.shown.empty());
    EXPECT_NE(b.fakes.prompts.last_text().find("Could not"), std::string::npos);
    EXPECT_EQ(wb.controls.text("split_counter"), "2");
}

TEST_F(GpsWorkbench, ARawFileRoundTripsThroughSaveGps) {
    auto record = [](const char* t, int lat_min, char ns, char ew) {
        char r[40];
        std::snprintf(r, sizeof r, "%s01251%02d1234%c00357%02d00%cA7001230", t, lat_min, ns, 20, ew);
        return std::string(r, 36);
    };
    std::string bytes = "GS";
    const std::int32_t n = 3;
    bytes.append(reinterpret_cast<const char*>(&n), 4);
    bytes += record("120000", 30, 'N', 'W') + record("120005", 31, 'S', 'E') + record("120009", 32, 'X', 'W');
    choose_gps_file(b, dir.file("in.raw"), bytes, 0);
    press(b.wb, "load_gps_raw_file");
    Workbench& wb = b.wb;
    ASSERT_EQ(wb.gps.table.GPS_coords, 3);
    wb.controls.set_text("textBox3", dir.path().string());
    wb.controls.set_text("split_filename", "r");
    wb.controls.set_text("split_counter", "0");
    press(wb, "export_GPS");
    EXPECT_EQ(slurp(dir.file("GPS_r_raw_0.raw")), bytes);
    // The listing has one row per record, the time from the record and the day counter.
    const std::string txt = slurp(dir.file("GPS_r_data_0.txt"));
    EXPECT_NE(txt.find("\r\n0:12:00:00\t01.2\t51\t30.1234\tN\t003\t57.2000\tW\tA\t7\t0012.3\t0\t"), std::string::npos) << txt;
    // The record with an unknown hemisphere is missing from the KML track only.
    bool ran = false;
    const auto pts = ogr_line(dir.file("GPS_r_data_0.kml"), ran);
    if (!ran) GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_NEAR(pts[0][1], 51 + 30.1234 / 60, 1e-6);
    EXPECT_NEAR(pts[1][1], -(51 + 31.1234 / 60), 1e-6);
    EXPECT_NEAR(pts[1][0], 3 + 57.2 / 60, 1e-6);
}

// ---- Coordinate limits and resampling -----------------------------------------------------

TEST_F(GpsWorkbench, ApplyGpsFilterKeepsTheFixesInsideTheLimitsAndResyncsTheSplit) {
    load();
    // Six fixes a second apart on the split's clock; two lie east of -4.2003 and one north of 51.2008.
    const std::vector<CsvFix> fixes = {
        {31, 3, 2021, 23, 59, 59, 51.2001, -4.2001, 7}, {1, 4, 2021, 0, 0, 0, 51.2003, -4.2004, 8},
        {1, 4, 2021, 0, 0, 1, 51.2004, -4.2002, 9},     {1, 4, 2021, 0, 0, 2, 51.2005, -4.2006, 10},
        {1, 4, 2021, 0, 0, 3, 51.2009, -4.2007, 11},    {1, 4, 2021, 0, 0, 4, 51.2006, -4.2008, 12},
    };
    choose_gps_file(b, dir.file("walk.csv"), csv_text(fixes), 1);
    press(b.wb, "load_new_gps_button");
    Workbench& wb = b.wb;
    ASSERT_EQ(wb.gps.table.GPS_coords, 6);
    // The limit boxes start at the track's extremes: applying them keeps every fix.
    press(wb, "gps_filter_limits_button");
    ASSERT_EQ(wb.gps.table.GPS_coords, 6);

    wb.controls.set_text("gps_long_min_lim_val_tb", "-4.21");
    wb.controls.set_text("gps_long_max_lim_val_tb", "-4.2003");
    wb.controls.set_text("gps_lat_min_lim_val_tb", "51");
    wb.controls.set_text("gps_lat_max_lim_val_tb", "51.2008");
    press(wb, "gps_filter_limits_button");
    std::vector<CsvFix> inside;
    for (const CsvFix& f : fixes)
        if (f.lon >= -4.21 && f.lon <= -4.2003 && f.lat >= 51 && f.lat <= 51.2008) inside.push_back(f);
    ASSERT_EQ(inside.size(), 3u);
    EXPECT_EQ(wb.controls.text("number_GPS"), "3");

    // The split was synced: its fix channels now number the kept fixes, on their own seconds.
    for (std::size_t k = 0; k < inside.size(); ++k) {
        const CsvFix& f = inside[k];
        const std::int64_t fk = seconds_since_2000(f.year, f.month, f.day, f.h, f.m, f.s);
        std::int64_t first = -1;
        for (std::int64_t i = 0; i < T && first < 0; ++i)
            if (key[static_cast<std::size_t>(i)] == fk) first = i;
        ASSERT_GE(first, 0);
        EXPECT_EQ(at(19, first), static_cast<std::int32_t>(k + 1));
        EXPECT_EQ(at(79, first), static_cast<std::int32_t>(f.lon * 1e7));
    }
    for (std::int64_t i = 0; i < T; ++i) EXPECT_LE(at(19, i), 3) << i;

    // "Save GPS" writes the kept fixes.
    wb.controls.set_text("textBox3", dir.path().string());
    wb.controls.set_text("split_filename", "kept");
    wb.controls.set_text("split_counter", "0");
    press(wb, "export_GPS");
    GpsTable back;
    ASSERT_TRUE(read_gps_comma_text(slurp(dir.file("GPS_kept_data_0.csv")), false, back).ok);
    ASSERT_EQ(back.GPS_coords, 3);
    for (std::int64_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(back.longitude(i), inside[static_cast<std::size_t>(i)].lon, 1e-7);
        EXPECT_NEAR(back.latitude(i), inside[static_cast<std::size_t>(i)].lat, 1e-7);
    }

    // Limits that hold no fix leave the table as it is and say so.
    wb.controls.set_text("gps_long_min_lim_val_tb", "10");
    wb.controls.set_text("gps_long_max_lim_val_tb", "11");
    const std::size_t shown = b.fakes.prompts.shown.size();
    press(wb, "gps_filter_limits_button");
    EXPECT_EQ(wb.gps.table.GPS_coords, 3);
    EXPECT_EQ(b.fakes.prompts.shown.size(), shown + 1);
}

TEST_F(GpsWorkbench, ResamplingGivesOneFixPerSecondAcrossMidnightAndAMonthEnd) {
    // Two fixes 4 s apart across midnight at a month end, then a gap of two hours.
    const std::vector<CsvFix> fixes = {{31, 3, 2021, 23, 59, 58, 51.2, -4.2, 10},
                                       {1, 4, 2021, 0, 0, 2, 51.2004, -4.2008, 14},
                                       {1, 4, 2021, 2, 0, 2, 51.3, -4.3, 20}};
    choose_gps_file(b, dir.file("walk.csv"), csv_text(fixes), 1);
    press(b.wb, "load_gps_raw_file");
    Workbench& wb = b.wb;
    press(wb, "gps_resample_button");
    const GpsTable& t = wb.gps.table;
    ASSERT_EQ(t.GPS_coords, 4 + 1 + 1);
    EXPECT_EQ(wb.controls.text("number_GPS"), "6");
    const int days[] = {31, 31, 1, 1, 1, 1}, months[] = {3, 3, 4, 4, 4, 4};
    const int secs[] = {86398, 86399, 0, 1, 2, 7202};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(t.latitude(k), 51.2 + 0.0004 * k / 4.0, 1e-12);
        EXPECT_NEAR(t.longitude(k), -4.2 - 0.0008 * k / 4.0, 1e-12);
        EXPECT_NEAR(t.height(k), 10 + k, 1e-12);
    }
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(t.day(k), days[k]) << k;
        EXPECT_EQ(t.month(k), months[k]) << k;
        EXPECT_EQ(t.year(k), 2021) << k;
        EXPECT_EQ(t.gps_accum_time[static_cast<std::size_t>(k)], secs[k]) << k;
    }
    EXPECT_EQ(t.gps_time_diff[1], 1);
    EXPECT_EQ(t.gps_time_diff[2], 1) << "across midnight";
    EXPECT_EQ(t.gps_time_diff[5], 7200);
    EXPECT_FALSE(wb.controls.checked("gps_link_extremes_cb"));
}

}  // namespace
}  // namespace vekt::testing
