#include "frame/settings_menu_wheel_cells.h"

#include <cstring>

namespace vekt {

namespace {

constexpr double h = 0.03;  // half size of a grid cell
constexpr KindSet gps = kinds_of({VisKind::GpsScene}), dr = kinds_of({VisKind::DeadReckoning}),
                  centripetal = kinds_of({VisKind::CentripetalTrack}), hist = kinds_of({VisKind::Histogram}),
                  devori = kinds_of({VisKind::DeviceOrientation});

bool value_rows(const MenuContext& c) { return c.held; }
bool options(const MenuContext& c) { return c.options_page; }
bool options_2d(const MenuContext& c) { return c.options_page && c.slot != nullptr && c.slot->hist_is_2d; }
bool options_tracking(const MenuContext& c) { return c.options_page && c.slot != nullptr && c.slot->tracking; }

constexpr MenuCell wheel_cells[] = {
    // The held cell's further value rows, below its first (the options page) in column 1; what
    // they step depends on the cell held (the reset cell: point size, drawing mode, second vector
    // switch).
    {"which_3d_selected_ready2", 1, 1, h, h, every_kind, value_rows, "2", "Second value of the held cell (wheel)"},
    {"which_3d_selected_ready3", 1, 2, h, h, every_kind, value_rows, "3", "Third value of the held cell (wheel)"},
    {"which_3d_selected_ready4", 1, 3, h, h, every_kind, value_rows, "4", "Fourth value of the held cell (wheel)"},

    // GPS.
    {"which_3d_gps_vert_scale_ready", 2, 10, h, h, gps, options, "VS", "Vertical scale, percent (wheel)"},

    // Dead reckoning.
    {"which_3d_dr_pitch_offset_ready", 2, 6, h, h, dr, options_tracking, "PO", "Pitch offset, degrees (wheel)"},
    {"which_3d_dr_gps_stepping_ready", 3, 8, h, h, dr, options, "GS",
     "Usable GPS fixes per corrected segment (wheel)"},
    {"which_3d_glyph_ready", 0, 5, h, h, dr, nullptr, "Gl", "Glyph size (wheel)"},
    {"which_3d_dr_vertical_scale_ready", 2, 7, h, h, dr, options, "VS", "Vertical scale, percent (wheel)"},
    {"which_3d_dr_compass_heading_correction_value_ready", 3, 4, h, h, dr, options, "HC",
     "Compass heading correction, degrees (wheel)"},
    {"which_3d_dr_gps_overlay_colour_ready", 3, 7, h, h, dr, options, "OC", "GPS overlay colour (wheel)"},
    {"which_3d_dr_gps_line_thickness_ready", 3, 9, h, h, dr, options, "OT",
     "GPS overlay point size (wheel; Shift: line width; Ctrl: thick line)"},

    // Centripetal track.
    {"which_3d_centripetal_velocity_adjust_ready", 0, 5, h, h, centripetal, nullptr, "V",
     "Assumed speed, m/s (wheel; Shift: ten times faster)"},

    // 1D/2D histogram.
    {"which_3d_1d2d_hist_bins_x_selected_ready", 2, 3, h, h, hist, options_tracking, "Bx",
     "Bins along x (wheel; Ctrl: y the same; Ctrl + Shift: every histogram)"},
    {"which_3d_1d2d_hist_bins_y_selected_ready", 2, 4, h, h, hist, options_tracking, "By", "Bins along y (wheel)"},
    {"which_3d_1d2d_divide_x_ready", 2, 11, h, h, hist, options_2d, "D1",
     "Line divider (wheel; Alt: the island a push takes; Ctrl: the value of a push)"},

    // Device orientation: the sway axis, the housing and the animal shown (the surge and heave
    // cells are press cells of other kinds too, so they are in its press table).
    {"which_3d_channel_z_selected_ready", 2, 2, h, h, devori, options, "Sw", "Sway axis (wheel)"},
    {"which_3d_orientation_device_ready", 2, 3, h, h, devori, options, "Ho", "Housing model (wheel)"},
    {"which_3d_all_orientation_animal_ready", 2, 5, h, h, devori, options, "An", "Animal shown (wheel)"},
};

}  // namespace

std::span<const MenuCell> settings_menu_wheel_cells() { return wheel_cells; }

int settings_menu_wheel_cell_at(const MenuContext& ctx, const MenuAnchor& a, int W, int H, int mx, int my) {
    for (std::size_t k = 0; k < std::size(wheel_cells); ++k)
        if (menu_cell_hit(wheel_cells[k], ctx, a, W, H, mx, my)) return static_cast<int>(k);
    return -1;
}

int settings_menu_wheel_cell_index(const char* flag) {
    for (std::size_t k = 0; k < std::size(wheel_cells); ++k)
        if (std::strcmp(wheel_cells[k].flag, flag) == 0) return static_cast<int>(k);
    return -1;
}

}  // namespace vekt
