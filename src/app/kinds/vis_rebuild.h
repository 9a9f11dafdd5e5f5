#pragma once
// The visualisation rebuild as the program's operations ask for it: the builders registered per
// kind, and one entry per site with the pass, kind set and guard that site uses.
#include "vis/rebuild_registry.h"

namespace vekt {

struct Workbench;
struct Visualisation;

// The builders of every kind built so far, bound to `wb`. A kind built later adds one row to the
// table in vis_rebuild.cpp.
VisBuilderRegistry make_vis_builders(Workbench& wb);

// The visible window and white lines as the passes read them.
RebuildWindow rebuild_window(const Workbench& wb);

// One pass with the given kinds; returns the number of builders called.
int rebuild_pass(Workbench& wb, RebuildPass pass, const VisKindSet& kinds, bool marked_events = false);
// The single-slot rebuild of slot `slot` (0-based) for the kinds its option applies to.
bool rebuild_one_slot(Workbench& wb, int slot, const VisKindSet& kinds);


// Sites.
void rebuild_after_load(Workbench& wb);                   // T; not 16, 17; 3D system on
void rebuild_after_visible_window_change(Workbench& wb);  // W+s
void rebuild_after_white_lines_moved(Workbench& wb);      // L
void rebuild_after_vedba(Workbench& wb);                  // W; 3D system on, not before the main loop
void rebuild_after_vedba_window(Workbench& wb);           // A +ME; not 7
void rebuild_after_angular_velocity_stepping(Workbench& wb);  // A; not 7
void rebuild_after_gps_velocity(Workbench& wb);           // A; not 5, 7, 9; 3D system on
void rebuild_after_ppam(Workbench& wb);                   // A; not 7, 16, 17; not before the main loop
void rebuild_after_heading(Workbench& wb);                // H; 3D system on
void rebuild_after_heading_smoothing(Workbench& wb);      // W; not 16, 17
void rebuild_after_pressure(Workbench& wb);               // T; not 16, 17; 3D system on, not before the main loop
void rebuild_after_analogue_smoothing(Workbench& wb);     // T; 3D system on
void rebuild_after_differentials(Workbench& wb);          // A; not 7
void rebuild_after_global_rotation(Workbench& wb);        // W; not 16, 17
void rebuild_after_marked_events(Workbench& wb);          // A +ME; 1, 2, 3, 4, 6, 8, 11, 12, 50; 3D system on
void rebuild_after_bookmark_category(Workbench& wb);      // W+s; not 16, 17
void rebuild_after_time_offsets_file(Workbench& wb);      // T
void rebuild_after_colour_map(Workbench& wb);             // C; not 7; 3D system on

// One main-loop step of the animated white line while `animate_left_white_line` is set: the
// moving line advances by the step (the start value 1 of the box `animate_step`), the slots marking their point at the left
// white line are rebuilt, and the request is cleared when the lines meet.
void animate_left_white_line_pass(Workbench& wb);

// Serves the derived channels' request (`rebuild_visualisations`): the channels that set it
// (acceleration family, pitch and roll, heading, pressure, PPAM) all follow the visible window.
void serve_rebuild_request(Workbench& wb);

}  // namespace vekt
