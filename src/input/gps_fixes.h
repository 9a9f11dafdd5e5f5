#pragma once
// The GPS fix table and its readers: the GPS raw file ("GS", a fix count, 36-character fix
// records), GPS comma files (date, time, latitude, longitude, height per line) and GPS
// environment files (a comma file with up to six further value columns named by a header line).
// Pure code over bytes and text: the dialog and the controls live with the GPS actions.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vekt {

// A raw file holds at most this many fixes.
inline constexpr std::int64_t gps_raw_capacity = 12288;
inline constexpr int gps_raw_record_bytes = 36;
inline constexpr int gps_environ_planes = 6;
// `gps_time_diff` of a gap that spans more than one day.
inline constexpr std::int32_t gps_gap_marker = 1000000;

enum class GpsFileKind { Raw = 1, Comma = 2, Environ = 3 };

struct GpsTable {
    std::int64_t GPS_coords = 0;
    GpsFileKind kind = GpsFileKind::Comma;
    // Per fix: longitude, latitude (degrees), height (m), day, month, year. Raw-file fixes carry
    // no date: day is the day counter from 0 and month and year are 0.
    std::vector<double> gps_long_lat_height;
    std::vector<std::int32_t> gps_accum_time;  // seconds of the day
    // Comma files: seconds from the previous fix (1000000 across more than one day). Raw files:
    // seconds to the next fix, counted through the day counter over midnight.
    std::vector<std::int32_t> gps_time_diff;
    std::vector<double> gps_dist;    // great-circle step to the next fix (the table's own unit, km)
    std::vector<double> gps_offset;  // longitude and latitude minus the centre of the box
    std::vector<std::uint8_t> gps_array;  // raw-file records as read, 36 per fix
    std::vector<double> gps_environ;      // plane p of fix i at p * GPS_coords + i
    std::vector<double> gps_ground_speed; // m/s; the readers have no ground-speed column: 0
    std::vector<std::int32_t> gps_enabled;
    std::array<std::string, gps_environ_planes> environ_names{};
    std::array<double, 2 * gps_environ_planes> gps_environ_min_max{};
    std::vector<std::int32_t> gps_environ_hists;  // 1000 bins per plane
    double min_long = 0, max_long = 0, min_lat = 0, max_lat = 0;
    double diff = 0, long_diff = 0, lat_diff = 0, min_long_sq = 0, min_lat_sq = 0;

    double longitude(std::int64_t i) const { return gps_long_lat_height[static_cast<std::size_t>(6 * i)]; }
    double latitude(std::int64_t i) const { return gps_long_lat_height[static_cast<std::size_t>(6 * i + 1)]; }
    double height(std::int64_t i) const { return gps_long_lat_height[static_cast<std::size_t>(6 * i + 2)]; }
    int day(std::int64_t i) const { return static_cast<int>(gps_long_lat_height[static_cast<std::size_t>(6 * i + 3)]); }
    int month(std::int64_t i) const { return static_cast<int>(gps_long_lat_height[static_cast<std::size_t>(6 * i + 4)]); }
    int year(std::int64_t i) const { return static_cast<int>(gps_long_lat_height[static_cast<std::size_t>(6 * i + 5)]); }
    bool dated() const { return kind != GpsFileKind::Raw; }
    // Room for n fixes in every per-fix array, each fix zero and enabled.
    void size_fixes(std::int64_t n);
};

// What a reader did: the fixes kept, the lines it passed over and why, and the one message the
// user is shown (empty when everything was read).
struct GpsReadReport {
    bool ok = false;                 // false: the file was refused and the table is unchanged
    std::int64_t lines = 0;          // lines of the file (comma files)
    std::vector<std::int64_t> rejected_lines;  // 1-based line numbers of data lines not taken
    std::string message;
};

// Great-circle distance in metres (haversine, radius 6371000 m) between two positions in degrees.
double long_lat_to_distance(double long1, double lat1, double long2, double lat2);
// The fix table's step between two positions, in its own unit (kilometres on a sphere of
// 6372.79548 km); identical positions give exactly 0.
double gps_step_distance(double long1, double lat1, double long2, double lat2);

// Reads a GPS raw file's bytes. Refuses (table unchanged) a file without "GS", a count below 0,
// above the capacity or larger than the records the file holds, or one whose records are all
// unreadable; unreadable records among readable ones are passed over and numbered in
// `rejected_lines` (record numbers from 1).
GpsReadReport read_gps_raw_file(std::span<const std::uint8_t> bytes, GpsTable& table);
// Reads a GPS comma file (`environ` false) or environment file (`environ` true).
GpsReadReport read_gps_comma_text(std::string_view text, bool environ, GpsTable& table);

// Decodes a raw record (positions from 0) into longitude, latitude, height and seconds of day.
struct GpsRawFix {
    double longitude = 0, latitude = 0, height = 0;
    std::int32_t seconds = 0;
};
GpsRawFix decode_gps_raw_record(const std::uint8_t* record);
// True when the record's time and position are digits and a real time of day and position.
bool gps_raw_record_readable(const std::uint8_t* record);

// Step distances, bounding box and offsets of the table (every reader ends with this).
void finish_gps_table(GpsTable& table);

// `gps_time_diff` from the fixes' times: seconds from the previous fix for dated tables (the gap
// marker across more than a day), seconds to the next fix for raw-file tables. The readers end
// with it, and so does every change that rebuilds the table.
void recompute_gps_time_steps(GpsTable& t);

}  // namespace vekt
