#pragma once
// The dead-reckoned track of a visualisation slot (kind 11): its scene, its correction hairs, the
// per-sample positions of the text export, the whole-file export that carries the track from
// split to split, and the track's files.
#include <span>

namespace vekt {

struct MenuWheelRow;

struct Workbench;
struct Visualisation;

// The dead-reckoned track of slot v (0-based) over its range; while the slot stores into the main
// array, also the per-sample positions of the text export.
void create_dead_reckoned_arrays_new_vis(Workbench& wb, int v);
// The correction hairs of dead-reckoned slot v drawn anew at its hair length, the track kept.
void dr_correction_hairs_new_vis(Workbench& wb, int v);
// The track of slot z as positions per sample of the split ("DR Long", "DR Lat", "DR Alt" of the
// text export); samples before the track's first point hold 999, 999, 0, 0.
void dr_main_array_and_transfer_long_lat_alt(Workbench& wb, const Visualisation& z);
// Every sample back to 999, 999, 0, 0: no stored position.
void dr_clear_main_array(Workbench& wb);
// Every dead-reckoning slot that follows the visible window.
void rebuild_dead_reckoning_slots(Workbench& wb);
// The whole-file export that carries slot v's track from split to split: each split's text export
// writes the track's positions ("DR Long", "DR Lat", "DR Alt"), the next split starting from the
// position at the previous split's 75 % sample. Refused while the track ends before that sample.
void continuous_calc_and_export_to_split_x_dr(Workbench& wb, int v);
// One split of that export: the engaged slot's track over its range from the handed-over position.
void dead_reckon_handover_split(Workbench& wb);
void export_dr_kml_data(Workbench& wb, int v);
void export_dr_comma_data(Workbench& wb, int v);
// The bearing and range corrections of slot v's GPS-corrected segments.
void export_dr_correction_data(Workbench& wb, int v);

// The wheel rows of its menu cells (app/kinds/menu_wheel_rows.h).
std::span<const MenuWheelRow> dead_reckoning_wheel_rows();

}  // namespace vekt
