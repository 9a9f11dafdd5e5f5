#include "frame/settings_menu_cells_mag.h"

namespace vekt {

namespace {

constexpr double h = 0.03;  // half size of a grid cell

// An XYZ plot whose axes are the magnetometer's X, Y and Z (channel-selection entries 10..13,
// 14..17, 18..21, the same variant on each axis), on the options page.
bool mag_options(const MenuContext& c) {
    if (!c.options_page || c.slot == nullptr || !c.slot->tracking) return false;
    const int v = c.slot->channel_1 - 10;
    return v >= 0 && v < 4 && c.slot->channel_2 == 14 + v && c.slot->channel_3 == 18 + v;
}

constexpr MenuCell mag_cells[] = {
    {"which_3d_mag_sphere_ready", 4, 3, h, h, kinds_of({VisKind::DotPlot3d}), mag_options, "MS",
     "Reference magnetometer sphere on or off (wheel: its radius)"},
};

}  // namespace

std::span<const MenuCell> settings_menu_mag_cells() { return mag_cells; }

}  // namespace vekt
