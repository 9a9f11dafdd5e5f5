#pragma once
// Choosing a data file: the open dialog with its 17 entries, the layout flags the chosen entry
// and the file's ending set, the working folder, and the outcome of the header pass.
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "controls/control_names.h"

namespace vekt {

struct Workbench;
struct InputState;
struct LayoutFlags;

// Which selection flag an entry of the dialog sets by itself (the others go by the file ending).
enum class EntryFlag { None, ByExtension, ColFile, Lidar };

struct DialogEntry {
    int entry;                 // 1-based filter index
    std::string_view text;     // the entry as the dialog shows it
    std::string_view pattern;  // its file pattern
    EntryFlag sets;
    bool working_folder;       // choosing through this entry sets the working folder to the desktop
};

const std::array<DialogEntry, 17>& data_file_dialog_entries();
// The whole filter string, entries joined by '|' ("text|pattern|text|pattern...").
std::string data_file_filter_string();

// The buttons that choose a data file (the chooser, quick select and one per file type).
std::span<const ControlId> file_choice_buttons();

// Clears every layout flag the selection sets and the ones the header pass sets.
void clear_layout_flags(LayoutFlags& flags);

// The selection step: dialog, flags, working folder, names, header pass and its outcome.
void select_data_file_actual(Workbench& wb);
void quick_select_file_to_convert_button_Click(Workbench& wb);
void view_command_string_button_Click(Workbench& wb);

inline constexpr const char* incompatible_file_message = "File incompatible with VEKT. Please select a different file";
inline constexpr const char* no_qm_data_message = "That file appears to contain no QM data";

}  // namespace vekt
