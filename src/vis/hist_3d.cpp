// The 3D histogram's counting and drawing.
#include "vis/hist_3d.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "vis/hist_1d2d.h"

namespace vekt {

// The clamp runs in 64 bits before the narrowing cast, so an oversized request becomes
// hist3d_bins_max instead of wrapping; 0 and negative values become 1.
int clamp_hist3d_bins(std::int64_t bins) { return static_cast<int>(std::clamp<std::int64_t>(bins, 1, hist3d_bins_max)); }

// The scale is bins - 1, so the maximum plus its half-bin shift still floors to the last index.
// With limits 0 to 8, 4 bins and half_bin 1, v = 8 gives 9 / 8 x 3 = 3.375, index 3, and v = 2
// gives 1.125, index 1. Values slightly outside the limits also get an index (v = -0.5 gives 0),
// so a caller that needs strict limits must test them itself.
int hist3d_axis_index(double v, double min, double max, double half_bin, int bins) {
    const double range = max - min;
    if (!(range > 0) || !std::isfinite(range) || bins < 1) return -1;
    const double k = std::floor((v + half_bin - min) / range * (bins - 1));
    // Written as a negation so that a NaN, which fails every comparison, is rejected along with
    // negative indices.
    if (!(k >= 0) || k > bins - 1) return -1;
    return static_cast<int>(k);
}

// Works in two passes because the bin widths depend on the limits: the first finds the automatic
// limits, the second counts. The automatic limits are filled in even when the user ranges are
// locked.
Hist3dGrid bin_hist3d(const Hist3dInputs& in) {
    Hist3dGrid g;
    const int n = clamp_hist3d_bins(in.bins);
    g.bins = n;
    const std::size_t cells = static_cast<std::size_t>(n) * static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
    g.counts.assign(cells, 0);
    // The shortest of the three spans sets the sample count, so no axis is read past its end.
    const std::size_t samples = std::min({in.x.size(), in.y.size(), in.z.size()});
    const std::span<const double> axis[3] = {in.x, in.y, in.z};
    // An empty mask keeps every sample, but a mask shorter than the data drops the samples beyond
    // its end.
    const auto kept = [&](std::size_t i) { return in.accept.empty() || (i < in.accept.size() && in.accept[i] != 0); };
    const auto usable = [&](std::size_t i) {
        return std::isfinite(in.x[i]) && std::isfinite(in.y[i]) && std::isfinite(in.z[i]);
    };

    // Automatic limits over the samples whose three values are numbers.
    bool seen = false;
    for (std::size_t i = 0; i < samples; ++i) {
        if (!kept(i)) continue;
        if (!usable(i)) {
            ++g.non_finite;
            continue;
        }
        for (std::size_t a = 0; a < 3; ++a) {
            const double v = axis[a][i];
            double& lo = g.auto_limits[2 * a];
            double& hi = g.auto_limits[2 * a + 1];
            // The first usable sample seeds both ends; otherwise the initial zeros would stay in
            // the limits of data that never reaches 0.
            if (!seen) lo = hi = v;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        seen = true;
    }
    // With no usable sample the automatic limits stay 0 to 0, which the loop below turns into
    // empty_range.
    g.limits = in.lock_ranges ? in.user_limits : g.auto_limits;
    for (std::size_t a = 0; a < 3; ++a) {
        const double range = g.limits[2 * a + 1] - g.limits[2 * a];
        g.half_bin[a] = range / n * 0.5;
        // An empty (or reversed) range on any axis: no cell can be told apart, so nothing counts.
        if (!(range > 0) || !std::isfinite(range)) g.empty_range = true;
    }
    if (!g.empty_range) {
        const auto& L = g.limits;
        for (std::size_t i = 0; i < samples; ++i) {
            if (!kept(i) || !usable(i)) continue;
            const double x = in.x[i], y = in.y[i], z = in.z[i];
            // hist3d_axis_index tolerates values a little outside the limits, so locked ranges are
            // enforced here, ends included.
            if (in.lock_ranges && !(x >= L[0] && x <= L[1] && y >= L[2] && y <= L[3] && z >= L[4] && z <= L[5])) continue;
            const int ix = hist3d_axis_index(x, L[0], L[1], g.half_bin[0], n);
            const int iy = hist3d_axis_index(y, L[2], L[3], g.half_bin[1], n);
            const int iz = hist3d_axis_index(z, L[4], L[5], g.half_bin[2], n);
            if (ix < 0 || iy < 0 || iz < 0) continue;
            // x varies fastest, then y, then z: with n = 25, cell (1, 2, 3) is at (3 x 25 + 2) x
            // 25 + 1 = 1926.
            ++g.counts[(static_cast<std::size_t>(iz) * n + static_cast<std::size_t>(iy)) * n + static_cast<std::size_t>(ix)];
            ++g.total;
        }
    }
    // The bin count is at least 1, so counts is never empty and both iterators can be
    // dereferenced.
    const auto [mn, mx] = std::minmax_element(g.counts.begin(), g.counts.end());
    g.min_count = *mn;
    g.max_count = *mx;
    return g;
}

// The output is cleared before the early returns, so a grid with nothing to draw leaves an empty
// mesh and not the previous one.
void build_hist3d_mesh(const Hist3dGrid& g, Hist3dMesh& out) {
    out.vertices.clear();
    out.colours.clear();
    const int n = g.bins;
    if (n < 1 || g.max_count <= 0) return;
    const std::size_t cells = static_cast<std::size_t>(n) * static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
    if (g.counts.size() < cells) return;
    const double w = 2.0 / n;
    // The six faces of a unit cube about the origin, each as two triangles of corner signs.
    static constexpr int faces[6][4][3] = {
        {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}}, {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},
        {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}}, {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}},
        {{-1, -1, -1}, {-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}}, {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}},
    };
    // Splits each four-corner face into two triangles that share the diagonal from corner 0 to
    // corner 2.
    static constexpr int order[6] = {0, 1, 2, 0, 2, 3};
    for (std::size_t c = 0; c < cells; ++c) {
        const std::int32_t count = g.counts[c];
        if (count <= 0) continue;
        const double share = static_cast<double>(count) / g.max_count;
        // Half the box's edge: a cell with 1/8 of the largest count gets half the cell's width,
        // hence 1/8 of the volume.
        const double half = 0.5 * w * std::cbrt(share);
        // Undoes the index formula of bin_hist3d: with n = 25, 1926 gives ix = 1, iy = 77 % 25 = 2
        // and iz = 3.
        const int ix = static_cast<int>(c % n), iy = static_cast<int>(c / n % n), iz = static_cast<int>(c / n / n);
        const double cx = -1 + (ix + 0.5) * w, cy = -1 + (iy + 0.5) * w, cz = -1 + (iz + 0.5) * w;
        double rgba[4];
        hist_rainbow(share, rgba);
        for (int f = 0; f < 6; ++f) {
            // Side faces a little darker, so that a box reads as a box.
            const double shade = f < 2 ? 1.0 : f < 4 ? 0.85 : 0.7;
            for (const int k : order) {
                const int* s = faces[f][k];
                out.vertices.insert(out.vertices.end(), {cx + s[0] * half, cy + s[1] * half, cz + s[2] * half});
                out.colours.insert(out.colours.end(), {rgba[0] * shade, rgba[1] * shade, rgba[2] * shade, rgba[3]});
            }
        }
    }
}

}  // namespace vekt
