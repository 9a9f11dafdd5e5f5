#include "input/file_families.h"

#include <array>

#include "input/cap_cat_reader.h"
#include "input/header_internal.h"
#include "input/ksa_reader.h"
#include "input/orv_reader.h"
#include "input/raw_loader.h"
#include "input/text_loaders.h"
#include "input/vekt_reader.h"

namespace vekt {

namespace {

// ".old" files carry no header: the count is the fixed sample count of their logger issue.
void analyse_old(header::Context& cx) { cx.count = cx.in().old_issue_samples; }

using H = HeadingHint;

// The chooser's column-text and lidar entries set their flags themselves; a "W" merged ".raw"
// file is found to be one by the converted-file reader, which swaps `raw` for `rawpartial`.
constexpr std::array<FileFamily, 12> families{{
    {"column text", "", &LayoutFlags::col_file, header::analyse_column_text, DecoderKind::none, 0, load_column_text, false},
    {"lidar", "", &LayoutFlags::lidar, header::analyse_lidar, DecoderKind::none, 0, nullptr, false},
    {"comma text", "csv", &LayoutFlags::csv, header::analyse_comma_text, DecoderKind::none, 0, load_comma_text, false},
    {"hex text", "dat", &LayoutFlags::finger_acc, header::analyse_hex_text, DecoderKind::none, 0, load_hex_text, true},
    {"converted", "raw", &LayoutFlags::raw, header::analyse_raw, DecoderKind::none, 0, load_converted_whole, true},
    {"converted, merged", "", &LayoutFlags::rawpartial, header::analyse_raw, DecoderKind::none, 0, load_converted_split, false},
    {"vekt", "ekt", &LayoutFlags::vekt_file, header::analyse_vekt, DecoderKind::none, 0, load_vekt_split, false},
    {"orvena", "orv", &LayoutFlags::orv_file, analyse_orv, DecoderKind::family, orv_block_bytes, nullptr, false, H::Unchanged, orv_units},
    {"KSA", "ksa", &LayoutFlags::ksa_file, analyse_ksa, DecoderKind::family, 2 * ksa_sector_bytes, nullptr, false, H::Unchanged, ksa_units},
    {"issue 1", "old", &LayoutFlags::old, analyse_old, DecoderKind::none, 0, load_old_file, true},
    {"CAP", "cap", &LayoutFlags::cap_file, analyse_cap_cat, DecoderKind::family, 0, nullptr, false, H::Present, cap_units},
    {"CAT", "cat", &LayoutFlags::cat_file, analyse_cap_cat, DecoderKind::family, 0, nullptr, false, H::Absent, cat_units},
}};

// Logger text files keep their data after the two 512-byte header sectors.
constexpr std::int64_t logger_text_data_start = 1024;

bool ends_with(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

std::span<const FileFamily> file_families() { return families; }

void sniff_file_family(std::string_view file_name, InputState& input) {
    for (const FileFamily& f : families) {
        if (f.name_ends_with.empty() || !ends_with(file_name, f.name_ends_with)) continue;
        input.flags.*(f.flag) = true;
        if (f.heading != HeadingHint::Unchanged) input.heading_or_magnetometry_present = f.heading == HeadingHint::Present;
    }
}

const FileFamily* family_of(const LayoutFlags& flags) {
    for (const FileFamily& f : families)
        if (flags.*(f.flag)) return &f;
    return nullptr;
}

std::int64_t data_start_of(const DecodeConfig& cfg) {
    return cfg.family != nullptr ? cfg.family->data_start : logger_text_data_start;
}

}  // namespace vekt
