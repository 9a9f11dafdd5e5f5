/*
 * Supplies three constant menu rows for the rotation correction, two choosing a fly-wire sensor
 * and one storing its orientation, none of them tied to the options page.
 */
#include "frame/settings_menu_cells_flywire.h"

namespace vekt {

namespace {

constexpr double h = 0.03;  // half size of a grid cell

// Rows 3 and 4 of column 0 are also the cogs and grid cells of the frame table, whose kind set
// leaves out the rotation correction; adding it there would put two cells on each position.
constexpr MenuCell flywire_cells[] = {
    {"which_3d_newflywire_fw1_ready", 0, 3, h, h, kinds_of({VisKind::RotationCorrection}), nullptr, "F1",
     "Fly-wire sensor 1: Ctrl + drag turns its matrix (click again: the correction)"},
    {"which_3d_newflywire_fw2_ready", 0, 4, h, h, kinds_of({VisKind::RotationCorrection}), nullptr, "F2",
     "Fly-wire sensor 2: Ctrl + drag turns its matrix (click again: the correction)"},
    {"which_3d_newflywire_store_ready", 0, 5, h, h, kinds_of({VisKind::RotationCorrection}), nullptr, "St",
     "Store the fly-wire orientation: click to arm, then Ctrl + click turns sensor 1's saved points by the view"},
};

}  // namespace

std::span<const MenuCell> settings_menu_flywire_cells() { return flywire_cells; }

}  // namespace vekt
