#pragma once
// Heading turning points of the loaded split for the dead-reckoned track: their detection from the
// smoothed heading, the marks they put on the track's scene and into the marked events, and the
// summaries file of a track's turns.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vekt {

struct Workbench;
struct Visualisation;

// A turn of a track: its split sample and the first track point at or after it.
struct DrTurn {
    std::int64_t sample;
    std::size_t point;
};
// The detected turns within slot z's range that its track reaches, in order.
std::vector<DrTurn> dr_track_turns(const Workbench& wb, const Visualisation& z);

// The circular dispersion of the smoothed heading, its change points and the turns above the
// angle threshold, while the turning-point trace (row 25) is enabled; then the thinning per
// clock second, the marked events of the track that shows them and the export copies.
void calculate_turning_point_data(Workbench& wb);

// The turning-point cell of a dead-reckoning scene while its turning points are hidden: slot v
// (kind 11) shows them, the turning-point trace is enabled, the turns are found and the track is
// rebuilt.
void dr_turning_points_show(Workbench& wb, int v);

// "turning_point_summaries_" + name + ".csv" in the working folder: one row per turn of slot v's
// track.
void export_dr_turning_point_summaries(Workbench& wb, int v);

}  // namespace vekt
