/*
 * Reads and writes the files behind the "Bookmarks" page: binary bookmark files with a text
 * listing beside them, behaviour ethograms, and heart rates, which go into a channel instead of
 * the table. `load_bookmarks` picks the loader from the chosen file filter. The two bookmark
 * loaders add to the table rather than replace it, take over the categories, and finish with the
 * common refresh that sorts and redraws. The saved fingerprint is renewed after a successful save
 * or a load into an empty table.
 */
#include "app/annotate/bookmark_io.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/annotate/bookmark_actions.h"
#include "annotate/annotation_fingerprint.h"
#include "annotate/bookmark_ethogram.h"
#include "input/clock.h"
#include "annotate/bookmark_file.h"
#include "app/common/file_reports.h"
#include "app/common/workbench.h"
#include "app/common/multisession.h"
#include "app/load/time_base.h"
#include "platform/paths.h"
#include "controls/control_access.h"
#include "controls/control_names.h"

namespace vekt {

namespace {

constexpr const char* caption = "Bookmarks";
// A ".bmk" file of 25,000,000 bookmarks is 1.3 GB; ethograms are text and much smaller.
constexpr std::uint64_t largest_bookmark_file = 8 + 52ull * 25'000'000 + 14 + 14 * 255 + 42;
// 512 MiB; heart rate files are held to the same limit.
constexpr std::uint64_t largest_ethogram_file = 512ull << 20;

// An existing file is emptied on opening, so callers must have settled any overwriting beforehand.
// Binary mode keeps the bytes and line ends exactly as given.
bool write_bytes(const std::filesystem::path& p, const char* data, std::size_t n) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(data, static_cast<std::streamsize>(n));
    return static_cast<bool>(out);
}

// Category labels into the label boxes and the categories, then the lists renamed.
void take_categories(Workbench& wb, const std::array<std::string, bookmark_category_total>& names,
                     const std::array<std::array<int, 3>, bookmark_category_total>& colours) {
    // Position k is category k, so this order must stay in step with `names` and `colours`.
    static const ControlId boxes[bookmark_category_total] = {
        ctl::bm_categ_a, ctl::bm_categ_b, ctl::bm_categ_c, ctl::bm_categ_d, ctl::bm_categ_e, ctl::bm_categ_f, ctl::bm_categ_g,
        ctl::bm_categ_h, ctl::bm_categ_i, ctl::bm_categ_j, ctl::bm_categ_k, ctl::bm_categ_l, ctl::bm_categ_m, ctl::bm_categ_n};
    for (std::size_t k = 0; k < bookmark_category_total; ++k) {
        set_control_text(wb.controls, boxes[k], names[k]);
        wb.bookmarks.table.categories[k].rgb = colours[k];
    }
    // Has to come last: the names have only reached the label boxes so far, and this call carries
    // them on to the categories and lists. The colours were written to the table directly.
    update_bookmark_categories_list_function(wb);
}

}  // namespace

// Returns the path of the ".bmk" file, or an empty string when nothing was saved: empty table,
// unusable file name, a refusal to overwrite, or a failure to encode or write.
std::string save_bookmarks(Workbench& wb) {
    BookmarkTable& t = wb.bookmarks.table;
    if (t.empty()) return {};
    const std::string folder = control_text(wb.controls, ctl::textBox3);
    const std::string base = control_text(wb.controls, ctl::split_filename);
    const std::string counter = control_text(wb.controls, ctl::split_counter);
    const auto bmk = output_file_in_folder(folder, base, "_bookmarks_", counter, ".bmk");
    const auto txt = output_file_in_folder(folder, base, "_bookmarks_", counter, ".txt");
    if (!bmk || !txt) {
        wb.prompts().message("The file name \"" + base + "\" cannot be used: it must not contain a folder or \"..\".",
                             caption, MessageIcon::Warning);
        return {};
    }
    std::error_code ec;
    // Stays empty when neither file exists, and the save then goes ahead without a question.
    std::optional<Answer> answer;
    if (std::filesystem::exists(*bmk, ec))
        answer = wb.prompts().ask_yes_no("Overwrite existing bookmarks file? " + bmk->string(), "Overwrite?");
    if (std::filesystem::exists(*txt, ec))
        answer = wb.prompts().ask_yes_no("Overwrite existing bookmarks txt file? " + txt->string(), "Overwrite?");
    if (answer && *answer == Answer::No) return {};
    std::string error;
    // Encoded in memory before any file is opened, so a table that cannot be encoded leaves the
    // existing files untouched. An empty result is the sign of failure.
    const std::vector<std::uint8_t> bytes = encode_bookmark_file(t, wb.split.initial_events_per_file, error);
    if (bytes.empty()) {
        wb.prompts().message("The bookmarks were not saved: " + error, caption, MessageIcon::Error);
        return {};
    }
    const std::string listing = bookmark_listing_text(t);
    if (!write_bytes(*txt, listing.data(), listing.size()) ||
        !write_bytes(*bmk, reinterpret_cast<const char*>(bytes.data()), bytes.size())) {
        wb.prompts().message("Unable to write the bookmark files in " + folder, caption, MessageIcon::Error);
        return {};
    }
    // Reached only after both files were written; a failed save therefore still counts as unsaved.
    wb.bookmarks.saved_fingerprint = bookmarks_fingerprint(t);
    if (control_checked(wb.controls, ctl::confirms)) wb.prompts().message("Bookmark (bmk) file saved");
    if (wb.platform.tray != nullptr) wb.platform.tray->show_file_balloon("VEKT", "File(s) created", 3000, bmk->string());
    // Raised last, so a declined or failed save can be repeated under the same number.
    raise_export_counter(wb);
    return bmk->string();
}

bool load_bookmark_file(Workbench& wb, const std::string& path) {
    BookmarkTable& t = wb.bookmarks.table;
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!read_small_file(path, largest_bookmark_file, bytes, error)) {
        wb.prompts().message(error, caption, MessageIcon::Error);
        return false;
    }
    const BookmarkFileContent f = decode_bookmark_file(bytes, bookmark_capacity_default);
    if (!f.ok) {
        wb.prompts().message(path + ": not a usable bookmark file (" + f.error + ")", caption, MessageIcon::Error);
        return false;
    }
    // At least 1, so the split check below never works with a split size of zero.
    const std::int64_t S = std::max<std::int64_t>(1, wb.split.initial_events_per_file);
    // Read at the start pages, the bookmarks wait for the file loaded next, which checks them
    // against its own splits; the file left behind says nothing about them.
    const std::int64_t total = wb.loop.phase == LoopPhase::Waiting ? 0 : wb.split.total_events;
    std::int64_t dropped = 0;
    // Remembered for two later decisions: whether the table was empty, and whether the file added
    // anything.
    const std::size_t before = t.size();
    for (Bookmark b : f.bookmarks) {
        if (total > 0 && !bookmark_fits_a_split(b, S, total)) {
            ++dropped;
            continue;
        }
        if (t.full()) {
            wb.prompts().message("Bookmark count limit reached");
            break;
        }
        // The file's own order number is put back after `add`, on the row just appended.
        const std::int32_t order = b.order;
        t.add(b);
        t[t.size() - 1].order = order;
    }
    if (dropped > 0)
        wb.prompts().message(std::to_string(dropped) +
                             " bookmarks removed as this/these spanned across split boundaries. To mitigate this, "
                             "please reload your datafile defining a much larger split size");
    // Read into an empty table, the bookmarks are the file's: already saved.
    if (before == 0) wb.bookmarks.saved_fingerprint = bookmarks_fingerprint(t);
    take_categories(wb, f.names, f.colours);
    // Selects the first entry if bookmarks were added. Otherwise it passes -2, which is distinct
    // from the -1 that stands for the last entry.
    clear_and_regenerate_channel78_with_sorted_bookmarks(wb, t.size() > before ? 0 : -2);
    return true;
}

bool load_ethogram_file(Workbench& wb, const std::string& path) {
    BookmarkTable& t = wb.bookmarks.table;
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!read_small_file(path, largest_ethogram_file, bytes, error)) {
        wb.prompts().message(error, caption, MessageIcon::Error);
        return false;
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const int rate = samples_per_second(wb.time.global_sampling_freq);
    FileClock clock(wb.store);
    // The last argument is the room left in the table, for example 10 with a capacity of 100 and
    // 90 rows present. The loop that adds the results has no check for a full table and relies on
    // it.
    const EthogramImport r = import_ethogram(text, clock, wb.split.total_events, rate,
                                             t.capacity - static_cast<std::int64_t>(t.size()));
    if (r.has_categories) take_categories(wb, r.names, r.colours);
    const bool empty_before = t.empty();
    for (const Bookmark& b : r.bookmarks) t.add(b);
    if (empty_before) wb.bookmarks.saved_fingerprint = bookmarks_fingerprint(t);
    if (!r.message.empty()) wb.prompts().message(r.message, caption, MessageIcon::Warning);
    clear_and_regenerate_channel78_with_sorted_bookmarks(wb, t.empty() ? -2 : 0);
    return true;
}

// Adds no bookmarks: the rates are written into channel 8 of the loaded split, so a split must be
// loaded and the loop running.
bool load_heart_rate_file(Workbench& wb, const std::string& path) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!read_small_file(path, largest_ethogram_file, bytes, error)) {
        wb.prompts().message(error, caption, MessageIcon::Error);
        return false;
    }
    if (wb.store.target_events <= 0 || wb.loop.phase != LoopPhase::Running) return false;
    FileClock clock(wb.store);
    const HeartRateImport r = import_heart_rate(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                                clock, wb.split.total_events);
    // Channel 8 holds the loaded split only: matches outside it are counted but not written.
    constexpr int analogue = 8;
    const std::int64_t first = split_first_sample(wb.split);
    const std::int64_t n = wb.store.target_events;
    // Clears rates from an earlier load; samples without a match stay 0.
    std::fill_n(wb.store.channel(analogue), n, 0);
    // Bounded by the clock's samples as well, so the loop below does not ask it for a time past
    // its end.
    const std::int64_t total = std::min<std::int64_t>(wb.split.total_events, clock.samples());
    for (const auto& [sample, rate] : r.matches) {
        if (sample >= first + n) break;  // the matches go forward: none later falls in the split
        const std::int64_t t = clock.epoch_seconds(sample);
        // One rate fills the rest of its clock second. The walk starts at the match even if that
        // lies before the split, so a second cut by the boundary is continued: with `first` 1000,
        // a match at 990 and a second lasting to 1029, elements 0 to 29 are written.
        for (std::int64_t i = sample; i < total && i < first + n && clock.epoch_seconds(i) == t; ++i)
            if (i >= first) wb.store.at(analogue, i - first) = rate;
    }
    if (!r.message.empty()) wb.prompts().message(r.message, caption, MessageIcon::Warning);
    set_control_checked(wb.controls, ctl::CB5, true);
    wb.prompts().message(std::to_string(r.matches.size()) + " heartrate points loaded");
    wb.requests.opengl_state_change = true;
    return true;
}

void load_bookmarks(Workbench& wb) {
    if (wb.platform.files == nullptr) return;
    const FileChoice c = wb.platform.files->open_file(
        "Load bookmarks",
        {"Bookmark files (*.bmk)", "Behaviour ethogram files (*.csv)", "HRAE files (*.hra)"}, paths::home_folder());
    if (!c.accepted) return;
    // The index follows the order of the filters passed above, counted from 0; a bookmark file is
    // also the fallback for other values.
    switch (c.filter_index) {
        case 1: load_ethogram_file(wb, c.path); break;
        case 2: load_heart_rate_file(wb, c.path); break;
        default: load_bookmark_file(wb, c.path); break;
    }
}

// Uses the same request as the full export; the flag set beside it narrows the export to a
// category.
void bookmark_export_category_action(Workbench& wb) {
    wb.bookmarks.export_category_only = true;
    wb.requests.export_all_bookmarks_as_raw_val = true;
}

}  // namespace vekt
