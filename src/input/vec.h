#pragma once
// Three-component single-precision vector of the trackball rotation and the histogram surface
// normals. Products are formed in double precision and rounded to float once per component.
#include <cmath>
#include <cstdint>

namespace vekt {

struct vec {
    float x, y, z;  // left uninitialised by the default constructor, like a plain array

    vec() = default;
    vec(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    vec operator-(const vec& b) const { return {x - b.x, y - b.y, z - b.z}; }
    vec operator*(float s) const {
        return {static_cast<float>(static_cast<double>(x) * s), static_cast<float>(static_cast<double>(y) * s),
                static_cast<float>(static_cast<double>(z) * s)};
    }
    // Dot product, summed y, x, z in that order.
    float operator*(const vec& b) const {
        return static_cast<float>(static_cast<double>(y) * b.y + static_cast<double>(x) * b.x +
                                  static_cast<double>(z) * b.z);
    }
    // Cross product.
    vec operator^(const vec& b) const {
        return {static_cast<float>(static_cast<double>(y) * b.z - static_cast<double>(z) * b.y),
                static_cast<float>(static_cast<double>(z) * b.x - static_cast<double>(x) * b.z),
                static_cast<float>(static_cast<double>(x) * b.y - static_cast<double>(y) * b.x)};
    }
    float length() const { return std::sqrt(x * x + y * y + z * z); }
    // The zero vector stays zero rather than turning into NaNs.
    vec unit() const {
        const float l = length();
        if (l == 0.f) return {0.f, 0.f, 0.f};
        return {x / l, y / l, z / l};
    }
};

// One hexadecimal digit: "0".."9" give 0..9, "A".."F" and "a".."f" give 10..15, anything else
// gives 0. Loggers and serial links write either case.
inline std::uint8_t HexCharToInt(unsigned char c) {
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
    return 0;
}

}  // namespace vekt
