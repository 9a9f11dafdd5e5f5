#pragma once
// Whole-file rotation correction of the sensor axes: named definitions (three angles in degrees),
// assigned per whole-file sample, applied to each split from its decoded values.
//
// The decoded acceleration (channels 49-51) and magnetometer (134-136) are the sources; the
// rotated values go to those channels and to 0-2 / 3-5, so later offset or smoothing recomputes
// start from the rotated axes. A split is rotated once, right after it is decoded; changing the
// assignment reloads the split, so no sample is ever rotated twice.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "channels/quaternion.h"
#include "store/channel_store.h"

namespace vekt {

// The definitions array holds 10,000 floats, three per definition.
inline constexpr std::size_t max_rotation_definitions = 3333;

struct RotationDefinition {
    double x = 0, y = 0, z = 0;  // degrees
    std::string name;
};

struct RotationState {
    std::vector<RotationDefinition> definitions;  // `global_rotation_matrix_xyz`, numbered from 1
    std::vector<std::string> rotation_correction_strings;  // combo texts of definitions read from a file
    // Per whole-file sample: 0 = no rotation, k = definition k.
    std::vector<float> global_rotation_matrix;
    std::vector<std::uint8_t> global_rotation_matrix_marked_event_value;
    bool global_rotation_applied = false;
    // The file the assignment belongs to: a new file starts without definitions or assignments.
    std::string file;
    std::int64_t file_samples = -1;
    Quat rot_corr_1x4{};
    Mat4 rot_corr_4x4{};
};

// sin and cos of an angle in degrees, exact at multiples of 90 (a quarter turn must not leave
// 1e-16 residues that truncation toward zero turns into a lost count).
void sin_cos_degrees(double degrees, double& s, double& c);

// v' = Rx(X) Ry(Y) Rz(Z) v.
std::array<double, 3> rotate_by_definition(const RotationDefinition& d, const std::array<double, 3>& v);

// Rotates samples [from, to) of the loaded split by `d`: acceleration 49-51 into 49-51 and 0-2,
// magnetometer (134-136 minus the hard-iron offsets, added back after) into 134-136 and 3-5.
void rotate_split_samples(ChannelStore& store, std::int64_t from, std::int64_t to, const RotationDefinition& d,
                          const std::array<double, 3>& mag_offsets);

// Rotates every sample of the loaded split (whole-file sample base + i) by its assigned
// definition. Returns the number of samples rotated.
std::int64_t apply_global_rotation_matrices(ChannelStore& store, std::int64_t base, std::span<const float> assignment,
                                            const std::vector<RotationDefinition>& defs,
                                            const std::array<double, 3>& mag_offsets);

// Combo entry of a stored definition: "(" n ")   " name " - X = " x ", Y = " y ", Z = " z.
std::string stored_rotation_entry(int n, const std::string& name, const std::string& x, const std::string& y,
                                  const std::string& z);
// Combo entry of a definition read from a file: " R = " Z ", P = " Y ", Y = " X, six decimals.
std::string file_rotation_entry(const RotationDefinition& d);

}  // namespace vekt
