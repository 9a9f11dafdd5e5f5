/*
 * Reads a vekt container in two stages that meet at the header. The header pass walks the sections
 * in file order, checks each count against the bytes left, and turns the timing block, or a
 * made-up clock, into whole-file clock planes. The split loader then rebuilds a reduced header
 * from the stored one, seeks to the split's first record and spreads each record of doubles over
 * the store's channels through the code table. The store's sample counter is the write index, so
 * it must be zero before decoding starts. Small packing helpers for dates and times serve as the
 * inverse of the decoders.
 */
#include "input/vekt_reader.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <new>

#include "input/binary_file.h"
#include "input/calendar.h"
#include "input/decoder_common.h"
#include "platform/platform.h"

namespace vekt {

namespace {

constexpr std::int32_t kMaxText = 65536;       // longest name or label accepted
// Also bounds the combined analogue count, so a corrupt count is refused before anything is sized
// by it.
constexpr std::int32_t kMaxChannels = 100000;  // C and B

// Code table. Codes 13, 14, 21-31 and 39 name no quantity; they used to land on channel 0 and
// overwrite Accel X, so they are read and dropped. Code 18 has no channel either.
constexpr VektCode kTable[41] = {
    {0, 4096},   {1, 4096},   {2, 4096},   {3, 4096},   {4, 4096},   {5, 4096},   {6, 100},    {7, 100000},
    {-1, 0},     {-1, 0},     {-1, 0},     {8, 1},      {38, 4096},  {-1, 0},     {-1, 0},     {69, 4096},
    {140, 4096}, {61, 4096},  {-1, 1},     {157, 4096}, {161, 1},    {-1, 1},     {-1, 1},     {-1, 1},
    {-1, 1},     {-1, 1},     {-1, 1},     {-1, 1},     {-1, 1},     {-1, 1},     {-1, 1},     {-1, 1},
    {163, 4096}, {164, 4096}, {165, 4096}, {166, 4096}, {167, 4096}, {168, 4096}, {39, 4096},  {-1, 1},
    {9, 4096},
};


// trunc(factor * v) as an int32; values outside the range saturate and NaN gives 0.
std::int32_t scaled(double v, int factor) {
    const double x = std::trunc(v * factor);
    // NaN is the one value unequal to itself; it would pass both range tests below and reach the
    // cast.
    if (!(x == x)) return 0;
    // The limits are tested before the cast because converting an out-of-range double to an
    // integer is undefined.
    if (x >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (x <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(x);
}

// The year plane holds an offset from 2000 in eight bits, which is why decode_date accepts 2000 to
// 2255 and nothing else. The planes must already be sized beyond i.
void put_plane(ClockPlanes& p, std::size_t i, const VektClock& c) {
    p.day[i] = static_cast<std::uint16_t>(c.day);
    p.month[i] = static_cast<std::uint8_t>(c.month);
    p.year[i] = static_cast<std::uint8_t>(c.year - 2000);
    p.hour[i] = static_cast<std::uint8_t>(c.hour);
    p.minute[i] = static_cast<std::uint8_t>(c.minute);
    p.second[i] = static_cast<std::uint8_t>(c.second);
    p.milliseconds[i] = static_cast<std::uint16_t>(c.milliseconds);
}

// Undoes vekt_time_value: every field carries an offset of 10. 231519250 splits into 231519 and
// 250 ms, then into 23, 15 and 19, which gives 13:05:09.250. A second of 60 is accepted. The
// fields of c are overwritten even when the result is false.
bool decode_time(double v, VektClock& c) {
    // Written as a negated comparison so that NaN is refused along with negatives; the upper bound
    // keeps llround within range.
    if (!(v >= 0) || v > 1e12) return false;
    const auto t = static_cast<std::int64_t>(std::llround(v));
    const std::int64_t hms = t / 1000;
    c.milliseconds = static_cast<int>(t % 1000);
    c.hour = static_cast<int>(hms / 10000) - 10;
    c.minute = static_cast<int>(hms / 100 % 100) - 10;
    c.second = static_cast<int>(hms % 100) - 10;
    return c.hour >= 0 && c.hour < 24 && c.minute >= 0 && c.minute < 60 && c.second >= 0 && c.second <= 60;
}

// Undoes vekt_date_value: 640315 gives 64 - 40 + 2000 = 2024, month 3, day 15. Leaves the time
// fields of c alone, so it can be paired with decode_time on the same clock.
bool decode_date(double v, VektClock& c) {
    if (!(v >= 0) || v > 1e9) return false;
    const auto d = static_cast<std::int64_t>(std::llround(v));
    c.year = static_cast<int>(d / 10000) - 40 + 2000;
    c.month = static_cast<int>(d / 100 % 100);
    c.day = static_cast<int>(d % 100);
    return c.year >= 2000 && c.year <= 2255 && c.month >= 1 && c.month <= 12 && c.day >= 1 && c.day <= 31;
}

// Returns false in every case, so a caller can report and fail in one statement.
bool damaged(Prompts& prompts, const std::string& path, const std::string& what) {
    prompts.message(path + ": damaged vekt file (" + what + ")");
    return false;
}

}  // namespace

// Codes outside 0 to 40 get a default entry instead of an index past the table; burst codes above
// 40 take this path.
VektCode vekt_code_entry(std::int32_t code) {
    if (code < 0 || code > 40) return {};
    return kTable[code];
}

// Code 40 is known even without burst channels. Above it, code - 40 must index an existing plane:
// with 3 burst channels 41 and 42 pass and 43 does not. Testing the sign first keeps negative
// codes away from the unsigned cast.
bool vekt_code_known(std::int32_t code, std::size_t burst_channels) {
    return code >= 0 && (code <= 40 || static_cast<std::size_t>(code - 40) < burst_channels);
}

// 15 March 2024 gives (24 + 40) * 10000 + 300 + 15 = 640315.
std::int64_t vekt_date_value(int year, int month, int day) {
    return (static_cast<std::int64_t>(year - 2000) + 40) * 10000 + month * 100 + day;
}

// The offsets of 10 keep every field at two digits and the whole value at nine: midnight is
// 101010000, not 0.
std::int64_t vekt_time_value(int hour, int minute, int second, int milliseconds) {
    return ((static_cast<std::int64_t>(hour) + 10) * 10000 + (minute + 10) * 100 + (second + 10)) * 1000 + milliseconds;
}

// The time fills exactly nine decimal digits, so the date sits above them: 15 March 2024
// 13:05:09.250 becomes 640315231519250. Values for years up to 2255 stay below 2^53 and so survive
// storage as a double unchanged.
std::int64_t vekt_date_time_value(int year, int month, int day, int hour, int minute, int second, int milliseconds) {
    return vekt_date_value(year, month, day) * 1000000000 + vekt_time_value(hour, minute, second, milliseconds);
}

void vekt_next_day(VektClock& c, bool leap_years) {
    // With leap_years false February has 28 days in every year; otherwise the calendar decides.
    const int length = c.month == 2 && !leap_years ? 28 : days_in_month(c.month, c.year);
    if (++c.day <= length) return;
    c.day = 1;
    if (++c.month > 12) {
        c.month = 1;
        ++c.year;
    }
}

// Each unit returns as soon as it does not overflow, so the date is touched only at midnight.
// Milliseconds are left to the caller.
void vekt_next_second(VektClock& c) {
    if (++c.second < 60) return;
    c.second = 0;
    if (++c.minute < 60) return;
    c.minute = 0;
    if (++c.hour < 24) return;
    c.hour = 0;
    vekt_next_day(c, true);
}

bool vekt_decode_date_time(double value, VektClock& out) {
    // Refuses NaN and negatives; the upper limit lies just under 2^53, where doubles still hold
    // every integer.
    if (!(value >= 0) || value > 9e15) return false;
    const auto t = static_cast<std::int64_t>(std::llround(value));
    // The date and time are separated in integer arithmetic, so no digit is lost to rounding. On
    // failure out may be partly overwritten.
    return decode_date(static_cast<double>(t / 1000000000), out) &&
           decode_time(static_cast<double>(t % 1000000000), out);
}

// The sum is formed unsigned so that overflow wraps instead of being undefined, and the mask drops
// the top bit to give a non-negative result. Three values of 2048 give 2048 * 11 = 22528.
std::int32_t vekt_check_value(std::int32_t x0, std::int32_t x1, std::int32_t x2) {
    const std::uint32_t c = static_cast<std::uint32_t>(x0) + 3u * static_cast<std::uint32_t>(x1) +
                            7u * static_cast<std::uint32_t>(x2);
    return static_cast<std::int32_t>(c & 0x7fffffffu);
}

// The sections have no index, so they must be read in exactly this order, each gated by the
// version that introduced it. Every failure shows a message and returns false, leaving h partly
// filled.
bool read_vekt_header(const std::string& path, double rate, VektFileHeader& h, Prompts& prompts, Console* console) {
    h = VektFileHeader{};
    File f(std::fopen(path.c_str(), "rb"));
    if (!f) {
        prompts.message(path + ": cannot be opened");
        return false;
    }
    // The file size becomes the reader's limit, which lets remaining() bound the counts below. A
    // failed ftell gives a limit of 0.
    std::fseek(f.get(), 0, SEEK_END);
    const long end = std::ftell(f.get());
    std::rewind(f.get());
    LeReader in(f.get(), end < 0 ? 0 : static_cast<std::uint64_t>(end));

    // 1. Version, count and check value.
    if (!in.i32(h.version)) return damaged(prompts, path, "no header");
    if (h.version > vekt_latest_version) {
        prompts.message("This data file requires the latest version of VEKT to load. Please update and try again.");
        return false;
    }
    if (h.version < 1) return damaged(prompts, path, "version");
    std::int32_t n32 = 0, c32 = 0;
    // Version 1 has neither field; its count is worked out further down, once the channel and
    // timing layout is known.
    if (h.version >= 2 && (!in.i32(n32) || !in.i32(h.check))) return damaged(prompts, path, "header");
    if (n32 < 0) return damaged(prompts, path, "sample count");
    h.count = n32;

    // 2. Channel count, combined analogue channels, rate, burst channels.
    if (!in.i32(c32) || c32 < 1 || c32 > kMaxChannels) return damaged(prompts, path, "channel count");
    if (h.version > 5 && (!in.i32(h.combined_analogue) || h.combined_analogue < 0 ||
                          h.combined_analogue > kMaxChannels))
        return damaged(prompts, path, "analogue channel count");
    if (h.version > 8 && !in.i32(h.sampling_rate)) return damaged(prompts, path, "sampling rate");
    if (h.version > 9) {
        std::int32_t b = 0;
        // Requiring four bytes per name in the rest of the file stops a corrupt count from sizing
        // the vector.
        if (!in.i32(b) || b < 0 || b > kMaxChannels || static_cast<std::uint64_t>(b) * 4 > in.remaining())
            return damaged(prompts, path, "burst channel count");
        h.burst_chans_names.resize(static_cast<std::size_t>(b));
        for (std::string& name : h.burst_chans_names)
            if (!in.counted_text(name, kMaxText)) return damaged(prompts, path, "burst channel names");
    }
    if (console != nullptr && h.combined_analogue > 0)
        console->write_line("Analogue combined channels: " + std::to_string(h.combined_analogue));

    // 3. Codes.
    const auto burst = static_cast<std::int32_t>(h.burst_chans_names.size());
    if (static_cast<std::uint64_t>(c32) * 4 > in.remaining()) return damaged(prompts, path, "channel codes");
    h.codes.resize(static_cast<std::size_t>(c32));
    for (std::size_t k = 0; k < h.codes.size(); ++k) {
        std::int32_t& code = h.codes[k];
        if (!in.i32(code)) return damaged(prompts, path, "channel codes");
        // Codes above 40 address burst plane code - 40, which must exist; code 40 is VeDBA.
        if (!vekt_code_known(code, static_cast<std::size_t>(burst)))
            return damaged(prompts, path, "unknown channel code " + std::to_string(code));
        if (console != nullptr) console->write_line(std::to_string(k) + ": " + std::to_string(code));
        // Codes 8, 9 and 10 decide the layout of the timing block, so all codes must be read
        // before that block is sized.
        if (code == 8) h.date_present = true;
        if (code == 9) h.time_present = true;
        if (code == 10) h.date_time_present = true;
        if (code == 15) h.do_not_calc_heading = true;
        if (code == 15 || (code >= 3 && code <= 5)) h.heading_or_magnetometry_present = true;
    }
    // With this mix excluded, a sample has at most two timing doubles, and the loops below can
    // rely on their fixed positions.
    if (h.date_time_present && (h.date_present || h.time_present))
        return damaged(prompts, path, "both date-time and separate date or time codes");
    // Timing codes count here too: they keep a slot in each record although their values are read
    // from the separate timing block.
    h.record_size = 8 * static_cast<std::int64_t>(c32);
    const int timing_doubles = (h.date_time_present ? 1 : 0) + (h.date_present ? 1 : 0) + (h.time_present ? 1 : 0);

    // Version 1 files carry no count: the samples are what the rest of the file holds.
    if (h.version == 1) {
        // Five channels with date and time take 8 * 7 = 56 bytes per sample, so 5600 remaining
        // bytes hold 100 samples. The division drops an incomplete last sample.
        const std::uint64_t per_sample = 8ull * static_cast<std::uint64_t>(c32 + timing_doubles);
        h.count = static_cast<std::int64_t>(in.remaining() / per_sample);
    }
    const auto n = static_cast<std::uint64_t>(h.count);
    // Bytes the samples need at least, tested before the planes are allocated. Version 5 with four
    // channels and date-time needs 8 + 4 + 32 = 44 bytes per sample. Labels are not included
    // because their length is not known yet.
    const std::uint64_t fixed_part = n * (8ull * static_cast<std::uint64_t>(timing_doubles) + (h.version > 2 ? 4 : 0) +
                                          static_cast<std::uint64_t>(h.record_size));
    if (fixed_part > in.remaining()) return damaged(prompts, path, "sample count larger than the file");

    // 4. Planes and marked events.
    try {
        h.planes.resize(n);
        h.marked_events_global.assign(n, 0);
    } catch (const std::bad_alloc&) {
        prompts.message("Please lower the number of events you are trying to load. Memory allocation error:  day counter");
        return false;
    }

    // 5. Timing.
    std::vector<double> t;
    const bool time_only = h.time_present && !h.date_present;
    // A date without a time counts as no timing: its doubles are still read, to move past them,
    // and the made-up clock fills the planes.
    h.no_timing_present = !h.date_time_present && !h.time_present;
    if (timing_doubles > 0) {
        t.resize(n * static_cast<std::size_t>(timing_doubles));
        if (!in.doubles(t.data(), static_cast<std::int64_t>(t.size()))) return damaged(prompts, path, "timing");
    }
    VektClock clock;
    if (h.date_time_present) {
        for (std::size_t i = 0; i < n; ++i) {
            if (!vekt_decode_date_time(t[i], clock)) return damaged(prompts, path, "date-time of sample " + std::to_string(i));
            put_plane(h.planes, i, clock);
        }
    } else if (h.time_present && h.date_present) {
        for (std::size_t i = 0; i < n; ++i) {
            // Date and time alternate, date first, so sample i occupies doubles 2i and 2i + 1.
            if (!decode_date(t[2 * i], clock) || !decode_time(t[2 * i + 1], clock))
                return damaged(prompts, path, "date and time of sample " + std::to_string(i));
            // This layout stores whole seconds in the planes; the millisecond digits are dropped.
            clock.milliseconds = 0;
            put_plane(h.planes, i, clock);
        }
    } else if (time_only) {
        // The date is made up: 1 January 2000, a new day whenever the hour falls.
        int previous_hour = -1;
        for (std::size_t i = 0; i < n; ++i) {
            VektClock tm;
            if (!decode_time(t[i], tm)) return damaged(prompts, path, "time of sample " + std::to_string(i));
            // The start value -1 keeps the first sample from opening a new day. Only a falling
            // hour counts, so a step back within the same hour stays on the same date. February
            // has 28 days here, so the 59th rollover gives 1 March.
            if (previous_hour >= 0 && tm.hour < previous_hour) vekt_next_day(clock, false);
            previous_hour = tm.hour;
            clock.hour = tm.hour, clock.minute = tm.minute, clock.second = tm.second;
            clock.milliseconds = tm.milliseconds;
            put_plane(h.planes, i, clock);
        }
    }
    if (h.no_timing_present) {
        // Made up from 1 January 2024, one second every r samples, with full calendar carries.
        const std::int64_t r = h.version > 8 && h.sampling_rate > 0 ? h.sampling_rate
                                                                    : std::max<std::int64_t>(1, std::llround(rate));
        VektClock c;
        c.year = 2024;
        for (std::size_t i = 0; i < n; ++i) {
            const auto within = static_cast<std::int64_t>(i) % r;
            // Sample 0 is excluded because it would otherwise start the clock at second 1. At r =
            // 40, sample 50 falls in second 1 with 10 * 1000 / 40 = 250 ms.
            if (i > 0 && within == 0) vekt_next_second(c);
            c.milliseconds = static_cast<int>(within * 1000 / r);
            put_plane(h.planes, i, c);
        }
    }

    // 6. Marked events.
    if (h.version > 2) {
        std::vector<unsigned char> buf(n * 4);
        if (!in.read(buf.data(), buf.size())) return damaged(prompts, path, "marked events");
        // Each entry takes four bytes, of which the first is kept. Files below version 3 keep the
        // zeros assigned earlier.
        for (std::size_t i = 0; i < n; ++i) h.marked_events_global[i] = buf[4 * i];
    }
    // 7. Labels.
    if (h.version > 4) {
        std::int32_t count = 0;
        if (!in.i32(count) || count < 0 || static_cast<std::uint64_t>(count) * 4 > in.remaining())
            return damaged(prompts, path, "marked-event label count");
        h.marked_event_labels.resize(static_cast<std::size_t>(count));
        for (std::string& l : h.marked_event_labels) {
            if (!in.counted_text(l, kMaxText)) return damaged(prompts, path, "marked-event labels");
            if (console != nullptr) console->write_line("Label: " + l);
        }
    }
    if (h.version > 5) {
        // The number of labels was given near the start of the header, so no count precedes them
        // here.
        h.analogue_labels.resize(static_cast<std::size_t>(h.combined_analogue));
        for (std::string& l : h.analogue_labels)
            if (!in.counted_text(l, kMaxText)) return damaged(prompts, path, "analogue labels");
    }
    // Everything after this point is records; the split decoder seeks relative to it.
    h.data_start = in.pos();
    // Tested again because the labels have used up bytes since the first size check.
    if (n * static_cast<std::uint64_t>(h.record_size) > in.remaining())
        return damaged(prompts, path, "records shorter than the sample count");
    return true;
}

// Writes one record at the store's counter and advances it. rec must hold one double per code, and
// d.header must be set, as decode_vekt_records does.
void translate_a_record_vekt_file_method(VektDecoder& d, const double* rec, ChannelStore& s) {
    const VektFileHeader& h = *d.header;
    const std::int64_t i = s.ctr_1000000;
    for (std::size_t k = 0; k < h.codes.size(); ++k) {
        const std::int32_t c = h.codes[k];
        const double v = rec[k];
        const VektCode e = vekt_code_entry(c);
        if (c < 0) continue;  // never written anywhere: the header readers reject such codes
        if (c < 3) {
            // The value goes to the channel and to its twin 49 higher: 0.5 becomes 2048 in
            // channels 0 and 49 for code 0.
            const std::int32_t x = scaled(v, e.factor);
            s.at(e.channel, i) = x;
            s.at(e.channel + 49, i) = x;
        } else if (c < 6) {
            const std::int32_t x = scaled(v, e.factor);
            s.at(e.channel, i) = x;
            // Codes 3, 4 and 5 are mirrored to channels 134, 135 and 136.
            s.at(e.channel + 131, i) = x;
        } else if (c <= 7) {
            s.at(e.channel, i) = scaled(v, e.factor);
        } else if (c <= 10) {
            continue;  // timing values were read with the header
        } else {
            // Codes that the table maps to -1 are read past without touching a channel.
            if (e.channel >= 0) s.at(e.channel, i) = scaled(v, e.factor);
            if (c == 15) s.at(133, i) = s.at(69, i);
            if (c == 16) s.at(67, i) = s.at(140, i);
            if (c == 17) s.at(68, i) = s.at(61, i);
            // Burst values are kept as unscaled floats. Code 40 feeds channel 9 through the table
            // and also plane 0 if there is one; code 43 feeds plane 3. The bounds test covers
            // files without burst channels.
            if (c >= 40) {
                const auto plane = static_cast<std::size_t>(c - 40);
                if (plane < d.burst_data.size() && static_cast<std::size_t>(i) < d.burst_data[plane].size())
                    d.burst_data[plane][static_cast<std::size_t>(i)] = static_cast<float>(v);
            }
        }
    }
    s.ctr_1000000 = static_cast<std::int32_t>(i + 1);
    // Integrity check over the first three Accel X values of the file.
    if (h.version > 3 && d.split_zero && !d.check_tested && s.ctr_1000000 == 3) {
        d.check_tested = true;
        d.check_failed = vekt_check_value(s.at(0, 0), s.at(0, 1), s.at(0, 2)) != h.check;
    }
}

// Decodes n records from file sample `first` on, starting at the store's current counter, which
// the caller must reset. Returns false for a bad range or a failed open, seek or read. A cancelled
// run returns true, with the counter showing how far it got.
bool decode_vekt_records(const std::string& path, const VektFileHeader& h, std::int64_t first, std::int64_t n,
                         VektDecoder& d, ChannelStore& s, const std::atomic<bool>* cancel,
                         std::atomic<std::int64_t>* records) {
    // The decoder keeps a pointer, so h must outlive its use. The check flags are not reset here;
    // each split needs a fresh decoder.
    d.header = &h;
    d.split_zero = first == 0;
    if (first < 0 || n < 0 || first + n > h.count || n > s.target_events) return false;
    // Planes span the whole split and start at zero, so samples that are never decoded read as 0.
    d.burst_data.assign(h.burst_chans_names.size(), std::vector<float>(static_cast<std::size_t>(s.target_events), 0.0f));
    File f(std::fopen(path.c_str(), "rb"));
    if (!f) return false;
    // With data_start 1000 and 40-byte records, sample 500 starts at byte 21000.
    const std::uint64_t start = h.data_start + static_cast<std::uint64_t>(first) * static_cast<std::uint64_t>(h.record_size);
    if (std::fseek(f.get(), static_cast<long>(start), SEEK_SET) != 0) return false;
    // No size is measured here; a file that ends early shows up as a failed read.
    LeReader in(f.get(), std::numeric_limits<std::uint64_t>::max());
    const std::size_t c = h.codes.size();
    // Records are read in batches of up to 4096; a short split takes a buffer of its own length.
    const std::int64_t batch = std::clamp<std::int64_t>(n, 1, 4096);
    std::vector<double> recs(static_cast<std::size_t>(batch) * c);
    for (std::int64_t done = 0; done < n;) {
        // Cancellation is looked at between batches, so the store holds complete batches when the
        // loop ends.
        if (cancel != nullptr && cancel->load()) break;
        const std::int64_t k = std::min(batch, n - done);
        if (!in.doubles(recs.data(), k * static_cast<std::int64_t>(c))) return false;
        for (std::int64_t j = 0; j < k; ++j) {
            // After a failed check the records are read without decoding; the split keeps what
            // was decoded before.
            if (d.check_failed) s.ctr_1000000++;
            else translate_a_record_vekt_file_method(d, recs.data() + j * static_cast<std::int64_t>(c), s);
        }
        done += k;
        if (records != nullptr) *records += k;
    }
    return true;
}

// Copies the part of the whole-file planes that starts at `first` into the split's clock channels.
// Where the planes end early, the remaining samples are left as they were.
void vekt_fill_clock_channels(const ClockPlanes& p, std::int64_t first, ChannelStore& s) {
    for (std::int64_t i = 0; i < s.target_events; ++i) {
        const auto k = static_cast<std::size_t>(first + i);
        if (k >= p.size()) break;
        s.at(10, i) = p.second[k];
        s.at(11, i) = p.minute[k];
        s.at(12, i) = p.hour[k];
        // 13:05:09 gives 46800 + 300 + 9 = 47109.
        s.at(13, i) = p.hour[k] * 3600 + p.minute[k] * 60 + p.second[k];
        s.at(17, i) = p.day[k];
        s.at(58, i) = p.month[k];
        s.at(59, i) = p.year[k] + 2000;
        s.at(40, i) = p.milliseconds[k];
    }
}

namespace {

// The reader's view of the header the header pass read.
VektFileHeader vekt_file_header(const VektHeader& h) {
    VektFileHeader f;
    f.version = h.version;
    f.count = h.sample_count;
    f.check = h.check_value;
    f.combined_analogue = h.combined_analogue;
    f.sampling_rate = h.sampling_rate;
    f.burst_chans_names = h.burst_chans_names;
    f.codes = h.channels;
    f.date_present = h.date_present;
    f.time_present = h.time_present;
    f.date_time_present = h.date_time_present;
    // Clamped before the unsigned cast, which would turn a negative position into a huge one.
    f.data_start = static_cast<std::uint64_t>(std::max<std::int64_t>(0, h.data_start));
    f.record_size = h.record_size;
    return f;
}

}  // namespace

bool load_vekt_split(WholeFileLoad& cx) {
    ChannelStore& s = cx.store;
    const VektFileHeader h = vekt_file_header(cx.input.vekt_header);
    const std::int64_t n = s.target_events;
    // The decoder seeks by record_size but steps through its buffer by the number of codes, so the
    // two must agree.
    if (cx.first_sample + n > h.count || h.record_size != 8 * static_cast<std::int64_t>(h.codes.size())) {
        cx.prompts.message(cx.path + ": the vekt container does not hold the samples of this split");
        return false;
    }
    VektDecoder d;
    // Decoding writes at this counter, so a value left from an earlier split would shift every
    // sample.
    s.ctr_1000000 = 0;
    if (!decode_vekt_records(cx.path, h, cx.first_sample, n, d, s, cx.cancel, cx.records)) {
        cx.prompts.message(cx.path + ": the vekt container ends before the last record of this split");
        return false;
    }
    // The user's acceleration divisor, applied once here as for the other self-scaled files.
    const double div = detail::acc_divisor(cx.config);
    // Done after decoding because the check value is compared with the undivided numbers. Both
    // copies of each axis are divided, so they stay equal, and the loop stops at the decoded
    // samples.
    if (div != 1.0) {
        for (int c : {0, 1, 2, 49, 50, 51}) {
            std::int32_t* v = s.channel(c);
            for (std::int64_t i = 0; i < s.ctr_1000000; ++i) v[i] = trunc_i32(v[i] / div);
        }
    }
    // Burst channels: one plane of the split per channel, beside the store.
    s.num_burst_chans = static_cast<int>(d.burst_data.size());
    // Planes lie one after another: with n = 1000, sample 5 of plane 2 is at 2005.
    s.burst_data.assign(d.burst_data.size() * static_cast<std::size_t>(n), 0.0f);
    for (std::size_t k = 0; k < d.burst_data.size(); ++k)
        std::copy_n(d.burst_data[k].begin(), std::min<std::size_t>(d.burst_data[k].size(), static_cast<std::size_t>(n)),
                    s.burst_data.begin() + static_cast<std::ptrdiff_t>(k * static_cast<std::size_t>(n)));
    return true;
}

}  // namespace vekt
