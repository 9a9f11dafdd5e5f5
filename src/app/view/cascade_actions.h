#pragma once
// The behavioural cascade (kind 14) on the workbench: its drawing, the commands of its option
// cells (roots, sub-nodes pushed from the linked XYZ plot, the address rings, running the tree
// again, clearing it) and the structure file written and read back.
#include <span>

#include "app/view/settings_menu_actions.h"

namespace vekt {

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

}  // namespace vekt
