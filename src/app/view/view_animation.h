#pragma once
// The view's animations that the main loop steps once a pass while they run (the loop then runs
// at the frame rate): the return of a reset slot to its home orientation and the k-means honing
// shown one pass a frame.

namespace vekt {

struct Workbench;
struct Visualisation;

// Frames of a reset's animation.
inline constexpr int reset_animation_steps = 51;

// Starts the return of slot `v` from its present orientation to the home orientation.
void start_reset_animation(Visualisation& v);

// One step of every running animation; true while any still runs.
bool step_view_animations(Workbench& wb);

}  // namespace vekt
