#pragma once
// The "What to save" choices: 68 check boxes with their mirrors, and the 61 of them that the
// in-view "What to save" panel (`WHAT_TO_SAVE_SELECTION`) shows.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "export/export_mirrors.h"

namespace vekt {

class ControlModel;
struct Mirrors;

struct SaveChoice {
    const char* box;        // check box name
    const char* caption;    // its caption
    int ExportMirrors::*mirror;
    bool ticked;            // start state
    bool visible;
    bool primary;           // page "General / Primary channels", else "Additional / metrics channels"
};

// All 68 choices, in the order of the column table.
std::span<const SaveChoice> save_choices();
const SaveChoice* find_save_choice(const std::string& box);

// In-view panel: choice k (0..60) with its label and check box.
struct WhatToSaveEntry {
    const char* label;
    const char* box;
};
inline constexpr int what_to_save_choice_count = 61;
std::span<const WhatToSaveEntry> what_to_save_entries();

// 124 one-byte flags behind the in-view "What to save" panel: bytes 0..60 the choice states,
// 61 and 62 the hover flags of "Select all" and "Deselect all", 63 + k the hover flag of choice k.
struct WHAT_TO_SAVE_SELECTION {
    std::array<std::uint8_t, 124> bytes{};
    WHAT_TO_SAVE_SELECTION();
    std::uint8_t& choice(int k) { return bytes[static_cast<std::size_t>(k)]; }
    std::uint8_t& select_all_hover() { return bytes[61]; }
    std::uint8_t& deselect_all_hover() { return bytes[62]; }
    std::uint8_t& choice_hover(int k) { return bytes[static_cast<std::size_t>(63 + k)]; }
};

// A click on entry k toggles it and sets its check box to the new state. Out-of-range k is ignored.
void what_to_save_toggle(WHAT_TO_SAVE_SELECTION& sel, ControlModel& controls, int k);
// "Select all" / "Deselect all": every choice byte and its box to `on`.
void what_to_save_set_all(WHAT_TO_SAVE_SELECTION& sel, ControlModel& controls, bool on);

// Copies the 68 choice boxes into their mirrors; without GPS data `save_gps_long_lat_alt` and
// its mirror are cleared instead.
void sync_save_params(ControlModel& controls, ExportMirrors& mirrors, bool gps_loaded);

}  // namespace vekt
