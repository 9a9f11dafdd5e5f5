/*
 * Thins a recording's magnetometer samples to every step-th one, splits the kept points into
 * consecutive runs of sphere_size, and turns those runs into offsets, a hit test and drawable
 * geometry. The step has to be set before the first full_mag_take, and ranges have to arrive in
 * file order because points are only appended. The selection is refilled after the last range,
 * since it depends on the final point count. The later functions read the same FullMagData and
 * limit the sub-sphere index to all_mag_select_flags.
 */
#include "vis/full_mag.h"

#include <algorithm>
#include <cmath>

namespace vekt {

std::int64_t FullMagData::sub_spheres() const {
    // A size of zero, as before a load, would divide by zero below.
    if (sphere_size <= 0) return 0;
    // Rounds up so that a partly filled last sub-sphere counts: 2500 points of size 1000 make 3,
    // the last holding 500.
    return (points() + sphere_size - 1) / sphere_size;
}

std::int64_t full_mag_step(std::int64_t total, std::int64_t size, std::int64_t requested) {
    std::int64_t step = std::max<std::int64_t>(requested, 1);
    if (total <= 0 || size <= 0) return step;
    // Points taken with step k: ceil(total / k); they must fit into 1000 sub-spheres of `size`.
    const std::int64_t room = all_mag_select_flags * size;
    // Rounded up, or the points could overflow the flags. With 5,000,000 samples and size 1000,
    // room is 1,000,000 and least is 5, so a requested step of 2 becomes 5.
    const std::int64_t least = (total + room - 1) / room;
    return std::max(step, least);
}

void full_mag_take(FullMagData& d, std::int64_t first, std::span<const std::int32_t> x, std::span<const std::int32_t> y,
                   std::span<const std::int32_t> z) {
    // The shortest channel sets the length, so no index runs past any of the three.
    const std::int64_t n = static_cast<std::int64_t>(std::min({x.size(), y.size(), z.size()}));
    const std::int64_t step = std::max<std::int64_t>(d.step, 1);
    // Without a sphere size the room is 0 and nothing is taken.
    const std::int64_t room = d.sphere_size > 0 ? all_mag_select_flags * d.sphere_size : 0;
    // The first sample of the range whose whole-file number is a multiple of the step.
    std::int64_t i = first % step == 0 ? 0 : step - first % step;
    for (; i < n && d.points() < room; i += step) {
        const auto k = static_cast<std::size_t>(i);
        d.all_mag_array.push_back(static_cast<float>(x[k] / 4096.0));
        d.all_mag_array.push_back(static_cast<float>(y[k] / 4096.0));
        d.all_mag_array.push_back(static_cast<float>(z[k] / 4096.0));
    }
}

void full_mag_refill_selection(FullMagData& d) {
    d.all_mag_loaded_select.assign(static_cast<std::size_t>(all_mag_select_flags), 0);
    const std::int64_t count = std::min(d.sub_spheres(), all_mag_select_flags);
    if (count <= 0) return;
    const std::vector<std::uint8_t> chosen = default_sub_sphere_selection(count, d.points(), d.sphere_size);
    // Writes as many flags as chosen holds, so that must not exceed all_mag_select_flags; count is
    // capped before the call for this reason.
    std::copy(chosen.begin(), chosen.end(), d.all_mag_loaded_select.begin());
}

std::int64_t full_mag_sub_sphere_sample(const FullMagData& d, std::int64_t k) {
    const std::int64_t from = k * d.sphere_size, to = std::min(d.points(), from + d.sphere_size);
    // Takes the middle of the points really present, then multiplies by the step to get back to
    // file samples. With 2500 points, size 1000, step 5 and k 2, the middle point is 2250 and the
    // sample 11250.
    return (from + (to - from) / 2) * std::max<std::int64_t>(d.step, 1);
}

std::vector<SubSphereOffset> full_mag_offsets(const FullMagData& d, const Vec3& offsets, std::string& message) {
    std::vector<SubSphereOffset> out;
    message.clear();
    std::string failed;
    const std::int64_t count = std::min(d.sub_spheres(), all_mag_select_flags);
    std::vector<Vec3> cloud;
    for (std::int64_t k = 0; k < count; ++k) {
        // The flag vector may be shorter than the count, as before the first refill; a missing
        // flag means not chosen.
        if (static_cast<std::size_t>(k) >= d.all_mag_loaded_select.size() || d.all_mag_loaded_select[static_cast<std::size_t>(k)] == 0)
            continue;
        const std::int64_t from = k * d.sphere_size, to = std::min(d.points(), from + d.sphere_size);
        cloud.clear();
        for (std::int64_t p = from; p < to; ++p) {
            const auto a = static_cast<std::size_t>(3 * p);
            cloud.push_back({d.all_mag_array[a], d.all_mag_array[a + 1], d.all_mag_array[a + 2]});
        }
        const SphereFit s = fit_sphere(cloud);
        if (!s.ok) {
            failed += (failed.empty() ? "" : ", ") + std::to_string(k + 1);
            continue;
        }
        out.push_back({full_mag_sub_sphere_sample(d, k),
                       {offsets[0] - s.centre[0], offsets[1] - s.centre[1], offsets[2] - s.centre[2]}});
    }
    if (!failed.empty()) message = "No sphere could be fitted to the magnetometer sub-spheres " + failed + ": they are left out";
    return out;
}

double full_mag_position(double spacing, double angle, std::int64_t k) { return -spacing * (static_cast<double>(k) + angle); }

std::int64_t full_mag_sub_sphere_at(const FullMagData& d, double spacing, double angle, double x, double y) {
    const std::int64_t count = std::min(d.sub_spheres(), all_mag_select_flags);
    if (count <= 0 || spacing <= 0) return -1;
    const double fx = x / full_mag_scale, fy = y / full_mag_scale;
    // The absolute value lets a column reach as far below the centre as above it.
    if (std::abs(fy) > full_mag_indicator_high) return -1;
    const auto k = static_cast<std::int64_t>(std::lround(-fx / spacing - angle));
    if (k < 0 || k >= count) return -1;
    return std::abs(fx - full_mag_position(spacing, angle, k)) <= spacing / 2 ? k : -1;
}

void build_full_mag_scene(const FullMagData& d, double spacing, double angle, const Vec3& offsets,
                          std::span<const Vec3> synth, FullMagScene& out) {
    // Cleared before the early return, so a scene without data does not keep the previous row.
    out.points.clear();
    out.colours.clear();
    out.lines.clear();
    out.line_colours.clear();
    out.status.clear();
    const std::int64_t count = std::min(d.sub_spheres(), all_mag_select_flags);
    if (!d.defined_total_mag_dr_data || count <= 0) {
        out.status = "No magnetometer data of the whole file: press \"Full mag\" to load it";
        return;
    }
    const auto put = [&out](double x, double y, double z, const float* rgba) {
        out.points.insert(out.points.end(), {x * full_mag_scale, y * full_mag_scale, z * full_mag_scale});
        out.colours.insert(out.colours.end(), rgba, rgba + 4);
    };
    const auto line = [&out](double x, double y0, double y1, const float* rgba) {
        out.lines.insert(out.lines.end(), {x * full_mag_scale, y0 * full_mag_scale, 0.0, x * full_mag_scale,
                                            y1 * full_mag_scale, 0.0});
        for (int e = 0; e < 2; ++e) out.line_colours.insert(out.line_colours.end(), rgba, rgba + 4);
    };
    for (std::int64_t k = 0; k < count; ++k) {
        const bool chosen = static_cast<std::size_t>(k) < d.all_mag_loaded_select.size() &&
                            d.all_mag_loaded_select[static_cast<std::size_t>(k)] != 0;
        const double cx = full_mag_position(spacing, angle, k);
        const std::int64_t from = k * d.sphere_size, to = std::min(d.points(), from + d.sphere_size);
        // Rounded up to stay within the drawing limit: 4000 points give stride 3 and 1334 drawn
        // points.
        const std::int64_t stride = std::max<std::int64_t>(1, (to - from + full_mag_points_drawn - 1) / full_mag_points_drawn);
        for (std::int64_t p = from; p < to; p += stride) {
            const auto a = static_cast<std::size_t>(3 * p);
            put(cx + d.all_mag_array[a] - offsets[0], d.all_mag_array[a + 1] - offsets[1], d.all_mag_array[a + 2] - offsets[2],
                chosen ? full_mag_chosen_rgba : full_mag_other_rgba);
        }
        if (chosen)
            for (const Vec3& s : synth) put(cx + s[0], s[1], s[2], full_mag_synth_rgba);
        const float* mark = chosen ? full_mag_selected_rgba : full_mag_unselected_rgba;
        // The gap shrinks with the spacing, so the marks of neighbouring sub-spheres stay apart
        // when the row is tight.
        const double w = std::min(0.1, spacing / 8);
        line(cx - w, full_mag_indicator_low, full_mag_indicator_high, mark);
        line(cx + w, full_mag_indicator_low, full_mag_indicator_high, mark);
    }
}

}  // namespace vekt
