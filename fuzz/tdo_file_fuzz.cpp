// Time/date/offsets files (".tdo"): any text reads without a fault, reports the line it stopped
// at, and what it read, written again, reads back as the same values.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "export/tdo_file.h"

// Parses the input as text, checks the result against its own line count, then formats what was
// read and parses that again, comparing the two field by field; each broken expectation traps. The
// second parse must be free of problems even when the first stopped early, because only what the
// first one kept is written out.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vekt;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const TdoRead r = parse_tdo(text);
    if (r.lines < 0) __builtin_trap();
    if (!r.problem.empty() && r.problem.rfind("line " + std::to_string(r.lines + 1) + ":", 0) != 0) __builtin_trap();
    if (r.file.points.size() > 100) __builtin_trap();
    // A NaN here would also fail the comparison below, since it differs from itself.
    for (double v : r.file.max_ellipse)
        if (!std::isfinite(v)) __builtin_trap();
    const TdoRead again = parse_tdo(format_tdo(r.file));
    if (!again.problem.empty() || !again.points_complete) __builtin_trap();
    const TdoFile& a = r.file;
    const TdoFile& b = again.file;
    if (a.date != b.date || a.time != b.time || a.acc_offset != b.acc_offset || a.mag_offset != b.mag_offset ||
        a.ellipsoid_max != b.ellipsoid_max || a.max_ellipse != b.max_ellipse ||
        a.ellipsoid_ratio_xy != b.ellipsoid_ratio_xy || a.ellipsoid_squash_ratio != b.ellipsoid_squash_ratio ||
        a.ellipsoid_correction_angle != b.ellipsoid_correction_angle || a.mag_offsets.size() != b.mag_offsets.size() ||
        a.device_orientation != b.device_orientation || a.device_24_orientation != b.device_24_orientation ||
        a.pressure_subtract != b.pressure_subtract)
        __builtin_trap();
    for (std::size_t k = 0; k < a.mag_offsets.size(); ++k)
        if (a.mag_offsets[k].sample != b.mag_offsets[k].sample || a.mag_offsets[k].x != b.mag_offsets[k].x)
            __builtin_trap();
    if (a.full_timing_correction && r.points_complete && a.points.size() != b.points.size()) __builtin_trap();
    return 0;
}
