#pragma once
// What the marked-event and bitwise-flag tools keep for the whole run of the program: the event
// labels, the band-width clearing mode and the coverage counters of the split navigator. The
// marks and flags themselves live in the whole-file arrays and in channels 87 and 161.
#include <array>
#include <cstdint>
#include <string>

namespace vekt {

// Bins of the marked-event coverage of a sample range (the split navigator's mini-histogram).
inline constexpr int marked_event_hist_bins = 400;

struct MarkedEventsState {
    std::array<std::string, 9> MarkedEvents_labels{"ME-1", "ME-2", "ME-3", "ME-4", "ME-5",
                                                   "ME-6", "ME-7", "ME-8", "ME-9"};
    // The current marked-event value (0 erases, 1..9 mark), as the three value boxes show it: set
    // by their reaction and by the tools that take it from the boxes.
    int marked_event_value = 1;
    bool band_width_less = true;  // "<" (clear runs narrower than X) or ">" (wider than X)
    std::array<std::int32_t, marked_event_hist_bins> hist_of_marked_events_split{};
    // Fingerprints of the loaded file's marks and user flag layers when they were last written to
    // or read whole from their files (0: none, which a file without marks matches).
    std::uint64_t saved_marks_fingerprint = 0;
    std::uint64_t saved_flags_fingerprint = 0;
};

}  // namespace vekt
