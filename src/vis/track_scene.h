#pragma once
// The scene of a dead-reckoned track: its points (and the GPS fixes laid over it) mapped into the
// slot's -1 .. 1 square with metres equal in both directions, and coloured by a channel through a
// colour map or in one colour of the map.
#include <array>
#include <cstdint>
#include <span>

#include "channels/dead_reckoning.h"

namespace vekt {

struct DrSceneInputs {
    const DrTrack* track = nullptr;
    std::span<const double> overlay;  // longitude, latitude per overlay fix
    bool flat = false;                // heights are not plotted (a flat track)
    double vertical_scale = 0.6;      // the height half-range in scene units (`dr_vertical_scale` / 100)
    // Colour: with `colour_source` 1 .. 3 each point takes the value of `colour_channel` at its
    // sample (x 4096), scaled between the points' smallest and largest value, through `map`
    // (1000 x 3, 0..1); otherwise every point takes step `mono_colour` of the map.
    int colour_source = 0;
    std::span<const std::int32_t> colour_channel;
    std::span<const double> map;
    int mono_colour = 1;
    float overlay_grey = 0.75f;  // the overlay fixes' grey level
    // The square is the fixed box (longitude min, max, latitude min, max, degrees) instead of the
    // measured extremes; a box without extent is not used.
    bool use_fixed_box = false;
    std::array<double, 4> fixed_box{};
    // Every point (and overlay fix) is shifted so that the middle of the track's own extent lies
    // at the origin.
    bool centralise = false;
};

// The square the track was mapped from: longitude and latitude extremes (degrees), the lengths of
// its edges in metres and the factors by which the shorter side was shrunk (1 for the longer).
struct DrSceneBox {
    double longitude_min = 0, longitude_max = 0, latitude_min = 0, latitude_max = 0;
    double height_min = 0, height_max = 0;
    double width_m = 0, height_m = 0;
    double x_ratio = 1, y_ratio = 1;
    bool fixed = false;                // mapped from the fixed box
    double centre_x = 0, centre_y = 0;  // subtracted from every scene x and y (0 unless centred)
    bool flat = false;                 // heights not plotted
    double vertical_scale = 0.6;       // scene z of the highest point (the lowest at minus this)

    // Scene coordinates of a position and height, as the points were mapped.
    double scene_x(double longitude) const;
    double scene_y(double latitude) const;
    double scene_z(double height) const;
};

// Where a slot's fixed box lies in its `dr_table_3`: longitude min, max, latitude min, max.
inline constexpr std::size_t dr_fixed_box_entry = 6;

// Fills three doubles and four floats per track point (and per overlay fix into the overlay
// spans); points beyond a span's room are not written.
DrSceneBox build_dr_scene(const DrSceneInputs& in, std::span<double> points, std::span<float> colours,
                          std::span<double> overlay_points, std::span<float> overlay_colours);

// The colour sources of a dead-reckoned track (`dr_colour_by_alt`): 1 the smoothed VeDBA
// (channel 111), 2 channel 66, 3 channel 162; any other value colours plainly (0).
int dr_colour_channel(int colour_by_alt);

}  // namespace vekt
