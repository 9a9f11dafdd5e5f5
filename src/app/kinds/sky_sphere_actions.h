#pragma once
// The sky sphere of the "3D controls" pages: "Calculate base data" tiles the sphere and writes
// each sample's patch into channel 113, a block of samples a frame ("Please wait/Cancel" while it
// runs; a second press stops it); "Adjust to extremes" sums the 13 quantities per patch over the
// visible window; "Reset selection" selects every patch. The selected patches are the sky-sphere
// filter of the dot plots and histograms.
#include <cstdint>
#include <vector>

namespace vekt {

struct Workbench;
class ControlTable;

void sky_scraper_calculate_Click(Workbench& wb);
void sky_scraper_adjust_range_Click(Workbench& wb);
void opengl_even_select_reset_Click(Workbench& wb);

// One frame's block of a running tiling; true while it still runs.
bool step_sky_sphere_tiling(Workbench& wb);

// One byte a sample of [start, end): 0 where the sample's patch (channel 113) is not selected.
// Empty when every patch is selected (every sample passes).
std::vector<std::uint8_t> sky_sphere_keep(const Workbench& wb, std::int64_t start, std::int64_t end);

// Samples a frame of a running tiling.
inline constexpr std::int64_t sky_tiling_block = 100000;

void add_sky_sphere_controls(ControlTable& t);

}  // namespace vekt
