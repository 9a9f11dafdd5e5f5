// Line splitting and decoding of the serial logger stream.
#include "input/serial_records.h"

namespace vekt {
namespace {

// Value of a hexadecimal digit of either case, or -1.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Two's complement by hand: 32767 stays as it is, 32768 becomes -32768 and 65535 becomes -1.
std::int32_t signed16(std::uint32_t v) { return v >= 32768 ? static_cast<std::int32_t>(v) - 65536 : static_cast<std::int32_t>(v); }

}  // namespace

// Checks neither length nor digits, so the line must have passed the tests in decode_serial_line.
// Field 5 ends at character 24 and field 11 at 48, the last ones those tests cover. For "A500" in
// field 0, first is 165 and second 0, giving 165; in field 3 the same text gives -23296.
std::int32_t serial_field(std::string_view line, int k) {
    const std::size_t at = 4 * static_cast<std::size_t>(k) + 1;
    std::uint32_t d[4];
    for (int i = 0; i < 4; ++i) d[i] = static_cast<std::uint32_t>(hex_value(line[at + i]));
    const std::uint32_t first = d[0] * 16 + d[1], second = d[2] * 16 + d[3];
    // Acceleration fields carry their low byte first.
    const std::uint32_t v = k <= 2 ? second * 256 + first : first * 256 + second;
    return signed16(v);
}

std::optional<SerialSample> decode_serial_line(std::string_view line, bool velostrum) {
    const std::size_t need = velostrum ? serial_line_chars_velostrum : serial_line_chars;
    if (line.size() < need) return std::nullopt;
    for (std::size_t i = 0; i < need; ++i)
        if (hex_value(line[i]) < 0) return std::nullopt;
    SerialSample s;
    s.temperature = hex_value(line[0]);
    if (velostrum) {
        s.correctable = false;
        for (int a = 0; a < 3; ++a) s.acc[a] = serial_field(line, 6 + a) * (1.0 / 16384.0);
        for (int a = 0; a < 3; ++a) s.mag[a] = serial_field(line, 9 + a) / 1638.4;
        return s;
    }
    // (value div 16, toward zero) x 0.012 g.
    for (int a = 0; a < 3; ++a) s.acc[a] = (serial_field(line, a) / 16) * 0.012;
    // Fields arrive as X, Z, Y, hence index 2 before 1; Z also has its own divisor.
    s.mag[0] = serial_field(line, 3) / 1100.0;
    s.mag[2] = serial_field(line, 4) / 980.0;
    s.mag[1] = serial_field(line, 5) / 1100.0;
    return s;
}

void SerialLineSplitter::feed(const char* bytes, std::size_t n, const Sink& sink) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (bytes[i] != '\n') continue;
        // This newline ends a line already counted as overlong when dropping began, so it isn't
        // counted again.
        if (dropping_) {
            dropping_ = false;
        } else if (pending_.empty()) {
            // A line lying wholly in this read is passed as a view into the caller's buffer,
            // without copying; the view holds only as long as those bytes do.
            std::string_view line(bytes + start, i - start);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            if (line.size() > serial_line_limit) {
                ++counts_.overlong;
            } else {
                ++counts_.lines;
                sink(line);
            }
        } else {
            // May append nothing: when '\r' ended the previous read and '\n' opens this one, the
            // '\r' is found in `pending_`.
            pending_.append(bytes + start, i - start);
            if (pending_.back() == '\r') pending_.pop_back();
            if (pending_.size() > serial_line_limit) {
                ++counts_.overlong;
            } else {
                ++counts_.lines;
                sink(pending_);
            }
            pending_.clear();
        }
        start = i + 1;
    }
    if (start < n && !dropping_) {
        pending_.append(bytes + start, n - start);
        // The extra character leaves room for a '\r' that may still be removed, so a line of
        // exactly 4096 characters survives.
        if (pending_.size() > serial_line_limit + 1) {
            ++counts_.overlong;
            pending_.clear();
            dropping_ = true;
        }
    }
}

// A line being dropped yields nothing here. The state is reset for a new stream, while the counts
// run on.
void SerialLineSplitter::finish(const Sink& sink) {
    if (!dropping_ && !pending_.empty()) {
        if (pending_.back() == '\r') pending_.pop_back();
        ++counts_.lines;
        sink(pending_);
    }
    pending_.clear();
    dropping_ = false;
}

void SerialLineSplitter::clear() {
    pending_.clear();
    dropping_ = false;
}

}  // namespace vekt
