#pragma once
// The text lines a logger streams over a serial link, one line per sample: splitting the byte
// stream into lines and decoding a line into acceleration, magnetometer and temperature.
//
// Line layout: character 0 is one hexadecimal digit, the temperature in whole degrees; then
// 4-digit hexadecimal fields, field k at characters 4k + 1 ... 4k + 4. Fields 0-2 are the
// acceleration X, Y, Z with their two bytes swapped ("A500" is 0x00A5); fields 3-5 the
// magnetometer X, Z, Y as written. The "Velostrum" device adds fields 6-8 (acceleration X, Y, Z)
// and 9-11 (magnetometer X, Y, Z), both as written, which replace the first six.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vekt {

// Characters a line must hold, all hexadecimal digits, to be decoded.
inline constexpr std::size_t serial_line_chars = 25;
inline constexpr std::size_t serial_line_chars_velostrum = 49;
// Longest line kept while it arrives; a longer one is dropped whole (a logger's line is 25 or 49
// characters plus its end).
inline constexpr std::size_t serial_line_limit = 4096;

// One decoded line. Acceleration in g, magnetometer in field units (before any offset);
// the standard device's acceleration still carries the page's axis corrections to subtract
// (`correctable`), the "Velostrum" device's takes none.
struct SerialSample {
    double acc[3] = {0, 0, 0};
    double mag[3] = {0, 0, 0};
    int temperature = 0;  // whole degrees, 0..15
    bool correctable = true;
};

// Field k of an accepted line as a signed 16-bit value (byte-swapped for k = 0..2).
std::int32_t serial_field(std::string_view line, int k);

// The decoded line, or nothing when it is shorter than the layout or one of its first 25 (49)
// characters is not a hexadecimal digit of either case. Characters beyond are ignored.
std::optional<SerialSample> decode_serial_line(std::string_view line, bool velostrum);

// Counts of what a stream held.
struct SerialLineCounts {
    std::int64_t lines = 0;     // lines ended and handed on
    std::int64_t overlong = 0;  // lines longer than `serial_line_limit`, dropped
};

// Joins the bytes of successive reads into lines. A line ends at '\n'; a '\r' before it is
// removed. Every ended line is handed on exactly once, in order; a line split across reads is
// joined first. A line growing past `serial_line_limit` is dropped up to its end and counted.
class SerialLineSplitter {
public:
    using Sink = std::function<void(std::string_view line)>;
    void feed(const char* bytes, std::size_t n, const Sink& sink);
    // The stream has ended: a last line still waiting for its end is handed on.
    void finish(const Sink& sink);
    // Drops what is waiting (the port's input discarded).
    void clear();
    const SerialLineCounts& counts() const { return counts_; }

private:
    std::string pending_;
    bool dropping_ = false;
    SerialLineCounts counts_;
};

// Lines decoded and rejected by a live decoder.
struct SerialDecodeCounts {
    std::int64_t decoded = 0;
    std::int64_t rejected = 0;  // short, non-hexadecimal or overlong lines
};

}  // namespace vekt
