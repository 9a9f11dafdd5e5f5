#pragma once
// Data files of the engaged visualisation asked for from its settings menu and written on the
// next mouse release: the points of an XYZ plot, the rose plot's histogram and the node-to-node
// graph's sequences. Each goes into the working folder under the file-name and counter boxes.
#include <span>

#include "app/kinds/menu_press.h"

namespace vekt {

struct Workbench;

void which_3d_3d_export(Workbench& wb, int v);
void which_3d_export_roseplot_hist_data(Workbench& wb, int v);
void export_node_to_node_pattern_data_new_vis(Workbench& wb, int v);

// The requests set by the cells, carried out (and cleared) on the release.
void run_vis_export_requests(Workbench& wb);

// The common cell that asks for the point file.
std::span<const MenuActionRow> settings_menu_vis_export_actions();

}  // namespace vekt
