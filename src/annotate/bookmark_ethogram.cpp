/*
 * Reads heart-rate and ethogram tables from text and places their calendar times on the samples of
 * a recording. Rows are split into views of the caller's text, checked field by field, turned into
 * whole seconds and looked up in the file's clock. A cursor carries the last match from row to
 * row, so a long recording is not searched from its start each time. The first bad row ends an
 * import with a message, and the rows gathered before it are still returned; a row whose second is
 * not found is passed over without one.
 */
#include "annotate/bookmark_ethogram.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "input/calendar.h"
#include "input/clock.h"
#include "store/channel_store.h"

namespace vekt {

namespace {

// Years a row may name: the clock planes hold 2000 + 0..255, and anything beyond four digits is
// a damaged row, not a date.
bool year_in_range(std::int64_t y) { return y >= 0 && y <= 9999; }

// Empty lines in the middle are kept, so an index plus one is the line number shown to the user.
// The views point into `text`, which must outlive them.
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t p = 0;
    while (p < text.size()) {
        std::size_t e = text.find('\n', p);
        if (e == std::string_view::npos) e = text.size();
        std::string_view l = text.substr(p, e - p);
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        lines.push_back(l);
        p = e + 1;
    }
    return lines;
}

// Fields separated by `sep`; a field in double quotes may hold the separator.
std::vector<std::string_view> fields_of(std::string_view line, char sep) {
    // The result holds at least one field even for an empty line, which lets callers read f[0]
    // unchecked. A trailing separator adds an empty last field.
    std::vector<std::string_view> f;
    std::size_t p = 0;
    for (;;) {
        std::size_t from = p;
        while (from < line.size() && line[from] == ' ') ++from;
        std::size_t e = 0;
        if (from < line.size() && line[from] == '"') {
            const std::size_t close = line.find('"', from + 1);
            // The separator is looked for after the closing quote, so "a,b",c gives two fields.
            // With no closing quote the search starts at the opening one, and separators inside
            // split as usual.
            e = line.find(sep, close == std::string_view::npos ? from : close);
        } else {
            e = line.find(sep, p);
        }
        f.push_back(line.substr(p, e == std::string_view::npos ? std::string_view::npos : e - p));
        if (e == std::string_view::npos) break;
        p = e + 1;
    }
    return f;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '"')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '"')) s.remove_suffix(1);
    return s;
}

bool to_int(std::string_view s, std::int64_t& v) {
    s = trim(s);
    // from_chars does not accept a leading plus. It also stops quietly at the first foreign
    // character, hence the test that the whole text was used: "12x" and "3.5" fail, though v may
    // have been changed by then.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && !s.empty();
}

bool to_double(std::string_view s, double& v) {
    s = trim(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars also reads "inf" and "nan", which the range tests further on are not meant to
    // meet.
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && !s.empty() && std::isfinite(v);
}

std::string line_text(std::size_t n) { return std::to_string(n); }

// Walks forward and gives up at the first later second, so it needs a clock that does not run
// backwards. With seconds 10, 10, 12 a search for 10 gives 0, and one for 11 gives -1 on reaching
// the third sample.
std::int64_t find_second(FileClock& clock, std::int64_t total, std::int64_t from, std::int64_t t) {
    for (std::int64_t i = std::max<std::int64_t>(0, from); i < total; ++i) {
        const std::int64_t s = clock.epoch_seconds(i);
        if (s == t) return i;
        if (s > t) return -1;
    }
    return -1;
}

// Counts the samples really present, which may be fewer than the sampling rate in a recording's
// first or last second. `first` has to be the second's first sample.
std::int64_t samples_in_second(FileClock& clock, std::int64_t total, std::int64_t first) {
    const std::int64_t t = clock.epoch_seconds(first);
    std::int64_t i = first;
    while (i < total && clock.epoch_seconds(i) == t) ++i;
    return i - first;
}

}  // namespace

std::int64_t find_clock_second(FileClock& clock, std::int64_t total, std::int64_t from, std::int64_t t) {
    // Limits the search to samples the clock covers, even if the caller's total is larger.
    return find_second(clock, std::min<std::int64_t>(total, clock.samples()), from, t);
}

HeartRateImport import_heart_rate(std::string_view text, FileClock& clock, std::int64_t total_events) {
    HeartRateImport r;
    const auto lines = split_lines(text);
    const std::int64_t total = std::min<std::int64_t>(total_events, clock.samples());
    std::int64_t cursor = 0, previous = -1;
    // Starts at 1 to pass over the heading line.
    for (std::size_t li = 1; li < lines.size(); ++li) {
        const std::size_t n = li + 1;
        std::vector<std::string_view> f = fields_of(lines[li], ',');
        // The separator is chosen for each row: comma, then semicolon, then tab, moving on while
        // fewer than eight fields come out.
        if (f.size() < 8) f = fields_of(lines[li], ';');
        if (f.size() < 8) f = fields_of(lines[li], '\t');
        if (f.size() == 1 && trim(f[0]).empty()) continue;
        std::int64_t v[6] = {}, rate = 0;
        double unused = 0;
        // The seventh field must be a readable number but its value is not used. The first six are
        // day, month, year, hour, minute and second, and the eighth is the rate.
        bool ok = f.size() >= 8 && to_double(f[6], unused) && to_int(f[7], rate);
        for (int k = 0; ok && k < 6; ++k) ok = to_int(f[static_cast<std::size_t>(k)], v[k]);
        // Every clock field in range before the seconds are counted (a huge hour or year would
        // overflow the count).
        if (!ok || v[1] < 1 || v[1] > 12 || v[0] < 1 || v[0] > 31 || !year_in_range(v[2]) || v[3] < 0 || v[3] > 23 ||
            v[4] < 0 || v[4] > 59 || v[5] < 0 || v[5] > 59) {
            r.message = "Unreadable heart-rate row at line " + line_text(n);
            break;
        }
        const std::int64_t t = days_from_civil(v[2], static_cast<int>(v[1]), static_cast<int>(v[0])) * 86400 +
                               v[3] * 3600 + v[4] * 60 + v[5];
        // Equal seconds pass, so two rows for the same second both match its first sample.
        if (t < previous) {
            r.message = "You have behaviour ethograms out of chronological order at line " + line_text(n);
            break;
        }
        previous = t;
        if (rate < 1 || rate > 500) {
            r.message = "heartrate value out of bounds; should be between 1 and 500: " + std::to_string(rate) +
                        " at line " + line_text(n);
            break;
        }
        const std::int64_t first = find_second(clock, total, cursor, t);
        if (first < 0) continue;
        // Moved only on a match, and to the second's first sample, so a repeated second is found
        // again and a missing one does not lose the place.
        cursor = first;
        r.matches.emplace_back(first, static_cast<std::int32_t>(rate));
    }
    return r;
}

EthogramImport import_ethogram(std::string_view text, FileClock& clock, std::int64_t total_events,
                               int sampling_rate, std::int64_t room) {
    EthogramImport r;
    const auto lines = split_lines(text);
    if (lines.empty()) {
        r.message = "The ethogram file is empty";
        return r;
    }
    // The heading line decides the separator for the whole file; comma wins if both occur and is
    // assumed if neither does.
    const char sep = lines[0].find(',') != std::string_view::npos ? ',' : (lines[0].find(';') != std::string_view::npos ? ';' : ',');
    for (std::size_t k = 0; k < bookmark_category_total && k + 1 < lines.size(); ++k) {
        const auto f = fields_of(lines[k + 1], sep);
        r.names[k] = std::string(trim(f[0]));
        // Colour values sit in the third to fifth fields and are clamped to 0..255. One that
        // cannot be read leaves the default in place without ending the import.
        for (std::size_t c = 0; c < 3; ++c) {
            std::int64_t v = 0;
            if (f.size() > 2 + c && to_int(f[2 + c], v)) r.colours[k][c] = static_cast<int>(std::clamp<std::int64_t>(v, 0, 255));
        }
        r.has_categories = true;
    }
    const std::int64_t total = std::min<std::int64_t>(total_events, clock.samples());
    const int rate = std::max(1, sampling_rate);
    std::int64_t cursor = 0;         // where the next dated bout's search starts
    std::int64_t previous_time = -1;  // whole seconds of the previous dated bout
    for (std::size_t li = 17; li < lines.size(); ++li) {
        const std::size_t n = li + 1;  // line number shown to the user
        // Tested before the row is parsed, so a room of 0 accepts no bookmark.
        if (static_cast<std::int64_t>(r.bookmarks.size()) >= room) {
            r.message = "Bookmark count limit reached";
            break;
        }
        const auto f = fields_of(lines[li], sep);
        if (f.size() == 1 && trim(f[0]).empty()) continue;
        std::int64_t head = 0;
        // A first field of 999, which could not be a day, marks a row given in sample numbers
        // instead of dates. These count from 1 and include both ends: 1 and 10 become samples
        // 0..9. The clock is not consulted.
        if (f.size() >= 4 && to_int(f[0], head) && head == 999) {
            std::int64_t a = 0, b = 0, c = 0;
            if (!to_int(f[1], a) || !to_int(f[2], b) || !to_int(f[3], c)) {
                r.message = "Unreadable ethogram row at line " + line_text(n);
                break;
            }
            if (c < 1 || c > bookmark_category_total) {
                r.message = "Behaviour category value out of bounds; should be between 1 and 14: " + std::to_string(c) +
                            " at line " + line_text(n);
                break;
            }
            if (a < 1 || b < a || a > total_events) {
                r.message = "Event value (start or stop) out of bounds for the entire file; at line " + line_text(n);
                break;
            }
            Bookmark bm;
            bm.start = a - 1;
            bm.stop = std::min(b - 1, total_events - 1);
            bm.category = static_cast<std::int32_t>(c - 1);
            bm.colour = {1, 1, 1, 1};
            r.bookmarks.push_back(bm);
            continue;
        }
        std::int64_t day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0, category = 0, count = 0;
        double duration = 0, frac = 0;
        if (f.size() < 10 || !to_int(f[0], day) || !to_int(f[1], month) || !to_int(f[2], year) || !to_int(f[3], hour) ||
            !to_int(f[4], minute) || !to_int(f[5], second) || !to_double(f[6], duration) || !to_int(f[7], category) ||
            !to_double(f[8], frac) || !to_int(f[9], count)) {
            r.message = "Unreadable ethogram row at line " + line_text(n);
            break;
        }
        // A count outside the range is treated as absent, and the bout's length then comes from
        // its duration.
        if (count < 0 || count > 1'000'000) count = 0;
        if (category < 1 || category > bookmark_category_total) {
            r.message = "Behaviour category value out of bounds; should be between 1 and 14: " + std::to_string(category) +
                        " at line " + line_text(n);
            break;
        }
        if (month < 1 || month > 12 || day < 1 || day > 31 || !year_in_range(year) || hour < 0 || hour > 23 ||
            minute < 0 || minute > 59 || second < 0 || second > 59 || duration < 0 || frac < 0 || frac >= 1) {
            r.message = "Date, time, duration or fraction out of range at line " + line_text(n);
            break;
        }
        const std::int64_t t = days_from_civil(year, static_cast<int>(month), static_cast<int>(day)) * 86400 +
                               hour * 3600 + minute * 60 + second;
        // The order is enforced only for rows measured by duration. The maximum below keeps a row
        // with a sample count from moving the reference time back.
        if (count == 0 && t < previous_time) {
            r.message = "You have behaviour ethogram out of chronological order at line " + line_text(n) +
                        ". Please address this and reload ethogram";
            break;
        }
        previous_time = std::max(previous_time, t);
        const std::int64_t first = find_second(clock, total, cursor, t);
        if (first < 0) continue;  // the row's second is not in the file
        cursor = first;
        // The fractions are decimal texts ("0.7"): in binary 0.5 + 0.7 - 1 is a little below 0.2,
        // and 0.2 x 40 samples would truncate to 7. Taken to whole nanoseconds first, the sums
        // and the products with the sampling rate are exact, and truncate as the decimals do.
        constexpr std::int64_t ns_per_second = 1'000'000'000;
        const std::int64_t frac_ns = std::clamp<std::int64_t>(std::llround(frac * 1e9), 0, ns_per_second - 1);
        // A fraction of 0.7 in a second holding 40 samples starts the bout 28 samples after the
        // second's first.
        const std::int64_t start = first + frac_ns * samples_in_second(clock, total, first) / ns_per_second;
        std::int64_t stop = 0;
        if (count != 0) {
            stop = start + count;
        } else {
            double whole = std::floor(duration);
            // A duration of 2.9999999999 has a rest that rounds to a full 1,000,000,000 ns, so it
            // becomes 3 seconds and rest 0.
            std::int64_t rest_ns = std::llround((duration - whole) * 1e9);
            if (rest_ns >= ns_per_second) {  // a duration a hair below a whole second is that second
                whole += 1;
                rest_ns -= ns_per_second;
            }
            rest_ns += frac_ns;
            // Start fraction 0.7 plus duration 1.5 leaves 1.2 seconds beyond the whole one, so one
            // second is carried and 0.2 remains. The end then lies in second t + 2.
            const std::int64_t carry = rest_ns >= ns_per_second ? 1 : 0;
            // A bout longer than any recording (about 30,000 years) runs past the file: clipped
            // to its end without counting its seconds.
            constexpr double longest_bout = 1e12;
            // The limit also keeps the conversion to an integer in range; -1 stands for no end
            // second to look up.
            const std::int64_t end_t = whole > longest_bout ? -1 : t + static_cast<std::int64_t>(whole) + carry;
            const std::int64_t end_first = end_t < 0 ? -1 : find_second(clock, total, first, end_t);
            if (end_first < 0) {
                stop = total - 1;  // the bout runs past the file: clipped to its end
            } else {
                // The minus one makes the stop inclusive. In the example above, at 40 samples a
                // second, the stop is end_first + 7: samples 28..87 counted from `first`, which is
                // 60 samples or 1.5 seconds.
                stop = end_first - 1 + (rest_ns - carry * ns_per_second) * rate / ns_per_second;
            }
        }
        Bookmark bm;
        // The start is limited first because the clamp of the stop needs its lower bound no
        // greater than its upper. A bout of zero duration computes a stop just before its start,
        // and the clamp turns it into a single sample.
        bm.start = std::min(start, total - 1);
        bm.stop = std::clamp(stop, bm.start, total - 1);
        bm.category = static_cast<std::int32_t>(category - 1);
        bm.colour = {1, 1, 1, 1};
        r.bookmarks.push_back(bm);
    }
    return r;
}

}  // namespace vekt
