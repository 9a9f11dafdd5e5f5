#pragma once
// Full magnetometry (kind 15): the magnetometer of the whole file sampled into a row of
// sub-spheres, the user's choice among them, and what the row draws. The sampling is fed one
// decoded range at a time, so only the sampled points are ever held.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "vis/mag_ellipsoid.h"

namespace vekt {

// One on/off flag per sub-sphere index; a file never makes more sub-spheres than this.
inline constexpr std::int64_t all_mag_select_flags = 1000;

struct FullMagData {
    // x, y, z per sampled point in field units (counts / 4096), as decoded: no offsets removed.
    std::vector<float> all_mag_array;
    std::int64_t sphere_size = 0;   // points per sub-sphere (`all_mag_sphere_data_size` at the load)
    std::int64_t step = 1;          // every step-th sample of the file was taken
    std::int64_t file_samples = 0;  // samples of the file the load walked
    std::string path;               // the file it came from
    std::vector<std::uint8_t> all_mag_loaded_select;  // `all_mag_select_flags` flags
    bool defined_total_mag_dr_data = false;

    std::int64_t points() const { return static_cast<std::int64_t>(all_mag_array.size() / 3); }
    // Sub-spheres the points make (the last may hold fewer points).
    std::int64_t sub_spheres() const;
};

// The sample step of a whole-file load: `requested` (at least 1), raised when needed so that the
// file's `total` samples make at most `all_mag_select_flags` sub-spheres of `size` points.
std::int64_t full_mag_step(std::int64_t total, std::int64_t size, std::int64_t requested);

// Takes from a decoded range whose sample 0 is whole-file sample `first` every sample whose
// whole-file number is a multiple of the data's step (x, y, z channels in counts).
void full_mag_take(FullMagData& d, std::int64_t first, std::span<const std::int32_t> x, std::span<const std::int32_t> y,
                   std::span<const std::int32_t> z);

// The selection after a load: every flag cleared, then flags 0, s, 2s, ... below the sub-sphere
// count, s = count div ((points div size) div 10), or only flag 0 when that divisor is 0.
void full_mag_refill_selection(FullMagData& d);

// Whole-file sample in the middle of sub-sphere k.
std::int64_t full_mag_sub_sphere_sample(const FullMagData& d, std::int64_t k);

// Whole-file offsets from the chosen sub-spheres: a sphere fitted to each gives the correction
// (units) that brings its centre onto `offsets` (the hard-iron offsets in force, units).
// `message` names the sub-spheres (from 1) that could not be fitted; they are left out.
std::vector<SubSphereOffset> full_mag_offsets(const FullMagData& d, const Vec3& offsets, std::string& message);

// ---- The row as drawn ---------------------------------------------------------------------------

// Field units to the slot's own units (-1 .. 1 across the slot).
inline constexpr double full_mag_scale = 0.4;
// Height of the selection indicators above a sub-sphere's centre (field units).
inline constexpr double full_mag_indicator_low = 1.0, full_mag_indicator_high = 1.25;
// Points of one sub-sphere drawn at most.
inline constexpr std::int64_t full_mag_points_drawn = 1500;

// Centre of sub-sphere k along x (field units): -spacing (k + angle), so that the alignment
// angle -a brings sub-sphere a to the slot's centre.
double full_mag_position(double spacing, double angle, std::int64_t k);
// The sub-sphere whose column (half a spacing either side of its centre, up to the indicators'
// top) holds slot point (x, y) (slot units), or -1.
std::int64_t full_mag_sub_sphere_at(const FullMagData& d, double spacing, double angle, double x, double y);

struct FullMagScene {
    std::vector<double> points;  // x, y, z per point, slot units
    std::vector<float> colours;  // RGBA per point
    std::vector<double> lines;   // two ends of x, y, z per line
    std::vector<float> line_colours;  // RGBA per end
    std::string status;          // why nothing is drawn
};

// Colours of the row: points of chosen and other sub-spheres, the synthetic sphere, and the
// indicators of chosen (green) and other (red) sub-spheres.
inline constexpr float full_mag_chosen_rgba[4] = {1.f, 1.f, 1.f, 1.f};
inline constexpr float full_mag_other_rgba[4] = {0.45f, 0.45f, 0.45f, 1.f};
inline constexpr float full_mag_synth_rgba[4] = {0.3f, 0.8f, 1.f, 1.f};
inline constexpr float full_mag_selected_rgba[4] = {0.5f, 1.f, 0.5f, 1.f};
inline constexpr float full_mag_unselected_rgba[4] = {1.f, 0.5f, 0.5f, 1.f};

// The row: each sub-sphere's points less `offsets` (units) at its place, its two indicator lines
// (either side of its centre, from 1.0 to 1.25 above it), and around each chosen sub-sphere the
// synthetic sphere (`synth`, already scaled and moved) when `synth` is not empty.
void build_full_mag_scene(const FullMagData& d, double spacing, double angle, const Vec3& offsets,
                          std::span<const Vec3> synth, FullMagScene& out);

}  // namespace vekt
