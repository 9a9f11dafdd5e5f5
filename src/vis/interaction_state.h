#pragma once
// Pointer, wheel and key state of the view. The pointer-move handler writes the hover state, the
// press reads it (after recomputing it at the press position), the release ends the drags. All of
// it lives on the window's thread.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "annotate/bookmark_table.h"
#include "frame/settings_menu_cells.h"
#include "frame/view_hit_cells.h"
#include "frame/panel_state.h"
#include "vis/slot_drag.h"

namespace vekt {

// What the next wheel turn over the traces undoes: a zoom step taken with the pointer at pixel
// column `px` (fraction `f` along the traces), from window `before` to window `after` (samples of
// the split, inclusive).
struct ZoomStep {
    std::int32_t px = 0;
    std::int64_t before_left = 0, before_right = 0;
    std::int64_t after_left = 0, after_right = 0;
    double anchor = 0;  // the sample under the pointer, in real numbers, kept over the steps
    double f = 0;
};

// The bookmark under the pointer in the traces, found on every move and on an Alt + right
// press (which also toggles its magnetometer-correction mark).
struct BookmarkIndicator {
    bool found = false;
    std::int64_t row = -1;             // row of the bookmark table
    std::int64_t in_split_start = 0;   // split samples, stop exclusive
    std::int64_t in_split_stop = 0;
    std::int32_t category = 0;
    std::int64_t start = 0;            // whole-file samples, stop exclusive
    std::int64_t stop = 0;
    bool selected_mag_correction = false;
    std::int32_t colour_sample = 0;    // channel 112 (the packed bookmark colour) at the pointer
};

// The settings menu of the engaged slot: where it is, what is under the pointer, the held
// selections and the naming keyboard.
struct SettingsMenuState {
    MenuAnchor anchor;                      // set to (-1.5, 0.8), fixed, at every load
    std::int32_t hovered = -1;              // index into settings_menu_cells(), -1 none
    std::int32_t which_3d_selected = 0;     // 1-based slot whose handle is under the pointer, 0 none
    bool which_3d_reset_ready_hold = false;  // the reset cell's value rows are shown
    bool which_3d_reset_selected = false;
    // The frame cells held by a right press (at most one cell, the reset cell included, is held at
    // a time): the wheel over the value rows steps the held cell's values.
    bool which_3d_sphere_ready_hold = false;
    bool which_3d_vector_ready_hold = false;
    bool which_3d_cogs_ready_hold = false;
    bool which_3d_quads_ready_hold = false;
    bool which_3d_xyz_ready_hold = false;  // the axes' values (Ctrl + right press on the axes cell)
    bool which_3d_name_instance_keyboard_selected = false;
    std::int32_t which_3d_name_instance_chars_ctr = 0;
    bool title_drag = false;                // a left press on the title bar of a following menu
    // The rotation-correction slot's fly-wire cells: which sensor's matrix a Ctrl drag turns (at
    // most one), and the store cell armed for its Ctrl press.
    bool which_3d_newflywire_fw1_sel = false;
    bool which_3d_newflywire_fw2_sel = false;
    bool which_3d_newflywire_store_sel = false;
};

// The selector ring (opened with Ctrl + right press on an empty background).
struct SelectorRingState {
    bool new_selector_menu_found = false;       // an item is under the pointer
    std::int32_t new_selector_menu_found_val = 999;  // the previewed item (0-based), 999 none
    bool new_selector_menu_vis_created = false; // a preview slot exists
    std::int32_t preview_slot = -1;             // its index while it exists
    std::int32_t new_selector_menu_button_val = 0;  // hovered item, 1-based, 0 none
    bool new_selector_menu_centre_ready = false;
    bool new_selector_menu_centre_sel = false;
    std::string refused;                        // why the last hovered item previews nothing
};

struct InteractionState {
    // Buttons held over the view (set by the press, cleared on release).
    bool mouse_left_down = false;
    bool mouse_right_down = false;
    bool which_3d_left_mouse_button_down = false;
    bool which_3d_translating = false;
    bool mouse_down_sliders = false;  // a press that may start a drag of the window or a white line
    bool mouse_move = false;          // the last frame request came from a pointer move

    // Pointer in pixels (top-left origin), last seen and kept for relative drags.
    std::int32_t send_mouseX = 0, send_mouseY = 0;
    std::int32_t mouse_x_location_store = 0, mouse_y_location_store = 0;
    float global_percent_along_button = 0.f;  // per mille along the last slider-type cell tested

    bool opengl_window_enter = false;  // pointer inside the view
    bool has_focus = false;            // keys act only while the view has the keyboard focus
    // Where the window manager takes Alt + drag for itself, the Super key stands for Alt in the
    // view ("Super key in place of Alt in the view").
    bool super_for_alt = false;

    // The cell under the pointer, as an index into the hit table of its page (-1 none), and the
    // split cell of the navigator under the pointer (-1 none).
    std::int32_t hovered_cell = -1;
    std::int32_t hovered_split = -1;
    // The pointer rests on the time strip under the traces (its presses set the window's edges).
    bool time_strip_hovered = false;

    // A left press on the white-lines height button: the release toggles the white-line band
    // mode only while this is set.
    bool which_3d_2d_white_lines_height_ready = false;

    // Working values of the marked-events band button (the wheel sets them, the presses read
    // them): mark every `mark_every` samples from `mark_offset`; the global change from -> to.
    std::int32_t me_mark_every = 38;
    std::int32_t me_mark_offset = 0;
    std::int32_t me_global_from = 1;
    std::int32_t me_global_to = 2;

    // Values-overlay and trace-layout values stepped by the wheel over the bar.
    bool _3d_2d_display_overlay_enabled = false;
    bool _3d_2d_display_overlay_opaque = false;
    std::int32_t _3d_2d_display_overlay_line_thickness = 1;
    std::int32_t _3d_2d_display_overlay_line_dots = 0;
    float which_3d_2d_overlay_display_scale = 0.9f;
    std::int32_t text_thickness = 1;
    bool acc_0g_line_show = false;

    BookmarkIndicator bookmark_2d_indicator;
    BookmarkStartIndex bookmark_start_index;  // kept between moves; rebuilt when the table changes

    // The in-view number pad: the pad key under the pointer (row 1..5, column 1..3; 0 none), the
    // typed text and whether it starts with a minus sign.
    std::int32_t which_3d_numpad_row = 0;
    std::int32_t which_3d_numpad_col = 0;
    std::string which_3d_input_string;
    bool which_input_3d_string_neg = false;
    double numpad_committed = 0;  // the value of the last commit

    // Per slot (0-based), switched by keys: heading, pitch and roll derived through quaternions
    // (F2 on the engaged slot) and the GPS fixes drawn over a dead-reckoned track (F4, first slot).
    std::array<bool, 18> slot_quat_attitude{};
    std::array<bool, 18> slot_dr_overlay_gps{};
    bool keypressed_control = false;  // the last key came with Ctrl

    // Zoom steps of the wheel, newest last; a turn back at the same place returns to the window
    // exactly as it was.
    std::vector<ZoomStep> zoom_steps;

    // Shown in the view while input is refused (a split is being decoded); empty otherwise.
    std::string notice;

    SettingsMenuState menu;
    SelectorRingState ring;
    PanelState panels;
    SlotDragState drag;  // the drag of the engaged slot and the camera sliders

    // The actions the last press fired, in order (a press fires at most one cell action); for a
    // settings-menu cell also its flag.
    std::vector<ViewAction> fired;
    std::vector<std::string> fired_menu_cells;
    std::int64_t presses = 0;
};

}  // namespace vekt
