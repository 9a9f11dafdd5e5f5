/*
 * Turns pointer and key actions into visualisation slots. Opening the ring raises a set of flags;
 * a hover then maps the pointer to an item and swaps one preview slot for another, remembering it
 * in the `ring` record, and the closing press either lets that slot stay or makes the four-slot
 * preset. Slots live in `VisState`, where the first `myVizCreated` entries are in use, and
 * `which_3d_engaged` counts from 1 with 0 for none. A preview to be discarded has to be deleted
 * before the ring record is reset, since that record says which slot is the preview.
 */
#include "app/view/vis_selector.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/view/settings_menu_actions.h"
#include "app/kinds/vis_rebuild.h"
#include "app/common/workbench.h"
#include "controls/control_access.h"
#include "platform/platform.h"
#include "frame/settings_menu_cells.h"
#include "vis/interaction_state.h"
#include "controls/control_names.h"

namespace vekt {

namespace {

void say(Workbench& wb, const std::string& line) {
    if (wb.platform.console != nullptr) wb.platform.console->write_line(line);
}

// Keeps the limit between 1 and `max_vis_slots`, so a setting of 0 still leaves room for one slot.
std::int32_t slot_limit(const VisState& vs) { return std::clamp(vs.maxNumberOfVisualisations, 1, max_vis_slots); }

bool kind_exists(const VisState& vs, VisKind kind) {
    // Entries past `myVizCreated` are not in use, so their kinds do not count.
    for (int i = 0; i < vs.myVizCreated; ++i)
        if (vs.myViz[static_cast<std::size_t>(i)].kind == kind) return true;
    return false;
}

// Removes the ring's preview slot, when there is one.
void remove_preview(Workbench& wb) {
    SelectorRingState& r = wb.interaction().ring;
    VisState& vs = wb.vis;
    // The range test covers an index that does not name a slot in use; the ring's fields are reset
    // below either way.
    if (r.new_selector_menu_vis_created && r.preview_slot >= 0 && r.preview_slot < vs.myVizCreated) {
        delete_visualisation(vs, r.preview_slot);
        say(wb, "Vis destroyed --> " + std::to_string(vs.myVizCreated));
        vs.which_3d_engaged = 0;
    }
    r.new_selector_menu_vis_created = false;
    r.preview_slot = -1;
    // 999 matches no ring item, so the next hover over an item is handled as new.
    r.new_selector_menu_found_val = 999;
}

// Resets the flags and the ring record but deletes no slot: a caller that wants the preview gone
// calls `remove_preview` first, and `selector_ring_close` relies on the slot surviving.
void clear_ring(Workbench& wb) {
    SelectorRingState& r = wb.interaction().ring;
    VisState& vs = wb.vis;
    vs.which_3d_main_menu = false;
    vs.which_3d_main_menu_ready = false;
    vs.new_selector_menu = false;
    vs._3d_menu_anim = false;
    r = SelectorRingState{};
}

}  // namespace

bool selector_ring_open(const Workbench& wb) { return wb.vis.which_3d_main_menu && wb.vis.new_selector_menu; }

void selector_ring_toggle(Workbench& wb) {
    VisState& vs = wb.vis;
    if (selector_ring_open(wb)) {
        remove_preview(wb);
        clear_ring(wb);
        return;
    }
    clear_ring(wb);
    vs.which_3d_main_menu = true;
    vs.which_3d_main_menu_ready = true;
    vs.new_selector_menu = true;
    vs.GLpersp = false;
    vs._3d_menu_anim = true;
}

void selector_ring_hover(Workbench& wb, const PointerInput& in) {
    if (!selector_ring_open(wb)) return;
    SelectorRingState& r = wb.interaction().ring;
    VisState& vs = wb.vis;
    const ScenePoint sp = pointer_to_scene(in.px, in.py, in.W, in.H);
    r.new_selector_menu_centre_ready = std::hypot(sp.x, sp.y) < 0.4;
    const int k = ring_item_at(sp.x, sp.y);
    if (k < 0) {
        r.new_selector_menu_found = false;
        r.new_selector_menu_button_val = 0;
        remove_preview(wb);
        r.refused.clear();
        return;
    }
    r.new_selector_menu_found = true;
    r.new_selector_menu_button_val = k + 1;
    // A refused item leaves this value at 999, so its checks run again on the next hover and the
    // preview appears once the reason is gone.
    if (r.new_selector_menu_found_val == k) return;  // already previewed
    // The old preview goes before the limit is checked, so it does not count against the new one:
    // with a limit of 8 and 7 kept slots, the eighth place is free again for the next item.
    remove_preview(wb);
    r.refused.clear();
    if (k == ring_preset_item) {
        r.new_selector_menu_found_val = k;  // the preset is made by the closing press
        return;
    }
    // Item k of the ring makes kind number k + 1 (1 .. 17).
    const VisKind kind = vis_kind_from_number(k + 1).value_or(VisKind::General);
    if (vs.myVizCreated >= slot_limit(vs)) {
        r.refused = vis_limit_message(slot_limit(vs));
        return;
    }
    if ((kind == VisKind::BehaviouralCascade || kind == VisKind::ParallelCoordinates) && kind_exists(vs, kind)) {
        r.refused = "Only one visualisation of this kind can exist";
        return;
    }
    if (kind == VisKind::GpsScene && wb.gps.table.GPS_coords <= 0) {
        r.refused = "Please load GPS data first";
        return;
    }
    const int slot = create_new_visualisation(vs, vis_env(wb), CreateArgs{.kind = kind});
    if (slot < 0) {
        r.refused = vis_limit_message(slot_limit(vs));
        return;
    }
    r.new_selector_menu_vis_created = true;
    r.preview_slot = slot;
    r.new_selector_menu_found_val = k;
    rebuild_one_slot(wb, slot, all_builder_kinds());
}

ViewAction selector_ring_close(Workbench& wb) {
    SelectorRingState& r = wb.interaction().ring;
    VisState& vs = wb.vis;
    ViewAction done = ViewAction::RingClose;
    // Only a preview that exists becomes a normal slot; an empty board or a hover that made
    // nothing touches no slot.
    if (r.new_selector_menu_vis_created && r.preview_slot >= 0 && r.preview_slot < vs.myVizCreated) {
        Visualisation& v = vs.myViz[static_cast<std::size_t>(r.preview_slot)];
        v.auto_wobble = false;
        v.auto_rotate = false;
    }
    // Read before `clear_ring`, which resets the ring record.
    const bool preset = r.new_selector_menu_found_val == ring_preset_item;
    clear_ring(wb);
    if (preset) {
        create_vis_preset(wb);
        done = ViewAction::Preset;
    }
    return done;
}

bool create_vis_preset(Workbench& wb) {
    VisState& vs = wb.vis;
    // With a limit of 8 the preset fits while at most 4 slots are in use; checking first avoids a
    // half-made set.
    if (vs.myVizCreated + 4 > slot_limit(vs)) {
        show_vis_limit_message(wb);
        return false;
    }
    set_control_value(wb.controls, ctl::vedba_slider, 2);
    const VisEnv env = vis_env(wb);
    const CreateArgs args[4] = {
        {.kind = VisKind::DotPlot3d, .assign_axes = true, .assign_axis_1 = 5, .assign_axis_2 = 7, .assign_axis_3 = 9},
        {.kind = VisKind::Histogram, .assign_axes = true, .assign_axis_1 = 5, .assign_axis_2 = 7, .assign_axis_3 = 9},
        {.kind = VisKind::Histogram, .assign_axes = true, .assign_axis_1 = 5, .assign_axis_2 = 9, .assign_axis_3 = 9},
        {.kind = VisKind::Histogram, .assign_axes = true, .assign_axis_1 = 7, .assign_axis_2 = 9, .assign_axis_3 = 9},
    };
    const int W = env.W, H = env.H;
    for (int k = 0; k < 4; ++k) {
        const int slot = create_new_visualisation(vs, env, args[k]);
        if (slot < 0) return false;  // cannot happen: the room was checked above
        Visualisation& v = vs.myViz[static_cast<std::size_t>(slot)];
        v.board_order = k + 1;
        v.auto_wobble = v.auto_rotate = false;
        // Spreads the four over fifths of the width: W = 1000 gives 200, 400, 600 and 800.
        v.screen_x = W * (k + 1) / 5;
        v.screen_y = H / 2;
        // Distance from the centre as a share of the height, times 3: with W = 1000 and H = 600
        // the first slot gets (200 - 500) / 600 * 3 = -1.5 and the last 1.5. The cast keeps the
        // division from truncating.
        v.desk_x = static_cast<double>(v.screen_x - W / 2) / H * 3.0;
        v.desk_y = -static_cast<double>(v.screen_y - H / 2) / H * 3.0;
        v.tilt = v.tilt_base = v.turn = v.turn_base = v.spin = v.spin_base = 0.0;
        rebuild_one_slot(wb, slot, all_builder_kinds());
    }
    // The count from before the preset: 0, nothing engaged, on a board that was empty, otherwise
    // the last of the earlier slots.
    vs.which_3d_engaged = vs.myVizCreated - 4;
    if (vs.which_3d_engaged == 0 && wb.traces.which_3d_show_2d_trace) vs._2d_graphs_controllable = true;
    return true;
}

bool create_vis_from_key(Workbench& wb, VisKind kind, bool ctrl) {
    VisState& vs = wb.vis;
    if (vs.myVizCreated >= slot_limit(vs)) {
        show_vis_limit_message(wb);
        return false;
    }
    if (kind == VisKind::ParallelCoordinates && kind_exists(vs, kind)) return false;
    // The request is up only while the slot is made and is lowered again even when making it
    // fails, so it does not carry over to a later slot.
    vs.acceleration_sphere_request_ctrl = ctrl && kind == VisKind::DotPlot3d;
    const int slot = create_new_visualisation(vs, vis_env(wb), CreateArgs{.kind = kind});
    vs.acceleration_sphere_request_ctrl = false;
    if (slot < 0) {
        show_vis_limit_message(wb);
        return false;
    }
    place_in_middle_engaged(wb, slot);
    return true;
}

void engage_slot(Workbench& wb, std::int32_t selected) {
    VisState& vs = wb.vis;
    // `selected` counts from 1; 0 or a number past the slots in use changes nothing.
    if (selected < 1 || selected > vs.myVizCreated) return;
    vs.which_3d_engaged = selected;
    say(wb, "Vis ident #" + std::to_string(vs.myViz[static_cast<std::size_t>(selected - 1)].ident));
    vs._2d_graphs_controllable = false;
    vs.white_lines_adjust_height = vs.bookmarks_adjust_height = vs.marked_events_adjust_height = false;
    vs.which_3d_view_dr_threshold_coeff = false;
    vs.hist_limits_panel = {};
}

void release_slot(Workbench& wb) {
    VisState& vs = wb.vis;
    vs.which_3d_engaged = 0;
    vs.which_3d_view_dr_threshold_coeff = false;
    vs.hist_limits_panel = {};
    if (wb.traces.which_3d_show_2d_trace) vs._2d_graphs_controllable = true;
    wb.interaction().menu.hovered = -1;
}

}  // namespace vekt
