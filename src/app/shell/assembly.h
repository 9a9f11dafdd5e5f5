#pragma once
// The program put together: the main window's control table, every area's rows in their order,
// and the steps every area installs into the load pipeline and the main loop. Only the shell
// knows all areas; it hands both to each workbench it makes (the window's and the tests').
#include "app/common/pipeline_hooks.h"
#include "controls/control_table.h"

namespace vekt {

// The complete table of the main window, built once from the areas' lists (app/common/control_areas.h).
const ControlTable& main_window_controls();

// The steps every workbench starts with.
PipelineHooks default_pipeline_hooks();

}  // namespace vekt
