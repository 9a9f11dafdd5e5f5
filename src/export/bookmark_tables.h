#pragma once
// The bookmark summary table of a bookmark multisession: one statistics row per exported bookmark
// over its samples (inclusive), laid out from plain option values. The master table of the same
// session is the column table of the text export with the bookmark's category and number
// (TextTableSetup::bookmark_master).
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "annotate/bookmark_stats.h"
#include "export/export_mirrors.h"
#include "export/table_writer.h"
#include "store/channel_store.h"

namespace vekt {

// One entry of "Choose channel to integrate over": a vector sum of three channels (less the
// magnetometer offsets for the geomagnetic sum) or a single channel, each divided by `divisor`.
struct BookmarkIntegralItem {
    const char* name;
    int channels;              // 3: vector sum of ch[0..2], 1: ch[0]
    std::array<int, 3> ch;
    double divisor;
    bool mag_offsets = false;  // the raw geomagnetic sum subtracts the offsets in force
};
// The 55 entries of the list, in list order.
std::span<const BookmarkIntegralItem> bookmark_integral_items();

struct BookmarkTableOptions {
    const ExportMirrors* mirrors = nullptr;  // "What to save": which statistics groups are written
    bool short_layout = false;               // "Viro-Ruzi output format"
    BookmarkStatChoices stats;               // the ticked statistics boxes
    bool range = false;                      // "Range"
    std::array<bool, 10> marked_used{};      // marked-event values occurring anywhere in the file
    int integral_item = -1;                  // entry of bookmark_integral_items(); -1: no integral
    double integral_baseline = 0;            // subtracted from every integrated value
    double ground_pressure = 1000;
    std::string pressure_string = "Pressure";
    bool vecsum_force_power = false;
    double magxoff = 0, magyoff = 0, magzoff = 0;
    std::vector<std::string> differential_names;
    std::vector<std::span<const float>> differential_planes;  // one value per split sample
};

// What a row says about the bookmark itself.
struct BookmarkRowFacts {
    std::int32_t split = 1;
    std::int64_t bookmark_number = 1;  // counted from 1
    std::string category;
    std::int64_t pointer = 0;          // first master-table row of this bookmark
    std::string file_name;             // text of the export file-name box
    std::int64_t o = 0;                // whole-file number of the split's first sample
    std::int64_t first = 0, last = 0;  // split samples of the bookmark, inclusive
};

// Title line of the summary table, each title followed by a tab (no line end).
std::string bookmark_summary_titles(const BookmarkTableOptions& o);
// One summary row, with its line end.
void write_bookmark_summary_row(TableWriter& w, const ChannelStore& st, const BookmarkTableOptions& o,
                                const BookmarkRowFacts& f);

// Trapezoid integral over consecutive samples of first..last of (value - baseline), the time
// step of each pair the real time between them (sample_span_seconds); `whole_file_first` is the
// whole-file number of the split's first sample.
double bookmark_integral(const ChannelStore& st, const BookmarkTableOptions& o, std::int64_t first, std::int64_t last,
                         std::int64_t whole_file_first);

// Seconds between two split samples from the seconds of the day and the milliseconds; a day
// boundary between them adds 86400 s. Knows of one day boundary at most.
double bookmark_duration_seconds(const ChannelStore& st, std::int64_t a, std::int64_t b);

// Seconds from split sample a to split sample b, counting whole days from the whole-file date
// planes (`o` is the whole-file number of the split's first sample), so spans of more than a day
// come out right; the rule above where the planes do not reach the samples.
double sample_span_seconds(const ChannelStore& st, std::int64_t o, std::int64_t a, std::int64_t b);

}  // namespace vekt
