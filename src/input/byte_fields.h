#pragma once
// Little helpers that read the fixed-width fields of logger units. Every reader takes the unit
// as a span and an offset that the caller has already checked against the unit's size.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

namespace vekt::bytes {

using Unit = std::span<const std::uint8_t>;

inline std::int32_t le16(Unit u, std::size_t p) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(u[p] | (u[p + 1] << 8)));
}
inline std::int32_t be16(Unit u, std::size_t p) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>((u[p] << 8) | u[p + 1]));
}
inline std::uint32_t ube16(Unit u, std::size_t p) { return static_cast<std::uint32_t>((u[p] << 8) | u[p + 1]); }
// The accelerometers' left-justified 12-bit output: LE16 shifted right by 4 with sign.
inline std::int32_t le12(Unit u, std::size_t p) { return le16(u, p) >> 4; }
inline std::uint32_t ube24(Unit u, std::size_t p) {
    return (static_cast<std::uint32_t>(u[p]) << 16) | (static_cast<std::uint32_t>(u[p + 1]) << 8) | u[p + 2];
}
inline std::uint32_t ule24(Unit u, std::size_t p) {
    return (static_cast<std::uint32_t>(u[p + 2]) << 16) | (static_cast<std::uint32_t>(u[p + 1]) << 8) | u[p];
}
inline std::int32_t sle24(Unit u, std::size_t p) {
    const std::uint32_t v = ule24(u, p);
    return static_cast<std::int32_t>(v ^ 0x800000u) - 0x800000;
}
inline std::int32_t sbe24(Unit u, std::size_t p) {
    const std::uint32_t v = ube24(u, p);
    return static_cast<std::int32_t>(v ^ 0x800000u) - 0x800000;
}

}  // namespace vekt::bytes

namespace vekt {

// Physical value to channel integer: truncation toward zero, saturated at the int32 limits and 0
// for NaN, so that no file content can make the conversion undefined.
inline std::int32_t trunc_i32(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}
inline std::int32_t sat_i32(std::int64_t v) {
    if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

}  // namespace vekt
