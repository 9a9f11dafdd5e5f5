#pragma once
// The behavioural cascade (kind 14) on the workbench: its drawing, the commands of its option
// cells (roots, sub-nodes pushed from the linked XYZ plot, the address rings, running the tree
// again, clearing it) and the structure file written and read back.
#include <span>

#include "app/kinds/menu_press.h"

namespace vekt {

struct MenuWheelRow;

struct Workbench;

// Builds slot v when it is a cascade: the rings from every sample's address and the tree's lines.
void create_cascade_new_vis(Workbench& wb, int v);

// A source slot's cascade filter switched: the first cascade slot links to it (or lets go).
void cascade_link_source(Workbench& wb, int source, bool on);

// The structure file: written into the working folder, or read from a file the user chooses.
void export_bh_structure_data_new_vis(Workbench& wb);
void import_bh_structure_data_new_vis(Workbench& wb);
// The two requests of the option cells, carried out on the mouse release.
void run_cascade_menu_requests(Workbench& wb);

std::span<const MenuActionRow> settings_menu_cascade_actions();

// Wheel rows.
bool is_cascade(Workbench& wb, int v);
// The root "Run cascade" replays, stepped within 1 .. R.
void step_cascade_root(Workbench& wb, int v, int s);

// The cascade pointer of a source plot (kind 2 or 4, with a cascade slot present): the wheel steps
// its root, layer, cell and the cluster a push takes; a moved pointer filters the plot by the
// pointed node and, with the filter on, reports the node's record on the console.
bool is_cascade_source(Workbench& wb, int v);
void step_cascade_root_index(Workbench& wb, int v, int s);
void step_cascade_layer(Workbench& wb, int v, int s);
void step_cascade_cell(Workbench& wb, int v, int s);
void step_cascade_cluster(Workbench& wb, int v, int s);
// Ctrl + Shift + press on the source's cascade cell: with its filter on, the plot is built again
// and its selection becomes a new sub-node of the pointed node. False when v is no source.
bool push_cascade_from_source(Workbench& wb, int v);

// The wheel rows of its menu cells (app/kinds/menu_wheel_rows.h).
std::span<const MenuWheelRow> cascade_wheel_rows();

}  // namespace vekt
