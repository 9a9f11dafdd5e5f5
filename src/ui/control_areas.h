#pragma once
// Each area of the program declares its own controls in its own file; the main window table is
// these lists in this order. Append new areas at the end: the order is part of the
// control-settings file format.
#include "ui/control_table.h"

namespace vekt {

void add_shell_controls(ControlTable& table);  // app/shell_controls.cpp

}  // namespace vekt
