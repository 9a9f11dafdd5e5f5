#pragma once
// Settings mirrors of the export controls.
namespace vekt {

struct ExportMirrors {};

}  // namespace vekt
