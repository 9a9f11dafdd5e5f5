#pragma once
// Tortuosity of a track: the path length over a window of consecutive positions divided by the
// straight distance between the window's ends (1 for a straight path, larger the more the path
// winds). The surface holds one row per window length and one column per window start; its
// smoothing and maximum search work inside the sweep window.
#include <cstdint>
#include <span>
#include <vector>

namespace vekt {

inline constexpr int tort_rows = 400;
inline constexpr int tort_columns = 10000;

struct TortuositySurface {
    // Row r, column c at r * tort_columns + c; allocated when first filled.
    std::vector<float> tort_2d_array;
    std::vector<float> tort_2d_array_average;
    int tort_sweep_step_start_val = 0, tort_sweep_step_stop_val = 0;  // rows
    int tort_sweep_events_start = 0, tort_sweep_events_stop = 0;      // columns
    int tort_sweep_width = 0;
    float tort_max_height_watershed = 0, tort_max_height_watershed_average = 0;
    std::int64_t positions = 0;  // positions the surface was filled from
};

// Path length over straight distance of positions [from, to] (degrees); 0 when the ends meet
// (a closed loop has no finite tortuosity) or the window holds fewer than two positions.
double path_tortuosity(std::span<const double> longitude, std::span<const double> latitude, std::size_t from,
                       std::size_t to);

// Fills the surface from a track of positions: row r is the window of r + 2 consecutive
// positions, column c the window starting at position c; windows running past the track hold 0.
// The sweep window becomes the rows and columns that hold values.
void fill_tortuosity_surface(std::span<const double> longitude, std::span<const double> latitude,
                             TortuositySurface& s);

// Smoothing with a w x w window (w at least 2): every cell of the sweep window at least w / 2
// from its edges takes the sum over rows and columns -w/2 .. w/2 - 1 around it.
void tort_set_surface_smoothing(TortuositySurface& s, int w);
// The largest raw and smoothed values inside the sweep window.
void find_maximum_watershed(TortuositySurface& s);

}  // namespace vekt
