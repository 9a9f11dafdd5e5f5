#pragma once
// Settings mirrors of the view and visualisation controls.
namespace vekt {

struct VisMirrors {
    bool enable_2d_trace_cb_val = true;  // "2D trace in 3D enable? (debug)"
};

}  // namespace vekt
