#include "store/mirrors.h"
#include "ui/control_areas.h"

namespace vekt {

void add_view_controls(ControlTable& t) { (void)t; }

}  // namespace vekt
