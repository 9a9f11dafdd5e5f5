#pragma once
// The rotation correction of a range of samples: the acceleration and the magnetometer turned by
// three angles, for a logger whose mounting was off by a known turn over part of a recording (or
// the whole split).
//
// Units: acceleration and magnetometer channels hold counts, 4096 counts = 1 g / one sensor unit;
// the magnetometer offsets are counts.
#include <array>
#include <cstdint>

#include "store/channel_store.h"

namespace vekt {

struct RangeRotationAngles {
    double x = 0, y = 0, z = 0;  // degrees
};

// The vector turned about z, then y, then x.
std::array<double, 3> turn_zyx(const std::array<double, 3>& v, const RangeRotationAngles& a);

struct MagOffsetsHeld {
    std::array<double, 3> offsets{};  // `magxoff` .. in force
    std::array<double, 3> kept{};     // `magxoff_pres` ..: what a whole-split correction moved out
};

// Turns samples start .. stop (both included, clipped to the split) of the decoded acceleration
// (49-51) and of the decoded magnetometer less its offsets (134-136), written back truncated;
// channels 0-2 of the range take 49-51. Returns false, touching nothing, when start > stop or the
// range misses the split.
//
// `whole_split` false: the offsets stay in force (the turned, offset-free field plus the offsets is
// written to 3-5 and 134-136), since the samples outside the range still need them.
// `whole_split` true: every sample is turned, so the offsets are moved into `kept` and zeroed and
// the turned offset-free field itself is written.
bool rotate_channel_range(ChannelStore& store, const RangeRotationAngles& a, std::int64_t start, std::int64_t stop,
                          MagOffsetsHeld& mag, bool whole_split);

}  // namespace vekt
