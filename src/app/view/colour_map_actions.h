#pragma once
// The colour-map designer and the colour-map lists: storing the designer's map, importing and
// exporting colour-map files, showing a selected map in the designer, and the bank rebuilt at
// every load.
#include <array>
#include <string>

#include "controls/control_names.h"

namespace vekt {

struct Workbench;

// The fourteen colour-map lists, all holding the same names in the same order.
const std::array<ControlId, 14>& colourmap_list_controls();
// The twelve of them that an import empties and refills (not the tortuosity and urchin lists).
const std::array<ControlId, 12>& colourmap_import_list_controls();
// The designer's 21 colour sliders and five band sliders, in band-record order.
const std::array<std::string, 26>& colourmap_designer_controls();

// Load step "Create colourmaps": the bank, the jet map, the designer's current map, and the
// values-overlay selections with their start flags.
void create_colourmaps_for_load(Workbench& wb);

// Reaction of the change pass to any designer slider: the mirrors take the sliders, then the
// current map is rebuilt.
void colourmap_designer_changed(Workbench& wb);
// Current map from the designer's mirrors, the band preview, and the slots that take the
// current map.
void redraw_colourmap_bands_assign_to_colourmap(Workbench& wb);
// Reaction to the designer's list: the map selected in `opengl_colourmap_combo` shown in the
// designer.
void colourmap_adjust_sliders_to_selected_colourmap(Workbench& wb);

// "Store current map".
void opengl_colourmap_add_new_actual(Workbench& wb);
// "Import colour maps": the file chosen in the chooser. A cancelled chooser changes nothing.
void opengl_colourmap_import_actual(Workbench& wb);
// Reads a colour-map file into the lists and the bank. A file that is not a colour-map file
// gets a message naming it and changes nothing; false then.
bool colourmap_import_file(Workbench& wb, const std::string& path);
// "Export colour maps": returns the path written, empty when nothing was written.
std::string opengl_colourmap_export_actual(Workbench& wb);

}  // namespace vekt
