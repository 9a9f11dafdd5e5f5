#pragma once
// The split-list grammar of "Export splits list": which splits of the file a list such as
// "1-3,E" or "c+2" names. Splits count from 1; `marks[s - 1]` is 1 for a split to export.
//
// Tokens are separated by ",", blanks are ignored. A token may begin with a parity letter
// ("O"/"o" odd splits, "E"/"e" even splits), use "c" for the loaded split, "+" for "c plus twice
// y" and "a" for the alternating (25 % / 75 %) export. A token that fits no form marks nothing.
#include <cstdint>
#include <string_view>
#include <vector>

namespace vekt {

struct SplitListContext {
    std::int64_t splits_in_file = 0;          // N: `number_of_splits_in_file`
    std::int64_t current_split = 0;           // C: the loaded split
    std::int64_t total_samples = 0;           // samples in the whole file
    std::int64_t initial_events_per_file = 0; // E0
    bool event_range_export = false;          // run started by the event-range export
};

struct SplitListResult {
    std::vector<std::uint8_t> marks;  // one byte per split of the file
    bool syntax_error = false;        // a character outside the grammar: nothing is marked
    bool alternating = false;         // some token holds "a"
    bool last_token_alternating = false;
    std::int64_t alternate_first = 0;  // first and last split of the last token, when alternating
    std::int64_t alternate_last = 0;
    bool stop_early = false;  // event-range export: the last half split is too short to hold its 75 % part
};

SplitListResult parse_split_list(std::string_view text, const SplitListContext& ctx);

}  // namespace vekt
