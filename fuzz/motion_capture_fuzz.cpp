// Motion-capture recordings (".vic"): any text reads without a fault; what it reads is whole
// frames only, at most one per line after the header, and an empty result says why.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "channels/motion_capture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vekt;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const MotionCaptureRead r = read_motion_capture(text);
    const auto lines = static_cast<std::int64_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    if (r.data.vics < 0 || r.data.vics > std::max<std::int64_t>(0, lines - motion_capture_header_lines)) __builtin_trap();
    if (r.data.vicon_data.size() != static_cast<std::size_t>(r.data.vics) * motion_capture_values_per_frame) __builtin_trap();
    if ((r.data.vics == 0) == r.error.empty()) __builtin_trap();
    for (float v : r.data.vicon_data)
        if (!std::isfinite(v)) __builtin_trap();
    if (r.data.vics > 0) {
        MotionCaptureTraceInput in;
        in.capture = &r.data;
        in.first = 0;
        in.last = r.data.vics - 1;
        in.width = 64;
        in.height = 32;
        const MotionCaptureTrace t = draw_motion_capture_trace(in);
        if (t.pixels.size() != 64u * 32u) __builtin_trap();
    }
    return 0;
}
