#pragma once
// Behaviour ethograms (comma or semicolon text) turned into bookmarks.
//   line 1        only decides the separator ("," when it holds a comma, else ";")
//   lines 2..15   categories A..N: name, unused, red, green, blue
//   lines 16, 17  unused
//   from line 18  one bout per line:
//     999, start, stop, category                   samples from 1, category 1..14
//     day, month, year, hour, minute, second, duration s, category, fraction f of the start
//     second, sample count (0, or outside 0..1,000,000: the duration decides the stop)
// Dated bouts are placed on the whole-file clock: the start is the first sample of the
// row's second (searched forward from the previous bout, comparing whole seconds as integers)
// moved on by f x the samples of that second; the stop is start + count, or the first sample of
// the end second - 1 + the fraction of that second x the sampling rate. Every bout is clipped
// to the file.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "annotate/bookmark_table.h"

namespace vekt {

class FileClock;

struct EthogramImport {
    std::array<std::string, bookmark_category_total> names;
    std::array<std::array<int, 3>, bookmark_category_total> colours{};
    bool has_categories = false;
    std::vector<Bookmark> bookmarks;
    std::string message;  // why the import stopped early; empty when every row was read
};

// First whole-file sample at or after `from` whose clock second (seconds since 1970, from the
// planes) equals `t`; -1 when the clock passes `t` without it or the file ends.
std::int64_t find_clock_second(FileClock& clock, std::int64_t total, std::int64_t from, std::int64_t t);

// Heart-rate file (".hra"): a header line, then day, month, year, hour, minute, second, an unused
// decimal field and the rate (1..500) per line. Each row's rate goes to every sample of its
// second (searched forward from the previous row); a row whose second is not in the file gives
// no match.
struct HeartRateImport {
    std::vector<std::pair<std::int64_t, std::int32_t>> matches;  // first sample of the second, rate
    std::string message;  // why the import stopped early
};
HeartRateImport import_heart_rate(std::string_view text, FileClock& clock, std::int64_t total_events);

// `room`: bookmarks the table can still take.
EthogramImport import_ethogram(std::string_view text, FileClock& clock, std::int64_t total_events,
                               int sampling_rate, std::int64_t room);

}  // namespace vekt
