#pragma once
// The 2D colour scheme: every colour of the in-view traces, strips, panels and overlay rows is
// looked up by role number. 113 roles, each a blue, green, red triple of 0..255 stored at
// 3r (blue), 3r + 1 (green), 3r + 2 (red). The scheme file is one CSV line of the 339 integers
// in array order, each followed by ",".
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vekt {

inline constexpr int colourscheme_2d_array_limit = 113;
inline constexpr int colourscheme_2d_values = 3 * colourscheme_2d_array_limit;  // 339
// Roles 0..106 have names and are offered by the designer; 107..112 are unnamed.
inline constexpr int colourscheme_2d_named_roles = 107;

struct Rgb8 {
    int red = 0, green = 0, blue = 0;
};

struct ColourScheme2d {
    std::array<std::int32_t, colourscheme_2d_values> colourscheme_2d_array{};
    std::array<std::int32_t, colourscheme_2d_values> colourscheme_2d_array_defaults{};

    Rgb8 role(int r) const;
    void set_role(int r, Rgb8 c);
    // Role colour as floats 0..1 (red, green, blue), for the renderer.
    std::array<float, 3> role_f(int r) const;
};

// The role names shown by the designer (roles 0..106).
std::string_view colourscheme_role_name(int role);

// Writes the built-in defaults and takes the copy of them.
void create_2d_colourscheme_array(ColourScheme2d& s);
// Copies the defaults back.
void reset_colourscheme_to_defaults(ColourScheme2d& s);

// The file text: "v0,v1,...,v338," on one line (no line end).
std::string colourscheme_to_csv(const ColourScheme2d& s);

struct SchemeLoadResult {
    int fields_read = 0;  // integers taken into the array (at most 339)
    int fields_bad = 0;   // fields that were not integers in 0..255 (left as they were)
};
// Reads the first line of `text`: its first 339 comma-separated fields go into the array in
// order. A short line leaves the remaining roles as they were; a field that is not an integer
// in 0..255 leaves its entry as it was and is counted as bad.
SchemeLoadResult colourscheme_from_csv(ColourScheme2d& s, std::string_view text);

}  // namespace vekt
