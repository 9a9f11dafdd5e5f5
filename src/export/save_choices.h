#pragma once
// The "What to save" choices: 68 check boxes with their mirrors, and the 61 of them that the
// in-view "What to save" panel (`WHAT_TO_SAVE_SELECTION`) shows.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "controls/control_names.h"
#include "export/export_mirrors.h"

namespace vekt {

struct Mirrors;

struct SaveChoice {
    ControlId box;          // its check box
    const char* caption;    // its caption
    int ExportMirrors::*mirror;
    bool ticked;            // start state
    bool visible;
    bool primary;           // page "General / Primary channels", else "Additional / metrics channels"
};

// All 68 choices, in the order of the column table.
std::span<const SaveChoice> save_choices();
const SaveChoice* find_save_choice(std::string_view box);

// In-view panel: choice k (0..60) with its label and check box.
struct WhatToSaveEntry {
    const char* label;
    ControlId box;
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

// A click on entry k toggles it; the caller sets the entry's box to the new state. Out-of-range k
// is ignored (nothing to set).
struct SaveBoxTick {
    ControlId box;
    bool ticked;
};
std::optional<SaveBoxTick> what_to_save_toggle(WHAT_TO_SAVE_SELECTION& sel, int k);
// "Select all" / "Deselect all": every choice byte to `on`; the caller sets the entries' boxes.
void what_to_save_set_all(WHAT_TO_SAVE_SELECTION& sel, bool on);

// The ticks of the 68 choice boxes, in the order of save_choices().
inline constexpr int save_choice_count = 68;
using SaveChoiceTicks = std::array<bool, save_choice_count>;
// Copies the ticks into their mirrors; without GPS data `save_gps_long_lat_alt`'s mirror is
// cleared instead and the result is true: the caller unticks that box.
bool sync_save_params(const SaveChoiceTicks& ticks, ExportMirrors& mirrors, bool gps_loaded);

}  // namespace vekt
