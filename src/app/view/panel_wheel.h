#pragma once
// The wheel's rows for the widgets of the open panel and the corner buttons: a second span of
// the wheel's table (app/view/view_wheel.h) that `apply_wheel_rows` walks after its own rows. Panel
// rows answer to `ViewAction::PanelWidget` with the hovered widget as their condition; corner
// rows to `ViewAction::CornerButton` with the hovered corner button.
#include <span>

#include "app/view/view_wheel.h"

namespace vekt {

std::span<const WheelRow> panel_wheel_rows();

}  // namespace vekt
