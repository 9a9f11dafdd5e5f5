#pragma once
// Saving and loading the bookmark table through the "Bookmarks" page and the load dialog
// (".bmk" files, behaviour ethograms). Loading never touches the data-file path box: the next
// "Load data" still opens the data file.
#include <string>

namespace vekt {

struct Workbench;

// Writes "<folder>/<base>_bookmarks_<counter>.bmk" and its ".txt" listing. Returns the ".bmk"
// path, or empty when nothing was written.
std::string save_bookmarks(Workbench& wb);
// The load dialog; the chosen filter entry selects the reader.
void load_bookmarks(Workbench& wb);
// Appends the bookmarks of a ".bmk" file. False (table unchanged) when the file is refused.
bool load_bookmark_file(Workbench& wb, const std::string& path);
// Imports a behaviour ethogram. False when the file cannot be read.
bool load_ethogram_file(Workbench& wb, const std::string& path);

// Heart rates of a ".hra" file into channel 8 of the loaded split. False when it cannot be read.
bool load_heart_rate_file(Workbench& wb, const std::string& path);

// "Export bookmarked data in range + category": the category variant of the raw bookmark export.
void bookmark_export_category_action(Workbench& wb);

}  // namespace vekt
