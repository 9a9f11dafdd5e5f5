/*
 * Maps a track and the fixes laid over it into scene coordinates and colours them. The extremes of
 * both give the box, the box gives the shrink factors and the centre, and only then are points
 * written through the box's own scene functions. That order matters, since those functions read
 * the fields set so far. The returned box lets a caller place further positions exactly as the
 * points were placed.
 */
#include "vis/track_scene.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "input/gps_fixes.h"

namespace vekt {

namespace {

// Starts inverted, so the first value sets both ends. The running end is the first argument of min
// and max, which makes a NaN compare false and leave the range as it was.
struct Range {
    double lo = std::numeric_limits<double>::infinity(), hi = -std::numeric_limits<double>::infinity();
    void add(double v) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    bool empty() const { return !(lo <= hi); }
    double mid() const { return (lo + hi) / 2; }
};

// -1 .. 1 across [lo, hi]; a range of one value maps to 0.
double unit_of(double v, double lo, double hi) { return hi > lo ? (v - lo) / (hi - lo) * 2.0 - 1.0 : 0.0; }

}  // namespace

// Positions outside the extremes are not clamped: with longitudes 10 to 20, x_ratio 1 and no
// centring, 25 maps to 2.
double DrSceneBox::scene_x(double longitude) const { return unit_of(longitude, longitude_min, longitude_max) * x_ratio - centre_x; }
double DrSceneBox::scene_y(double latitude) const { return unit_of(latitude, latitude_min, latitude_max) * y_ratio - centre_y; }
double DrSceneBox::scene_z(double height) const { return flat ? 0.0 : unit_of(height, height_min, height_max) * vertical_scale; }

int dr_colour_channel(int colour_by_alt) {
    switch (colour_by_alt) {
        case 1: return 111;
        case 2: return 66;
        case 3: return 162;
        default: return 0;
    }
}

DrSceneBox build_dr_scene(const DrSceneInputs& in, std::span<double> points, std::span<float> colours,
                          std::span<double> overlay_points, std::span<float> overlay_colours) {
    DrSceneBox box;
    // Without a track the spans stay untouched, even if there are overlay fixes.
    if (in.track == nullptr) return box;
    const DrTrack& t = *in.track;
    // The longitudes set the count; latitudes and heights are read with the same index, so they
    // must be at least as long.
    const std::size_t n = t.longitude.size();
    Range lon, lat, h;
    for (std::size_t i = 0; i < n; ++i) {
        lon.add(t.longitude[i]);
        lat.add(t.latitude[i]);
        h.add(t.height[i]);
    }
    // Kept before the fixes widen the ranges, because centring goes by the track alone.
    const Range track_lon = lon, track_lat = lat;
    const std::size_t fixes = in.overlay.size() / 2;
    for (std::size_t k = 0; k < fixes; ++k) {
        lon.add(in.overlay[2 * k]);
        lat.add(in.overlay[2 * k + 1]);
    }
    if (lon.empty()) return box;
    const auto& f = in.fixed_box;
    // The sum is a short test of all four edges: one NaN or infinity makes it non-finite.
    if (in.use_fixed_box && std::isfinite(f[0] + f[1] + f[2] + f[3]) && f[1] > f[0] && f[3] > f[2]) {
        lon.lo = f[0];
        lon.hi = f[1];
        lat.lo = f[2];
        lat.hi = f[3];
        box.fixed = true;
    }
    box.longitude_min = lon.lo;
    box.longitude_max = lon.hi;
    box.latitude_min = lat.lo;
    box.latitude_max = lat.hi;
    box.height_min = h.empty() ? 0 : h.lo;
    box.height_max = h.empty() ? 0 : h.hi;
    // The edges in metres: across at the middle latitude, up at the western edge. The shorter
    // side is shrunk so that a metre is as long in x as in y.
    box.width_m = long_lat_to_distance(lon.lo, lat.mid(), lon.hi, lat.mid());
    box.height_m = long_lat_to_distance(lon.lo, lat.lo, lon.lo, lat.hi);
    // For 200 m across and 100 m up, y_ratio is 0.5 and y runs from -0.5 to 0.5 while x keeps -1
    // to 1.
    if (box.width_m > box.height_m && box.width_m > 0) box.y_ratio = box.height_m / box.width_m;
    else if (box.height_m > box.width_m && box.height_m > 0) box.x_ratio = box.width_m / box.height_m;
    box.flat = in.flat || h.empty();
    box.vertical_scale = in.vertical_scale;
    // The centre is still 0 while these lines call scene_x and scene_y, so they get uncentred
    // coordinates.
    if (in.centralise) {
        // Heights are mapped about 0 already; only the plane moves.
        box.centre_x = (box.scene_x(track_lon.lo) + box.scene_x(track_lon.hi)) / 2;
        box.centre_y = (box.scene_y(track_lat.lo) + box.scene_y(track_lat.hi)) / 2;
    }

    const std::size_t room = std::min(points.size() / 3, colours.size() / 4);
    // Colour values: the channel at each point's sample, scaled over the points.
    const bool by_channel = in.colour_source >= 1 && in.colour_source <= 3 && !in.colour_channel.empty();
    Range cv;
    // A point without a valid sample counts as 0, and that 0 also takes part in the scale.
    auto value_at = [&](std::size_t i) {
        const std::int64_t s = i < t.sample.size() ? t.sample[i] : -1;
        if (s < 0 || static_cast<std::size_t>(s) >= in.colour_channel.size()) return 0.0;
        return in.colour_channel[static_cast<std::size_t>(s)] / 4096.0;
    };
    if (by_channel)
        for (std::size_t i = 0; i < n; ++i) cv.add(value_at(i));
    if (by_channel && !(cv.hi > cv.lo)) {
        // One value over the whole track: the first source scales as 0 .. 1, the others as 0 .. 0.
        cv.lo = 0;
        cv.hi = in.colour_source == 1 ? 1 : 0;
    }
    const std::size_t map_steps = in.map.size() / 3;
    auto map_colour = [&](std::size_t step, float* rgba) {
        if (map_steps == 0) {
            rgba[0] = rgba[1] = rgba[2] = 1.f;
        } else {
            step = std::min(step, map_steps - 1);
            for (int c = 0; c < 3; ++c) rgba[c] = static_cast<float>(in.map[3 * step + static_cast<std::size_t>(c)]);
        }
        rgba[3] = 1.f;
    };
    const std::size_t mono = static_cast<std::size_t>(std::clamp(in.mono_colour, 0, 999));
    for (std::size_t i = 0; i < n && i < room; ++i) {
        points[3 * i] = box.scene_x(t.longitude[i]);
        points[3 * i + 1] = box.scene_y(t.latitude[i]);
        points[3 * i + 2] = box.scene_z(t.height[i]);
        std::size_t step = mono;
        if (by_channel) {
            const double u = cv.hi > cv.lo ? (value_at(i) - cv.lo) / (cv.hi - cv.lo) : 0.0;
            // Halfway up the scale gives 499.5, cut to step 499. The clamp matters for source 1
            // with one value throughout: a constant 3 on the scale 0 to 1 takes step 999.
            step = static_cast<std::size_t>(std::clamp(u, 0.0, 1.0) * 999.0);
        }
        map_colour(step, &colours[4 * i]);
    }
    const std::size_t oroom = std::min(overlay_points.size() / 3, overlay_colours.size() / 4);
    for (std::size_t k = 0; k < fixes && k < oroom; ++k) {
        overlay_points[3 * k] = box.scene_x(in.overlay[2 * k]);
        overlay_points[3 * k + 1] = box.scene_y(in.overlay[2 * k + 1]);
        // Fixes carry no height and lie at z = 0, the middle of the track's height range.
        overlay_points[3 * k + 2] = 0.0;
        for (int c = 0; c < 3; ++c) overlay_colours[4 * k + static_cast<std::size_t>(c)] = in.overlay_grey;
        overlay_colours[4 * k + 3] = 1.f;
    }
    return box;
}

}  // namespace vekt
