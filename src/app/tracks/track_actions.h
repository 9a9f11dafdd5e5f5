#pragma once
// The centripetal track of a visualisation slot (kind 17) and its export, and the tortuosity
// page: the surface filled from the loaded split's GPS fixes, its smoothing and maximum search.
namespace vekt {

struct Workbench;

inline constexpr const char* tortuosity_page = "Tortuosity";

// The builder of kind 17: the track over the slot's range (or the white lines).
void create_centripetal_vis(Workbench& wb, int v);
// The centripetal track's comma file for slot v.
void which_3d_centripetal_export(Workbench& wb, int v);

// "Set" beside the tortuosity calculation: the surface from the fixes on the loaded split.
void gps_tortuosity_calculate_Click(Workbench& wb);
// "Set" beside the smoothing window, and the smoothing box ticked.
void tort_set_surface_smoothing(Workbench& wb);
// The maximum search, shown in the two maximum boxes.
void find_maximum_watershed(Workbench& wb);

}  // namespace vekt
