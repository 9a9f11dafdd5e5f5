#pragma once
// The tortuosity page: the surface filled from the loaded split's GPS fixes, its smoothing and maximum search.
namespace vekt {

struct Workbench;

inline constexpr const char* tortuosity_page = "Tortuosity";

// "Set" beside the tortuosity calculation: the surface from the fixes on the loaded split.
void gps_tortuosity_calculate_Click(Workbench& wb);
// "Set" beside the smoothing window, and the smoothing box ticked.
void tort_set_surface_smoothing(Workbench& wb);
// The maximum search, shown in the two maximum boxes.
void find_maximum_watershed(Workbench& wb);

}  // namespace vekt
