#pragma once
// The GPS display data on the workbench: the extent of the GPS scene of a slot, the GPS
// page's 3D track with its colour planes, the elevation-grid workflow of the "Coord limits" page
// (request files, the reply converted to the elevation file, "Preload elevation data").
namespace vekt {

struct Workbench;
struct GpsSceneResult;

// The extent of the GPS scene just built: kept for the GPS page's track, and shown in the limit
// boxes unless a terrain grid fixes them.
void show_gps_scene_limits(Workbench& wb, const GpsSceneResult& r);
// The GPS page's track: positions, plane 0 white and the environment planes.
void create_gps_3d_array_data(Workbench& wb);

void gps_visualiser_percentage_increase(Workbench& wb);  // "Add percentage increase to limits"
void gps_visualiser_generate_grid(Workbench& wb);        // "Process - generate GPS grid"
void gps_visualiser_create_file(Workbench& wb);          // "Create file for GPS Visualiser website"
void gps_visualiser_reload_file(Workbench& wb);          // "Reload file from GPS Visualiser site ..."
void preload_elevation_data(Workbench& wb);              // "Preload elevation data"

// The fix table window ("GPS manipulation box"): "Clear selected" enables every fix; "Update/remove
// selected" keeps only the enabled fixes and shows their count; a row's enabled state toggles.
void gps_plate_clear_selected(Workbench& wb);
void gps_plate_update_remove_selected(Workbench& wb);
void gps_plate_toggle_fix(Workbench& wb, long long fix);
// "Resync to QM data": the split sync, then "Sync complete".
void gps_plate_resync(Workbench& wb);

}  // namespace vekt
