/*
 * Supplies the behavioural cascade's cells, all in column 2 and all on the options page, as a
 * constant table that settings_menu_groups joins to the others; each row's flag is the key to its
 * action.
 */
#include "frame/settings_menu_cells_cascade.h"

namespace vekt {

namespace {

constexpr double h = 0.03;  // half size of a grid cell
// Limits the rows to one kind, so other kinds can use the same grid places without both answering.
constexpr KindSet cascade = kinds_of({VisKind::BehaviouralCascade});

bool options(const MenuContext& c) { return c.options_page; }
// With tracking off, rows 4 to 6 neither show nor take a hit. The null test keeps this usable with
// an empty context, although menu_cell_applies already turns that away.
bool options_tracking(const MenuContext& c) { return options(c) && c.slot != nullptr && c.slot->tracking; }

// One cell per place: the run cell alone answers at (2, 9).
constexpr MenuCell cascade_cells[] = {
    {"which_3d_bh_root_create_ready", 2, 0, h, h, cascade, options, "Rt", "Create new root"},
    {"which_3d_bh_export_structure_ready", 2, 4, h, h, cascade, options_tracking, "Ex",
     "Export behavioural cascade structure"},
    {"which_3d_bh_import_structure_ready", 2, 5, h, h, cascade, options_tracking, "Im",
     "Import behavioural cascade structure"},
    {"which_3d_bh_create_sub_node_ready", 2, 6, h, h, cascade, options_tracking, "SN",
     "Left click to assign all visible Marked Event data to new sub-node"},
    {"which_3d_bh_clear_behav_cascade_ready", 2, 7, h, h, cascade, options, "Cl",
     "Ctrl + Alt + Shift to clear Behavioural Cascade"},
    {"which_3d_bh_delete_node_behav_cascade_ready", 2, 8, h, h, cascade, options, "Dl",
     "Delete current selected node (non-functional)"},
    {"which_3d_bh_run_selected_behav_cascade_ready", 2, 9, h, h, cascade, options, "Rn",
     "Run cascade (mousewheel to adjust) on currently 'selected' data"},
    {"which_3d_bh_address_rings_ready", 2, 10, h, h, cascade, options, "Ar", "Left click toggle address ring structure"},
};

}  // namespace

std::span<const MenuCell> settings_menu_cascade_cells() { return cascade_cells; }

}  // namespace vekt
