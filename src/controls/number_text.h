#pragma once
// Numbers as text, in the C locale whatever the user's, for boxes, labels and the files written
// beside them. Every writer of a number that is not a table cell (tables have their own fixed
// formats in export/) takes one of these.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <system_error>

namespace vekt {

// The shortest text that reads back as the same double ("0.1", "30", "1e+20").
inline std::string number_text(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// `significant` significant digits, trailing zeros dropped ("%g").
inline std::string number_text(double v, int significant) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, significant);
    return std::string(buf, r.ptr);
}

// The shortest "%g" text that reads back as exactly v, for a box the user reads and edits: a value
// whose decimal exponent lies in -4 .. plain_digits - 1 is written without an exponent, so a whole
// number of up to `plain_digits` digits is written as typed ("30", not "3e+01"). Zero is written
// unsigned: "-0" would read as a value below zero.
inline std::string exact_text(double v, int plain_digits = 15) {
    if (v == 0) return "0";
    char buf[64];
    for (int digits = std::clamp(plain_digits, 1, 17); digits < 17; ++digits) {
        const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, digits);
        double back = 0;
        const auto b = std::from_chars(buf, r.ptr, back);
        if (b.ec == std::errc() && b.ptr == r.ptr && back == v) return std::string(buf, r.ptr);
    }
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 17);
    return std::string(buf, r.ptr);
}

// `decimals` digits after the point (0 .. 15). A value that rounds to zero is written without a
// sign: "-0.00" would read as a value below zero.
inline std::string fixed_text(double v, int decimals) {
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, std::clamp(decimals, 0, 15));
    std::string s(buf, r.ec == std::errc() ? r.ptr : buf);
    if (!s.empty() && s.front() == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return s;
}

inline std::string int_text(std::int64_t v) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

}  // namespace vekt
