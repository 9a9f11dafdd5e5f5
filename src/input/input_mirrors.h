#pragma once
// Settings mirrors of the file-selection and header controls.
namespace vekt {

struct InputMirrors {};

}  // namespace vekt
