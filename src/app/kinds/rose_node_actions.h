#pragma once
// The rose plot (kind 7) and the node-to-node graph (kind 50) on the workbench: their builds from
// the slot's range, the bearing-error rose of a dead-reckoned track, the node-to-node graph made
// from a clustered XYZ plot, and what their settings-menu cells and wheel rows do.
#include <span>

#include "app/kinds/menu_press.h"

namespace vekt {

struct MenuWheelRow;

struct Workbench;

// Builds slot v when it is a rose plot: the headings (or the linked track's bearing errors) of its
// range binned per marked-event group, the means, and the drawing.
void create_rose_plot_new_vis(Workbench& wb, int v);
// Builds slot v when it is a node-to-node graph: the sequences of the marked events of its range.
void create_node_to_node_new_vis(Workbench& wb, int v);

// Makes the bearing-error rose of dead-reckoned track slot v and links the two. False (nothing
// made) when v is no dead-reckoned track or already has its rose; a full board shows the
// slot-limit message.
bool make_bearing_error_rose(Workbench& wb, int v);

std::span<const MenuActionRow> settings_menu_rose_node_actions();

// Wheel rows.
bool is_rose(Workbench& wb, int v);
bool is_node_graph(Workbench& wb, int v);
double rose_bins_of(Workbench& wb, int v);
void set_rose_bins(Workbench& wb, int v, double x);
double n2n_start_node_of(Workbench& wb, int v);
void set_n2n_start_node(Workbench& wb, int v, double x);
double n2n_max_nodes_of(Workbench& wb, int v);
void set_n2n_max_nodes(Workbench& wb, int v, double x);
// Builds slot v again by its kind (a rose plot or a node-to-node graph).
void rose_node_rebuild(Workbench& wb, int v);

// The node-to-node graph of slot v drawn again with the slot's drawing scales and table (the
// sequences as they are).
void node_graph_redraw(Workbench& wb, int v);

// One step of a rose's opening animation (slot v, 0-based), run once a pass of the loop while the
// interrogate cell's request names the slot: the opening moves 7 towards 100 while the interrogate
// option is on, towards 0 while it is off, and the rose is drawn again. False once the opening has
// arrived (or v is no rose): the request is then done.
bool rose_opening_step(Workbench& wb, int v);

// The wheel rows of its menu cells (app/kinds/menu_wheel_rows.h).
std::span<const MenuWheelRow> rose_node_wheel_rows();

}  // namespace vekt
