/*
 * Works purely on text in memory: grid limits become request texts, a saved reply becomes point
 * triples, those become a comma-separated elevation file, and that file is read back into an
 * ElevationGrid. Points carry no row or column index. The request writes latitude in the outer
 * loop and longitude in the inner one, and the reader fills the grid by line number, so that order
 * has to survive the reply and the file.
 */
#include "controls/number_text.h"
#include "input/elevation_files.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace vekt {

namespace {

const char* const crlf = "\r\n";


// The result is a view into the caller's buffer, so it lives no longer than that text; blank input
// gives an empty view.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\r' || s.front() == '\n' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\n' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The field has to be consumed to its end, so "12.5m" fails, as do infinities and NaN. On failure
// v may already have been overwritten; callers use it after a true result.
bool parse(std::string_view s, double& v) {
    s = trim(s);
    // from_chars accepts neither leading blanks nor a plus sign, so both are removed first.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(v);
}

double parse_or_zero(std::string_view s) {
    double v = 0;
    return parse(s, v) ? v : 0.0;
}

// Grid coordinate k of `divisions` steps from lo to hi.
double grid_at(double lo, double hi, std::int64_t k, std::int64_t divisions) {
    // A grid without divisions has one coordinate, lo; this also avoids dividing by zero.
    // Otherwise lo 10, hi 12 and 4 divisions put k = 3 at 11.5.
    if (divisions <= 0) return lo;
    return lo + (hi - lo) * static_cast<double>(k) / static_cast<double>(divisions);
}

// Returns one field more than there are separators, so even empty text gives one empty field and
// "a,b," gives "a", "b" and "".
std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> out;
    std::size_t p = 0;
    while (true) {
        const std::size_t e = s.find(sep, p);
        if (e == std::string_view::npos) {
            out.push_back(s.substr(p));
            break;
        }
        out.push_back(s.substr(p, e - p));
        p = e + 1;
    }
    return out;
}

// Blank lines are dropped at the end alone. One in the middle keeps its place, because the reader
// derives grid positions and reported line numbers from the index.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> out;
    for (std::string_view l : split(text, '\n')) {
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        out.push_back(l);
    }
    while (!out.empty() && trim(out.back()).empty()) out.pop_back();
    return out;
}

}  // namespace

std::vector<std::string> elevation_request_files(const ElevationLimits& g) {
    std::vector<std::string> parts;
    const std::string header = std::string("Longitude\tLatitude") + crlf;
    std::string cur = header;
    std::int64_t in_part = 0;
    for (std::int64_t r = 0; r <= g.divisions_lat; ++r) {
        const double lat = grid_at(g.lat_min, g.lat_max, r, g.divisions_lat);
        for (std::int64_t c = 0; c <= g.divisions_long; ++c) {
            // Tested before a point is written, so a new part starts when another point needs it:
            // exactly 250001 points still make one part.
            if (in_part == elevation_request_part_points) {
                parts.push_back(std::move(cur));
                cur = header;
                in_part = 0;
            }
            const double lon = grid_at(g.long_min, g.long_max, c, g.divisions_long);
            cur += number_text(lon, 8) + "\t" + number_text(lat, 8) + crlf;
            ++in_part;
        }
    }
    // Pushed even if no point was written, so the result holds at least one part with its header.
    parts.push_back(std::move(cur));
    return parts;
}

ElevationReply parse_elevation_reply(std::string_view text) {
    ElevationReply out;
    const std::size_t first = text.find('\n');
    if (first == std::string_view::npos) return out;
    text.remove_prefix(first + 1);
    // Fields end with a tab; the text after the last tab is not a field.
    std::vector<std::string_view> fields = split(text, '\t');
    fields.pop_back();
    // The marker at k is skipped, and with it a line break that follows the previous group's last
    // tab. An incomplete group at the end is dropped: 9 fields give two points, from fields 1-3
    // and 5-7.
    for (std::size_t k = 0; k + 3 < fields.size(); k += 4)
        out.points.push_back({parse_or_zero(fields[k + 1]), parse_or_zero(fields[k + 2]), parse_or_zero(fields[k + 3])});
    return out;
}

std::string elevation_file_text(const ElevationLimits& g, const ElevationReply& reply) {
    // The sizes come from the limits and not from the reply; 2 latitude and 3 longitude divisions
    // write "3,4". The reader refuses the file if the reply held fewer points than that.
    std::string s = std::to_string(g.divisions_lat + 1) + "," + std::to_string(g.divisions_long + 1) + crlf;
    s += number_text(g.long_min, 10) + "," + number_text(g.long_max, 10) + "," + number_text(g.lat_min, 10) + "," + number_text(g.lat_max, 10) + "," + crlf;
    for (const auto& p : reply.points) s += number_text(p[0], 10) + "," + number_text(p[1], 10) + "," + number_text(p[2], 10) + crlf;
    return s;
}

bool read_elevation_file(std::string_view text, ElevationGrid& grid, std::string& error) {
    const std::vector<std::string_view> lines = lines_of(text);
    if (lines.size() < 2) {
        error = "The elevation file holds no sizes and limits.";
        return false;
    }
    const std::vector<std::string_view> sizes = split(lines[0], ',');
    double rows = 0, cols = 0;
    // Both sizes are at least 1 and their product is at most 1e9, so the conversions and the
    // multiplication below stay within 64 bits. Parsing as double accepts "3.0", and the floor
    // test rejects "2.5".
    if (sizes.size() < 2 || !parse(sizes[0], rows) || !parse(sizes[1], cols) || rows < 1 || cols < 1 ||
        rows != std::floor(rows) || cols != std::floor(cols) || rows * cols > 1e9) {
        error = "The first line of the elevation file does not give the grid's rows and columns.";
        return false;
    }
    const std::vector<std::string_view> lim = split(lines[1], ',');
    double l[4] = {};
    // More than four fields are accepted, since the writer ends this line with a comma and so
    // yields an empty fifth one.
    for (int k = 0; k < 4; ++k)
        if (lim.size() < 4 || !parse(lim[static_cast<std::size_t>(k)], l[k])) {
            error = "The second line of the elevation file does not give the four limits.";
            return false;
        }
    const auto n = static_cast<std::int64_t>(rows) * static_cast<std::int64_t>(cols);
    // Sizes checked against the lines present before anything is allocated.
    if (static_cast<std::int64_t>(lines.size()) - 2 < n) {
        error = "The elevation file announces " + std::to_string(n) + " grid points but holds " +
                std::to_string(lines.size() - 2) + ".";
        return false;
    }
    std::vector<double> data(static_cast<std::size_t>(n));
    for (std::int64_t k = 0; k < n; ++k) {
        const std::vector<std::string_view> f = split(lines[static_cast<std::size_t>(k + 2)], ',');
        double v = 0;
        // The third column alone is used; the first two are not compared with the limits. The
        // message counts lines from 1, hence k + 3 for index k + 2.
        if (f.size() < 3 || !parse(f[2], v)) {
            error = "Line " + std::to_string(k + 3) + " of the elevation file holds no elevation.";
            return false;
        }
        data[static_cast<std::size_t>(k)] = v;
    }
    // The grid is first touched here, after the last check that can fail.
    grid.elevation_data_loaded = true;
    grid.elevation_lat_points = static_cast<std::int64_t>(rows);
    grid.elevation_long_points = static_cast<std::int64_t>(cols);
    grid.elevation_points = n;
    grid.elevation_long_min = l[0];
    grid.elevation_long_max = l[1];
    grid.elevation_lat_min = l[2];
    grid.elevation_lat_max = l[3];
    // There is at least one value, because rows and columns are both at least 1, so both iterators
    // can be dereferenced.
    const auto [lo, hi] = std::minmax_element(data.begin(), data.end());
    // Rounded outwards so the whole-number range encloses the data: -3.2 to 7.1 gives -4 to 8.
    grid.elevation_data_min_value = static_cast<std::int32_t>(std::floor(*lo));
    grid.elevation_data_max_value = static_cast<std::int32_t>(std::ceil(*hi));
    double sum = 0;
    for (double v : data) sum += v;
    // Elevations 2, 4 and 9 give a mean of 5 and, below, a range of -3.
    grid.gps_all_altitude_addition_offset = sum / static_cast<double>(n);
    grid.gps_all_altitude_addition_offset_range = *lo - grid.gps_all_altitude_addition_offset;
    // The copy has to come before the move, which empties the source.
    grid.elevation_data_backup = data;
    grid.elevation_data = std::move(data);
    return true;
}

}  // namespace vekt
