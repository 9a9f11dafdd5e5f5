#pragma once
// The global rotation correction file (".grm"), little-endian:
//   int32 N (samples of the file it was written for), int32 D (definitions),
//   D x three int32 (X, Y, Z in degrees x 1,000,000), D x (int32 length, that many name bytes),
//   then, only for the file it was written for, N x (int32 assignment, int32 marked-event value).
// Every count is checked against the bytes present before anything is allocated or read.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "channels/rotation_correction.h"

namespace vekt {

struct GrmContents {
    bool ok = false;
    std::string error;
    std::int32_t samples = 0;  // N
    std::vector<RotationDefinition> definitions;
    bool has_assignments = false;  // the per-sample block was read (N = the expected samples)
    std::vector<float> assignment;
    std::vector<std::uint8_t> marked_event_value;
};

// `expected_samples`: samples of the loaded file; the assignments are read only when N equals it.
GrmContents read_grm(std::span<const std::uint8_t> bytes, std::int64_t expected_samples);

// The same layout written back (names included).
std::vector<std::uint8_t> write_grm(const std::vector<RotationDefinition>& defs, std::span<const float> assignment,
                                    std::span<const std::uint8_t> marked_event_value);

}  // namespace vekt
