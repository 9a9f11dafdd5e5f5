#pragma once
// The logger's mounting stated on the pages: the orientation scene's "Apply" of "QM Orientation /
// mag offsets" (a turn about z and three ticks give the heading's axis selections and signs) and
// the range rotation of "Acc/Mag rotation correction" (the acceleration and magnetometer of the
// samples between two boxes turned by the page's three angles).
namespace vekt {

class ControlTable;
struct Workbench;

// The scene's controls and the range rotation's boxes and buttons.
void add_orientation_scene_controls(ControlTable& t);

// "Apply": the row of the scene's table that the z turn and the three ticks choose becomes the five
// axis selections and the five signs (the sign buttons lime for +1, red for -1), "Final roll
// invert" ticked and "Final pitch invert" cleared; every later split load applies it again until a
// manual change of the axes or signs. The heading follows.
void orientation_scene_apply_button_actual(Workbench& wb);
// Load step: the scene applied again while it is in force (the heading follows with the load).
void orientation_scene_after_load(Workbench& wb);

// "Apply rotation to adjustment range only": samples start .. stop (both included) of the split
// turned about z, then y, then x by the angles the boxes show. The magnetometer offsets stay in
// force (the samples outside the range still need them); the angles return to 0 and what follows
// the acceleration and the magnetometer is computed again. A start after the stop, a range
// outside the split or a box that holds no number rotates nothing and says why.
void opengl_rotate_selected_apply_actual(Workbench& wb);
// "Apply rotation to whole dataset": every sample of the file turned by the angles the boxes show
// (z, then y, then x), the magnetometer about its offsets, which stay in force. The loaded split is
// read again and turned, and so is every split loaded later; the angles return to 0.
void opengl_rotate_selected_apply_whole_actual(Workbench& wb);
// The two "Set" buttons: the white lines' samples, smaller first, into their start and stop boxes.
void opengl_rotate_selected_adjust_start_stop_set(Workbench& wb);
void opengl_rotate_selected_stad_start_stop_set(Workbench& wb);

}  // namespace vekt
