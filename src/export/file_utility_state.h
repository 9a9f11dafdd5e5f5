#pragma once
// What the file tools' pages remember between clicks: the counted sector file, the chosen filter
// of the text-table dialogs and the lists of files to merge or convert.
#include <string>
#include <vector>

#include "export/file_tools_extra.h"
#include "export/file_utilities.h"
#include "export/sd_card.h"

namespace vekt {

struct FileUtilityState {
    SectorFileCount split_count;     // the count of the file chosen to split
    std::string split_counted_path;  // the file it belongs to ("" before any count)
    int csv_tab_convert_file_index = 1;  // cut of a text table: 1 comma-separated, 2 tab-separated
    RawMergeList raw_list;               // the listed converted files
    bool merge_multi = false;            // a multiple merge is prepared
    std::vector<std::string> merge_csv_filenames;
    std::vector<std::string> convert_filenames;
    SeparatorChange convert_change = SeparatorChange::TabToComma;
    std::vector<CardDataset> card_datasets;  // the recordings the card search found, in list order
    std::vector<RecordGroup> record_groups;  // recovery table of the record-alignment diagnostic
    // "Merge .raw files" with two files: the pair chosen with "File A" and "File B" and what their
    // heads say (sample count, bookmark file).
    std::string pair_path[2];
    std::int32_t pair_samples[2] = {0, 0};
    bool pair_bookmarks[2] = {false, false};
    std::vector<std::string> ethogram_filenames;
};

}  // namespace vekt
