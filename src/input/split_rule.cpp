// The split rule: split-size rounding per layout, number of splits and split geometry.
#include <algorithm>
#include <charconv>
#include <string>

#include "controls/number_text.h"
#include "input/file_families.h"
#include "input/header_analysis.h"
#include "input/input_state.h"
#include "store/split_state.h"

namespace vekt {

namespace {

// Parses a whole decimal number with optional surrounding blanks; false when it is not one.
bool parse_i64(const std::string& text, std::int64_t& out) {
    std::size_t b = text.find_first_not_of(" \t");
    std::size_t e = text.find_last_not_of(" \t");
    if (b == std::string::npos) return false;
    const char* first = text.data() + b;
    const char* last = text.data() + e + 1;
    if (*first == '+') ++first;
    std::int64_t v = 0;
    auto r = std::from_chars(first, last, v);
    if (r.ec != std::errc() || r.ptr != last) return false;
    out = v;
    return true;
}

std::int64_t parse_i64_or(const std::string& text, std::int64_t fallback) {
    std::int64_t v = 0;
    return parse_i64(text, v) ? v : fallback;
}


// One rounding rule: when `applies`, N becomes (N div per_sector div 2) * multiple; a divisor of
// 0 leaves file_sector_divisor as it is.
struct RoundingRule {
    bool (*applies)(const LayoutFlags&);
    std::int64_t per_sector;
    std::int64_t halves;  // 2 for the rules that keep half a split a whole number of sectors
    std::int64_t multiple;
    int divisor;
};

// The rules of the logger text layouts, in the order they apply; a file family's row rounds
// after them. The SWE rule gives about half the requested size: it is kept as the
// logger software has always sized SWE splits, and stored split lists depend on it.
constexpr RoundingRule rounding_rules[] = {
    // RWL and FW2 are rounded like the others, to whole sectors per half split, so that odd
    // splits start on a sector boundary too.
    {[](const LayoutFlags& f) { return f.calc_pressure_on_load; }, 37, 2, 74, 37},
    {[](const LayoutFlags& f) { return f.new_flywire_2; }, 23, 2, 46, 23},
    {[](const LayoutFlags& f) {
         return f.calc_pressure_mag_on_load || f.calc_mini_pressure_on_load ||
                f.pebble_acc_mag_temp_pressure_40130404;
     },
     54, 2, 108, 54},
    {[](const LayoutFlags& f) { return f.acc_mag_32gb; }, 38, 2, 76, 38},
    {[](const LayoutFlags& f) { return f.tobrey; }, 43, 2, 86, 43},
    {[](const LayoutFlags& f) { return f.structure_type_SAU; }, 47, 2, 94, 47},
    {[](const LayoutFlags& f) { return f.structure_type_SWE; }, 38, 2, 38, 38},
    {[](const LayoutFlags& f) { return f.graphene_bendy_sensor; }, 52, 2, 104, 0},
};

}  // namespace

RoundedSplitSize round_split_size(std::int64_t requested, const LayoutFlags& flags) {
    RoundedSplitSize r{requested, 54};
    for (const RoundingRule& rule : rounding_rules) {
        if (!rule.applies(flags)) continue;
        // At least one whole sector per half split: a size that rounds to no sector is the smallest split.
        r.size = std::max<std::int64_t>(1, r.size / rule.per_sector / rule.halves) * rule.multiple;
        if (rule.divisor != 0) r.file_sector_divisor = rule.divisor;
    }
    const FileFamily* family = family_of(flags);
    if (family != nullptr && family->units.split_unit_samples != nullptr) {
        const int unit = family->units.split_unit_samples(flags);
        r.size = std::max<std::int64_t>(1, r.size / unit / 2) * 2 * unit;
        r.file_sector_divisor = unit;
    }
    return r;
}

SplitSizeDecision decide_split_size(const std::string& split_box, const std::string& found_box,
                                    const LayoutFlags& flags, bool whole_file) {
    SplitSizeDecision d;
    std::int64_t box = parse_i64_or(split_box, 0);
    if (box <= 0) box = default_split_size;  // unparsable, 0 or negative
    std::int64_t found = 0;
    const bool found_ok = parse_i64(found_box, found);
    if (found_ok && found < box) {
        box = found;
    } else if (!(found_ok && found == box)) {
        RoundedSplitSize r = round_split_size(box, flags);
        box = r.size;
        d.file_sector_divisor = r.file_sector_divisor;
        if (found_ok && found > 0 && box > found) box = found;  // never more than the file holds
    }
    if (whole_file && found_ok) box = found;
    if (box <= 0) box = default_split_size;
    // The split numbers count at most `max_split_lengths` lengths: a smaller size is raised.
    while (found_ok && count_split_lengths(found, box) > max_split_lengths) {
        const std::int64_t raised = round_split_size(2 * box, flags).size;
        box = raised > box ? raised : 2 * box;
    }
    // A split's samples are counted in 32 bits (the store's channel stride): a larger size is
    // lowered to whole units below that.
    if (!whole_file && box > max_split_samples) box = round_split_size(max_split_samples, flags).size;
    d.box_text = int_text(box);
    d.events_per_file = box;
    d.initial_events_per_file = box;
    d.total_events = found_ok ? found : 1000;
    return d;
}

void apply_split_size(const SplitSizeDecision& d, SplitState& split) {
    split.events_per_file = d.events_per_file;
    split.initial_events_per_file = d.initial_events_per_file;
    split.total_events = d.total_events;
    split.file_sector_divisor = d.file_sector_divisor;
}

bool loads_whole_file(const LayoutFlags& f) {
    const FileFamily* family = family_of(f);
    return family != nullptr && family->whole_file;
}

std::int64_t count_split_lengths(std::int64_t total, std::int64_t split_size) {
    if (total <= 1 || split_size <= 0) return 0;
    // The smallest n with n * E >= T. (Counting up to T - 1 would leave a file of n * E + 1
    // samples with a last split one sample longer than the store holds per channel.)
    return (total + split_size - 1) / split_size;
}

std::int64_t number_of_splits(std::int64_t n) { return n <= 0 ? 0 : 2 * n - 1; }

std::string file_count_text(const std::string& found_box, const std::string& split_box) {
    std::int64_t t = parse_i64_or(found_box, default_split_size);
    std::int64_t e = parse_i64_or(split_box, default_split_size);
    if (e <= 0) e = default_split_size;
    return int_text(count_split_lengths(t, e));
}

void set_split_counts(SplitState& split) {
    const std::int64_t e = split.initial_events_per_file;
    const std::int64_t n = count_split_lengths(split.total_events, e);
    split.number_of_files = n;
    split.file_count = n;
    split.max_halves = number_of_splits(n);
    split.number_of_splits_in_file = split.max_halves;
    split.remainder_events = n > 0 ? split.total_events - (n - 1) * e : 0;
}

std::int64_t split_start(const SplitState& split, std::int64_t s) {
    if (s < 1) return 0;
    const std::int64_t p = s - 1;
    if (!split.day_sample_counts.empty()) {
        const std::int64_t day = std::min<std::int64_t>(p / 2, static_cast<std::int64_t>(split.day_sample_counts.size()));
        std::int64_t start = 0;
        for (std::int64_t d = 0; d < day; ++d) start += split.day_sample_counts[static_cast<std::size_t>(d)];
        return start;
    }
    const std::int64_t e = split.initial_events_per_file;
    return (p / 2) * e + ((p % 2) ? e / 2 : 0);
}

std::int64_t split_length(const SplitState& split, std::int64_t s) {
    if (s < 1) return 0;
    if (!split.day_sample_counts.empty()) {
        const std::size_t day = static_cast<std::size_t>((s - 1) / 2);
        return day < split.day_sample_counts.size() ? split.day_sample_counts[day] : 0;
    }
    const std::int64_t e = split.initial_events_per_file;
    const std::int64_t t = split.total_events;
    const std::int64_t n = count_split_lengths(t, e);
    if (n <= 1) return s == 1 ? t : 0;
    const std::int64_t last = 2 * n - 1;
    if (s > last) return 0;
    const std::int64_t tail = t - (n - 1) * e;
    if (s == last) return tail;
    if (s == last - 1) return std::min(e, tail + e / 2);
    return e;
}

std::int64_t total_loaded_after(const SplitState& split, std::int64_t s) {
    const std::int64_t t = split.total_events;
    if (s < 1) return 0;
    if (!split.day_sample_counts.empty()) return std::min(t, split_start(split, s) + split_length(split, s));
    const std::int64_t e = split.initial_events_per_file;
    const std::int64_t n = count_split_lengths(t, e);
    if (n <= 1 || s >= 2 * n - 1) return t;
    const std::int64_t p = s - 1;
    const std::int64_t loaded = (p % 2 == 0) ? (p / 2 + 1) * e : (p / 2 + 1) * e + e / 2;
    return std::min(loaded, t);
}

}  // namespace vekt
