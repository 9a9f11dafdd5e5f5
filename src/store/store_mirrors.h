#pragma once
// Settings mirrors of the load, split and main-loop controls.
namespace vekt {

struct StoreMirrors {};

}  // namespace vekt
