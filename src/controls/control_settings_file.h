#pragma once
// Control-settings files (".con"): every control's state by control name, one control a line, so
// a file from another version of the window never puts a value into the wrong control.
//   VEKT control settings
//   name<TAB>T<TAB>text          text box (tab, CR, LF and backslash written as \t \r \n \\)
//   name<TAB>C<TAB>0|1           check box or radio button
//   name<TAB>N<TAB>integer       combo box selection (-1: none) or slider position
//   name<TAB>L<TAB>k,k,...       checked list: the ticked entries (from 0, ascending; empty: none)
// C locale, CR LF line ends. Reading is strict: a malformed line refuses the whole file.
// A list's entries often come only with a loaded file: a choice past the end of its list is held
// back (deferred) and applied after the next load.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "controls/control_table.h"

namespace vekt {

class ControlModel;

inline constexpr const char* control_settings_first_line = "VEKT control settings";
// Most lines a settings file may hold (far above the window's control count).
inline constexpr std::size_t control_settings_max_lines = 100000;

struct ControlSetting {
    std::string name;
    char kind = 'T';  // T, C, N, L as above
    std::string text;  // T
    int value = 0;     // C, N
    std::vector<int> ticked;  // L
    bool operator==(const ControlSetting&) const = default;
};

// Whether a control of this kind has a state the file keeps.
bool control_kept_in_settings(const ControlDef& d);

// The settings of every kept control of `model`, in table order; a control with a setting in
// `deferred` (restored from a file, waiting for its list) is written with that setting.
std::vector<ControlSetting> collect_control_settings(const ControlModel& model,
                                                     const std::vector<ControlSetting>& deferred = {});
std::string write_control_settings(const std::vector<ControlSetting>& s);

struct ControlSettingsRead {
    std::optional<std::vector<ControlSetting>> settings;
    std::string error;
};
ControlSettingsRead read_control_settings(std::string_view text);

// What applying a file did: the names the window does not know, and those it refused (a kind
// other than the file's, an entry past the end of a list that has its entries), both left alone;
// the list choices held back until their lists are filled.
struct ControlSettingsApplied {
    std::vector<std::string> unknown;
    std::vector<std::string> refused;
    std::vector<ControlSetting> deferred;
    int restored = 0;
};
// Sets every named control the window knows; `skip` names controls left for the caller. A choice
// past the end of its list is deferred; an empty drop-down list takes its index at once as well
// (as the per-load start entries do), so the file is written again as it was read.
ControlSettingsApplied apply_control_settings(ControlModel& model, const std::vector<ControlSetting>& s,
                                              const std::vector<std::string>& skip = {});

// Applies the deferred choices whose lists now hold them; an empty drop-down list takes its index.
// The others are refused (their lists stay shorter than the file's choice).
ControlSettingsApplied apply_deferred_control_settings(ControlModel& model, const std::vector<ControlSetting>& deferred);

}  // namespace vekt
