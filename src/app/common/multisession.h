#pragma once
// Multi-file sessions: a header table with one row per export and a master table with every
// exported sample, open from "Initialise multi file" until "Stop multisession".
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "platform/fresh_file.h"

namespace vekt {

struct Workbench;

// A bookmark multisession: the bookmark summary table (one statistics row per bookmark) and,
// unless summaries only were wanted, the bookmark master table. Both are written beside their
// final names (".part") and renamed into place when the multisession stops, so an earlier table
// of the same name stays whole until then.
struct BookmarkMultisessionState {
    std::unique_ptr<FreshFileStream> bm_multi_header_file;
    std::unique_ptr<FreshFileStream> bm_multi_master_file;
    std::string header_path, master_path;  // final names; empty master path with summaries only
    bool header_fixed = false, master_fixed = false;
    int header_precision = 6, master_precision = 6;
    // Marked-event values 0..9 seen anywhere in the file; only ever set.
    std::array<bool, 10> used{};
    bool show_bm_multisession_notifications = true;
    int bm_integral_channel = -1;  // entry of the integral list; -1: no integral
    double bm_integral_baseline_val = 0;
    // The bookmark export appends table rows instead of writing converted files.
    bool bookmarks_export_as_text_multisession = false;
    bool bookmarks_export_as_text_multisession_by_category = false;
    // The bookmark whose rows the next save appends: table row and split samples (inclusive).
    std::int64_t bookmark_row = -1;
    std::int64_t first = 0, last = 0;
};

struct MultisessionState {
    std::unique_ptr<std::ofstream> multi_header_file;
    std::unique_ptr<std::ofstream> multi_master_file;  // none with "header file only"
    std::string header_path, master_path;
    // Number state of each table (notation and precision), kept across the exports of a session.
    bool header_fixed = false, master_fixed = false;
    int header_precision = 6, master_precision = 6;
    bool stopped = false;  // a stopped multisession cannot be restarted
    BookmarkMultisessionState bookmark;
};

// The path of an output file in the working folder: folder / (name + kind + counter + ext).
// The name and counter come from text boxes: a name that would leave the folder (a separator, a
// drive or "..") is refused. A counter that is not a number counts as 50. Empty when refused.
std::optional<std::filesystem::path> output_file_in_folder(const std::string& folder, const std::string& name,
                                                           const std::string& kind, const std::string& counter,
                                                           const std::string& extension);

void initialise_multi_session_button_Click_1(Workbench& wb);
void multi_button_Click(Workbench& wb);
void multi_header_desc_CheckedChanged(Workbench& wb);

}  // namespace vekt
