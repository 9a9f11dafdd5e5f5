#pragma once
// Working with the environment values of the fixes: marking the fixes whose value in one plane
// lies within chosen bounds, and the sea roughness of the terrain below a water level.
#include <cstdint>
#include <string>
#include <vector>

#include "input/elevation_files.h"
#include "input/gps_fixes.h"

namespace vekt {

class RandomSource;

// The bounds of a search; a bound takes part only when its box is ticked.
struct EnvironBounds {
    bool equal_on = false, greater_on = false, less_on = false;
    double equal_to = 0, greater_than = 0, less_than = 0;
};

// Marks in `selected` (one byte per fix, grown to the table) every fix whose value in `plane`
// (0-based) satisfies the bounds: strictly between them when "Greater than" and "Less than" are
// both ticked, otherwise above the lower or below the upper one; a ticked "Equal to" also marks
// the fixes holding exactly that value. Earlier marks are kept. Returns the number of fixes
// marked by this search.
std::int64_t environ_search(const GpsTable& t, int plane, const EnvironBounds& b, std::vector<std::uint8_t>& selected);

// One line describing a search, for the list of searches made.
std::string environ_search_line(const std::string& plane_name, const EnvironBounds& b, std::int64_t marked);

// Every grid point is restored from the elevation as read; those below `water_level` (metres)
// become roughness x uniform(0, 1) / 20, so the water shows a surface whose height follows
// the slider.
void elevation_adjust_sea_roughness(ElevationGrid& g, double water_level, int roughness, RandomSource& random);

}  // namespace vekt
