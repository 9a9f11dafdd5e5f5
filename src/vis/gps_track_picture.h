#pragma once
// The GPS page's track as a flat picture, north up: every fix of the page's track placed in a
// picture of a given size with equal metres along both axes, with its colour and whether the
// environment search marked it. The window draws the lines between fixes and the marks from
// this; nothing here knows how it is drawn.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace vekt {

struct GpsTrackPicture {
    std::vector<double> x, y;                      // pixels, one per fix (y grows downwards)
    std::vector<std::array<std::uint8_t, 4>> rgba;  // colour of each fix
    std::vector<std::uint8_t> marked;              // 1: draw the fix's mark
};

// What the picture shows: the track (longitude, latitude, height per fix), one colour plane of
// the track (4 values 0..1 per fix) and the marks of the environment search (one byte per fix).
struct GpsTrackPictureInput {
    std::span<const double> track;
    std::span<const double> colours;
    std::span<const std::uint8_t> marks;
    bool draw_marks = false;  // "Draw GPS points matching behaviour below"
    int width = 0, height = 0, margin = 0;
};

// Longitude differences count for the cosine of the middle latitude, so a metre east and a
// metre north take the same number of pixels; the longer side of the track fills the picture
// less its margins and the track is centred. A track of one point (or of equal points) lies at
// the centre.
GpsTrackPicture lay_out_gps_track(const GpsTrackPictureInput& in);

}  // namespace vekt
