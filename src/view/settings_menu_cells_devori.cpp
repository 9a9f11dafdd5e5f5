/*
 * Hands out a view of a constant table with one menu cell, tied to kind 13 and to a predicate that
 * follows the options page.
 */
#include "view/settings_menu_cells_devori.h"

namespace vekt {

namespace {

constexpr double h = 0.03;  // half size of a grid cell

bool options(const MenuContext& c) { return c.options_page; }

constexpr MenuCell devori_cells[] = {
    {"which_3d_all_orientation_device_ready", 2, 4, h, h, kinds_of({13}), options, "Or",
     "Apply this orientation to the heading (wheel: the orientation, 0 .. 23)"},
};

}  // namespace

std::span<const MenuCell> settings_menu_devori_cells() { return devori_cells; }

}  // namespace vekt
