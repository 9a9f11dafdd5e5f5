/*
 * Carries out a key press in the view by walking a constant table of rows. The action of each row
 * whose key, modifiers and condition match runs at once, in table order, so one press can first
 * record a typed letter and then make a slot. Several actions just raise flags in `wb.requests`,
 * while the typing actions also pass the character straight to the two panels. Enter closes an
 * entry: the pad's text is parsed and cleared, and the number goes to the panel whose box is
 * chosen.
 */
#include "app/view/view_keys.h"

#include "app/kinds/mag_scene_actions.h"
#include "app/view/vis_selector.h"

#include <string>
#include <tuple>

#include "app/kinds/dr_panel_actions.h"
#include "app/kinds/hist_limits_panel.h"
#include "app/annotate/marked_events_actions.h"
#include "app/common/trace.h"
#include "app/common/workbench.h"
#include "controls/control_access.h"
#include "controls/control_table.h"
#include "store/split_state.h"
#include "vis/interaction_state.h"
#include "vis/vis_state.h"
#include "controls/control_names.h"

namespace vekt {

namespace {

// The F2 action indexes this array with the engaged slot's number minus 1, so it needs one entry
// for every slot that can exist.
static_assert(std::tuple_size_v<decltype(InteractionState::slot_quat_attitude)> == max_vis_slots);

InteractionState& ia(Workbench& wb) { return wb.interaction(); }

void say(Workbench& wb, const std::string& line) {
    if (wb.platform.console != nullptr) wb.platform.console->write_line(line);
}

void frame(Workbench& wb) {
    wb.requests.opengl_state_change = true;
    wb.vis.mouse_move = true;
}

// Slots count from 1 here, so 0 is no slot. The upper test rejects a number above the count of
// created slots.
bool slot_engaged(const Workbench& wb) {
    return wb.vis.which_3d_engaged >= 1 && wb.vis.which_3d_engaged <= wb.vis.myVizCreated;
}

// The first slot is a dead-reckoned track.
bool first_slot_dead_reckoning(const Workbench& wb) { return wb.vis.myVizCreated >= 1 && wb.vis.myViz[0].kind == VisKind::DeadReckoning; }

bool split_loaded(const Workbench& wb) { return wb.split.split_loaded_tb_value >= 1 && wb.store.target_events > 0; }

const char* enabled_text(bool on) { return on ? "(enabled)" : "(disabled)"; }

// ---- Actions ---------------------------------------------------------------------------------

void animate_white_line(Workbench& wb, int, const Modifiers&) {
    say(wb, "F1 - animate left white line to right white line");
    wb.requests.animate_left_white_line = true;
}

// The function trace goes to the console.
void open_trace_console(Workbench& wb, int, const Modifiers&) {
    set_control_checked(wb.controls, ctl::debug_console_fns, true);
    wb.mirrors.debug_console_fns_val = 1;
    bring_up_console_fn();
}

void end_entries(Workbench& wb, int, const Modifiers&) {
    wb.vis.white_lines_adjust_height = wb.vis.bookmarks_adjust_height = wb.vis.marked_events_adjust_height = false;
    frame(wb);
}

// Which panel has a chosen box is asked before the commit, because the commit zeroes the pad's row
// and column and empties the text. The value travels through `numpad_committed`: with "2.5" typed
// and a track box chosen, the track panel gets 2.5. The track panel wins if both have a box; with
// neither, the number just stays there.
void commit_number_pad(Workbench& wb, int, const Modifiers&) {
    const bool track_panel = dr_panel_box_chosen(wb);
    const bool hist_panel = hist_limits_panel_box_chosen(wb);
    set_numerical_value(ia(wb), 0, 0);
    if (track_panel) dr_panel_commit(wb, ia(wb).numpad_committed);
    else if (hist_panel) hist_limits_panel_commit(wb, ia(wb).numpad_committed);
    frame(wb);
}


void magnetometry_sphere_key(Workbench& wb, int, const Modifiers& m) { create_magnetometry_sphere(wb, m.ctrl); }

// The kinds the letter keys make; F makes the preset of four.
void create_slot_key(Workbench& wb, int key, const Modifiers& m) {
    // Only A passes Ctrl on. Keep the cases in step with the table: a row naming a letter without
    // a case here would count as acted and make nothing.
    switch (key) {
        case 'A': create_vis_from_key(wb, VisKind::DotPlot3d, m.ctrl); break;
        case 'B': create_vis_from_key(wb, VisKind::Histogram, false); break;
        case 'C': create_vis_from_key(wb, VisKind::PointCompass, false); break;
        case 'O': create_vis_from_key(wb, VisKind::OrientationSphere, false); break;
        case 'R': create_vis_from_key(wb, VisKind::Rose, false); break;
        case 'V': create_vis_from_key(wb, VisKind::DeviceOrientation, false); break;
        case 'P': create_vis_from_key(wb, VisKind::ParallelCoordinates, false); break;
        case 'D': create_vis_from_key(wb, VisKind::DeadReckoning, false); break;
        case 'F': create_vis_preset(wb); break;
        default: break;
    }
}

void control_flag(Workbench& wb, int, const Modifiers&) { ia(wb).keypressed_control = true; }

void typed_letter(Workbench& wb, int key, const Modifiers& m) {
    wb.requests.keypressed = true;
    wb.requests.key_code = key;
    ia(wb).keypressed_control = m.ctrl;
}
void typed_space(Workbench& wb, int, const Modifiers&) {
    wb.requests.keypressed = true;
    wb.requests.key_code = 32;
}
// The number keys also edit the chosen box of a dead-reckoned track's panel, at once, so that
// no key typed between two passes of the main loop is lost.
void typed_digit(Workbench& wb, int key, const Modifiers&) {
    wb.requests.keypressed = true;
    // The request holds the digit's value, so '7' gives 7, while the panels below get the
    // character. Digit 0 gives code 0, so `keypressed` and not the code tells that a key came.
    wb.requests.key_code = key - '0';
    dr_panel_type(wb, key);
    hist_limits_panel_type(wb, key);
}
// Backspace leaves `key_code` at its earlier value; `keypressed_back` identifies it instead. The
// panels receive it as a character, in the same stream as the digits.
void typed_backspace(Workbench& wb, int, const Modifiers&) {
    wb.requests.keypressed = true;
    wb.requests.keypressed_back = true;
    dr_panel_type(wb, '\b');
    hist_limits_panel_type(wb, '\b');
}
void typed_delete(Workbench& wb, int, const Modifiers&) {
    wb.requests.keypressed = true;
    wb.requests.keypressed_del = true;
    dr_panel_type(wb, 0x7f);
    hist_limits_panel_type(wb, 0x7f);
}
void typed_full_stop(Workbench& wb, int, const Modifiers&) {
    wb.requests.keypressed = true;
    wb.requests.keypressed_dec = true;
    dr_panel_type(wb, '.');
    hist_limits_panel_type(wb, '.');
}
void typed_minus(Workbench& wb, int, const Modifiers&) {
    wb.requests.keypressed = true;
    wb.requests.keypressed_sub = true;
    dr_panel_type(wb, '-');
    hist_limits_panel_type(wb, '-');
}

void toggle_slot_quaternion_attitude(Workbench& wb, int, const Modifiers&) {
    // The row's `slot_engaged` condition must hold: number 0 would turn into a huge index here.
    bool& on = ia(wb).slot_quat_attitude[static_cast<std::size_t>(wb.vis.which_3d_engaged - 1)];
    on = !on;
    say(wb, std::string("F2 - Toggle enable quaternion based derivation of heading pitch and roll ") + enabled_text(on));
    frame(wb);
}

// Shift+F3 also matches the later F3 row, which takes any modifiers, so the settings menus flip on
// the same press.
void toggle_cycle_animation(Workbench& wb, int, const Modifiers&) {
    wb.requests.dolphin_animate = !wb.requests.dolphin_animate;
    say(wb, "F3 + Shift - Toggle enable cycle animation");
}

// Sets and does not toggle: a second F4 leaves the overlay on.
void gps_overlay_on(Workbench& wb, int, const Modifiers&) {
    ia(wb).slot_dr_overlay_gps[0] = true;
    frame(wb);
}

// The quaternion heading of all data: a sensor file is decoded again so the heading follows; a
// converted file keeps its stored channels.
void toggle_quaternion_heading(Workbench& wb, int, const Modifiers&) {
    wb.derived.lq = !wb.derived.lq;
    say(wb, std::string("Shift + F2 - Toggle enable quaternion based heading calculation all data ") +
                enabled_text(wb.derived.lq));
    if (wb.input.flags.raw || !split_loaded(wb)) return;
    // The write-back comes before the reload is requested. The split already loaded is then asked
    // for again by its own number, and the loop is woken last, when the request is complete.
    marked_events_write_back(wb);
    wb.requests.selecting_data_split_value = wb.split.split_loaded_tb_value;
    wb.requests.load_new_data = true;
    if (wb.loop.wake) wb.loop.wake();
}

void toggle_settings_menus(Workbench& wb, int, const Modifiers&) {
    wb.vis.settings_menus_on = !wb.vis.settings_menus_on;
    frame(wb);
}

// Row order is behaviour. Ctrl+A runs three rows: the Ctrl flag, the typed letter and the XYZ
// plot; plain A runs the last two. A condition is tested when its row is reached, so it sees what
// earlier rows changed.
constexpr KeyRow rows[] = {
    {key_f1, KeyMods::Any, "animate the left white line to the right one", nullptr, animate_white_line},
    {key_f5, KeyMods::Any, "open the trace console", nullptr, open_trace_console},
    {key_escape, KeyMods::Any, "end the in-view entries and band-height modes", nullptr, end_entries},
    {key_enter, KeyMods::Any, "commit the number pad", nullptr, commit_number_pad},
    {key_keypad_enter, KeyMods::Any, "commit the number pad", nullptr, commit_number_pad},
    {any_key, KeyMods::Ctrl, "the key came with Ctrl", nullptr, control_flag},
    {any_letter, KeyMods::Any, "typed letter", nullptr, typed_letter},
    {' ', KeyMods::Any, "typed space", nullptr, typed_space},
    {any_digit, KeyMods::Any, "typed digit", nullptr, typed_digit},
    {key_backspace, KeyMods::Any, "typed Backspace", nullptr, typed_backspace},
    {key_delete, KeyMods::Any, "typed Delete", nullptr, typed_delete},
    {'.', KeyMods::Any, "typed full stop", nullptr, typed_full_stop},
    {'-', KeyMods::Any, "typed minus", nullptr, typed_minus},
    {key_f2, KeyMods::NoShift, "toggle the engaged slot's quaternion attitude", slot_engaged, toggle_slot_quaternion_attitude},
    {key_f3, KeyMods::Shift, "toggle the cycle animation", nullptr, toggle_cycle_animation},
    {key_f4, KeyMods::Any, "GPS overlay on the first slot's dead-reckoned track", first_slot_dead_reckoning, gps_overlay_on},
    {key_f2, KeyMods::Shift, "toggle the quaternion heading of all data", nullptr, toggle_quaternion_heading},
    {key_f3, KeyMods::Any, "show or hide the settings menus", nullptr, toggle_settings_menus},
    {'M', KeyMods::Any, "make a magnetometer sphere (Ctrl: of the unsmoothed magnetometer)", nullptr, magnetometry_sphere_key},
    {'A', KeyMods::Any, "make an XYZ plot (Ctrl: of the acceleration axes)", nullptr, create_slot_key},
    {'B', KeyMods::Any, "make a 1D/2D histogram", nullptr, create_slot_key},
    {'C', KeyMods::Any, "make a point compass", nullptr, create_slot_key},
    {'O', KeyMods::Any, "make an orientation sphere", nullptr, create_slot_key},
    {'R', KeyMods::Any, "make a rose plot", nullptr, create_slot_key},
    {'V', KeyMods::Any, "make a device orientation", nullptr, create_slot_key},
    {'P', KeyMods::Any, "make the parallel coordinates", nullptr, create_slot_key},
    {'D', KeyMods::Any, "make a dead-reckoned track", nullptr, create_slot_key},
    {'F', KeyMods::Any, "make the preset of an XYZ plot and three histograms", nullptr, create_slot_key},
};

}  // namespace

// Apart from Any, each rule looks at one modifier and ignores the others, so Ctrl+F2 still
// satisfies NoShift.
bool key_mods_match(KeyMods rule, const Modifiers& m) {
    switch (rule) {
        case KeyMods::Any: return true;
        case KeyMods::NoShift: return !m.shift;
        case KeyMods::Shift: return m.shift;
        case KeyMods::Ctrl: return m.ctrl;
    }
    return false;
}

std::span<const KeyRow> key_rows() { return rows; }

// The class values are negative, so they cannot collide with the positive key codes. Letters match
// in upper case only: 'a' is 97, outside 'A'..'Z'.
bool key_row_matches(const KeyRow& r, int key, const Modifiers& m) {
    bool k = false;
    switch (r.key) {
        case any_key: k = true; break;
        case any_letter: k = key >= 'A' && key <= 'Z'; break;
        case any_digit: k = key >= '0' && key <= '9'; break;
        default: k = r.key == key; break;
    }
    return k && key_mods_match(r.mods, m);
}

int apply_key_rows(Workbench& wb, int key, const Modifiers& m) {
    // The companions of a key's request code describe that key only.
    wb.requests.keypressed_back = false;
    // Cleared before the walk because the `any_key` row sets it during the walk. Without this, a
    // plain 5 after Ctrl+5 would still be marked as a Ctrl key.
    ia(wb).keypressed_control = false;
    int acted = 0;
    for (const KeyRow& r : rows) {
        if (!key_row_matches(r, key, m) || (r.when != nullptr && !r.when(wb))) continue;
        r.act(wb, key, m);
        ++acted;
    }
    return acted;
}

// Rows 1 to 3 of the pad are the digits 1 to 9, row 4 is full stop, 0 and minus, and row 5 clears
// in column 1 and deletes the last character in column 3. These presses edit the text alone; the
// committed number changes only on a call with row or column below 1.
void set_numerical_value(InteractionState& s, int row, int col) {
    std::string& t = s.which_3d_input_string;
    if (row < 1 || col < 1) {
        // Parsed before the text is cleared, or the entry would be lost. A lone "-" commits 0.
        s.numpad_committed = parse_double_or(t, 0.0);
        s.which_3d_numpad_row = s.which_3d_numpad_col = 0;
        t.clear();
        s.which_input_3d_string_neg = false;
        return;
    }
    if (row <= 3) {
        // Row 1 column 1 gives 3 + 1 - 3 = 1, row 2 column 2 gives 5, row 3 column 3 gives 9.
        t += std::to_string(row * 3 + col - 3);
    } else if (row == 4) {
        if (col == 1) t += ".";
        else if (col == 2) t += "0";
        else if (t.empty()) {
            // A minus is taken on empty text alone, so it can stand only in front of the number.
            t.push_back('-');
            s.which_input_3d_string_neg = true;
        }
    } else if (row == 5) {
        if (col == 3 && !t.empty()) {
            // The last character is '-' just when the sign is all that is left, so the flag falls
            // with it; deleting the 5 of "-5" keeps the flag.
            if (t.back() == '-') s.which_input_3d_string_neg = false;
            t.pop_back();
        } else if (col == 1) {
            t.clear();
            s.which_input_3d_string_neg = false;
        }
    }
}

}  // namespace vekt
