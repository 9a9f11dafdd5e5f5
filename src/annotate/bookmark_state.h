#pragma once
// The bookmark table of the workbench with what its page and exports remember between passes.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

#include "annotate/bookmark_table.h"

namespace vekt {

struct BookmarkState {
    BookmarkTable table;
    // The next raw bookmark export takes only the selected category.
    bool export_category_only = false;
    // Split the running export last visited (0: none yet); a candidate of that split that was not
    // written there is passed over instead of asking for the same split again.
    std::int64_t export_visited_split = 0;
    // What the running export over the splits wrote, for its closing message: the bookmarks
    // exported, the rows they added to the multisession master table, and the splits whose
    // converted file was written.
    std::int64_t export_run_bookmarks = 0;
    std::int64_t export_run_master_rows = 0;
    std::vector<std::int32_t> export_run_file_splits;

    // Fingerprint of the table when it was last written to or read whole from a ".bmk" file (0:
    // never, which an empty table matches): "Load new file" offers to save a table that differs.
    std::uint64_t saved_fingerprint = 0;

    // Bookmark multisession: the summary table and (unless summaries only) the master table,
    // open from its start to its stop.
    std::shared_ptr<std::ostream> bm_multi_header_file;
    std::shared_ptr<std::ostream> bm_multi_master_file;
    bool show_bm_multisession_notifications = true;
};

}  // namespace vekt
