#pragma once
// The GPS page's track picture (drawn in the fix table window) and the page's controls of what
// it shows: the environment search's marks ("Draw GPS points matching behaviour below"), the
// colour by an environment value, and the colours of several GPS files ("Multi?").
#include "vis/gps_track_picture.h"

namespace vekt {

struct Workbench;

// The picture of `width` x `height` pixels as the page's controls choose it.
GpsTrackPicture gps_track_picture(const Workbench& wb, int width, int height);

}  // namespace vekt
