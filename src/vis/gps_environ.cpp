/*
 * Marks fixes by their environment values, words a line about such a search, and rebuilds the
 * water surface of the terrain. Successive searches can share one selection, because marks are
 * added and not removed. The terrain function works on the elevation grid alone and starts from
 * its backup, so repeated calls do not build on each other.
 */
#include "vis/gps_environ.h"

#include <algorithm>
#include <sstream>

#include "platform/platform.h"

namespace vekt {

std::int64_t environ_search(const GpsTable& t, int plane, const EnvironBounds& b, std::vector<std::uint8_t>& selected) {
    const std::int64_t n = std::max<std::int64_t>(t.GPS_coords, 0);
    // Done before the plane checks, so the caller has a byte per fix even when the search returns
    // 0.
    if (selected.size() < static_cast<std::size_t>(n)) selected.resize(static_cast<std::size_t>(n), 0);
    if (plane < 0 || plane >= gps_environ_planes) return 0;
    const std::size_t base = static_cast<std::size_t>(plane) * static_cast<std::size_t>(n);
    if (t.gps_environ.size() < base + static_cast<std::size_t>(n)) return 0;
    std::int64_t marked = 0;
    for (std::int64_t i = 0; i < n; ++i) {
        const double v = t.gps_environ[base + static_cast<std::size_t>(i)];
        bool hit = false;
        if (b.greater_on && b.less_on)
            hit = v > b.greater_than && v < b.less_than;
        else if (b.greater_on)
            hit = v > b.greater_than;
        else if (b.less_on)
            hit = v < b.less_than;
        // Widens the range instead of narrowing it: with greater than 2, less than 5 and equal to
        // 7, values 3 and 7 match but 2 and 5 do not.
        if (b.equal_on && v == b.equal_to) hit = true;
        if (hit) {
            selected[static_cast<std::size_t>(i)] = 1;
            // Counts every hit, including fixes an earlier search had already marked.
            ++marked;
        }
    }
    return marked;
}

std::string environ_search_line(const std::string& plane_name, const EnvironBounds& b, std::int64_t marked) {
    std::ostringstream s;
    s << plane_name << ":";
    if (b.equal_on) s << " = " << b.equal_to;
    if (b.greater_on) s << " > " << b.greater_than;
    if (b.less_on) s << " < " << b.less_than;
    s << " (" << marked << " fixes)";
    return s.str();
}

void elevation_adjust_sea_roughness(ElevationGrid& g, double water_level, int roughness, RandomSource& random) {
    // Without a backup point for each grid point the grid is left as it is.
    if (g.elevation_data_backup.size() != g.elevation_data.size()) return;
    for (std::size_t i = 0; i < g.elevation_data.size(); ++i) {
        const double h = g.elevation_data_backup[i];
        g.elevation_data[i] = h < water_level ? roughness * random.uniform() / 20.0 : h;
    }
}

}  // namespace vekt
