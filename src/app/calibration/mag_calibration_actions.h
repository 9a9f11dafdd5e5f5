#pragma once
// The magnetometer calibration buttons: offsets from the data, the ellipsoid (soft-iron) fit with
// its application to every split and its undo, and the centroids.
namespace vekt {

struct Workbench;

// "Calc primary mag offsets": offsets from the extremes between the white lines (method 0) or
// inside the bookmarks chosen for the magnetometer correction in the loaded split (method 1).
void determine_mag_centroid(Workbench& wb);
// "Fit ellipsoid": fits the ellipsoid to the magnetometer point cloud of the same range.
void update_second_ellipsoid(Workbench& wb);
// "Apply ellipsoid values": the correction the ellipsoid boxes hold (as the last fit left them or
// as typed) corrects every split from now on (the loaded one is read again).
void apply_ellipsoid_values_actual(Workbench& wb);
// "Remove ellipsoid correction": back to the decoded magnetometer.
void remove_ellipsoid_correction(Workbench& wb);
// "Find centroid", "Store centroid", "Load centroids".
void find_centroid_button_Click(Workbench& wb);
void store_centroid_button_Click(Workbench& wb);
void load_centroids_Click(Workbench& wb);
// "Save centroids": the stored centroids into the centroid file of the working folder.
void export_centroids_Click(Workbench& wb);
// The stored centroid chosen in the list goes to the centroid boxes.
void centroid_chosen(Workbench& wb);
// The range method of the calibration changed: the view shows the new range.
void mag_find_method_changed(Workbench& wb);

// The ellipsoid boxes show the correction in use.
void show_ellipsoid_values(Workbench& wb);

// Post-load step: the ellipsoid correction of a freshly decoded (and rotated) split.
void ellipsoid_correction_other_splits(Workbench& wb);

// The speed sensor's magnetometer: offsets from the boxes into channel 123; that plus the moving
// averages of "Set" beside the smoothing box; offsets from the white lines; the step run after
// every load of a file with the sensor.
void do_spd_mag_offsets(Workbench& wb);
void create_smooth_mag_speed_channel(Workbench& wb);
void determine_mag_speed_centroid(Workbench& wb);
void speed_mag_after_load(Workbench& wb);

}  // namespace vekt
