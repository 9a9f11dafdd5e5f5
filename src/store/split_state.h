#pragma once
// Split bookkeeping of the loaded file: split size, counts, the loaded split.
//
// A split is a window of `events_per_file` consecutive samples of the file; consecutive splits
// overlap by half a split. Split numbers shown to the user count from 1 (s); the 0-based index is
// p = s - 1. Split p starts at (p div 2) * E, plus E div 2 when p is odd. A file that needs n split
// lengths offers 2n - 1 splits and the last two both end at the end of the file.
//
// All sample counts and offsets here are 64-bit: a recording of a few hundred million samples has
// file offsets well past 2^31.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace vekt {

struct LayoutFlags;

struct SplitState {
    std::int64_t events_per_file = 1000000;          // split size after rounding
    std::int64_t initial_events_per_file = 1000000;  // split size fixed when the load started (E)
    std::int64_t total_events = 0;                   // samples in the whole file (T)
    std::int64_t number_of_files = 0;                // n: split lengths needed for the file
    std::int64_t file_count = 0;                     // n, read once per load
    std::int64_t max_halves = 0;                     // number of splits: 2n - 1 (1 when n = 1)
    std::int64_t number_of_splits_in_file = 0;       // also 2n - 1
    std::int64_t remainder_events = 0;               // T - (n - 1) * E
    int file_sector_divisor = 54;                    // samples per sector of the layout in use
    int split_loaded_tb_value = 0;                   // 1-based number of the loaded split
    int current_split = 0;
    int selecting_data_split_value = 1;              // 1-based number of the split requested next
    std::int64_t total_loaded = 0;                   // file samples up to the end of the loaded split

    // "Load/export by days": the sample count of every day, in order. When not empty, split s
    // holds day (s - 1) div 2 and starts at the sum of the earlier days' counts.
    std::vector<std::int64_t> day_sample_counts;
};

// ---- Split size ---------------------------------------------------------------------------

inline constexpr std::int64_t default_split_size = 1000000;

// The layout rounding of a requested split size N. Rules apply in turn, each to the value left by
// the previous one; `file_sector_divisor` is set by the rules that name one (54 when none does).
struct RoundedSplitSize {
    std::int64_t size = 0;
    int file_sector_divisor = 54;
};
RoundedSplitSize round_split_size(std::int64_t requested, const LayoutFlags& flags);

// Outcome of the split-size step of the load set-up (the text to put back into the
// "Split size:" box and the numbers the load uses).
struct SplitSizeDecision {
    std::string box_text;  // new text of `eventsperfile`
    std::int64_t events_per_file = default_split_size;
    std::int64_t initial_events_per_file = default_split_size;
    std::int64_t total_events = 1000;
    int file_sector_divisor = 54;
};
// `split_box`: text of `eventsperfile`; `found_box`: text of `textBox4`; `whole_file`: converted
// data files, where the whole file is one split.
SplitSizeDecision decide_split_size(const std::string& split_box, const std::string& found_box,
                                    const LayoutFlags& flags, bool whole_file);
// Takes the numbers of the decision into the split record (the caller puts its box text back).
void apply_split_size(const SplitSizeDecision& decision, SplitState& split);
// Converted, ".old" and hexadecimal ".dat" files are loaded whole, as one split: their loaders
// read from the start of the file and cannot seek to a later split.
bool loads_whole_file(const LayoutFlags& flags);

// ---- Number of splits ---------------------------------------------------------------------

// n: the number of split lengths E needed to cover T samples; 0 for a file of at most one
// sample. A file of exactly n * E + 1 samples gets one more split length, so that no split ever
// holds more than E samples.
std::int64_t count_split_lengths(std::int64_t total, std::int64_t split_size);
// 2n - 1 splits for n split lengths (1 for n = 1, 0 for n = 0).
std::int64_t number_of_splits(std::int64_t n);
// n as the hidden box `xfiles` shows it, from the texts of `textBox4` (T) and `eventsperfile` (E),
// both 1,000,000 when unparsable.
std::string file_count_text(const std::string& found_box, const std::string& split_box);

// Fills n, file_count, max_halves, number_of_splits_in_file and remainder_events from
// total_events and initial_events_per_file.
void set_split_counts(SplitState& split);

// ---- Split geometry (s counts from 1) ----------------------------------------------------

// Whole-file number of sample 0 of split s. The one mapping every caller uses.
std::int64_t split_start(const SplitState& split, std::int64_t s);
// Whole-file number of sample 0 of the loaded split. `split_loaded_tb_value` counts from 1 once a
// split is loaded; while the pipeline loads a split it still holds the split's 0-based number,
// which `during_load` says. Before any split is loaded, split 1.
inline std::int64_t split_first_sample(const SplitState& split, bool during_load = false) {
    const std::int64_t shown = split.split_loaded_tb_value;
    return split_start(split, std::max<std::int64_t>(0, during_load ? shown : shown - 1) + 1);
}
// Samples in split s (its `target_events`).
std::int64_t split_length(const SplitState& split, std::int64_t s);
// File samples up to the end of split s, as shown in `total_loaded`.
std::int64_t total_loaded_after(const SplitState& split, std::int64_t s);

}  // namespace vekt
