#pragma once
// The bookmark export: the samples of the bookmarks of the range (optionally of the selected
// category only) written as converted data files of variant "M" ("F" when a fly-wire file is
// loaded), one file per split visited.
// Files of several splits run through the batch driver, which loads the split of each next
// bookmark; a file that is one split is copied and written on a long step (app/common/long_step.h),
// the save bar following it and "Stop export" ending it before the file is written.
#include <cstdint>
#include <string>

namespace vekt {

struct Workbench;

// Main-loop step of the request `export_all_bookmarks_as_raw_val` ("Do action" items 2 and 3).
void export_all_bookmarks_as_raw(Workbench& wb);
// The table mode of a bookmark multisession over the bookmarks of the range (of the selected
// category only with `by_category`): rows appended to the open tables instead of files.
void export_bookmarks_to_multisession(Workbench& wb, bool by_category);
// Batch hooks: export the loaded split's candidates; the split to load next (past the last split
// when the run is over).
void export_all_bookmarks_all_splits_function(Workbench& wb);
std::int32_t bookmark_export_next_split(Workbench& wb, std::int32_t s);

// A category name as the converted file stores it: the names are separated by commas there,
// so a comma inside a name becomes a semicolon.
std::string raw_category_name(const std::string& name);

}  // namespace vekt
