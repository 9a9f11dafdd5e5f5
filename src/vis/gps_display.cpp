/*
 * Turns the fix table and the elevation grid into flat vertex and colour arrays: a scaled track,
 * its ground shadow, colour planes for environment values and a shaded terrain mesh.
 * build_gps_scene comes before build_gps_shadow, which flattens the points it wrote; the slot's
 * gps_coord_count tells how many are valid. The colour planes and the terrain do not use the slot.
 * Nothing is kept between calls except what the caller's slot and buffers hold.
 */
#include "vis/gps_display.h"

#include <algorithm>
#include <cmath>

namespace vekt {

namespace {

// The range methods replace a zero extent with a small fixed one, so the scaling below can divide
// by them even when the fixes share one position or height.
struct Extremes {
    double lon_lo = 0, lon_hi = 0, lat_lo = 0, lat_hi = 0, h_lo = 0, h_hi = 0;
    double lon_range() const { return lon_hi - lon_lo == 0 ? 0.01 : lon_hi - lon_lo; }
    double lat_range() const { return lat_hi - lat_lo == 0 ? 0.01 : lat_hi - lat_lo; }
    double h_range() const { return h_hi - h_lo == 0 ? 1.0 : h_hi - h_lo; }
};

Extremes extremes(const GpsTable& t, std::int64_t first, std::int64_t last) {
    Extremes e;
    bool any = false;
    for (std::int64_t i = first; i <= last; ++i) {
        const double lon = t.longitude(i), lat = t.latitude(i), h = t.height(i);
        // The first fix seeds both ends; starting from the zero defaults would pull the extremes
        // towards 0, 0.
        if (!any) {
            e = {lon, lon, lat, lat, h, h};
            any = true;
            continue;
        }
        e.lon_lo = std::min(e.lon_lo, lon);
        e.lon_hi = std::max(e.lon_hi, lon);
        e.lat_lo = std::min(e.lat_lo, lat);
        e.lat_hi = std::max(e.lat_hi, lat);
        e.h_lo = std::min(e.h_lo, h);
        e.h_hi = std::max(e.h_hi, h);
    }
    return e;
}

}  // namespace

GpsSceneResult build_gps_scene(const GpsTable& t, std::int32_t window_first, std::int32_t window_last, GpsSceneSlot& s,
                               std::span<double> points, std::span<float> colours) {
    GpsSceneResult out;
    // The table holds 6 values per fix, so a count larger than the array is cut to the fixes
    // really there.
    const std::int64_t n = std::min<std::int64_t>(t.GPS_coords, static_cast<std::int64_t>(t.gps_long_lat_height.size() / 6));
    s.gps_coord_count = 0;
    if (n <= 0) return out;
    const std::int64_t first = std::clamp<std::int64_t>(window_first, 0, n - 1);
    // Clamping against first keeps at least one fix in the range: for 100 fixes, a window of 120
    // to 150 becomes 99 to 99.
    const std::int64_t last = std::clamp<std::int64_t>(window_last, first, n - 1);
    s.gps_first = static_cast<std::int32_t>(first);
    s.gps_last = static_cast<std::int32_t>(last);
    s.gps_current = static_cast<std::int32_t>(std::clamp<std::int64_t>(s.gps_current, first, last));

    const Extremes all = extremes(t, 0, n - 1);
    const Extremes win = extremes(t, first, last);
    out.longitude_min = all.lon_lo;
    out.longitude_max = all.lon_hi;
    out.latitude_min = all.lat_lo;
    out.latitude_max = all.lat_hi;
    // In this mode the window alone sets the scale and fills the scene. Otherwise all fixes set
    // it, and centring only shifts the track further down.
    const bool window_frame = s.gps_separate && s.gps_centralise && !s.gps_full;
    const Extremes& e = window_frame ? win : all;
    s.longitude_min = e.lon_lo;
    s.longitude_max = e.lon_hi;
    s.latitude_min = e.lat_lo;
    s.latitude_max = e.lat_hi;
    s.height_min = e.h_lo;
    s.height_max = e.h_hi;
    // The longer side keeps factor 1; the other is shrunk so both axes share one scale.
    const double lr = e.lon_range(), ar = e.lat_range();
    if (std::abs(lr) >= std::abs(ar)) {
        // With a longitude range of 0.04 and a latitude range of 0.01, gps_lat_fact becomes 0.25
        // and gps_long_fact stays 1.
        out.gps_lat_fact = std::abs(ar / lr);
    } else {
        out.gps_long_fact = std::abs(lr / ar);
    }

    const std::int64_t from = s.gps_full ? 0 : first, to = s.gps_full ? n - 1 : last;
    const std::size_t room = std::min(points.size() / 3, colours.size() / 4);
    // Maps the frame's extremes to -1 and 1 before the aspect factor. Both lambdas read the
    // factors by reference, so they must be used after the factors are set.
    const auto x_of = [&](double lon) { return ((lon - e.lon_lo) / lr * 2.0 - 1.0) * out.gps_long_fact; };
    const auto y_of = [&](double lat) { return ((lat - e.lat_lo) / ar * 2.0 - 1.0) * out.gps_lat_fact; };
    double dx = 0, dy = 0;
    if (s.gps_centralise && !s.gps_separate && !s.gps_full) {
        // Moves the middle of the window's extremes to the origin while keeping the scale of the
        // whole track.
        dx = -(x_of(win.lon_lo) + x_of(win.lon_hi)) / 2.0;
        dy = -(y_of(win.lat_lo) + y_of(win.lat_hi)) / 2.0;
    }
    // Replaces any centring shift, so the current fix lands exactly on the origin. The clamp of
    // gps_current above makes the lookup valid.
    if (s.gps_single_point) {
        dx = -x_of(t.longitude(s.gps_current));
        dy = -y_of(t.latitude(s.gps_current));
    }
    std::size_t k = 0;
    // Stops when either output span is full, so a long track loses its end and k counts the points
    // really written.
    for (std::int64_t i = from; i <= to && k < room; ++i, ++k) {
        points[3 * k] = x_of(t.longitude(i)) + dx;
        points[3 * k + 1] = y_of(t.latitude(i)) + dy;
        // Heights start at the frame's lowest fix, and the vertical scale is a percentage: at 50,
        // a fix halfway up gets z 0.25.
        points[3 * k + 2] = s.gps_flatten ? 0.0 : (t.height(i) - e.h_lo) / e.h_range() * s.gps_vert_scale / 100.0;
        colours[4 * k] = colours[4 * k + 1] = colours[4 * k + 2] = colours[4 * k + 3] = 1.0f;
    }
    s.gps_coord_count = static_cast<std::int32_t>(k);
    return out;
}

void build_gps_shadow(std::span<const double> points, std::int32_t count, std::span<double> shadow) {
    // A negative count becomes 0 before the cast, which would otherwise turn it into a huge
    // unsigned number.
    const std::size_t n = std::min({static_cast<std::size_t>(std::max(count, 0)), points.size() / 3, shadow.size() / 3});
    for (std::size_t k = 0; k < n; ++k) {
        shadow[3 * k] = points[3 * k];
        shadow[3 * k + 1] = points[3 * k + 1];
        shadow[3 * k + 2] = 0.0;
    }
}

void create_environ_colourmap(const GpsTable& t, int plane, std::span<const double> map, double alpha,
                              std::vector<double>& col) {
    const std::int64_t n = t.GPS_coords;
    if (plane < 1 || plane > gps_environ_planes || n <= 0 || map.size() < 3 * 1000) return;
    // One plane more than the environment values, because plane 0 holds the plain colours. Plane
    // starts depend on n, so a changed fix count moves them and earlier colours no longer match
    // their planes.
    const std::size_t need = static_cast<std::size_t>(4 * (gps_environ_planes + 1) * n);
    if (col.size() < need) col.resize(need, 0.0);
    const int p = plane - 1;
    const double lo = t.gps_environ_min_max[static_cast<std::size_t>(2 * p)];
    const double hi = t.gps_environ_min_max[static_cast<std::size_t>(2 * p + 1)];
    for (std::int64_t i = 0; i < n; ++i) {
        // Values are stored from plane 0 but colours from plane 1: for plane 3 and 100 fixes,
        // values 200 to 299 go to colour entries 300 to 399.
        const std::size_t at = static_cast<std::size_t>(p) * static_cast<std::size_t>(n) + static_cast<std::size_t>(i);
        const double v = at < t.gps_environ.size() ? t.gps_environ[at] : 0.0;
        // A plane whose values are all one takes the top of the map.
        const double u = hi - lo == 0 ? 1.0 : std::clamp((v - lo) / (hi - lo), 0.0, 1.0);
        // Scaling by 999 keeps the top value inside the 1000 entries: u 0.5 takes entry 499 and u
        // 1 takes entry 999.
        const int step = std::clamp(static_cast<int>(u * 999.0), 0, 999);
        double* c = col.data() + 4 * (static_cast<std::size_t>(plane) * static_cast<std::size_t>(n) + static_cast<std::size_t>(i));
        c[0] = map[static_cast<std::size_t>(3 * step)];
        c[1] = map[static_cast<std::size_t>(3 * step + 1)];
        c[2] = map[static_cast<std::size_t>(3 * step + 2)];
        c[3] = alpha;
    }
}

void create_elevation_matrix(const ElevationGrid& g, std::int32_t step, std::vector<double>& vertices,
                             std::vector<double>& colours) {
    vertices.clear();
    colours.clear();
    const std::int64_t rows = g.elevation_lat_points, cols = g.elevation_long_points;
    if (!g.elevation_data_loaded || rows < 2 || cols < 2 || static_cast<std::int64_t>(g.elevation_data.size()) < rows * cols)
        return;
    // A step of 0 would keep the loops below from advancing.
    step = std::max(step, 1);
    constexpr double rad = 3.14159265358979323846 / 180.0;
    const double phi_lo = g.elevation_lat_min * rad, phi_hi = g.elevation_lat_max * rad;
    const double cos_mid = std::cos((phi_lo + phi_hi) / 2.0);
    const double lo = g.elevation_data_min_value, hi = g.elevation_data_max_value;
    const auto phi = [&](std::int64_t r) { return phi_lo + (phi_hi - phi_lo) * static_cast<double>(r) / static_cast<double>(rows); };
    const auto x_of = [&](std::int64_t r, std::int64_t c) {
        // The cosine narrows rows farther from the equator relative to the middle latitude. The
        // narrowing is measured from the right edge, x 1, where all rows would meet at c equal to
        // cols.
        return std::cos(phi(r)) * (static_cast<double>(c) / static_cast<double>(cols) - 1.0) / (cos_mid == 0 ? 1.0 : cos_mid) * 2.0 + 1.0;
    };
    const auto y_of = [&](std::int64_t r) { return (static_cast<double>(r) / static_cast<double>(rows) - 1.0) * 2.0 + 1.0; };
    const auto z_of = [&](std::int64_t r, std::int64_t c) {
        const double e = g.elevation_data[static_cast<std::size_t>(r * cols + c)];
        return hi - lo == 0 ? 0.0 : (e - lo) / (hi - lo) * 0.2;
    };
    // Cells are built only when their far corner is on the grid: 10 rows with step 4 give cells
    // from rows 0 and 4, and row 9 is not reached.
    for (std::int64_t r = 0; r + step < rows; r += step)
        for (std::int64_t c = 0; c + step < cols; c += step) {
            const std::int64_t r2 = r + step, c2 = c + step;
            const double v[4][3] = {{x_of(r, c), y_of(r), z_of(r, c)},
                                    {x_of(r, c2), y_of(r), z_of(r, c2)},
                                    {x_of(r2, c2), y_of(r2), z_of(r2, c2)},
                                    {x_of(r2, c), y_of(r2), z_of(r2, c)}};
            // Both triangles share the diagonal from corner 0 to corner 2, so the cell has no gap.
            const int tri[6] = {0, 1, 2, 0, 2, 3};
            const double dy = y_of(r2) - y_of(r), dz = z_of(r2, c) - z_of(r, c);
            const double len = std::sqrt(dy * dy + dz * dz);
            // The angle in radians of the cell's edge along column c, 0 when flat. The clamp keeps
            // rounding from pushing the argument outside the domain of acos.
            const double slope = len == 0 ? 0.0 : std::acos(std::clamp(dy / len, -1.0, 1.0));
            for (int k : tri) {
                const double z = v[k][2];
                vertices.insert(vertices.end(), {v[k][0], v[k][1], z});
                // Height lifts all three channels equally, while slope adds green only, and more
                // so towards the last rows. A flat vertex at the top height 0.2 gets 0.5, 0.7,
                // 0.5.
                colours.insert(colours.end(), {2.5 * z, slope * (0.3 * static_cast<double>(r) / static_cast<double>(rows)) + 2.5 * z + 0.2,
                                               2.5 * z, 1.0});
            }
        }
}

}  // namespace vekt
