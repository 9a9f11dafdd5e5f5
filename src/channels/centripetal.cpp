/*
 * Turns a range of smoothed acceleration sums into a path of points around the origin, in one pass
 * that carries the angle, the previous point and the running sums from sample to sample. Each
 * sample feeds the scene spans, which are scaled and limited by their room, and the unscaled
 * values kept for export. Length, peak and turn-rate figures are gathered on the way and finished
 * after the loop.
 */
#include "channels/centripetal.h"

#include <algorithm>
#include <cmath>

namespace vekt {

void build_centripetal_track(const CentripetalInputs& in, CentripetalTrack& out, std::span<double> points,
                             std::span<float> colours) {
    const std::int64_t size = static_cast<std::int64_t>(std::min(in.vesba_sm.size(), in.roll_sm.size()));
    const std::int64_t start = std::clamp<std::int64_t>(in.start, 0, size);
    // Clamping the end against the already clamped start makes a reversed or outlying range empty,
    // so n is never negative.
    const std::int64_t end = std::clamp<std::int64_t>(in.end, start, size);
    const std::int64_t n = end - start;
    const double v = in.velocity, f = in.frequency > 0 ? in.frequency : 40.0, scale = in.scale;
    const std::size_t point_room = std::min(points.size() / 3, colours.size() / 4);

    out.event_start = start;
    out.point_count = static_cast<std::int32_t>(n);
    out.centripetal_values.assign(2, 0.0f);
    out.centripetal_values[0] = static_cast<float>(v * v);
    out.centripetal_values[1] = static_cast<float>(f);
    out.centripetal_values.reserve(static_cast<std::size_t>(2 + 5 * n));
    out.centripetal_indices.assign(1, static_cast<std::int32_t>(n));

    const auto put = [&](std::size_t k, double x, double y, float grey) {
        if (k >= point_room) return;
        points[3 * k] = x;
        points[3 * k + 1] = y;
        points[3 * k + 2] = 0.0;
        colours[4 * k] = colours[4 * k + 1] = colours[4 * k + 2] = grey;
        colours[4 * k + 3] = 1.0f;
    };
    put(0, 0.0, 0.0, 0.5f);

    double theta = -3.1415927;
    double px = 0, py = 0;  // previous point, unscaled
    bool have_previous = false;
    double length = 0, best_a = -INFINITY;
    std::int64_t best_k = 0;
    double sum_w = 0, sum_w2 = 0, max_w = 0;
    std::int64_t turns = 0;
    for (std::int64_t k = 0; k < n; ++k) {
        const std::int64_t i = start + k;
        const double a = in.vesba_sm[static_cast<std::size_t>(i)] / 4096.0;
        const double roll = in.roll_sm[static_cast<std::size_t>(i)] / 500.0;
        // With v = 2.5, f = 40 and a = 1.5, r is 6.25 / 0.5 = 12.5 and the step 2.5 / 500 = 0.005
        // rad, or 0.2 rad/s. Below 1 g r is negative, which reverses the turn and puts the point
        // on the opposite side of the origin.
        double r = v * v / (a - 1.0);
        double x = px, y = py;
        if (std::isfinite(r) && r != 0.0) {
            const double step = v / (r * f);  // radians turned in this sample
            theta -= step;
            x = std::cos(theta) * r;
            y = std::sin(theta) * r;
            const double w = std::abs(step) * f;  // radians per second
            sum_w += w;
            sum_w2 += w * w;
            max_w = std::max(max_w, w);
            ++turns;
        } else {
            r = 0.0;
        }
        // The first sample adds no length, since px and py do not hold a track point yet.
        if (have_previous) length += std::hypot(x - px, y - py);
        have_previous = true;
        px = x;
        py = y;
        put(static_cast<std::size_t>(k + 1), x * scale, y * scale, (k % 2 == 0) ? 0.5f : 0.3f);
        out.centripetal_values.insert(out.centripetal_values.end(),
                                      {static_cast<float>(x), static_cast<float>(y), static_cast<float>(r),
                                       static_cast<float>(roll), static_cast<float>(a)});
        // The strict comparison keeps the earliest of equal peaks.
        if (a > best_a) {
            best_a = a;
            best_k = k;
            out.length_to_max = length;
        }
    }
    out.total_length = length;
    out.seconds_to_max = n > 0 ? static_cast<double>(best_k) / f : 0.0;
    out.duration = static_cast<double>(n) / f;
    out.mean_angular = turns > 0 ? sum_w / static_cast<double>(turns) : 0.0;
    const double var = turns > 1 ? (sum_w2 - sum_w * sum_w / static_cast<double>(turns)) / static_cast<double>(turns - 1) : 0.0;
    // Rounding in the running sums can leave a tiny negative variance, which would make the root
    // NaN.
    out.sd_angular = std::sqrt(std::max(0.0, var));
    out.max_angular = max_w;
}

}  // namespace vekt
