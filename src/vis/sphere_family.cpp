// The sphere family's tiling, patch sums and points.
#include "vis/sphere_family.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "vis/hist_1d2d.h"

namespace vekt {

namespace {
constexpr double pi = std::numbers::pi;
}

// Clamping in 64 bits before the cast keeps a huge value from wrapping when narrowed.
int clamp_dubai_resolution(std::int64_t r) {
    return static_cast<int>(std::clamp<std::int64_t>(r, dubai_resolution_min, dubai_resolution_max));
}

// Lays rings of patch centres around the x axis, 2 pi / R apart, each with about R x sin(phi)
// patches. For R = 20 there are ten rings before the patch limit is applied, the first with 3
// patches and the second with 9. The value `cap` serves as the sine of a patch's angular radius,
// hence the square root for its cosine.
SphereTiling make_sphere_tiling(int resolution) {
    SphereTiling t;
    const int R = clamp_dubai_resolution(resolution);
    t.resolution = R;
    const double cap = 2 * pi / R;
    t.cos_cap = std::sqrt(1 - cap * cap);
    for (int k = 0;; ++k) {
        const double phi = pi / R + k * cap;
        if (!(phi < 3.14159)) break;
        const int m = static_cast<int>(R * std::sin(phi));
        if (m < 1) continue;
        // Only whole rings are added: the first one that would pass the limit ends the tiling.
        if (t.patches() + m > dubai_patches_max) break;
        t.ring_phi.push_back(phi);
        // The patch count so far is this ring's first patch number, so it is taken before the
        // ring's centres go in.
        t.ring_first.push_back(t.patches());
        t.ring_count.push_back(m);
        const double step = 2 * pi / m;
        for (int j = 0; j < m; ++j) {
            // phi runs from the -x pole and lambda from +y towards +z. sphere_patch_of inverts
            // exactly this, so the two must change together.
            const double lambda = j * step;
            t.centres.insert(t.centres.end(), {-std::cos(phi), std::cos(lambda) * std::sin(phi), std::sin(lambda) * std::sin(phi)});
        }
    }
    return t;
}

// Returns the lowest-numbered patch whose cap holds the direction, since caps overlap. The result
// is -1 for a zero or non-finite vector, or when no cap holds it.
int sphere_patch_of(const SphereTiling& t, double x, double y, double z) {
    const double len = std::sqrt(x * x + y * y + z * z);
    if (!(len > 0) || !std::isfinite(len)) return -1;
    x /= len, y /= len, z /= len;
    const auto inside = [&](int p) {
        // Both vectors have unit length, so their dot product is the cosine of the angle between
        // them, and a larger cosine means closer to the centre.
        const double* c = &t.centres[static_cast<std::size_t>(p) * 3];
        return c[0] * x + c[1] * y + c[2] * z > t.cos_cap;
    };
    // Only rings within the cap's angle (plus a margin for rounding) can hold the direction; the
    // rings are visited in order, so the first ring that holds it gives the lowest patch number.
    const double theta = std::acos(std::clamp(-x, -1.0, 1.0));
    // This is the cap angle that belongs to cos_cap. The margin can only let in an extra ring,
    // which the test on each patch then settles.
    const double reach = std::asin(std::min(2 * pi / t.resolution, 1.0)) + 1e-6;
    double lambda = std::atan2(z, y);
    if (lambda < 0) lambda += 2 * pi;
    for (int k = 0; k < t.rings(); ++k) {
        if (std::abs(t.ring_phi[static_cast<std::size_t>(k)] - theta) > reach) continue;
        const int first = t.ring_first[static_cast<std::size_t>(k)], m = t.ring_count[static_cast<std::size_t>(k)];
        int best = -1;
        if (m <= 24) {
            for (int j = 0; j < m && best < 0; ++j)
                if (inside(first + j)) best = first + j;
        } else {
            // On a ring of many patches the cap reaches fewer than four azimuth steps to either side.
            const int j0 = static_cast<int>(std::lround(lambda / (2 * pi / m)));
            // The double remainder wraps negative steps: with m = 30 and j0 = 1, d = -4 gives 27.
            // The numbers then run 27, 28, 29, 0, 1 and on, so the lowest hit has to be kept
            // rather than the first.
            for (int d = -4; d <= 4; ++d) {
                const int j = ((j0 + d) % m + m) % m;
                if (inside(first + j) && (best < 0 || first + j < best)) best = first + j;
            }
        }
        if (best >= 0) return best;
    }
    return -1;
}

std::vector<std::int32_t> assign_sphere_patches(const SphereTiling& t, std::span<const double> xyz) {
    std::vector<std::int32_t> out(xyz.size() / 3, -1);
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = sphere_patch_of(t, xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]);
    return out;
}

// Plane 0 counts the samples of each patch and plane k + 1 sums quantity k, stored plane after
// plane with P entries each. Adding is done in doubles, and the scaled results are stored as
// floats.
DubaiSums accumulate_dubai(int patches, std::span<const std::int32_t> patch_of,
                           const std::array<std::span<const double>, dubai_planes - 1>& quantities,
                           std::span<const std::uint8_t> use) {
    DubaiSums s;
    s.patches = std::max(patches, 0);
    const auto P = static_cast<std::size_t>(s.patches);
    s.sums.assign(P * dubai_planes, 0.f);
    s.log.assign(P, 0.f);
    s.occupied.assign(P, 0);
    if (P == 0) return s;
    std::vector<double> sums(P * dubai_planes, 0.0);
    for (std::size_t i = 0; i < patch_of.size(); ++i) {
        const std::int32_t c = patch_of[i];
        if (c < 0 || static_cast<std::size_t>(c) >= P) continue;
        // An empty `use` admits every sample, while a shorter one leaves out the samples past its
        // end.
        if (!use.empty() && (i >= use.size() || use[i] == 0)) continue;
        sums[static_cast<std::size_t>(c)] += 1;
        for (std::size_t k = 0; k + 1 < dubai_planes; ++k) {
            const std::span<const double> q = quantities[k];
            // A missing or non-finite quantity adds nothing to its plane, yet the sample still
            // counts in plane 0.
            if (i < q.size() && std::isfinite(q[i])) sums[(k + 1) * P + static_cast<std::size_t>(c)] += q[i];
        }
        ++s.counted;
    }
    // Each plane is stretched to 0 .. 1 over all patches, empty ones included: counts 0, 2 and 8
    // become 0, 0.25 and 1. A plane of equal values has no span and stays unscaled.
    for (std::size_t k = 0; k < dubai_planes; ++k) {
        const double* plane = &sums[k * P];
        const auto [mn, mx] = std::minmax_element(plane, plane + P);
        s.min[k] = *mn;
        s.max[k] = *mx;
        const double span = *mx - *mn;
        for (std::size_t p = 0; p < P; ++p)
            s.sums[k * P + p] = static_cast<float>(span > 0 ? (plane[p] - *mn) / span : plane[p]);
    }
    double lo = 0, hi = 0;
    bool any = false;
    // The log scale spans occupied patches only, as an empty one has no logarithm. Counts 1, 10
    // and 100 become 0, 0.5 and 1; equal counts all become 0.
    for (std::size_t p = 0; p < P; ++p) {
        if (sums[p] <= 0) continue;
        s.occupied[p] = 1;
        const double l = std::log(sums[p]);
        lo = any ? std::min(lo, l) : l;
        hi = any ? std::max(hi, l) : l;
        any = true;
    }
    s.building_log_base = lo;
    for (std::size_t p = 0; p < P; ++p)
        if (s.occupied[p] != 0) s.log[p] = static_cast<float>(hi > lo ? (std::log(sums[p]) - lo) / (hi - lo) : 0.0);
    return s;
}

// Draws each occupied patch as a flat square facing outwards, its distance from the centre and its
// colour both set by the height h. `s` should come from the same tiling as `t`, because patch
// numbers link the two.
void build_dubai_mesh(const SphereTiling& t, const DubaiSums& s, int height_plane, bool log_heights, SphereMesh& out) {
    out.vertices.clear();
    out.colours.clear();
    const int P = std::min(t.patches(), s.patches);
    if (P <= 0 || t.resolution <= 0) return;
    const auto plane = static_cast<std::size_t>(std::clamp(height_plane, 0, dubai_planes - 1));
    const double half_side = pi / t.resolution;
    for (int p = 0; p < P; ++p) {
        const auto up = static_cast<std::size_t>(p);
        if (s.occupied[up] == 0) continue;
        // The planes are spaced by s.patches, not by P, which can be smaller. The clamp catches
        // planes that were left unscaled.
        const double h = std::clamp(static_cast<double>(log_heights ? s.log[up] : s.sums[plane * static_cast<std::size_t>(s.patches) + up]), 0.0, 1.0);
        const double* c = &t.centres[up * 3];
        // Two directions across the patch, at right angles to its centre.
        const double a[3] = {std::abs(c[0]) < 0.9 ? 1.0 : 0.0, std::abs(c[0]) < 0.9 ? 0.0 : 1.0, 0.0};
        // The helper axis is x, or y when the centre lies near the x axis, where the cross product
        // would shrink towards zero and could not be normalised.
        double u[3] = {c[1] * a[2] - c[2] * a[1], c[2] * a[0] - c[0] * a[2], c[0] * a[1] - c[1] * a[0]};
        const double ul = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
        for (double& e : u) e /= ul;
        const double w[3] = {c[1] * u[2] - c[2] * u[1], c[2] * u[0] - c[0] * u[2], c[0] * u[1] - c[1] * u[0]};
        // The side grows with the radius, so a tile keeps its angular size: h = 0.5 gives r = 0.7,
        // and with R = 20 a half side of about 0.11.
        const double r = 0.5 + 0.4 * h, side = r * half_side;
        double rgba[4];
        hist_rainbow(h, rgba);
        static constexpr int corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
        for (const auto& k : corners)
            for (int e = 0; e < 3; ++e) out.vertices.push_back(r * c[e] + side * (k[0] * u[e] + k[1] * w[e]));
        for (int k = 0; k < 6; ++k) out.colours.insert(out.colours.end(), rgba, rgba + 4);
    }
}

// Pushes the point's direction out from the unit sphere in proportion to h: h = 15 in 10 .. 20
// with 50 percent gives a factor of 1.25. Without a usable range the factor is 1, and a vector
// without direction gives the origin.
std::array<double, 3> ball_point(double x, double y, double z, double h, double hmin, double hmax, double adjust_percent) {
    const double len = std::sqrt(x * x + y * y + z * z);
    if (!(len > 0) || !std::isfinite(len)) return {0, 0, 0};
    const double range = hmax - hmin;
    double f = range > 0 && std::isfinite(range) ? 1 + (h - hmin) * (adjust_percent / 100) / range : 1.0;
    if (!std::isfinite(f)) f = 1.0;
    return {x / len * f, y / len * f, z / len * f};
}

// The radius scales x and z only, while y stays half the sine of the pitch. Heading 90, pitch 0
// and radius 1 give about (0, 0, 0.5).
std::array<double, 3> osphere_point(double heading_deg, double pitch_deg, double radius) {
    const double p = pitch_deg * pi / 180, h = heading_deg * pi / 180;
    // (1, 0, 0) about z by the pitch, then about y by the heading.
    const double x1 = std::cos(p), y1 = std::sin(p);
    double x2 = x1 * std::cos(h), z2 = x1 * std::sin(h);
    x2 *= radius, z2 *= radius;
    return {x2 * 0.5, y1 * 0.5, z2 * 0.5};
}

// The shorter way round, without sign, in 0 .. 180: from 350 to 10 the difference of 340 becomes
// 20.
double heading_change_deg(double from_deg, double to_deg) {
    double d = std::fmod(std::abs(to_deg - from_deg), 360.0);
    if (d > 180) d = 360 - d;
    return d;
}

}  // namespace vekt
