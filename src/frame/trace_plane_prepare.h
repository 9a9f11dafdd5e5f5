#pragma once
// Builds the planes a frame is about to draw, with their min/max summaries, all at once on all
// cores: each plane (or family of planes computed in one pass) is one task. Afterwards plane()
// and summary() of those planes only read. The values are those of reading them one by one.
#include <span>

#include "frame/trace_planes.h"

namespace vekt {

void prepare_planes(const TracePlanes& tp, std::span<const int> planes);

}  // namespace vekt
