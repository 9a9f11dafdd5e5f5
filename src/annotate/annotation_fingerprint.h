#pragma once
// Fingerprints of a file's annotations, to tell whether what the user made on a file is already
// in a file of its own. Each is 0 for no annotations at all (no bookmark, no mark, no flag of the
// user's layers) and does not depend on the order of the rows, so a sort changes nothing.
#include <cstdint>
#include <span>

#include "annotate/bookmark_table.h"

namespace vekt {

// Start, stop, category, enabled flag and colour of every bookmark.
std::uint64_t bookmarks_fingerprint(const BookmarkTable& t);
// Every non-zero marked-event value with its whole-file sample.
std::uint64_t marks_fingerprint(std::span<const std::uint8_t> marks);
// The bits of `user_layers` set in each whole-file sample (the embedded layers come from the
// data file and are left out).
std::uint64_t flags_fingerprint(std::span<const std::uint16_t> flags, std::uint16_t user_layers);

}  // namespace vekt
