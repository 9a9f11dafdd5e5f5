/*
 * Measures how much a track winds by dividing the length along it by the straight distance between
 * two of its positions, for one stretch or for a grid of window lengths and starts. The grid
 * functions share one TortuositySurface: the fill writes the raw cells, clears the smoothed ones
 * and sets the sweep window, which the smoothing and the maximum search then read. Smoothing has
 * to follow a fill, and the search has to follow the smoothing, for the smoothed maximum to belong
 * to the current track.
 */
#include "channels/tortuosity.h"

#include <algorithm>
#include <cmath>

namespace vekt {

namespace {

// Great-circle distance in metres (haversine on a sphere of 6371000 m).
double metres(double lon1, double lat1, double lon2, double lat2) {
    constexpr double rad = 3.14159265358979323846 / 180.0;
    const double dlat = (lat2 - lat1) * rad, dlon = (lon2 - lon1) * rad;
    const double h = std::sin(dlat / 2) * std::sin(dlat / 2) +
                     std::cos(lat1 * rad) * std::cos(lat2 * rad) * std::sin(dlon / 2) * std::sin(dlon / 2);
    // Rounding can lift the root just above 1 for nearly opposite points, where asin would give a
    // non-number, hence the cap.
    return 2.0 * 6371000.0 * std::asin(std::min(1.0, std::sqrt(h)));
}

// A straight distance this small (metres) counts as the ends meeting.
constexpr double closed_loop_metres = 1e-6;

}  // namespace

double path_tortuosity(std::span<const double> lon, std::span<const double> lat, std::size_t from, std::size_t to) {
    const std::size_t n = std::min(lon.size(), lat.size());
    if (to >= n || from >= to) return 0.0;
    double path = 0;
    for (std::size_t k = from; k < to; ++k) path += metres(lon[k], lat[k], lon[k + 1], lat[k + 1]);
    const double straight = metres(lon[from], lat[from], lon[to], lat[to]);
    if (straight < closed_loop_metres) return 0.0;
    return path / straight;
}

void fill_tortuosity_surface(std::span<const double> lon, std::span<const double> lat, TortuositySurface& s) {
    const std::size_t n = std::min(lon.size(), lat.size());
    const std::size_t cells = static_cast<std::size_t>(tort_rows) * tort_columns;
    s.tort_2d_array.assign(cells, 0.0f);
    s.tort_2d_array_average.assign(cells, 0.0f);
    s.positions = static_cast<std::int64_t>(n);
    // Steps of the path and the running sum of their lengths: a window's path is one difference.
    std::vector<double> run(n, 0.0);
    for (std::size_t k = 1; k < n; ++k) run[k] = run[k - 1] + metres(lon[k - 1], lat[k - 1], lon[k], lat[k]);
    // A track of n positions has n - 1 steps, and the n >= 2 test keeps that unsigned subtraction
    // from wrapping on an empty track. With n = 5 there are 4 rows and 5 columns, and row 3 (4
    // steps) is filled in column 0 alone.
    const int rows = n >= 2 ? static_cast<int>(std::min<std::size_t>(tort_rows, n - 1)) : 0;
    const int columns = static_cast<int>(std::min<std::size_t>(tort_columns, n));
    for (int r = 0; r < rows; ++r) {
        const std::size_t len = static_cast<std::size_t>(r) + 1;  // steps in the window
        float* row = s.tort_2d_array.data() + static_cast<std::size_t>(r) * tort_columns;
        for (int c = 0; c < columns; ++c) {
            const std::size_t a = static_cast<std::size_t>(c), b = a + len;
            // Later columns end further along still, so the rest of the row keeps the 0 from the
            // assign.
            if (b >= n) break;
            const double straight = metres(lon[a], lat[a], lon[b], lat[b]);
            row[c] = straight < closed_loop_metres ? 0.0f : static_cast<float>((run[b] - run[a]) / straight);
        }
    }
    s.tort_sweep_step_start_val = 0;
    s.tort_sweep_step_stop_val = rows;
    s.tort_sweep_events_start = 0;
    s.tort_sweep_events_stop = columns;
    s.tort_sweep_width = columns;
}

void tort_set_surface_smoothing(TortuositySurface& s, int w) {
    const std::size_t cells = static_cast<std::size_t>(tort_rows) * tort_columns;
    if (s.tort_2d_array.size() != cells) s.tort_2d_array.assign(cells, 0.0f);
    s.tort_2d_array_average.assign(cells, 0.0f);
    w = std::max(w, 2);
    // An even w covers offsets -h to h - 1 and an odd one -h to h: w = 5 gives h = 2 and offsets
    // -2 to 2.
    const int h = w / 2;
    const int r0 = std::clamp(s.tort_sweep_step_start_val, 0, tort_rows), r1 = std::clamp(s.tort_sweep_step_stop_val, 0, tort_rows);
    const int c0 = std::clamp(s.tort_sweep_events_start, 0, tort_columns), c1 = std::clamp(s.tort_sweep_events_stop, 0, tort_columns);
    // Staying h cells inside the sweep window keeps r + dr and c + dc within it. A window of 2h or
    // fewer rows or columns leaves the smoothed surface all 0.
    for (int r = r0 + h; r < r1 - h; ++r)
        for (int c = c0 + h; c < c1 - h; ++c) {
            double sum = 0;
            for (int dr = -h; dr < w - h; ++dr)
                for (int dc = -h; dc < w - h; ++dc)
                    sum += s.tort_2d_array[static_cast<std::size_t>(r + dr) * tort_columns + static_cast<std::size_t>(c + dc)];
            // The sum is stored undivided: a flat area of 1 gives 16 at w = 4, so smoothed heights
            // compare only between runs with the same w.
            s.tort_2d_array_average[static_cast<std::size_t>(r) * tort_columns + static_cast<std::size_t>(c)] = static_cast<float>(sum);
        }
}

void find_maximum_watershed(TortuositySurface& s) {
    s.tort_max_height_watershed = 0;
    s.tort_max_height_watershed_average = 0;
    const std::size_t cells = static_cast<std::size_t>(tort_rows) * tort_columns;
    if (s.tort_2d_array.size() != cells) return;
    const int r0 = std::clamp(s.tort_sweep_step_start_val, 0, tort_rows), r1 = std::clamp(s.tort_sweep_step_stop_val, 0, tort_rows);
    const int c0 = std::clamp(s.tort_sweep_events_start, 0, tort_columns), c1 = std::clamp(s.tort_sweep_events_stop, 0, tort_columns);
    // The first cell seeds both maxima, so they come from cells of the sweep window; an empty
    // window leaves them at 0.
    bool first = true;
    for (int r = r0; r < r1; ++r)
        for (int c = c0; c < c1; ++c) {
            const std::size_t at = static_cast<std::size_t>(r) * tort_columns + static_cast<std::size_t>(c);
            const float raw = s.tort_2d_array[at];
            const float avg = s.tort_2d_array_average.size() == cells ? s.tort_2d_array_average[at] : 0.0f;
            if (first || raw > s.tort_max_height_watershed) s.tort_max_height_watershed = raw;
            if (first || avg > s.tort_max_height_watershed_average) s.tort_max_height_watershed_average = avg;
            first = false;
        }
}

}  // namespace vekt
