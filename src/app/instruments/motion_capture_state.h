#pragma once
// The motion-capture page: the recording chosen in the data-file dialog, its frame window, the
// synchronisation with the logger timeline and the trace picture.
#include <cstdint>
#include <string>
#include <vector>

#include "channels/motion_capture.h"

namespace vekt {

struct MotionCapturePageState {
    MotionCapture capture;  // vics == 0: no recording
    std::string file_name;
    MotionCaptureWindow window;
    MotionCaptureSync sync;
    // The picture "vicon": 0xRRGGBB, row 0 on top.
    std::vector<std::uint32_t> picture;
    int picture_width = 0, picture_height = 0;
    std::int64_t traces_drawn = 0;
};

}  // namespace vekt
