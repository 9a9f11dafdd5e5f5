#pragma once
// The elevation grid's files. The program never contacts an elevation service: it writes the
// request (the grid's points, for the user to submit) and reads the service's reply the user
// saved, converting it to the elevation file that "Preload elevation data" reads.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vekt {

// A request file holds at most this many points; further points go to the next part.
inline constexpr std::int64_t elevation_request_part_points = 250001;

// The grid: `divisions_lat` + 1 rows from the minimum latitude, `divisions_long` + 1 points per
// row from the minimum longitude.
struct ElevationLimits {
    double long_min = 0, long_max = 0, lat_min = 0, lat_max = 0;
    std::int64_t divisions_long = 0, divisions_lat = 0;
    std::int64_t points() const { return (divisions_long + 1) * (divisions_lat + 1); }
};

// The request files' texts, part 0 first. Each starts "Longitude<TAB>Latitude"; lines end CR LF.
std::vector<std::string> elevation_request_files(const ElevationLimits& g);

// The reply: after the first line, tab-terminated fields in groups of four (a marker, then A, B
// and C; an empty C counts as 0).
struct ElevationReply {
    std::vector<std::array<double, 3>> points;
};
ElevationReply parse_elevation_reply(std::string_view text);

// The elevation file: sizes, limits, then A, B, C per point.
std::string elevation_file_text(const ElevationLimits& g, const ElevationReply& reply);

struct ElevationGrid {
    bool elevation_data_loaded = false;
    std::int64_t elevation_lat_points = 0, elevation_long_points = 0, elevation_points = 0;
    double elevation_long_min = 0, elevation_long_max = 0, elevation_lat_min = 0, elevation_lat_max = 0;
    std::vector<double> elevation_data;         // metres, rows of latitude, columns of longitude
    std::vector<double> elevation_data_backup;  // as read, for the sea roughness
    std::int32_t elevation_data_min_value = 0, elevation_data_max_value = 0;
    double gps_all_altitude_addition_offset = 0;        // mean elevation
    double gps_all_altitude_addition_offset_range = 0;  // minimum - mean
};

// Reads an elevation file. False (grid unchanged) with `error` naming the problem when the sizes
// or limits cannot be read or the file holds fewer points than its sizes announce.
bool read_elevation_file(std::string_view text, ElevationGrid& grid, std::string& error);

}  // namespace vekt
