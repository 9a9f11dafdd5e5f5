/*
 * Builds a workbench from its platform and its control table.
 */
#include "app/workbench.h"

namespace vekt {

Workbench::Workbench(Platform p, const ControlTable& table) : platform(p), controls(table) {}

}  // namespace vekt
