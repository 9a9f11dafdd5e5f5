#pragma once
// Motion-capture recordings (".vic") and how they line up with the logger timeline.
//
// File layout, plain comma text:
//   - 5 header lines, read past whatever they hold;
//   - then one frame per line: a frame number followed by 111 numbers, X, Y, Z of each of the 37
//     markers in the order of `motion_capture_marker_names` (units as recorded, usually mm):
//         frame,LFHD_X,LFHD_Y,LFHD_Z,RFHD_X,...,COMfloor_Z
//     Fields are separated by commas; spaces around a field and a trailing '\r' are allowed.
// A line that does not read as exactly that (another field count, a field that is no finite
// number) is no frame and is passed over; blank lines likewise. Frames are numbered by the
// order they are read in, from 0; the frame number column is not used. At most
// `motion_capture_max_frames` frames are kept.
#include <array>
#include <cstdint>
#include <istream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vekt {

inline constexpr int motion_capture_markers = 37;
inline constexpr int motion_capture_values_per_frame = motion_capture_markers * 3;
inline constexpr std::int32_t motion_capture_max_frames = 1'000'000;
inline constexpr int motion_capture_header_lines = 5;

// Marker names, marker 1 first.
extern const std::array<const char*, motion_capture_markers> motion_capture_marker_names;

struct MotionCapture {
    // X, Y, Z of marker p (1 .. 37) of frame f at ((f * 37) + p - 1) * 3.
    std::vector<float> vicon_data;
    std::int32_t vics = 0;  // frames held

    float at(std::int64_t frame, int marker, int axis) const {
        return vicon_data[static_cast<std::size_t>(((frame * motion_capture_markers) + marker - 1) * 3 + axis)];
    }
};

struct MotionCaptureRead {
    MotionCapture data;
    std::int64_t lines_passed_over = 0;  // lines after the header that were no frame
    std::string error;                   // empty when at least one frame was read
};

// Reads a whole recording; the store is sized from the number of lines the text holds.
MotionCaptureRead read_motion_capture(std::string_view text);
// The file at `path`; an unopenable file gives an error naming it.
MotionCaptureRead read_motion_capture_file(const std::string& path);

// Synchronisation of the two timelines: logger samples (whole split) and motion-capture frames.
struct MotionCaptureSync {
    std::int64_t qm_start = 1, qm_stop = 1, qm_diff = 0;          // logger
    std::int64_t vicon_start = 1, vicon_stop = 1, vicon_diff = 0;  // motion capture
    double ratio = 0;                                              // logger samples per frame
};

// After a logger start or stop was set: the difference and the ratio d / m (d > 0, m > 3).
void sync_after_logger_set(MotionCaptureSync& s);
// After a motion-capture start or stop was set: the difference and the ratio d / m (m > 0, d > 3).
void sync_after_vicon_set(MotionCaptureSync& s);

// The frame window and its sliders. Frames run 0 .. vics - 1; the window is first .. last.
struct MotionCaptureWindow {
    std::int32_t start = 0;                       // `vicon_window_start`
    std::int32_t width = 0, width_max = 0;        // `vicon_window`
    std::int32_t frame = 0, frame_min = 0, frame_max = 0;  // `vicon_frame`
    std::int32_t first = 0, last = -1;            // `vicon_left_extreme_val`, `vicon_right_extreme_val`
    // The bar under the sliders, pixels.
    std::int32_t bar_x = 70, bar_y = 129, bar_width = 0, bar_height = 23;
};

// The whole recording as the window after a load.
MotionCaptureWindow motion_capture_window_for(std::int32_t vics);
// The change test's steps for a moved start, width or current frame; each keeps the others.
void motion_capture_start_moved(MotionCaptureWindow& w, std::int32_t start, std::int32_t vics);
void motion_capture_width_moved(MotionCaptureWindow& w, std::int32_t width, std::int32_t vics);
void motion_capture_frame_moved(MotionCaptureWindow& w, std::int32_t frame);

// The trace picture: 0xRRGGBB pixels, row 0 on top, black where nothing is drawn.
struct MotionCaptureTraceInput {
    const MotionCapture* capture = nullptr;
    std::int32_t first = 0, last = -1;  // frames of the window, both included
    int marker = 1;                     // 1 .. 37
    bool axis[3] = {true, true, true};  // X, Y, Z
    int width = 800, height = 400;
    // The linked logger trace: values in g of the samples a, a + step, ... below b - step.
    bool linked = false;
    std::span<const double> logger_g[3];  // X, Y, Z of the ticked logger axes; empty when unticked
    std::uint32_t logger_colour = 0xFF0000;
};

struct MotionCaptureTrace {
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    // Extremes of X, Y, Z of the marker over the window.
    float min[3] = {0, 0, 0}, max[3] = {0, 0, 0};
};

// Colours of the X, Y and Z traces.
inline constexpr std::uint32_t motion_capture_axis_colour[3] = {0xFF0000, 0x00FF00, 0x0000FF};

// Where a marker value lands: y = height - ((v - mid) / (max - min) * 100 + height / 2), mid the
// middle of the window's extremes, so each axis is centred with its range over 100 pixels; an
// axis that does not move over the window (max = min) lies on the middle row.
double motion_capture_trace_y(double v, double min, double max, int height);
// x of frame f: trunc(f / vics * width), frames placed on the whole recording.
int motion_capture_trace_x(std::int64_t frame, std::int32_t vics, int width);
// The logger trace: sample k of n spread over the width, 100 pixels per g about the middle row.
int motion_capture_logger_x(std::size_t k, std::size_t n, int width);
double motion_capture_logger_y(double g, int height);

MotionCaptureTrace draw_motion_capture_trace(const MotionCaptureTraceInput& in);

// The logger samples that match the window's frames through the synchronisation:
// a = qm_start + qm_diff * (first - vicon_start) / vicon_diff, b likewise with `last`. Needs a
// motion-capture difference above 0.
struct LoggerRange {
    double a = 0, b = 0;
};
LoggerRange motion_capture_logger_range(const MotionCaptureSync& s, std::int32_t first, std::int32_t last);

}  // namespace vekt
