#pragma once
// The option cells of the rose plot (kind 7) and the node-to-node graph (kind 50) in the settings
// menu, and the cell of an XYZ plot's clustering that makes a node-to-node graph from its
// clusters. Rows of the menu table (frame/settings_menu_cells.h); their actions are
// app/view/rose_node_actions.*.
#include <span>

#include "frame/settings_menu_cells.h"

namespace vekt {

std::span<const MenuCell> settings_menu_rose_node_cells();

}  // namespace vekt
