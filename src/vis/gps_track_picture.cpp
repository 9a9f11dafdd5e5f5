/*
 * Fits a track into a pixel rectangle. A first pass finds the extremes, which give one scale and
 * one centre for both axes; a second pass places each fix and gives it its colour and mark.
 */
#include "vis/gps_track_picture.h"

#include <algorithm>
#include <cmath>

namespace vekt {

GpsTrackPicture lay_out_gps_track(const GpsTrackPictureInput& in) {
    GpsTrackPicture p;
    const std::size_t n = in.track.size() / 3;
    p.x.resize(n);
    p.y.resize(n);
    // White stays for fixes the colour plane does not reach.
    p.rgba.assign(n, {255, 255, 255, 255});
    p.marked.assign(n, 0);
    if (n == 0) return p;
    double lon_min = in.track[0], lon_max = lon_min, lat_min = in.track[1], lat_max = lat_min;
    for (std::size_t i = 1; i < n; ++i) {
        lon_min = std::min(lon_min, in.track[3 * i]);
        lon_max = std::max(lon_max, in.track[3 * i]);
        lat_min = std::min(lat_min, in.track[3 * i + 1]);
        lat_max = std::max(lat_max, in.track[3 * i + 1]);
    }
    // At latitude 60 the factor is 0.5, so a degree of longitude gets half the pixels of a degree
    // of latitude.
    const double east_scale = std::cos((lat_min + lat_max) / 2 * 3.141592653589793 / 180.0);
    const double span = std::max((lon_max - lon_min) * east_scale, lat_max - lat_min);
    // At least one pixel remains when the margins take up the whole picture, so the scale cannot
    // turn negative.
    const double room_w = std::max(1, in.width - 2 * in.margin), room_h = std::max(1, in.height - 2 * in.margin);
    // Pixels per degree of latitude; a track without extent sits at the centre.
    const double k = span > 0 ? std::min(room_w, room_h) / span : 0.0;
    const double lon_mid = (lon_min + lon_max) / 2, lat_mid = (lat_min + lat_max) / 2;
    const auto byte = [](double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    for (std::size_t i = 0; i < n; ++i) {
        p.x[i] = in.width / 2.0 + (in.track[3 * i] - lon_mid) * east_scale * k;
        p.y[i] = in.height / 2.0 - (in.track[3 * i + 1] - lat_mid) * k;
        if (in.colours.size() >= 4 * (i + 1))
            p.rgba[i] = {byte(in.colours[4 * i]), byte(in.colours[4 * i + 1]), byte(in.colours[4 * i + 2]), byte(in.colours[4 * i + 3])};
        p.marked[i] = in.draw_marks && i < in.marks.size() && in.marks[i] != 0 ? 1 : 0;
    }
    return p;
}

}  // namespace vekt
