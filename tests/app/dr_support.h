#pragma once
// The dead-reckoning slot of the track tests: made as the in-view selector makes it when the user
// picks the kind, with what the scene's panels set: the start position, a flat track, and every
// sample one step of the step table's first row.
#include "annotate/bookmark_support.h"
#include "vis/vis_slots.h"

namespace vekt::testing {

inline int new_flat_dr_slot(TestBench& b, double start_longitude, double start_latitude) {
    Workbench& wb = b.wb;
    VisEnv env;
    env.random = &b.fakes.random;
    env.target_events = wb.store.target_events;
    env.events_per_file = wb.store.target_events;
    env.split_loaded = 1;
    const int v = create_new_visualisation(wb.vis, env, CreateArgs{.kind = VisKind::DeadReckoning});
    if (v < 0) return v;
    Visualisation& z = wb.vis.myViz[static_cast<std::size_t>(v)];
    z.dr_settings.dr_start_longitude = start_longitude;
    z.dr_settings.dr_start_latitude = start_latitude;
    z.dr_settings.dr_3d = false;
    z.dr_settings.dr_step_threshold_on.fill(0);
    return v;
}

}  // namespace vekt::testing
