#pragma once
// Magnetometer calibration on plain values: hard-iron offsets from the extremes of a range, the
// ellipsoid (soft-iron) fit of a point cloud and its application, the centroid file.
//
// Units: channels hold counts (x4096 = one unit of the sensor's scale). Point clouds are in
// whatever unit the caller gives; the fit works in that unit.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "store/channel_store.h"
#include "store/channel_table.h"

namespace vekt {

// Offset of each axis = (max - min) x 0.5 + min over samples [from, to) of channels first..first+2,
// rounded toward zero. Ranges outside the split are clipped; an empty range gives zeros.
std::array<std::int32_t, 3> extremes_midpoint(const ChannelStore& store, int first, std::int64_t from, std::int64_t to);
// The same over several ranges [from, to) together.
std::array<std::int32_t, 3> extremes_midpoint(const ChannelStore& store, int first,
                                              std::span<const std::pair<std::int64_t, std::int64_t>> ranges);

// Soft-iron correction: p' = W (p - centre) + centre. `valid` only for a complete fit (a
// never-fitted or cleared correction is refused, never divided by).
struct EllipsoidCorrection {
    bool valid = false;
    std::array<double, 3> centre{};
    std::array<double, 9> W{1, 0, 0, 0, 1, 0, 0, 0, 1};  // row-major
    std::array<double, 3> radii{};                       // semi-axes of the fitted ellipsoid
    std::array<double, 9> axes{};                        // unit axis k in entries 3k .. 3k + 2
    double radius = 0;                                   // radius of the corrected sphere
};

// Least-squares fit of a general ellipsoid to at least 9 points (x, y, z each). The corrected
// sphere keeps the geometric mean of the semi-axes as its radius. Returns an invalid correction
// with `error` when the points do not define an ellipsoid.
EllipsoidCorrection fit_ellipsoid(std::span<const std::array<double, 3>> points, std::string& error);

// The correction of an ellipsoid given by its centre, its semi-axes (radii[k] along unit axis k,
// entries 3k .. 3k + 2 of `axes`) and the same radius as a fit gives its sphere (the geometric
// mean of the semi-axes). Invalid unless every value is finite and every semi-axis above 0.
EllipsoidCorrection ellipsoid_from_parameters(const std::array<double, 3>& centre, const std::array<double, 3>& radii,
                                              const std::array<double, 9>& axes);

// The axes of an ellipsoid as the time/date/offsets file keeps them: `direction` is axis 1 (the
// frame's Y, with x >= 0), `angle` (radians) the turn about it that brings axes 0 and 2 into place.
// With a1 = acos(y / sqrt(x^2 + y^2)) (0 for a direction along Z) and a2 = -asin(z / |direction|),
// the rows of Ry(angle) Rx(a2) Rz(a1) are the axes, where Rz(a) maps (x, y) to
// (x cos a - y sin a, x sin a + y cos a), Rx(a) maps (y, z) to (y cos a - z sin a, z cos a + y sin a)
// and Ry(a) maps (x, z) to (x cos a - z sin a, z cos a + x sin a). An axis may change its sign on
// the way: the ellipsoid, and so its correction, stays the same.
struct EllipsoidFrame {
    std::array<double, 3> direction{};
    double angle = 0;
};
EllipsoidFrame ellipsoid_frame(const std::array<double, 9>& axes);
// The axes (unit axis k in entries 3k .. 3k + 2) of a frame; false for a zero or non-finite
// direction or angle.
bool ellipsoid_axes(const EllipsoidFrame& frame, std::array<double, 9>& axes);

std::array<double, 3> apply_ellipsoid(const EllipsoidCorrection& e, const std::array<double, 3>& p);

// Channels 147-149 = the correction of 134-136 (counts, rounded toward zero) and channels 3-5
// take them. Nothing happens for an invalid correction; returns whether it was applied.
bool ellipsoid_correct_split(ChannelStore& store, const EllipsoidCorrection& e);

// Centroid CSV: first field of the first line the count, then one line per centroid with 11
// comma-separated numbers (centroid X, Y, Z and the eight time-and-pressure values).
struct Centroid {
    std::array<double, 3> xyz{};
    std::array<double, 8> time_and_pressure{};
};
inline constexpr std::size_t max_centroids = 100;
// The centroid of samples from..to (inclusive, `to` limited to the split) of the normalised
// magnetometer (73-75): the unit vector of their sum (zeros for a zero sum), with the hour,
// minute, second and pressure (bar, rounded toward zero) of the first and of the last sample.
Centroid centroid_of_range(const ChannelStore& store, std::int64_t from, std::int64_t to);
struct CentroidFile {
    bool ok = false;
    std::string error;
    std::vector<Centroid> centroids;
};
CentroidFile parse_centroid_csv(const std::string& text);
// The centroid file as "Save centroids" writes it: the count and ",", then one line per centroid of
// its 11 numbers (8 significant digits), each followed by ","; lines end with CR LF.
std::string centroid_file_text(const std::vector<Centroid>& centroids);

}  // namespace vekt
