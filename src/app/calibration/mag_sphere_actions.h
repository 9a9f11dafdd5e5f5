#pragma once
// The magnetometer sphere tools of the view and their page buttons: locating the ellipsoid of the
// calibration range with its offsets, applying and undoing its correction, the reference and
// synthetic spheres, the point capture, and the whole-file offsets chosen from the sub-spheres of
// the loaded split.
#include <vector>

#include "vis/mag_ellipsoid.h"

namespace vekt {

struct Workbench;
struct ProcessContainers;

// "Correct offset and locate ellipsoid end": fits the ellipsoid to the magnetometer of the
// calibration range (white lines or the chosen bookmarks); its centre becomes the hard-iron
// offsets and its correction the one "Apply ellipsoid correction" applies.
void opengl_mag_find_r_button_actual(Workbench& wb);
// "Apply ellipsoid correction": the located correction corrects every split from now on.
void opengl_mag_rotate_ellipse_button_actual(Workbench& wb);
// "Undo / reset": back to the decoded magnetometer; the located ellipsoid is forgotten.
void opengl_mag_ellipse_correction_undo_button_Click(Workbench& wb);
// "Set" beside the reference sphere's radius, and "Calc mag white sphere radius" (the mean
// field between the white lines, both ends included).
void opengl_mag_sphere_radius_set_button_Click(Workbench& wb);
void opengl_def_mag_sphere_Click(Workbench& wb);
// "Synthetic sphere": shows the synthetic sphere of the current scale about the origin.
void which_3d_mag_synth_go(Workbench& wb);
// "Capture" and "Set" of the point-capture page.
void nop_capture_Click(Workbench& wb);
void nop_set_colour(Workbench& wb);
// "Whole-file mag offsets": a sphere fitted to each chosen sub-sphere of the loaded split gives
// the correction that brings its centre onto the offsets in force; the load pipeline adds the
// corrections, interpolated between the sub-spheres, to every split from now on.
void all_mag_send_to_offset_algorithm(Workbench& wb);

// The whole-file offset lists by sample from fitted sub-spheres, in order; the file's start takes
// the first one's correction when it lies past sample 0.
void keep_whole_file_offsets(ProcessContainers& pc, const std::vector<SubSphereOffset>& fits);

}  // namespace vekt
