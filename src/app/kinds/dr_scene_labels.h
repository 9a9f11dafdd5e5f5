#pragma once
// The labels of a dead-reckoned track's scene gathered from the workbench: the axes' values of the
// square the track was mapped into, the means of its graphs, its bookmark categories and its
// turning points, each standing at its track point.
#include <vector>

#include "export/gps_export.h"

namespace vekt {

struct Workbench;
struct Visualisation;
struct VisSlotBlocks;

// The bookmark-category labels along slot z's track: the category + 1 of each bookmark wholly
// inside the loaded split (as the behaviour channel takes them), labelled where the category is
// shown in 3D.
std::vector<DrKmlLabel> dr_track_bookmark_labels(const Workbench& wb, const Visualisation& z);

// Slot z's label lists in its blocks, from its scene as just built (the points, the box and the
// graphs in `b`). The bookmark and turning-point lists are filled only while they are shown.
void dr_labels_into_slot(const Workbench& wb, const Visualisation& z, VisSlotBlocks& b);

}  // namespace vekt
