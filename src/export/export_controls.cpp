/*
 * Registers no export controls; the table passed in stays unchanged.
 */
#include "store/mirrors.h"
#include "ui/control_areas.h"

namespace vekt {

void add_export_controls(ControlTable& t) { (void)t; }

}  // namespace vekt
