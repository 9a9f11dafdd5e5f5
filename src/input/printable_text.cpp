/*
 * Filters bytes into displayable text, writing what may not be shown as hexadecimal escapes. The
 * text variant copies plain ASCII and line ends, then tries a UTF-8 sequence, and escapes one byte
 * when neither fits; the raw variant knows only ASCII and escapes.
 */
#include "input/printable_text.h"

#include <cstdint>

namespace vekt {

namespace {

void escape(std::string& out, unsigned char b) {
    static constexpr char digits[] = "0123456789ABCDEF";
    out += "\\x";
    out += digits[b >> 4];
    out += digits[b & 0xF];
}

// Length of the well-formed UTF-8 sequence of a printable character at s[i] (0 when there is
// none): no overlong forms, no surrogates, nothing above U+10FFFF, no C1 controls.
std::size_t utf8_length(std::string_view s, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    std::size_t n = 0;
    std::uint32_t cp = 0;
    // C0 and C1 could only start overlong forms, and 80 to BF are continuation bytes, so neither
    // range may lead.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        n = 2;
        cp = b0 & 0x1Fu;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        n = 3;
        cp = b0 & 0x0Fu;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        n = 4;
        cp = b0 & 0x07u;
    } else {
        return 0;
    }
    // Checked before the loop so that a sequence cut off by the end of the text is not read past
    // it.
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0u) != 0x80u) return 0;
        // Each continuation byte adds six bits: E2 82 AC builds 0x20AC.
        cp = (cp << 6) | (b & 0x3Fu);
    }
    const bool overlong = (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000);
    const bool invalid = overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || cp < 0xA0;
    return invalid ? 0 : n;
}

}  // namespace

std::string printable_text(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b >= 0x20 && b < 0x7F) || b == '\n' || b == '\r' || b == '\t') {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        if (const std::size_t n = utf8_length(s, i); n > 0) {
            out.append(s.substr(i, n));
            i += n;
            continue;
        }
        escape(out, b);
        // Moves one byte only, so that valid text right after a broken lead byte is still
        // recognised.
        ++i;
    }
    return out;
}

std::string printable_bytes(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (const char ch : s) {
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 0x20 && b < 0x7F) {
            out += ch;
        } else {
            escape(out, b);
        }
    }
    return out;
}

}  // namespace vekt
