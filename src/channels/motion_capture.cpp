/*
 * Parses motion-capture text into a flat array of marker coordinates, keeps the frame window and
 * its sliders consistent, relates frames to logger samples and rasterises both traces into a pixel
 * buffer. Text goes line by line through read_frame, and accepted frames are appended in order, so
 * a frame's index is its rank among accepted lines. The window functions change a struct the
 * caller owns, and its first and last are the kind of range the drawing and the logger range take.
 * The sync functions each refresh one difference and reuse the other as the previous call left it.
 */
#include "channels/motion_capture.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

namespace vekt {

// Position ties a name to its columns: entry k is marker k + 1. C7, entry 4, is marker 5 and owns
// fields 13 to 15 of a line, counting the frame number as field 0.
const std::array<const char*, motion_capture_markers> motion_capture_marker_names = {
    "LFHD", "RFHD", "LBHD", "RBHD", "C7",   "T10",  "CLAV", "STRN", "RBAK", "LSHO", "LELB", "LWRA", "LWRB",
    "LFIN", "RSHO", "RELB", "RWRA", "RWRB", "RFIN", "LASI", "RASI", "LPSI", "RPSI", "LTHI", "LKNE", "LTIB",
    "LANK", "LHEE", "LTOE", "RTHI", "RKNE", "RTIB", "RANK", "RHEE", "RTOE", "COM",  "COMfloor"};

namespace {

bool read_field(std::string_view f, float& out) {
    while (!f.empty() && (f.front() == ' ' || f.front() == '\t')) f.remove_prefix(1);
    while (!f.empty() && (f.back() == ' ' || f.back() == '\t')) f.remove_suffix(1);
    if (f.empty()) return false;
    // std::from_chars accepts a minus sign but no leading plus, so the plus is dropped first.
    if (f.front() == '+') f.remove_prefix(1);
    const auto r = std::from_chars(f.data(), f.data() + f.size(), out);
    // The whole field must be consumed, so "12mm" fails. The finiteness test is needed because
    // from_chars also reads "inf" and "nan".
    return r.ec == std::errc() && r.ptr == f.data() + f.size() && std::isfinite(out);
}

// One frame line into `out` (111 values); false when the line is no frame.
bool read_frame(std::string_view line, float* out) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    int field = 0;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t comma = line.find(',', pos);
        const std::string_view f = line.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
        // Tested before the store below: field 111 fills out[110], the last slot, and a further
        // field would write past the array. On a false return `out` may already be partly
        // overwritten.
        if (field > motion_capture_values_per_frame) return false;
        float v = 0;
        if (!read_field(f, v)) return false;
        // Field 0, the frame number, must parse as a number but is not stored.
        if (field > 0) out[field - 1] = v;
        ++field;
        if (comma == std::string_view::npos) break;
        pos = comma + 1;
    }
    return field == motion_capture_values_per_frame + 1;
}

void put(std::vector<std::uint32_t>& px, int w, int h, int x, int y, std::uint32_t c) {
    // Bounds are tested per pixel, so callers may pass coordinates outside the picture.
    if (x >= 0 && x < w && y >= 0 && y < h) px[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] = c;
}

// A straight line, both ends included; points far outside are clipped pixel by pixel after the
// ends are brought within a margin, so a wild value cannot make the loop long.
void line(std::vector<std::uint32_t>& px, int w, int h, double x0, double y0, double x1, double y1, std::uint32_t c) {
    // For an 800 x 400 picture the limit is 4816, which bounds the number of steps and keeps the
    // rounded ends well inside int range.
    const double lim = 4.0 * (w + h) + 16;
    auto cl = [lim](double v) { return std::clamp(v, -lim, lim); };
    int xa = static_cast<int>(std::lround(cl(x0))), ya = static_cast<int>(std::lround(cl(y0)));
    const int xb = static_cast<int>(std::lround(cl(x1))), yb = static_cast<int>(std::lround(cl(y1)));
    const int dx = std::abs(xb - xa), sx = xa < xb ? 1 : -1;
    const int dy = -std::abs(yb - ya), sy = ya < yb ? 1 : -1;
    // Integer error stepping with dy held negative, so one loop serves all slopes. From (0,0) to
    // (3,1), err starts at 2 and the pixels are (0,0), (1,0), (2,1), (3,1).
    int err = dx + dy;
    for (;;) {
        put(px, w, h, xa, ya, c);
        if (xa == xb && ya == yb) break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            xa += sx;
        }
        if (e2 <= dx) {
            err += dx;
            ya += sy;
        }
    }
}

}  // namespace

MotionCaptureRead read_motion_capture(std::string_view text) {
    MotionCaptureRead r;
    // The store is sized from the lines there are (one frame at most per line), never from a
    // fixed room that a long recording would overrun.
    const std::int64_t lines = static_cast<std::int64_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    const std::int64_t room = std::clamp<std::int64_t>(lines - motion_capture_header_lines, 0, motion_capture_max_frames);
    r.data.vicon_data.reserve(static_cast<std::size_t>(room * motion_capture_values_per_frame));
    std::size_t pos = 0;
    std::int64_t n = 0;
    float frame[motion_capture_values_per_frame];
    // `pos` may equal the text size: a text ending in a newline leaves one empty last line, which
    // is neither a frame nor counted as passed over.
    while (pos <= text.size() && r.data.vics < motion_capture_max_frames) {
        const std::size_t end = text.find('\n', pos);
        const std::string_view l = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        const bool at_end = end == std::string_view::npos;
        // `n` counts every line, blank ones too, so a blank line among the first five still uses
        // up a header line.
        if (n++ >= motion_capture_header_lines) {
            if (read_frame(l, frame)) {
                r.data.vicon_data.insert(r.data.vicon_data.end(), std::begin(frame), std::end(frame));
                ++r.data.vics;
            } else if (l.find_first_not_of(" \t\r") != std::string_view::npos) {
                ++r.lines_passed_over;
            }
        }
        if (at_end) break;
        pos = end + 1;
    }
    if (r.data.vics == 0) {
        r.error = "No motion-capture frames found: after 5 header lines each line must hold a frame number and " +
                  std::to_string(motion_capture_values_per_frame) + " comma-separated marker coordinates (X, Y, Z of " +
                  std::to_string(motion_capture_markers) + " markers).";
        // Drops the reserved store as well; lines_passed_over is kept, so the caller can still
        // tell how many lines were rejected.
        r.data = MotionCapture{};
    }
    return r;
}

MotionCaptureRead read_motion_capture_file(const std::string& path) {
    // Binary mode keeps the size found by seeking equal to the bytes read; any '\r' that remains
    // is removed in read_frame.
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        MotionCaptureRead r;
        r.error = "Unable to open file " + path;
        return r;
    }
    std::string all;
    f.seekg(0, std::ios::end);
    const std::streamoff size = f.tellg();
    f.seekg(0, std::ios::beg);
    // An empty file, or a failed tellg (-1), leaves the text empty, and the parser then reports
    // that no frames were found.
    if (size > 0) {
        all.resize(static_cast<std::size_t>(size));
        f.read(all.data(), size);
        all.resize(static_cast<std::size_t>(f.gcount()));
    }
    return read_motion_capture(all);
}

void sync_after_logger_set(MotionCaptureSync& s) {
    s.qm_diff = s.qm_stop - s.qm_start;
    // A ratio of 0 means none is available yet. With logger marks 1000 and 5000 and 200 frames
    // between the other marks, it is 4000 / 200 = 20 samples per frame.
    s.ratio = s.qm_diff > 0 && s.vicon_diff > 3 ? static_cast<double>(s.qm_diff) / static_cast<double>(s.vicon_diff) : 0;
}

void sync_after_vicon_set(MotionCaptureSync& s) {
    s.vicon_diff = s.vicon_stop - s.vicon_start;
    s.ratio = s.vicon_diff > 0 && s.qm_diff > 3 ? static_cast<double>(s.qm_diff) / static_cast<double>(s.vicon_diff) : 0;
}

namespace {

void place_bar(MotionCaptureWindow& w, std::int32_t vics) {
    // At least 1, so an empty recording does not divide by zero. With 1000 frames, start 200 and
    // width 500, the bar begins at 70 + 29 = 99 and is 72 pixels wide.
    const std::int64_t v = std::max<std::int32_t>(vics, 1);
    w.bar_x = 70 + static_cast<std::int32_t>(145LL * w.start / v);
    w.bar_width = static_cast<std::int32_t>(145LL * w.width / v);
}

}  // namespace

MotionCaptureWindow motion_capture_window_for(std::int32_t vics) {
    MotionCaptureWindow w;
    w.start = 0;
    w.width = vics;
    w.width_max = vics;
    w.frame = 0;
    w.frame_min = 0;
    w.frame_max = vics;
    w.first = 0;
    w.last = vics - 1;
    place_bar(w, vics);
    return w;
}

void motion_capture_start_moved(MotionCaptureWindow& w, std::int32_t start, std::int32_t vics) {
    w.start = start;
    // Shrinks the width only when it no longer fits behind the new start. With 1000 frames and
    // width 1000, moving the start to 200 gives width 799, frame_max 999 and last 998.
    if (vics - start < w.width) {
        w.width_max = std::max(0, vics - start - 1);
        w.width = w.width_max;
    }
    if (w.frame < start) w.frame = start;
    w.frame_min = start;
    w.frame_max = start + w.width;
    // Runs after the frame was raised to the start; as the width is not negative, the frame ends
    // within start .. start + width.
    w.frame = std::min(w.frame, w.frame_max);
    w.first = start;
    w.last = start + w.width - 1;
    place_bar(w, vics);
    // The width slider may reach all frames from the start on, 800 in the example above, whether
    // or not the width was shrunk.
    w.width_max = vics - start;
}

void motion_capture_width_moved(MotionCaptureWindow& w, std::int32_t width, std::int32_t vics) {
    w.width = width;
    w.frame_max = w.start + width;
    w.frame = std::min(w.frame, w.frame_max);
    w.first = w.start;
    w.last = w.start + width - 1;
    // The bar is derived from start and width, so it is placed after they are set. width_max and
    // frame_min depend on the start alone and stay.
    place_bar(w, vics);
}

void motion_capture_frame_moved(MotionCaptureWindow& w, std::int32_t frame) { w.frame = std::max(frame, w.start); }

double motion_capture_trace_y(double v, double min, double max, int height) {
    const double range = max - min;
    const double mid = min + range / 2;
    // With extremes 100 and 300 and height 400, the value 300 gives a term of 50 and y = 150,
    // while 100 gives y = 250.
    const double term = range > 0 ? (v - mid) / range * 100 : 0;
    return height - (term + height / 2.0);
}

int motion_capture_trace_x(std::int64_t frame, std::int32_t vics, int width) {
    if (vics <= 0) return 0;
    // Whole numbers: trunc(frame / vics * width) exactly, without a rounding step below a column.
    return static_cast<int>(frame * width / vics);
}

int motion_capture_logger_x(std::size_t k, std::size_t n, int width) {
    if (n == 0) return 0;
    return static_cast<int>(static_cast<std::int64_t>(k) * width / static_cast<std::int64_t>(n));
}

double motion_capture_logger_y(double g, int height) { return height - (g * 100 + height / 2.0); }

MotionCaptureTrace draw_motion_capture_trace(const MotionCaptureTraceInput& in) {
    MotionCaptureTrace t;
    t.width = std::max(1, in.width);
    t.height = std::max(1, in.height);
    t.pixels.assign(static_cast<std::size_t>(t.width) * static_cast<std::size_t>(t.height), 0);
    const MotionCapture* mc = in.capture;
    // Returns a black picture of the requested size with zero extremes, so the caller gets a valid
    // buffer even without a recording.
    if (mc == nullptr || mc->vics <= 0 || in.marker < 1 || in.marker > motion_capture_markers) return t;
    // MotionCapture::at does not check its index, so the window is cut to the frames held before
    // any read.
    const std::int64_t first = std::max<std::int64_t>(in.first, 0);
    const std::int64_t last = std::min<std::int64_t>(in.last, mc->vics - 1);
    if (last < first) return t;
    // Extremes are taken for unticked axes too, since they are returned with the picture.
    for (int a = 0; a < 3; ++a) {
        float lo = mc->at(first, in.marker, a), hi = lo;
        for (std::int64_t f = first + 1; f <= last; ++f) {
            lo = std::min(lo, mc->at(f, in.marker, a));
            hi = std::max(hi, mc->at(f, in.marker, a));
        }
        t.min[a] = lo;
        t.max[a] = hi;
    }
    for (int a = 0; a < 3; ++a) {
        if (!in.axis[a]) continue;
        double px = motion_capture_trace_x(first, mc->vics, t.width);
        double py = motion_capture_trace_y(mc->at(first, in.marker, a), t.min[a], t.max[a], t.height);
        // The first point is set on its own so that a window of a single frame still shows a dot.
        put(t.pixels, t.width, t.height, static_cast<int>(px), static_cast<int>(std::lround(py)), motion_capture_axis_colour[a]);
        for (std::int64_t f = first + 1; f <= last; ++f) {
            const double x = motion_capture_trace_x(f, mc->vics, t.width);
            const double y = motion_capture_trace_y(mc->at(f, in.marker, a), t.min[a], t.max[a], t.height);
            line(t.pixels, t.width, t.height, px, py, x, y, motion_capture_axis_colour[a]);
            px = x;
            py = y;
        }
    }
    // Drawn last, so the logger trace covers marker traces where they cross.
    if (in.linked) {
        for (const std::span<const double>& g : in.logger_g) {
            const std::size_t n = g.size();
            for (std::size_t k = 1; k < n; ++k)
                line(t.pixels, t.width, t.height, motion_capture_logger_x(k - 1, n, t.width),
                     motion_capture_logger_y(g[k - 1], t.height), motion_capture_logger_x(k, n, t.width),
                     motion_capture_logger_y(g[k], t.height), in.logger_colour);
            // One sample makes no segment, so it becomes a dot in column 0; an empty span draws
            // nothing.
            if (n == 1)
                put(t.pixels, t.width, t.height, 0, static_cast<int>(std::lround(motion_capture_logger_y(g[0], t.height))),
                    in.logger_colour);
        }
    }
    return t;
}

LoggerRange motion_capture_logger_range(const MotionCaptureSync& s, std::int32_t first, std::int32_t last) {
    LoggerRange r;
    if (s.vicon_diff <= 0) return r;
    const double d = static_cast<double>(s.qm_diff), m = static_cast<double>(s.vicon_diff);
    // Linear through the two sync points and not clamped, so frames outside them extrapolate. With
    // qm_start 1000, qm_diff 4000, vicon_start 100 and vicon_diff 200, frame 150 gives 2000 and
    // frame 50 gives 0.
    r.a = static_cast<double>(s.qm_start) + d * (first - s.vicon_start) / m;
    r.b = static_cast<double>(s.qm_start) + d * (last - s.vicon_start) / m;
    return r;
}

}  // namespace vekt
