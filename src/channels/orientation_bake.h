#pragma once
// Baking a scene's orientation into the acceleration of the loaded split: every decoded sample
// turned by the orientation matrix, so the data look from then on as the scene showed them.
#include "channels/quaternion.h"
#include "store/channel_store.h"

namespace vekt {

// Decoded acceleration (channels 49-51): a = counts / 4096 g, a' = M a with M the 3x3 part of the
// column-major `m` (x' = m0 ax + m4 ay + m8 az, ...), stored x 4096 rounded toward zero. The
// offset-corrected channels 0-2 are left to the caller, which derives them from these with the
// offsets in use, so that every later offset recompute starts from the turned axes.
void bake_orientation(ChannelStore& store, const Mat4& m);

}  // namespace vekt
