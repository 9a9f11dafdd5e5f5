#pragma once
// The time/date/offsets file (".tdo"): one short text file holding what the user set up for a
// recording beyond its raw data (date and time correction, sensor offsets, calibration and
// compass choices, pressure settings, a free text and the time-correction points).
//
// Layout: one record per line, CR LF line ends. Lines 1 to 8 separate their fields with ", ",
// the later lines with ",". Reals in general notation with 6 significant digits on lines 1 to 3,
// 15 on lines 4 to 8 and 8 from line 9 on; booleans 0 or 1.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vekt {

// One entry of the whole-file magnetometer offset list: whole-file sample and the offsets in the
// magnetometer's unit (x 4096 in the channels).
struct TdoMagOffset {
    std::int64_t sample = 0;
    double x = 0, y = 0, z = 0;
};

struct TdoTimePoint {
    std::int64_t sample = 0;
    std::int32_t day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
};

struct TdoFile {
    // 1: date correction.
    std::array<double, 3> date{};  // day, month, year
    // 2: time correction (mode 0 addition, 1 from the white line, 2 zero time, 3 none applied).
    std::int32_t mode = 3;
    std::array<double, 3> time{};  // hour, minute, second
    std::int64_t white_line = 0;
    std::int32_t white_line_day = 0, white_line_month = 0, white_line_year = 0;
    // 3: offsets.
    std::array<double, 3> acc_offset{};
    std::array<std::int32_t, 3> mag_offset{}, speed_mag_offset{}, fly1_offset{}, fly2_offset{};
    // 4 to 6: ellipsoid.
    std::array<double, 3> ellipsoid_max{}, max_ellipse{};
    double ellipsoid_ratio_xy = 0, ellipsoid_ratio_yz = 0;
    bool ellipsoid_ratio_xy_bool = false, ellipsoid_ratio_yz_bool = false;
    // 7.
    std::int64_t time_difference_in_seconds = 0;
    // 8: rotation correction in degrees (stored x 4096, truncated) and its whole-file flag.
    std::array<double, 3> rotate{};
    bool rotate_whole = false;
    // 9, 10: heading.
    double heading_correction = 0;
    std::array<std::int32_t, 5> compass_neg{};
    std::array<std::int32_t, 5> axis_choice{};
    bool pitch_invert = false;
    double compass_offset = 0;
    bool roll_invert = false;
    // 11, 12, 13.
    std::array<double, 3> acc_scale{1, 1, 1};
    double ellipsoid_squash_ratio = 1, ellipsoid_correction_angle = 0;
    std::int32_t keller_sensor_range = 30;
    // 14: whole-file magnetometer offsets (written only when the list is complete).
    bool has_mag_offsets = false;
    std::vector<TdoMagOffset> mag_offsets;
    // 15, 16: the user's text about the file (line breaks become ".").
    std::string info;
    // 17 to 20.
    std::int32_t device_orientation = 0, device_24_orientation = 0;
    double pressure_subtract = 0;  // bar
    double magnetic_vec_sum_mean = 0;
    bool time_date_offsets_applied = false;
    // 21 on: time-correction points.
    bool full_timing_correction = false;
    std::vector<TdoTimePoint> points;
    bool extrapolate_back = false, extrapolate_forward = false;
};

// Line numbers of the layout (1-based), for readers that use what a short file holds.
namespace tdo_line {
inline constexpr int date = 1, time = 2, offsets = 3, ellipsoid_max = 4, max_ellipse = 5, ratios = 6,
                     time_difference = 7, rotation = 8, heading_correction = 9, compass = 10, acc_scale = 11,
                     squash = 12, pressure_range = 13, mag_offsets = 14, info_length = 15, info = 16,
                     orientation = 17, pressure_subtract = 18, field_mean = 19, offsets_applied = 20,
                     has_points = 21, point_count = 22, first_point = 23;
}

std::string format_tdo(const TdoFile& f);

struct TdoRead {
    TdoFile file;
    // Lines taken over into `file` (1-based count). Reading stops at the first missing line, and
    // at the first line that does not hold the numbers its place requires: nothing of that line
    // or later is used.
    int lines = 0;
    // The time-correction points and their closing line were all read.
    bool points_complete = false;
    // Empty, or what was wrong with line `lines + 1`.
    std::string problem;
};

TdoRead parse_tdo(std::string_view text);

// "12000 03/07/2016 09:05:00": sample, date as day/month/year and time, two-digit fields.
std::string time_point_label(const TdoTimePoint& p);

}  // namespace vekt
