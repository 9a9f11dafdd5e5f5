#pragma once
// resync: copies every control that has a settings mirror into its mirror in one sweep, with
// the few settings that are derived and clamped on the way.
namespace vekt {

struct Workbench;

void resync(Workbench& wb);

}  // namespace vekt
