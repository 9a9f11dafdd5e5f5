/*
 * Describes the press cells of the device orientation and the full magnetometry as a constant
 * table, each row shown only on the options page, and hands it to the menu as a span over static
 * storage.
 */
#include "frame/settings_menu_cells_devori.h"

namespace vekt {

namespace {

constexpr double h = 0.03;  // half size of a grid cell

bool options(const MenuContext& c) { return c.options_page; }

// For device orientation, rows 0 and 1 of column 2 come from the histogram table and rows 2, 3 and
// 5 from the wheel table, which leaves row 4 here.
constexpr MenuCell devori_cells[] = {
    {"which_3d_all_orientation_device_ready", 2, 4, h, h, kinds_of({VisKind::DeviceOrientation}), options, "Or",
     "Apply this orientation to the heading (wheel: the orientation, 0 .. 23)"},
    // Full magnetometry.
    {"which_3d_all_mag_alignment_ready", 2, 0, h, h, kinds_of({VisKind::FullMagnetometry}), options, "FM",
     "Load the whole file's magnetometer; then choose the sub-sphere at the centre (wheel: Ctrl angle, Ctrl + Shift "
     "spacing, Alt sample step, alone the alignment option)"},
    {"which_3d_all_mag_align_push_ready", 2, 1, h, h, kinds_of({VisKind::FullMagnetometry}), options, "Off",
     "Whole-file magnetometer offsets from the chosen sub-spheres"},
};

}  // namespace

std::span<const MenuCell> settings_menu_devori_cells() { return devori_cells; }

}  // namespace vekt
