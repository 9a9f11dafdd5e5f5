#pragma once
// The bookmark under the pointer in the traces. Moving the pointer over the traces looks it up
// and remembers it; an Alt + right press does the same and toggles the bookmark's
// magnetometer-correction mark, which is how bookmarks are chosen for "Use selected bookmarks to
// define mag sphere".
#include <cstdint>
#include <optional>

namespace vekt {

struct Workbench;

// Row of the first bookmark (in table order) of a category shown in the traces that holds the
// whole-file sample and lies at least partly in the loaded split.
std::optional<std::size_t> bookmark_at_sample(Workbench& wb, std::int64_t file_sample);

// Looks the bookmark up for a pointer at offset `window_offset` from the visible window's start
// and stores what it finds in the indicator. With `toggle_mag_mark` the bookmark's
// magnetometer-correction mark flips. Returns whether a bookmark was found.
bool bookmark_indicator_lookup(Workbench& wb, double window_offset, bool toggle_mag_mark);

}  // namespace vekt
