/*
 * Carries out what a press on a settings menu cell does to the engaged slot or to the whole board.
 * settings_menu_hover stores the index of the cell under the pointer; settings_menu_press reads
 * that index, finds the handler by the cell's flag and calls it with a MenuPress, so hover has to
 * run before press. A handler returns true when it acted, and just those presses are added to the
 * fired lists. The engaged slot is counted from 1, with 0 for none, while MenuPress and the slot
 * arrays count from 0.
 */
#include "app/view/settings_menu_actions.h"

#include "app/kinds/mag_scene_actions.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/view/frame_menu_actions.h"
#include "app/kinds/dot_plot_actions.h"
#include "app/kinds/dot_subtract_actions.h"
#include "app/kinds/cascade_actions.h"
#include "app/kinds/hist_1d2d_actions.h"
#include "app/kinds/hist_3d_actions.h"
#include "app/kinds/rose_node_actions.h"
#include "app/kinds/pcoords_actions.h"
#include "app/kinds/devori_actions.h"
#include "app/kinds/flywire_scene_actions.h"
#include "app/kinds/full_mag_actions.h"
#include "app/kinds/vis_exports.h"
#include "app/kinds/sphere_actions.h"
#include "app/view/trace_window_actions.h"
#include "app/kinds/track_menu_actions.h"
#include "app/view/view_animation.h"
#include "app/kinds/slot_making.h"
#include "app/kinds/vis_rebuild.h"
#include "app/annotate/marked_event_shares.h"
#include "app/common/workbench.h"
#include "controls/control_access.h"
#include "vis/interaction_state.h"
#include "vis/vis_slots.h"
#include "controls/control_names.h"

namespace vekt {

namespace {

// Needs p.slot to be a created slot; settings_menu_press checks the engaged number before it fills
// in the press.
Visualisation& slot_of(Workbench& wb, const MenuPress& p) { return wb.vis.myViz[static_cast<std::size_t>(p.slot)]; }

bool left_press(const MenuPress& p) { return p.button == PressButton::Left; }

// Nothing engaged any more: the traces take the pointer again when they are shown.
void release_engaged(Workbench& wb) {
    wb.vis.which_3d_engaged = 0;
    wb.vis.which_3d_view_dr_threshold_coeff = false;
    wb.vis.hist_limits_panel = {};
    if (wb.traces.which_3d_show_2d_trace) wb.vis._2d_graphs_controllable = true;
    // -1 stands for no cell, so settings_menu_press turns presses away until a hover finds a cell
    // again.
    wb.interaction().menu.hovered = -1;
}

// The three colour switches: at most one is on.
bool colour_switch(Workbench& wb, const MenuPress& p, int which) {
    if (!left_press(p)) return false;
    Visualisation& v = slot_of(wb, p);
    bool* sw[3] = {&v.which_3d_col_1_en, &v.which_3d_col_3_en, &v.which_3d_col_4_en};
    // Read before the loop clears the switches, otherwise a press on a lit switch could not turn
    // it off. With the second switch on, pressing it leaves all three off, while pressing the
    // first turns the first on and the second off.
    const bool on = !*sw[which];
    for (bool* s : sw) *s = false;
    *sw[which] = on;
    return true;
}
bool act_col_1(Workbench& wb, const MenuPress& p) { return colour_switch(wb, p, 0); }
bool act_col_3(Workbench& wb, const MenuPress& p) { return colour_switch(wb, p, 1); }
bool act_col_4(Workbench& wb, const MenuPress& p) { return colour_switch(wb, p, 2); }

// The home orientation of a slot: tilt -75 and turn 315, a rose plot straight on; its turned
// orientation returns to the identity over the reset's animation, a frame a step.
void reset_view(Visualisation& v) {
    const bool rose = v.kind == VisKind::Rose;
    v.tilt = v.tilt_base = rose ? 0.0 : -75.0;
    v.turn = v.turn_base = rose ? 0.0 : 315.0;
    v.spin = v.spin_base = 0.0;
    start_reset_animation(v);
}

// A right press with Ctrl and Shift zeroes the angles, for two kinds of slot alone; with Ctrl but
// no Shift it is refused; otherwise it holds or releases the cell. A left press with Ctrl and Alt
// switches whole_data_hist, and any other left press sends the view home.
bool act_reset(Workbench& wb, const MenuPress& p) {
    Visualisation& v = slot_of(wb, p);
    const Modifiers& m = p.mods;
    SettingsMenuState& menu = wb.interaction().menu;
    if (p.button == PressButton::Right) {
        if (m.ctrl && m.shift) {
            if (v.kind != VisKind::Histogram && v.kind != VisKind::DeadReckoning) return false;
            v.tilt = v.tilt_base = v.turn = v.turn_base = v.spin = v.spin_base = 0.0;
            return true;
        }
        if (m.ctrl) return false;
        // The reset cell's values: the wheel changes them while the cell is held; holding it
        // lets go of any other held cell.
        const bool hold = !menu.which_3d_reset_selected;
        hold_menu_cell(wb, hold ? HeldCell::Reset : HeldCell::None);
        // hold_menu_cell does not touch the options page, so letting go of the cell has to close
        // it here.
        if (!hold) wb.vis.which_3d_selected_reset_ready1_hold = false;
        return true;
    }
    if (!left_press(p)) return false;
    if (m.ctrl && m.alt) {
        v.whole_data_hist = !v.whole_data_hist;
        return true;
    }
    if (v.vis_link) {
        // A linked slot returns home with every slot of its group.
        for (int i = 0; i < wb.vis.myVizCreated; ++i) {
            Visualisation& o = wb.vis.myViz[static_cast<std::size_t>(i)];
            // The pressed slot passes this test too, so it needs no reset of its own.
            if (o.vis_link && o.vis_link_group == v.vis_link_group) reset_view(o);
        }
    } else {
        reset_view(v);
    }
    return true;
}

// The first value row of the reset cell: the options page (columns 2 and up) is shown or hidden.
bool act_options_page(Workbench& wb, const MenuPress& p) {
    if (p.button != PressButton::Left && p.button != PressButton::Right) return false;
    wb.vis.which_3d_selected_reset_ready1_hold = !wb.vis.which_3d_selected_reset_ready1_hold;
    // The cell is held whichever way the page went, so hiding the page does not let go of the
    // reset values.
    hold_menu_cell(wb, HeldCell::Reset);
    return true;
}

bool act_tracking(Workbench& wb, const MenuPress& p) {
    if (!left_press(p)) return false;
    Visualisation& v = slot_of(wb, p);
    v.tracking = !v.tracking;
    // Switching on takes over the window's range and rebuilds at once. Switching off leaves the
    // range and the built data as they were last.
    if (v.tracking) {
        const TraceWindow& w = wb.traces.window;
        v.event_start = static_cast<std::int32_t>(w.Left_extreme_value);
        v.event_end = static_cast<std::int32_t>(w.Right_extreme_value);
        // The range is stored first because slot_samples reads event_start and event_end from the
        // slot.
        rebuild_one_slot(wb, p.slot, all_builder_kinds());
        v.data_current = true;
    }
    return true;
}

// Moves the trace window onto the slot's range, then lets the sliders, marked events, text boxes
// and tracking slots follow. The window fields are written first because the later steps read
// them.
bool act_jump_to_data(Workbench& wb, const MenuPress& p) {
    if (!left_press(p)) return false;
    Visualisation& v = slot_of(wb, p);
    // Only data of the loaded split can be shown.
    if (v.split_origin != wb.split.split_loaded_tb_value || wb.store.target_events <= 0) return false;
    const std::int64_t T = wb.store.target_events;
    TraceWindow& w = wb.traces.window;
    // Left stops at T - 2 to leave room for Right at T - 1. With T = 1000 and a slot range of 990
    // to 1500, Left is 990, Right is cut to 999 and the centre is 990 + 9 / 2 = 994.
    w.Left_extreme_value = std::clamp<std::int64_t>(v.event_start, 0, std::max<std::int64_t>(T - 2, 0));
    w.Right_extreme_value = std::clamp<std::int64_t>(v.event_end, w.Left_extreme_value + 1, T - 1);
    w.Centre_bar_value = w.Left_extreme_value + (w.Right_extreme_value - w.Left_extreme_value) / 2;
    // The white lines are offsets from the left extreme, so 0 and the width put them at both ends
    // of the new window, 0 and 9 for a window of 990 to 999. Offsets from the old window could lie
    // outside the new one.
    w.values_slider_value = 0;
    w.values2_slider_value = w.Right_extreme_value - w.Left_extreme_value;
    set_control_value(wb.controls, ctl::Left_extreme, static_cast<int>(w.Left_extreme_value));
    set_control_value(wb.controls, ctl::Right_extreme, static_cast<int>(w.Right_extreme_value));
    show_white_lines_on_sliders(wb);
    create_marked_events_new_vis(wb);
    update_text_value_boxes_with_slider_and_time_position(wb);
    // Every slot that follows the view takes the same range.
    for (int i = 0; i < wb.vis.myVizCreated; ++i) {
        Visualisation& o = wb.vis.myViz[static_cast<std::size_t>(i)];
        // The pressed slot is rebuilt here just when it tracks as well; otherwise it keeps its
        // stored range, even if the window had to be cut to fit the split.
        if (!o.tracking) continue;
        o.event_start = static_cast<std::int32_t>(w.Left_extreme_value);
        o.event_end = static_cast<std::int32_t>(w.Right_extreme_value);
        rebuild_one_slot(wb, i, all_builder_kinds());
    }
    return true;
}

bool act_name_instance(Workbench& wb, const MenuPress& p) {
    if (!left_press(p)) return false;
    SettingsMenuState& menu = wb.interaction().menu;
    menu.which_3d_name_instance_keyboard_selected = !menu.which_3d_name_instance_keyboard_selected;
    // Typing starts again at the first character each time the entry is opened; closing it leaves
    // the count alone.
    if (menu.which_3d_name_instance_keyboard_selected) menu.which_3d_name_instance_chars_ctr = 0;
    return true;
}

bool act_delete(Workbench& wb, const MenuPress& p) {
    if (!left_press(p)) return false;
    VisState& vs = wb.vis;
    if (p.mods.ctrl) {
        // Every slot at once, without asking.
        while (vs.myVizCreated > 0) {
            vs.myViz[static_cast<std::size_t>(vs.myVizCreated - 1)] = Visualisation{};
            vs.slot_blocks[static_cast<std::size_t>(vs.myVizCreated - 1)] = VisSlotBlocks{};
            vs.slot_animation[static_cast<std::size_t>(vs.myVizCreated - 1)] = SlotAnimation{};
            vs.myVizCreated -= 1;
        }
        // The engaged number would otherwise still point at a slot that is gone.
        release_engaged(wb);
        return true;
    }
    // A refused deletion leaves its warning for the release.
    if (delete_visualisation(vs, p.slot)) release_engaged(wb);
    // A refused deletion also returns true, so the press is recorded as fired either way.
    return true;
}

// The four slots of the preset, alone on the board in their order 1 to 4, are set for comparing
// the histograms: the three histograms keep the ranges they show now (their limits become the
// user's), the dot plot and the second and third histograms stop following the visible window,
// and all four face the viewer. False (nothing changed) when the board holds anything else.
bool preset_arrangement(VisState& vs) {
    if (vs.myVizCreated != 4) return false;
    // All four places are checked before the second loop writes anything, which is what lets a
    // false result mean an untouched board.
    for (int k = 0; k < 4; ++k)
        if (vs.myViz[static_cast<std::size_t>(k)].board_order != k + 1) return false;
    for (int k = 0; k < 4; ++k) {
        Visualisation& v = vs.myViz[static_cast<std::size_t>(k)];
        if (k > 0 && v.kind == VisKind::Histogram) {
            // The limits shown now are copied before the scale mode changes, so the histograms
            // have their ranges ready under the new mode.
            for (std::size_t i = 0; i < 4; ++i) v.user_limits[i] = v.hist_limits[i];
            v.scale_mode = 2;
        }
        // Index 1, the first histogram, is left out and goes on following the window if it did
        // before.
        if (k != 1) v.tracking = false;
        v.tilt = v.tilt_base = v.turn = v.turn_base = 0.0;
    }
    return true;
}

bool act_clear_the_board(Workbench& wb, const MenuPress& p) {
    if (!left_press(p)) return false;
    // With Ctrl the preset is tried first. When the board does not match it, the press falls
    // through and clears the board as a plain press would.
    if (p.mods.ctrl && preset_arrangement(wb.vis)) return true;
    which_3d_clear_the_board(wb.vis, 0, 0, 0);
    return true;
}

bool act_instance_labels(Workbench& wb, const MenuPress& p) {
    if (!left_press(p)) return false;
    Visualisation& v = slot_of(wb, p);
    v.instance_labels_shown = !v.instance_labels_shown;
    return true;
}

bool act_copy_instance(Workbench& wb, const MenuPress& p) {
    if (!left_press(p)) return false;
    VisEnv env;
    env.random = wb.platform.random;
    env.console = wb.platform.console;
    // A negative result means no copy was made. The message then answers the press, which still
    // counts as handled.
    if (which_3d_copy_instance(wb.vis, env, p.slot) < 0) show_vis_limit_message(wb);
    return true;
}

bool act_show_hide_label(Workbench& wb, const MenuPress& p) {
    if (!left_press(p)) return false;
    Visualisation& v = slot_of(wb, p);
    v.name_label_shown = !v.name_label_shown;
    return true;
}

bool act_vis_link(Workbench& wb, const MenuPress& p) {
    if (!left_press(p)) return false;
    Visualisation& v = slot_of(wb, p);
    v.vis_link = !v.vis_link;
    return true;
}

bool act_auto_wobble(Workbench& wb, const MenuPress& p) {
    if (!left_press(p)) return false;
    Visualisation& v = slot_of(wb, p);
    // The new state comes from the pressed slot and is given to the whole group rather than
    // switching each member over. If the pressed slot is off and a linked one is on, both end up
    // on.
    const bool on = !v.auto_wobble;
    for (int i = 0; i < wb.vis.myVizCreated; ++i) {
        Visualisation& o = wb.vis.myViz[static_cast<std::size_t>(i)];
        // The test on the index lets an unlinked slot follow its own press.
        const bool follows = i == p.slot || (v.vis_link && o.vis_link && o.vis_link_group == v.vis_link_group);
        if (!follows) continue;
        o.auto_wobble = on;
    }
    return true;
}

// Turns the pressed slot alone, linked or not, unlike act_auto_wobble.
bool act_auto_rotate(Workbench& wb, const MenuPress& p) {
    if (!left_press(p)) return false;
    Visualisation& v = slot_of(wb, p);
    v.auto_rotate = !v.auto_rotate;
    return true;
}

bool act_mouse_sense(Workbench& wb, const MenuPress& p) {
    if (!left_press(p)) return false;
    Visualisation& v = slot_of(wb, p);
    // 1 -> 10 -> ... -> 100000 -> 1; a value between two steps goes to the next step.
    std::int32_t next = 1;
    // At 100000 or above the loop is skipped and next stays 1. Below that a step is always found:
    // 50 goes to 100, and 100 goes to 1000 because the test is strict.
    if (v.slot_mouse_sensitivity < 100000)
        for (std::int32_t s = 10; s <= 100000; s *= 10)
            if (v.slot_mouse_sensitivity < s) {
                next = s;
                break;
            }
    v.slot_mouse_sensitivity = next;
    // The chosen value also becomes the view's sensitivity; the other slots keep their own.
    wb.base.view.mouse_sensitivity = next;
    return true;
}

bool act_hide_vis(Workbench& wb, const MenuPress& p) {
    if (!left_press(p)) return false;
    VisState& vs = wb.vis;
    // Ctrl is tested first, so Ctrl with Shift also shows the pressed slot alone. Ctrl unhides the
    // pressed slot even if it was hidden, Shift shows every slot, and a press with neither
    // switches just this one.
    if (p.mods.ctrl) {
        for (int i = 0; i < vs.myVizCreated; ++i) vs.myViz[static_cast<std::size_t>(i)].hidden = i != p.slot;
    } else if (p.mods.shift) {
        for (int i = 0; i < vs.myVizCreated; ++i) vs.myViz[static_cast<std::size_t>(i)].hidden = false;
    } else {
        Visualisation& v = slot_of(wb, p);
        v.hidden = !v.hidden;
    }
    return true;
}

// The title bar: Ctrl alone fixes the menu in the view or lets it follow the slot; a plain press
// or one with Shift alone starts dragging the menu by its title (Shift elsewhere moves the slot).
bool act_menu_title(Workbench& wb, const MenuPress& p) {
    if (!left_press(p)) return false;
    SettingsMenuState& menu = wb.interaction().menu;
    const Modifiers& m = p.mods;
    if (m.ctrl && !m.shift && !m.alt) {
        menu.anchor.fixed = !menu.anchor.fixed;
        const double size = static_cast<double>(slot_of(wb, p).size);
        // A following menu is placed at the slot's desk position plus its size plus this offset,
        // as settings_menu_drag works it out. An offset of -size cancels the size: with size 0.5
        // the menu starts at desk_x + 0.5 - 0.5 = desk_x. A fixed menu starts at the scene's
        // origin.
        menu.anchor.menu_x = menu.anchor.fixed ? 0.0 : -size;
        menu.anchor.menu_y = menu.anchor.fixed ? 0.0 : -size;
        return true;
    }
    if (m.none() || (m.shift && !m.ctrl && !m.alt)) {
        // This just marks the drag as begun; settings_menu_drag does the moving and ignores the
        // pointer while the flag is off.
        menu.title_drag = true;
        return true;
    }
    return false;
}

// Each flag has to equal the text of its cell's flag exactly, since settings_menu_action compares
// them with strcmp. A misspelt flag leaves the cell without a handler, with no error at build
// time.
constexpr MenuActionRow common_actions[] = {
    {"which_3d_menu_menu", act_menu_title},
    {"which_3d_col_1", act_col_1},
    {"which_3d_col_3", act_col_3},
    {"which_3d_col_4", act_col_4},
    {"which_3d_reset_ready", act_reset},
    {"which_3d_selected_ready1", act_options_page},
    {"which_3d_tracking_ready", act_tracking},
    {"which_3d_jump_to_data_ready", act_jump_to_data},
    {"which_3d_name_instance_ready", act_name_instance},
    {"which_3d_delete_ready", act_delete},
    {"which_3d_clear_the_board_ready", act_clear_the_board},
    {"which_3d_instance_labels_ready", act_instance_labels},
    {"which_3d_copy_instance_ready", act_copy_instance},
    {"which_3d_show_hide_label_ready", act_show_hide_label},
    {"which_3d_vis_link_ready", act_vis_link},
    {"which_3d_auto_wobble_ready", act_auto_wobble},
    {"which_3d_mouse_sense_auto_ready", act_mouse_sense},
    {"which_3d_auto_rotate_ready", act_auto_rotate},
    {"which_3d_hide_vis_ready", act_hide_vis},
};

}  // namespace

// The table has static storage, so the span stays valid after the call.
std::span<const MenuActionRow> settings_menu_common_actions() { return common_actions; }

// The order of the groups is the order of the search: settings_menu_action takes the first row
// with a matching flag, so of two groups sharing a flag the earlier one gets the press. A new
// group that shares cells has to be placed with that in mind.
std::vector<std::span<const MenuActionRow>> settings_menu_action_groups() {
    // The dot plots before the tracks and the histogram, and the rose and node-to-node graph before
    // the dot plots: the cells they share pass the other kinds' presses on.
    return {settings_menu_common_actions(), settings_menu_frame_actions(), settings_menu_rose_node_actions(),
            settings_menu_dot_actions(), settings_menu_dot_subtract_actions(),
            settings_menu_track_actions(), settings_menu_hist_actions(), settings_menu_hist3d_actions(),
            settings_menu_sphere_actions(), settings_menu_mag_actions(), settings_menu_pcoords_actions(),
            settings_menu_cascade_actions(), settings_menu_devori_actions(), settings_menu_flywire_actions(),
            settings_menu_vis_export_actions(), settings_menu_full_mag_actions()};
}

MenuHandler settings_menu_action(const char* flag) {
    for (std::span<const MenuActionRow> g : settings_menu_action_groups())
        for (const MenuActionRow& r : g)
            if (std::strcmp(r.flag, flag) == 0) return r.act;
    return nullptr;
}

MenuContext settings_menu_context(const Workbench& wb) {
    MenuContext c;
    const VisState& vs = wb.vis;
    const std::int32_t e = vs.which_3d_engaged;
    // Outside this range, which includes 0 for nothing engaged, the slot is left unset and
    // settings_menu_hover finds no cell.
    if (e >= 1 && e <= vs.myVizCreated) {
        // Points into the board's own array, so the context should be used at once and not kept
        // across changes to the slots.
        c.slot = &vs.myViz[static_cast<std::size_t>(e - 1)];
        c.cluster_stats = vs.slot_blocks[static_cast<std::size_t>(e - 1)].dots.stats_present;
    }
    const SettingsMenuState& menu = wb.interaction().menu;
    c.reset_held = menu.which_3d_reset_ready_hold;
    // These are the same six holds that hold_menu_cell sets; a new held cell has to be added here
    // as well as there and in held_menu_cell.
    c.held = menu.which_3d_reset_ready_hold || menu.which_3d_sphere_ready_hold || menu.which_3d_vector_ready_hold ||
             menu.which_3d_cogs_ready_hold || menu.which_3d_quads_ready_hold || menu.which_3d_xyz_ready_hold;
    c.options_page = vs.which_3d_selected_reset_ready1_hold;
    c.gps_loaded = wb.gps.table.GPS_coords > 0;
    c.lidar = vs.lidar;
    return c;
}

void settings_menu_hover(Workbench& wb, const PointerInput& in) {
    SettingsMenuState& menu = wb.interaction().menu;
    // Cleared first, so each early return below leaves no cell hovered.
    menu.hovered = -1;
    if (wb.vis.which_3d_main_menu) return;  // the selector ring is open
    const MenuContext ctx = settings_menu_context(wb);
    if (ctx.slot == nullptr) return;
    menu.hovered = settings_menu_cell_at(ctx, menu.anchor, in.W, in.H, in.px, in.py);
}

bool settings_menu_press(Workbench& wb, const PointerInput& in, PressButton button) {
    InteractionState& s = wb.interaction();
    const int k = s.menu.hovered;
    // The engaged slot is checked again because slots may have gone since the last hover. False
    // lets the press go on to whatever lies beneath.
    if (k < 0 || wb.vis.which_3d_engaged < 1 || wb.vis.which_3d_engaged > wb.vis.myVizCreated) return false;
    const MenuCell& c = *settings_menu_cells()[static_cast<std::size_t>(k)];
    const MenuHandler act = settings_menu_action(c.flag);
    MenuPress p;
    // From the engaged number counted from 1 to an index: engaged slot 3 becomes index 2.
    p.slot = wb.vis.which_3d_engaged - 1;
    p.button = button;
    p.mods = in.mods;
    p.px = in.px;
    p.py = in.py;
    p.W = in.W;
    p.H = in.H;
    // The handler may delete slots or release the engaged one, so after it runs just the cell's
    // flag is used, not the slot.
    if (act != nullptr && act(wb, p)) {
        s.fired.push_back(ViewAction::SettingsMenuCell);
        s.fired_menu_cells.emplace_back(c.flag);
    }
    return true;
}

void clear_menu_holds(Workbench& wb) {
    hold_menu_cell(wb, HeldCell::None);
    wb.vis.which_3d_selected_reset_ready1_hold = false;
}

// Each flag is set from a comparison, so choosing one cell clears the others in the same pass.
// Reset has two flags: act_reset switches on which_3d_reset_selected, while held_menu_cell reads
// which_3d_reset_ready_hold, so both must change together.
void hold_menu_cell(Workbench& wb, HeldCell cell) {
    SettingsMenuState& menu = wb.interaction().menu;
    menu.which_3d_reset_ready_hold = cell == HeldCell::Reset;
    menu.which_3d_reset_selected = cell == HeldCell::Reset;
    menu.which_3d_sphere_ready_hold = cell == HeldCell::Sphere;
    menu.which_3d_vector_ready_hold = cell == HeldCell::Vector;
    menu.which_3d_cogs_ready_hold = cell == HeldCell::Cogs;
    menu.which_3d_quads_ready_hold = cell == HeldCell::Quads;
    menu.which_3d_xyz_ready_hold = cell == HeldCell::Axes;
}

// Reads back what hold_menu_cell stored. The order of the tests does not matter as long as the
// flags are set through that function, since at most one is then on.
HeldCell held_menu_cell(const Workbench& wb) {
    const SettingsMenuState& menu = wb.interaction().menu;
    if (menu.which_3d_reset_ready_hold) return HeldCell::Reset;
    if (menu.which_3d_sphere_ready_hold) return HeldCell::Sphere;
    if (menu.which_3d_vector_ready_hold) return HeldCell::Vector;
    if (menu.which_3d_cogs_ready_hold) return HeldCell::Cogs;
    if (menu.which_3d_quads_ready_hold) return HeldCell::Quads;
    if (menu.which_3d_xyz_ready_hold) return HeldCell::Axes;
    return HeldCell::None;
}

void settings_menu_drag(Workbench& wb, const PointerInput& in) {
    SettingsMenuState& menu = wb.interaction().menu;
    const std::int32_t e = wb.vis.which_3d_engaged;
    if (!menu.title_drag || e < 1 || e > wb.vis.myVizCreated) return;
    const Visualisation& v = wb.vis.myViz[static_cast<std::size_t>(e - 1)];
    const ScenePoint sp = pointer_to_scene(in.px, in.py, in.W, in.H);
    // A fixed menu keeps scene coordinates, a following one keeps an offset from its slot and so
    // moves along with it.
    if (menu.anchor.fixed) {
        menu.anchor.menu_x = sp.x;
        // The anchor lies 0.08 below the title being dragged, so a pointer at 0.50 gives an anchor
        // at 0.42.
        menu.anchor.menu_y = sp.y - 0.08;
        return;
    }
    const double size = static_cast<double>(v.size);
    // The reverse of the placement: a pointer at 1.2 with desk_x 0.3 and size 0.5 gives an offset
    // of 0.4.
    menu.anchor.menu_x = sp.x - v.desk_x - size;
    menu.anchor.menu_y = sp.y - v.desk_y - size - 0.08;
}

}  // namespace vekt
