#pragma once
// Multi-file sessions: a header table with one row per export and a master table with every
// exported sample, open from "Initialise multi file" until "Stop multisession".
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

namespace vekt {

struct Workbench;

struct MultisessionState {
    std::unique_ptr<std::ofstream> multi_header_file;
    std::unique_ptr<std::ofstream> multi_master_file;  // none with "header file only"
    std::string header_path, master_path;
    // Number state of each table (notation and precision), kept across the exports of a session.
    bool header_fixed = false, master_fixed = false;
    int header_precision = 6, master_precision = 6;
    bool stopped = false;  // a stopped multisession cannot be restarted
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
