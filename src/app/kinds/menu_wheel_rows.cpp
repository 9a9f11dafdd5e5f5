/*
 * Holds the helpers that the kinds' wheel tables share: slot lookup for the accessors, conditions
 * for the rows, and the test of a row's modifier rule against the keys held.
 */
#include "app/kinds/menu_wheel_rows.h"

#include <algorithm>

#include "app/common/workbench.h"
#include "vis/interaction_state.h"

namespace vekt {

// There is no range check: v has to be a valid 0-based slot index, since the cast turns a negative
// one into a huge index.
Visualisation& menu_slot(Workbench& wb, int v) { return wb.vis.myViz[static_cast<std::size_t>(v)]; }
VisSlotBlocks& menu_blocks(Workbench& wb, int v) { return wb.vis.slot_blocks[static_cast<std::size_t>(v)]; }
double pointer_sensitivity(const Workbench& wb) { return std::max(wb.base.view.mouse_sensitivity, 1); }
bool reset_cell_held(Workbench& wb, int) { return wb.interaction().menu.which_3d_reset_ready_hold; }
bool slot_tracking(Workbench& wb, int v) { return menu_slot(wb, v).tracking; }

// A rule leaves free the keys it does not test: CtrlShift accepts Alt held or not, while
// CtrlShiftNoAlt and CtrlShiftAlt split that case in two. CtrlAlt does test Shift and fails while
// it is held.
bool menu_mods_match(MenuMods rule, const Modifiers& m) {
    switch (rule) {
        case MenuMods::Any: return true;
        case MenuMods::None: return m.none();
        case MenuMods::NoCtrl: return !m.ctrl;
        case MenuMods::NoShift: return !m.shift;
        case MenuMods::Ctrl: return m.ctrl;
        case MenuMods::CtrlShift: return m.ctrl && m.shift;
        case MenuMods::CtrlNoShift: return m.ctrl && !m.shift;
        case MenuMods::ShiftAny: return m.shift;
        case MenuMods::ShiftNoCtrl: return m.shift && !m.ctrl;
        case MenuMods::ShiftNoCtrlAlt: return m.shift && !m.ctrl && !m.alt;
        case MenuMods::ShiftAltNoCtrl: return m.shift && m.alt && !m.ctrl;
        case MenuMods::NoCtrlShift: return !m.ctrl && !m.shift;
        case MenuMods::AltNoShift: return m.alt && !m.shift;
        case MenuMods::CtrlShiftNoAlt: return m.ctrl && m.shift && !m.alt;
        case MenuMods::CtrlShiftAlt: return m.ctrl && m.shift && m.alt;
        case MenuMods::ShiftNoAlt: return m.shift && !m.alt;
        case MenuMods::AltAlone: return m.alt && !m.ctrl && !m.shift;
        case MenuMods::CtrlAlone: return m.ctrl && !m.shift && !m.alt;
        case MenuMods::CtrlAlt: return m.ctrl && m.alt && !m.shift;
    }
    return false;
}

}  // namespace vekt
