#pragma once
// Settings mirrors of the view and visualisation controls.
namespace vekt {

struct VisMirrors {};

}  // namespace vekt
