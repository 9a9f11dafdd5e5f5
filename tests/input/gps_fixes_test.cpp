// The GPS readers: the raw file's count is checked against its size and capacity, the comma file's
// lines are taken or passed over by the rules of time order, and the writers' files read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "export/gps_export.h"
#include "input/gps_filter.h"
#include "input/gps_fixes.h"

namespace vekt {
namespace {

// A 36-character raw record: time, HDOP, latitude, longitude, validity, satellites, height, sign.
std::string raw_record(const char* hhmmss, int lat_deg, double lat_min, char ns, int lon_deg, double lon_min, char ew,
                       double height) {
    char b[64];
    // Each minute value is split into two whole digits and four decimals: 37.1234 gives 37 and
    // 1234. Rounding is needed because the fraction of a double can sit just under its decimal
    // value, and a plain cast would then lose one unit. Callers must pass minutes whose fraction
    // does not round up to 10000, which would need a fifth digit.
    const int lat_whole = static_cast<int>(lat_min), lon_whole = static_cast<int>(lon_min);
    const int lat_dec = static_cast<int>(std::lround((lat_min - lat_whole) * 10000));
    const int lon_dec = static_cast<int>(std::lround((lon_min - lon_whole) * 10000));
    // Height is carried in tenths, so 12.5 becomes 125 and is written as 0012 followed by 5.
    const int h10 = static_cast<int>(std::lround(height * 10));
    // The widths add up to 36: 6 for the time, 3 for 012, 9 for latitude with its letter, 10 for
    // longitude with its letter, 2 for A7, 5 for height and 1 for the closing 0. A field that
    // outgrows its width shifts the ones behind it.
    std::snprintf(b, sizeof b, "%s012%02d%02d%04d%c%03d%02d%04d%cA7%04d%d0", hhmmss, lat_deg, lat_whole, lat_dec, ns, lon_deg,
                  lon_whole, lon_dec, ew, h10 / 10, h10 % 10);
    return std::string(b, 36);
}

// The count is passed apart from the records so that a test can write a header that disagrees with
// the body.
std::vector<std::uint8_t> raw_file(const std::vector<std::string>& records, std::int32_t count) {
    std::vector<std::uint8_t> out = {'G', 'S'};
    // The count goes out lowest byte first: 3 becomes 03 00 00 00. The cast to unsigned lets -1 go
    // through the shifts as four FF bytes.
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(count) >> (8 * k)));
    for (const auto& r : records) out.insert(out.end(), r.begin(), r.end());
    return out;
}

TEST(GpsRawFile, RecordsDecodeToDegreesAndTheDayCounterRisesAtMidnight) {
    const std::vector<std::string> recs = {raw_record("235958", 51, 37.1234, 'N', 3, 57.5, 'W', 12.5),
                                           raw_record("235959", 51, 37.2, 'S', 3, 58.0, 'E', 13.0),
                                           raw_record("000001", 51, 37.3, 'N', 4, 0.25, 'W', 14.5)};
    GpsTable t;
    // The records carry a time but no date, so the day must come from the time falling from 86399
    // s to 1 s between the second and third record.
    const GpsReadReport r = read_gps_raw_file(raw_file(recs, 3), t);
    ASSERT_TRUE(r.ok) << r.message;
    ASSERT_EQ(t.GPS_coords, 3);
    EXPECT_NEAR(t.latitude(0), 51 + 37.1234 / 60, 1e-12);
    // West and south turn the sign of the whole sum, degrees and minutes together: 3 degrees 57.5
    // minutes W is -3.95833.
    EXPECT_NEAR(t.longitude(0), -(3 + 57.5 / 60), 1e-12);
    EXPECT_NEAR(t.latitude(1), -(51 + 37.2 / 60), 1e-12);
    EXPECT_NEAR(t.longitude(1), 3 + 58.0 / 60, 1e-12);
    EXPECT_DOUBLE_EQ(t.height(0), 12.5);
    EXPECT_EQ(t.gps_accum_time[0], 23 * 3600 + 59 * 60 + 58);
    EXPECT_EQ(t.day(0), 0);
    EXPECT_EQ(t.day(1), 0);
    EXPECT_EQ(t.day(2), 1);
    // For a raw file the step is stored at the earlier fix: entry 0 is the one second from
    // 23:59:58 to 23:59:59.
    EXPECT_EQ(t.gps_time_diff[0], 1);
    // The raw-file writer gives back the records unchanged, and the reader takes them again.
    const std::vector<std::uint8_t> again = gps_raw_file(t, 3);
    EXPECT_EQ(again, raw_file(recs, 3));
}

TEST(GpsRawFile, ACountTheFileCannotHoldIsRefusedAndTheTableKept) {
    const std::string rec = raw_record("120000", 10, 1.0, 'N', 20, 2.0, 'E', 1.0);
    GpsTable t;
    // One good fix is loaded first, so a reader that cleared or partly filled the table before
    // refusing a file would show up in the count below.
    ASSERT_TRUE(read_gps_raw_file(raw_file({rec}, 1), t).ok);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases = {
        {"no GS", {'G', 'X', 1, 0, 0, 0}},
        {"count past the records", raw_file({rec, rec}, 3)},
        {"negative count", raw_file({rec}, -1)},
        {"count past the capacity", raw_file({rec}, 12289)},
        {"cut before the count", {'G', 'S', 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GpsReadReport r = read_gps_raw_file(c.bytes, t);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.message.empty());
        EXPECT_EQ(t.GPS_coords, 1) << "the loaded table was replaced";
    }
}

TEST(GpsCommaFile, LinesOutOfTimeOrderOrRepeatedArePassedOverAndNamed) {
    const std::string text =
        "Date,Time,Lat,Lon,Height\r\n"            // 1 header
        "\"14/3/2021\",\"10:00:00\",51.5,-3.1,10\r\n"  // 2 quoted
        "14/3/2021,10:00:00,51.6,-3.2,11\r\n"      // 3 same time: passed over
        "14/3/2021,10:00:05,51.55,-3.15,10\r\n"    // 4
        "14/3/2021,10:00:06,51.55,-3.15,10\r\n"    // 5 same position as the previous fix: passed over
        "13/3/2021,10:00:07,51.7,-3.3,12\r\n"      // 6 a date before the previous: passed over, message
        "14/3/2021,1x:00:08,51.7,-3.3,12\r\n"      // 7 bad time
        "14/3/2021,23:59:55,51.8,-3.4,13\r\n"      // 8
        "15/3/2021,00:00:05,51.9,-3.5,14\r\n"      // 9 next day: 10 s
        "17/3/2021,00:00:05,52.0,-3.6,15\r\n"      // 10 two days on: gap marker
        "31/2/2021,00:00:06,52.1,-3.7,16\r\n"      // 11 no such day
        "17/3/2021,00:00:07,N/A,-3.7,16\r\n"       // 12 no position
        "17/3/2021,00:00:08,52.2,-3.8,\r\n";       // 13 empty height
    GpsTable t;
    const GpsReadReport r = read_gps_comma_text(text, false, t);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(t.GPS_coords, 5);
    EXPECT_EQ(r.rejected_lines, (std::vector<std::int64_t>{3, 5, 6, 7, 11, 12, 13}));
    EXPECT_NE(r.message.find("There is a problem with the date column data"), std::string::npos);
    EXPECT_NE(r.message.find("at line 6"), std::string::npos);
    EXPECT_NE(r.message.find("3, 5, 6, 7, 11, 12, 13"), std::string::npos);
    EXPECT_EQ(t.gps_time_diff[0], 0);
    EXPECT_EQ(t.gps_time_diff[1], 5);
    EXPECT_EQ(t.gps_time_diff[3], 10);
    EXPECT_EQ(t.gps_time_diff[4], gps_gap_marker);
    EXPECT_DOUBLE_EQ(t.latitude(0), 51.5);
    EXPECT_DOUBLE_EQ(t.longitude(0), -3.1);
    // Day is the calendar day here, not the counter from 0 that a raw file yields.
    EXPECT_EQ(t.day(3), 15);
    EXPECT_EQ(t.month(3), 3);
    EXPECT_EQ(t.year(3), 2021);
    // The step is the table's own great circle (kilometres on its sphere).
    EXPECT_NEAR(t.gps_dist[1], long_lat_to_distance(-3.15, 51.55, -3.4, 51.8) / 1000.0 * 6372.79548 / 6371.0, 1e-6);
}

TEST(GpsCommaFile, SemicolonsSeparateWhenALineHasNoComma) {
    GpsTable t;
    const GpsReadReport r = read_gps_comma_text("1/6/2020;12:00:00;10.5;20.25;3\n1/6/2020;12:00:01;10.6;20.35;4\n", false, t);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(t.GPS_coords, 2);
    EXPECT_DOUBLE_EQ(t.longitude(1), 20.35);
    EXPECT_TRUE(r.rejected_lines.empty());
    EXPECT_TRUE(r.message.empty());
}

TEST(GpsEnvironFile, TheHeaderNamesThePlanesAndValuesFillThem) {
    GpsTable t;
    const GpsReadReport r = read_gps_comma_text(
        "Date,Time,Lat,Lon,Alt,Temp,Depth\n1/6/2020,12:00:00,10,20,3,15.5,2\n1/6/2020,12:00:01,10.1,20.1,3,16.5,x\n", true, t);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(t.GPS_coords, 2);
    EXPECT_EQ(t.environ_names[0], "Temp");
    EXPECT_EQ(t.environ_names[1], "Depth");
    // Values lie plane after plane: with two fixes, entries 0 and 1 are Temp and entries 2 and 3
    // are Depth. The unreadable x is stored as 0 and its fix is kept, whereas a bad position
    // rejects the line.
    EXPECT_DOUBLE_EQ(t.gps_environ[0], 15.5);
    EXPECT_DOUBLE_EQ(t.gps_environ[1], 16.5);
    EXPECT_DOUBLE_EQ(t.gps_environ[2], 2.0);
    EXPECT_DOUBLE_EQ(t.gps_environ[3], 0.0);
    EXPECT_DOUBLE_EQ(t.gps_environ_min_max[0], 15.5);
    EXPECT_DOUBLE_EQ(t.gps_environ_min_max[1], 16.5);
    // The smallest value falls in bin 0 and the largest in bin 999, not one past it.
    EXPECT_EQ(t.gps_environ_hists[0], 1);
    EXPECT_EQ(t.gps_environ_hists[999], 1);
    // Environment files keep repeated positions; the step between them is exactly 0, not NaN.
    GpsTable same;
    ASSERT_TRUE(read_gps_comma_text("1/6/2020,12:00:00,10.3,20.7,3\n1/6/2020,12:00:01,10.3,20.7,3\n", true, same).ok);
    ASSERT_EQ(same.GPS_coords, 2);
    // An exact comparison also catches NaN, which is unequal to everything.
    EXPECT_EQ(same.gps_dist[0], 0.0);
}

TEST(GpsCommaFile, AFileWithoutFixesIsRefused) {
    GpsTable t;
    const GpsReadReport r = read_gps_comma_text("Date,Time\nhello\n", false, t);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.message.empty());
}

TEST(GpsCommaFile, TheWrittenCommaFileReadsBack) {
    GpsTable t;
    ASSERT_TRUE(read_gps_comma_text("28/2/2020,23:59:59,-33.8688197,151.2092955,58.25\n29/2/2020,00:00:09,-33.86,151.21,60\n",
                                    false, t)
                    .ok);
    const std::string csv = gps_comma_file(t);
    EXPECT_EQ(csv.substr(0, 46), "Date,Day:Hr:Min:Sec,Latitude,Longitude,Height ");
    // Coordinates are written with seven significant digits, so 151.2092955 comes out as 151.2093.
    // That leaves four decimals for a three-digit longitude, hence the 1e-4 tolerance on reading
    // back.
    EXPECT_NE(csv.find("28/2/2020,23:59:59,-33.86882,151.2093,58.25\r\n"), std::string::npos) << csv;
    GpsTable back;
    ASSERT_TRUE(read_gps_comma_text(csv, false, back).ok);
    ASSERT_EQ(back.GPS_coords, 2);
    for (std::int64_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(back.latitude(i), t.latitude(i), 1e-4);
        EXPECT_NEAR(back.longitude(i), t.longitude(i), 1e-4);
        EXPECT_EQ(back.gps_accum_time[static_cast<std::size_t>(i)], t.gps_accum_time[static_cast<std::size_t>(i)]);
        EXPECT_EQ(back.day(i), t.day(i));
    }
    EXPECT_EQ(back.gps_time_diff[1], 10);
}

TEST(GpsFilter, ARawTableKeepsTheRecordsOfTheFixesItKeeps) {
    const std::vector<std::string> recs = {raw_record("120000", 51, 37.0, 'N', 3, 57.0, 'W', 1.0),
                                           raw_record("120010", 52, 1.0, 'N', 3, 57.0, 'W', 2.0),
                                           raw_record("120020", 51, 38.0, 'N', 3, 58.0, 'W', 3.0),
                                           raw_record("120030", 51, 39.0, 'N', 3, 59.0, 'W', 4.0)};
    GpsTable t;
    ASSERT_TRUE(read_gps_raw_file(raw_file(recs, 4), t).ok);
    // Latitudes below 51.9 N: the second fix is dropped.
    EXPECT_EQ(filter_gps_to_rectangle(t, -10, 51, 0, 51.9), 3);
    const std::vector<std::uint8_t> bytes = gps_raw_file(t, 3);
    ASSERT_EQ(bytes.size(), 6u + 3 * 36);
    const std::string body(bytes.begin() + 6, bytes.end());
    EXPECT_EQ(body, recs[0] + recs[2] + recs[3]);
    // Time steps follow the kept fixes: seconds to the next one.
    EXPECT_EQ(t.gps_time_diff[0], 20);
    EXPECT_EQ(t.gps_time_diff[1], 10);
    // The limits are recomputed from the kept fixes; the dropped one would have left 52.0167 here.
    EXPECT_NEAR(t.max_lat, 51 + 39.0 / 60, 1e-9);
}

TEST(GpsFilter, ResamplingStepsThroughALeapDayAndKeepsPairsAnHourApartAsTheyAre) {
    GpsTable t;
    ASSERT_TRUE(read_gps_comma_text("28/2/2024,23:59:59,10,20,0\n29/2/2024,00:00:01,10.2,20.2,0\n"
                                    "29/2/2024,01:00:01,11,21,0\n",
                                    false, t)
                    .ok);
    const GpsTable r = resample_gps_table(t);
    // The first pair is 2 s apart and gains one fix at 00:00:00; the second pair is 3600 s apart
    // and gains none. That makes three original fixes plus one inserted.
    ASSERT_EQ(r.GPS_coords, 2 + 1 + 1);
    EXPECT_EQ(r.day(1), 29);
    EXPECT_EQ(r.month(1), 2);
    // The inserted fix is halfway in time, so its latitude is the mean of 10 and 10.2, and its
    // date is already the 29th because it falls on midnight.
    EXPECT_NEAR(r.latitude(1), 10.1, 1e-12);
    EXPECT_EQ(r.gps_accum_time[1], 0);
    EXPECT_EQ(r.gps_time_diff[3], 3600);
}

}  // namespace
}  // namespace vekt
