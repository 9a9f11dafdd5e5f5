#pragma once
// Settings mirrors of the file-selection and header controls.
namespace vekt {

struct InputMirrors {
    // "Interpolate undersampled data?": 1 ticked, 0 not; the decoders read it.
    int interpolate_incoming_data = 1;
};

}  // namespace vekt
