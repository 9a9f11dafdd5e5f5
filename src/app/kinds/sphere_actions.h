#pragma once
// The sphere family on the workbench: the ball (kind 3), the Dubai plot (kind 5) and the
// orientation sphere (kind 6), their builds from the slot's channels and range, and what their
// settings-menu cells and wheel rows do.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "app/kinds/menu_press.h"

namespace vekt {

struct MenuWheelRow;

struct Workbench;
struct ChannelStore;
struct ChannelSelectionSources;

// Kind 3: the unit direction of the chosen sensor vector per sample, pushed out by the height
// channel, into the slot's point blocks.
void calculate_opengl_ball_array_new_vis(Workbench& wb, int v);
// Kind 6: the pointing direction from heading and pitch per sample.
void create_osphere_arrays_new_vis(Workbench& wb, int v);
// Kind 5: tiles the sphere and assigns every sample of the split to its patch, then sums.
void calculate_dubai_new_vis(Workbench& wb, int v);
// Kind 5: the quantities a patch sums, of sample i, into position j of each of the planes q (one
// plane per quantity: the raw, static and magnetometer vectors, the height channels).
void dubai_quantities_at(const ChannelSelectionSources& src, const ChannelStore& st, std::int64_t i,
                         std::span<std::vector<double>> q, std::size_t j);
// Kind 5: the per-patch sums over the slot's range (tiling first when there is none yet).
void sky_scraper_adjust_range_actual_function_new_vis(Workbench& wb, int v);

std::span<const MenuActionRow> settings_menu_sphere_actions();

// Wheel rows.
double ball_height_adjust_of(Workbench& wb, int v);
void set_ball_height_adjust(Workbench& wb, int v, double x);
double dubai_resolution_of(Workbench& wb, int v);
void set_dubai_resolution(Workbench& wb, int v, double x);
double dubai_height_select_of(Workbench& wb, int v);
void set_dubai_height_select(Workbench& wb, int v, double x);
void sphere_rebuild(Workbench& wb, int v);
void dubai_retile(Workbench& wb, int v);

// The wheel rows of its menu cells (app/kinds/menu_wheel_rows.h).
std::span<const MenuWheelRow> sphere_wheel_rows();

}  // namespace vekt
