#pragma once
// The urchins of the "3D controls" pages: spherical histograms of the acceleration magnitude over
// two sample ranges and their difference. "Search dataset" finds the magnitude of every sample,
// the range buttons take the white lines, "Create urchin" lays out the facets and counts both
// ranges, "Apply" turns urchin 2's raw acceleration by the page's three angles, and the export
// writes the two urchins and their difference.
#include <string>

namespace vekt {

struct Workbench;
struct Urchins;
class ControlTable;

// "Search dataset": the magnitude of the chosen source for every sample of the split; its
// largest value goes into both amplitude boxes and "Create urchin" is enabled.
void gsphere_go_Click(Workbench& wb);
// The range buttons: the white lines (smaller first, split samples) into the urchin 1 boxes, and
// one sample later into the urchin 2 boxes.
void urchin_limits1_Click(Workbench& wb);
void urchin_limits2_Click(Workbench& wb);
// "Create urchin".
void gsphere_create_urchin_Click(Workbench& wb);
// "Apply": urchin 2's raw acceleration (start included, stop excluded) turned about z, then y,
// then x by the page's angle boxes into channels 0..2; the boxes return to "0".
void apply_urchin2_offset_Click(Workbench& wb);
// "Export urchins 1, 2, and diff".
void urchin_export_Click(Workbench& wb);


// The urchin page and the other "3D controls" page buttons (3D histogram limits, the sky sphere).
void add_view_pages_controls(ControlTable& t);

}  // namespace vekt
