#pragma once
// Pending-request flags that Parts raise for the next pass of the main loop.
#include <cstdint>

namespace vekt {

struct Requests {
    std::int32_t redraw_screen = 0;  // change-pass request counter; each change pass consumes one
    bool load_new_data = false;
    bool opengl_state_change = false;
};

}  // namespace vekt
