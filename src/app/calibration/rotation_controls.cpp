// Controls of the "Acc/Mag rotation correction" page and the ".grm" button of the file page.
#include "app/common/page_names.h"
#include "app/calibration/orientation_scene_actions.h"
#include "app/calibration/rotation_actions.h"
#include "app/common/control_areas.h"
#include "controls/control_names.h"

namespace vekt {

namespace {

// Every control of this page is registered under this string, so changing it here moves them all
// together.
constexpr const char* page = "Acc/Mag rotation correction";
constexpr const char* load_page = pages::load;

// Both arguments are taken by value and moved on, so a handler can be passed as a plain function
// name. The assignment needs add to hand back the stored control, not a copy of it.
void on_click(ControlTable& t, ControlDef d, Handler h) { t.add(std::move(d)).on_click = std::move(h); }

}  // namespace

void add_rotation_controls(ControlTable& t) {
    // Angles in degrees x 10.
    const char* axes[3] = {"X", "Y", "Z"};
    // The slider, box and axis-name arrays are read with the same index below, so all three must
    // stay in the order X, Y, Z.
    constexpr ControlId sliders[3] = {ctl::opengl_rotate_selected_adjust_rotx, ctl::opengl_rotate_selected_adjust_roty,
                              ctl::opengl_rotate_selected_adjust_rotz};
    constexpr ControlId boxes[3] = {ctl::opengl_rotate_selected_adjust_rotx_tb, ctl::opengl_rotate_selected_adjust_roty_tb,
                            ctl::opengl_rotate_selected_adjust_rotz_tb};
    for (int a = 0; a < 3; ++a) {
        // The slider counts tenths of a degree, so 455 stands for 45.5 degrees and the ends are
        // -180.0 and 180.0. The .tdo code divides by the same 10 when saving and clamps to the
        // same 1800 when loading; a new range or step has to be changed there as well.
        t.add(slider(sliders[a], std::string("Rotate ") + axes[a], page, -1800, 1800, 0)).on_change = rotation_slider_changed;
        t.add(text_box(boxes[a], std::string("Rotate ") + axes[a], page, "0.0")).initial.enabled = false;
    }
    t.add(text_box(ctl::rotation_correction_store_name_tb, "Orientation name", page, "Example orien name"));
    on_click(t, button(ctl::rotation_correction_store_button, "Store this orientation", page), store_orientation_Click);
    // The list starts without items, so -1 stands for no choice.
    t.add(combo_box(ctl::rotation_correction_set_orientation19_combo, "Stored orientations", page, {}, -1)).on_change =
        rotation_definition_chosen;
    on_click(t, button(ctl::rotation_correction_recall_button, "Recall orientation", page), recall_orientation_Click);
    t.add(text_box(ctl::rotation_correction_apply_global_marked_events_tb, "Marked Event value", page, "1"));
    on_click(t, button(ctl::rotation_correction_apply_global_marked_events_button,
                       "Apply selected to Global Marked Events value", page),
             apply_rotation_marked_events_Click);
    on_click(t, button(ctl::rotation_correction_apply_whole_button, "Apply this rotation to whole dataset", page),
             apply_rotation_whole_dataset_Click);
    on_click(t, button(ctl::rotation_correction_undo_all_button, "Undo all rotations whole dataset", page),
             undo_all_rotations_Click);
    on_click(t, button(ctl::rotation_correction_undo_selected_button, "Undo selected rotation whole dataset", page),
             undo_selected_rotation_Click);
    // This box and "Auto quads" share one handler, which therefore runs when either of them
    // changes.
    t.add(check_box(ctl::rotation_correction_view_cb, "View rotated Datapoint on 2D", page, false)).on_change =
        rotation_view_changed;
    // Ticked, the release after turning a dot plot in the view bakes its orientation into the
    // acceleration (app/view/view_drag.h reads the box at the release); the view redraws at once.
    t.add(check_box(ctl::auto_quads_cb, "Auto quads", page, false)).on_change = rotation_view_changed;
    on_click(t, button(ctl::load_global_rotation_button, "Load Global Rotation matrix", load_page),
             load_global_rotation_actual);
    // Loading and exporting the matrix sit on the load and save pages, not on the rotation page.
    on_click(t, button(ctl::export_global_rotation_matrix_button, "Export Global Rotation (correction) Matrix", pages::save),
             export_global_rotation_matrix_actual);
    add_orientation_scene_controls(t);
}

}  // namespace vekt
