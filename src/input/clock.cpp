/*
 * Converts between clock fields and seconds since 1970, serves the whole-file clock in blocks,
 * makes a synthetic clock, and fills the clock and decimal channels of a split. Time takes two
 * forms here: planes, reached through a TimePlaneSlice with the year as an offset from 2000, and
 * the channels of a ChannelStore with the full year. The plane functions share one pair of slice
 * converters, which take the day as a bare counter when the month lies outside 1 to 12. The
 * decimal functions number runs of equal seconds, so the second and seconds_of_day channels must
 * be filled before they run.
 */
#include "input/clock.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "controls/control_table.h"
#include "input/calendar.h"
#include "store/channel_store.h"
#include "store/parallel.h"

namespace vekt {

namespace {

constexpr std::int64_t seconds_per_day = 86400;

// The month plane decides how the day plane is read: 1 to 12 means a day of the month, anything
// else a running day count. Reader and writer both ask here, so a sample keeps its form when its
// time is changed.
bool has_calendar(const TimePlaneSlice& s, std::int64_t j) {
    const int m = s.month[j];
    return m >= 1 && m <= 12;
}

}  // namespace

TimePlaneSlice plane_slice(DayCounterInfo& p, std::int64_t i) {
    const auto s = static_cast<std::size_t>(i);
    return {p.day.data() + s, p.hour.data() + s, p.minute.data() + s, p.second.data() + s, p.month.data() + s,
            p.year.data() + s};
}

void write_slice_date(const TimePlaneSlice& s, std::int64_t j, const CivilDate& d) {
    s.day[j] = static_cast<std::uint16_t>(d.day);
    s.month[j] = static_cast<std::uint8_t>(d.month);
    // The plane holds one byte counted from 2000, so years outside 2000 to 2255 are pinned to the
    // nearest end instead of wrapping: 1999 is stored as 0.
    s.year[j] = static_cast<std::uint8_t>(std::clamp<std::int64_t>(d.year - 2000, 0, 255));
}

std::int64_t slice_epoch_seconds(const TimePlaneSlice& s, std::int64_t j) {
    const std::int64_t sod = s.hour[j] * 3600LL + s.minute[j] * 60LL + s.second[j];
    // A day of 0 beside a valid month counts as the 1st; without this it would fall back into the
    // month before.
    std::int64_t days = has_calendar(s, j) ? days_from_civil(2000 + s.year[j], s.month[j], std::max<int>(1, s.day[j]))
                                           : static_cast<std::int64_t>(s.day[j]);
    return days * seconds_per_day + sod;
}

void set_slice_epoch_seconds(const TimePlaneSlice& s, std::int64_t j, std::int64_t t) {
    // Floored division keeps the second of the day within 0 to 86399 for times before 1970 too: t
    // = -1 gives day -1 and 86399, which is 23:59:59. Plain division would give day 0 and a
    // negative remainder.
    const std::int64_t days = floor_div(t, seconds_per_day);
    const std::int64_t sod = t - days * seconds_per_day;
    if (has_calendar(s, j)) {
        write_slice_date(s, j, civil_from_days(days));
    } else {
        // The counter has 16 bits, so a day moved below 0 stays at 0 and one above 65535 stays
        // there; the time of day is still written from the unclamped split.
        s.day[j] = static_cast<std::uint16_t>(std::clamp<std::int64_t>(days, 0, 65535));
    }
    s.hour[j] = static_cast<std::uint8_t>(sod / 3600);
    s.minute[j] = static_cast<std::uint8_t>(sod / 60 % 60);
    s.second[j] = static_cast<std::uint8_t>(sod % 60);
}

void write_plane_date(DayCounterInfo& p, std::int64_t i, const CivilDate& d) { write_slice_date(plane_slice(p, i), 0, d); }


int samples_per_second_from_text(const std::string& text) {
    double v = parse_double_or(text, 0.0);
    if (!std::isfinite(v) || v < 1.0) return 1;
    // Limited before the cast, since converting a double beyond the int range is undefined.
    if (v > 2147483647.0) return 2147483647;
    return static_cast<int>(v);
}

std::int32_t sampling_freq_from_text(const std::string& text) {
    const double v = parse_double_or(text, static_cast<double>(default_sampling_freq));
    if (!std::isfinite(v)) return default_sampling_freq;
    // The result may be zero or negative; code that divides by it has to go through
    // samples_per_second first.
    return static_cast<std::int32_t>(std::clamp(v, -2e9, 2e9));
}

FileClock::FileClock(const ChannelStore& store) : store_(&store), samples_(store.time_plane_samples()) {}

// The const_cast only serves to fill the slice's mutable pointers; this class does not write
// through them here, because load returns early without a store. The sample count is cut to the
// shortest plane so that no plane is read past its end. With base_ at 0 and len_ equal to
// samples_, a valid index never reaches load.
FileClock::FileClock(const DayCounterInfo& planes) : slice_(plane_slice(const_cast<DayCounterInfo&>(planes), 0)) {
    std::size_t n = static_cast<std::size_t>(std::max<std::int64_t>(planes.samples, 0));
    for (std::size_t m : {planes.day.size(), planes.hour.size(), planes.minute.size(), planes.second.size(),
                          planes.month.size(), planes.year.size()})
        n = std::min(n, m);
    samples_ = len_ = static_cast<std::int64_t>(n);
}

void FileClock::load(std::int64_t i) {
    // Blocks of 64 Ki samples (448 KB) on 64 Ki boundaries: a source replays its clock from the
    // nearest state it keeps, and a forward walk asks each block once.
    constexpr std::int64_t block = 64 * 1024;
    if (store_ == nullptr || i < 0 || i >= samples_) {
        // Outside the file: an empty run (the caller keeps to 0 <= i < samples()).
        base_ = i;
        len_ = 0;
        return;
    }
    // The buffers are made on the first load and keep their size, so the pointers set into them
    // here stay valid for later blocks. The five byte planes lie one after another in bytes_:
    // hour, minute, second, month, year.
    if (day_.empty()) {
        day_.resize(static_cast<std::size_t>(block));
        bytes_.resize(static_cast<std::size_t>(5 * block));
        std::uint8_t* b = bytes_.data();
        slice_ = {day_.data(), b, b + block, b + 2 * block, b + 3 * block, b + 4 * block};
    }
    // Sample 100000 loads the block that starts at 65536. In a file of 70000 samples that block is
    // cut to 4464, and at() relies on this length to know when to load again.
    base_ = i - i % block;
    len_ = std::min(block, samples_ - base_);
    store_->copy_time_planes(base_, len_, slice_);
}

std::int64_t plane_epoch_seconds(const DayCounterInfo& p, std::int64_t i) {
    return slice_epoch_seconds(plane_slice(const_cast<DayCounterInfo&>(p), i), 0);
}

void set_plane_epoch_seconds(DayCounterInfo& p, std::int64_t i, std::int64_t t) {
    set_slice_epoch_seconds(plane_slice(p, i), 0, t);
}

namespace {

const std::int64_t synthetic_origin_days = days_from_civil(2024, 1, 1);

// Samples [from, to) of the synthetic clock into `out` (element 0 is sample `from`).
void fill_synthetic_clock(std::int64_t from, std::int64_t to, int rate, const TimePlaneSlice& out) {
    const std::int64_t origin = synthetic_origin_days * seconds_per_day;
    // No day from 1970 on equals -1, so the first sample always works out its date; after that the
    // conversion runs only when the day changes.
    std::int64_t last_day = -1;
    CivilDate d{2024, 1, 1};
    for (std::int64_t i = from; i < to; ++i) {
        // Integer division gives each second exactly `rate` samples: at 50, samples 0 to 49 share
        // 00:00:00 and sample 50 opens 00:00:01. Since the time depends on the index alone, any
        // range can be filled without the samples before it.
        const std::int64_t t = origin + i / rate;
        const std::int64_t days = floor_div(t, seconds_per_day);
        if (days != last_day) {
            d = civil_from_days(days);
            last_day = days;
        }
        const std::int64_t sod = t - days * seconds_per_day;
        const std::int64_t j = i - from;
        out.day[j] = static_cast<std::uint16_t>(d.day);
        out.month[j] = static_cast<std::uint8_t>(d.month);
        out.year[j] = static_cast<std::uint8_t>(std::clamp<std::int64_t>(d.year - 2000, 0, 255));
        out.hour[j] = static_cast<std::uint8_t>(sod / 3600);
        out.minute[j] = static_cast<std::uint8_t>(sod / 60 % 60);
        out.second[j] = static_cast<std::uint8_t>(sod % 60);
    }
}

class SyntheticClockSource final : public TimePlaneSource {
public:
    // A rate below 1 is raised to 1, because both methods divide by it.
    explicit SyntheticClockSource(int rate) : rate_(std::max(1, rate)) {}
    void fill(std::int64_t from, std::int64_t to, const TimePlaneSlice& out, PlaneBytes) override {
        fill_synthetic_clock(from, to, rate_, out);
    }
    // A new day every 86,400 seconds from midnight: no sample needs to be read.
    DayChanges day_changes(std::int64_t from, std::int64_t to) override {
        DayChanges r;
        if (to <= from) return r;
        const std::int64_t per_day = seconds_per_day * rate_;
        const auto day_of_month = [](std::int64_t day_index) {
            return static_cast<std::uint16_t>(civil_from_days(synthetic_origin_days + day_index).day);
        };
        r.first = day_of_month(from / per_day);
        // Starts at the day after the one holding `from`, so a day that begins exactly at `from`
        // is reported in `first` and not as a change. At 1 sample a second, from = 86400 gives
        // first = 2 and the next change at 172800.
        for (std::int64_t k = from / per_day + 1; k * per_day < to; ++k) r.changes.emplace_back(k * per_day, day_of_month(k));
        return r;
    }

private:
    int rate_;
};

}  // namespace

void build_synthetic_clock_planes(DayCounterInfo& planes, std::int64_t samples, int rate) {
    planes.allocate(samples, 1, 24);
    fill_synthetic_clock(0, samples, std::max(1, rate), plane_slice(planes, 0));
}

std::shared_ptr<TimePlaneSource> synthetic_clock_source(int rate) { return std::make_shared<SyntheticClockSource>(rate); }

void write_synthetic_clock_split(ChannelStore& store, int rate, bool goose_ecg) {
    rate = std::max(1, rate);
    const std::int64_t n = store.target_events;
    int second = 0, minute = 0, hour = 0, day = 1, within = 0, block = 0;
    for (std::int64_t i = 0; i < n; ++i) {
        store.at(ch::second, i) = second;
        store.at(ch::minute, i) = minute;
        store.at(ch::hour, i) = hour;
        store.at(ch::day, i) = day;
        const int sod = hour * 3600 + minute * 60 + second;
        store.at(ch::seconds_of_day, i) = sod;
        store.at(ch::decimal_seconds, i) = sod;
        store.at(ch::month, i) = 1;
        store.at(ch::year, i) = 2024;
        store.at(ch::goose_block, i) = goose_ecg ? block : 0;
        // `within` counts the samples of the current second; the clock fields move on only once
        // `rate` samples have been written with the same values.
        if (++within < rate) continue;
        within = 0;
        ++second;
        if (goose_ecg) {
            // 18-second blocks: second 0 ... 17, then two minutes on, channel 39 toggles.
            if (second > 17) {
                second = 0;
                minute += 2;
                block ^= 1;
            }
        }
        // The carries run from second up to day so that each sees the one below it already
        // settled. One subtraction is enough, as a step adds at most 1 second or, in the block
        // form, 2 minutes: minute 58 becomes 60, then 0 with the hour raised.
        if (second >= 60) {
            second -= 60;
            ++minute;
        }
        if (minute >= 60) {
            minute -= 60;
            ++hour;
        }
        if (hour >= 24) {
            hour = 0;
            ++day;
        }
    }
}

// Run this after changing the hour, minute or second channel and before
// calculate_decimal_seconds_general, which tells seconds apart by this channel alone.
void recompute_seconds_of_day(ChannelStore& s) {
    for (std::int64_t i = 0; i < s.target_events; ++i)
        s.at(ch::seconds_of_day, i) =
            s.at(ch::hour, i) * 3600 + s.at(ch::minute, i) * 60 + s.at(ch::second, i);
}

std::optional<double> estimate_sampling_frequency(const ChannelStore& s) {
    const std::int64_t n = s.target_events;
    // Sample 0 is passed over because the general pass gives it decimal 0 even when the split
    // begins in the middle of a second. The decimals must therefore be filled before this search.
    std::int64_t s0 = 1;
    while (s0 < n && s.at(ch::decimal_seconds, s0) != 0) ++s0;
    if (s0 >= n) return std::nullopt;
    const int sec = s.at(ch::second, s0), min = s.at(ch::minute, s0);
    // The same minute and second come round again after an hour, so the distance is divided by
    // 3600: whole seconds at samples 30 and 180030 give 180000 / 3600 = 50 Hz.
    for (std::int64_t s1 = s0 + 1; s1 < n; ++s1)
        if (s.at(ch::decimal_seconds, s1) == 0 && s.at(ch::second, s1) == sec && s.at(ch::minute, s1) == min)
            return static_cast<double>(s1 - s0) / 3600.0;
    return std::nullopt;
}

void calculate_decimal_seconds_general(ChannelStore& s, int rate) {
    const std::int64_t n = s.target_events;
    if (n <= 0) return;
    const std::int32_t* sod = s.channel(ch::seconds_of_day);
    std::int32_t* decimals = s.channel(ch::decimal_seconds);
    // Pieces of the split that start where a second starts go to the cores: a second never
    // spans two pieces, so each piece numbers its own seconds as the whole pass would.
    constexpr std::int64_t piece = 64 * 1024;
    std::vector<std::int64_t> cuts{0};
    for (std::int64_t c = piece; c < n; c += piece) {
        std::int64_t at = std::max(c, cuts.back() + 1);
        while (at < n && sod[at] == sod[at - 1]) ++at;
        // No later second starts in this split, so the rest stays with the last piece.
        if (at >= n) break;
        cuts.push_back(at);
        // Moving c to the cut found keeps the next cut at least a full piece further on, and so
        // keeps the cuts strictly rising.
        c = at;
    }
    cuts.push_back(n);
    parallel_blocks(static_cast<std::int64_t>(cuts.size()) - 1, 1, [&](std::int64_t k0, std::int64_t k1) {
        for (std::int64_t k = k0; k < k1; ++k) {
            const std::int64_t end = cuts[static_cast<std::size_t>(k + 1)];
            std::int64_t start = cuts[static_cast<std::size_t>(k)];
            // i runs up to and including `end` so that the last run of the piece is closed as
            // well. The bound is tested before sod[i] is read, because at the final piece `end` is
            // n, one past the data.
            for (std::int64_t i = start + 1; i <= end; ++i) {
                if (i < end && sod[i] == sod[start]) continue;
                const std::int64_t len = i - start;
                // The last run of the split is the beginning of a second that may go on in the
                // next split (or was cut by the end of the recording): its samples are 1 / rate
                // apart from the start of the second. A run longer than the rate (a rate box set
                // too low) is spread over the second like a complete one, so the decimals never
                // reach 1000.
                const std::int64_t div = i == n ? std::max<std::int64_t>(len, std::max(1, rate)) : len;
                // A complete second of 50 samples gets 0, 20, up to 980. A final run of 20 samples
                // at rate 50 divides by 50 and stops at 380, while one of 60 divides by 60 and
                // ends at 983.
                for (std::int64_t j = 0; j < len; ++j) decimals[start + j] = static_cast<std::int32_t>(j * 1000 / div);
                start = i;
            }
        }
    });
}

// Here the edges of the range are taken as cut seconds: the first is aligned to its end, the last
// to its start, and those between are spread evenly. A range that lies within one second is
// handled wholly as the first. Samples outside the range keep their decimals.
void calculate_decimal_seconds_over_range_of_events(ChannelStore& s, std::int64_t start, std::int64_t stop, int rate) {
    const double f = std::max(1, rate);
    start = std::max<std::int64_t>(0, start);
    stop = std::min<std::int64_t>(stop, s.target_events);
    if (stop - start < 1) return;
    // The clamp matters when an edge holds more samples than the rate: the leading formula then
    // goes below 0 and the trailing one reaches 1000 or more.
    auto put = [&](std::int64_t i, double ms) {
        s.at(ch::decimal_seconds, i) = static_cast<std::int32_t>(std::clamp(ms, 0.0, 999.0));
    };
    // The first partial second: n leading samples in the second of `start`.
    std::int64_t first_end = start;
    while (first_end < stop && s.at(ch::second, first_end) == s.at(ch::second, start)) ++first_end;
    const std::int64_t n = first_end - start;
    // Counted back from the next second: 10 leading samples at rate 50 start at 1000 * (1 - 10/50)
    // = 800 ms and go up in steps of 20.
    for (std::int64_t j = 0; j < n; ++j) put(start + j, 1000.0 * (1.0 - static_cast<double>(n - j) / f));
    if (first_end >= stop) return;
    // The last partial second: m trailing samples in the second of `stop` - 1.
    std::int64_t last_begin = stop;
    while (last_begin > first_end && s.at(ch::second, last_begin - 1) == s.at(ch::second, stop - 1)) --last_begin;
    for (std::int64_t j = 0; j < stop - last_begin; ++j) put(last_begin + j, 1000.0 * static_cast<double>(j) / f);
    // Complete seconds in between.
    std::int64_t run = first_end;
    // With no complete second in between, first_end equals last_begin and the loop does not run;
    // otherwise the pass at i == last_begin closes the final run.
    for (std::int64_t i = first_end + 1; i <= last_begin; ++i) {
        if (i < last_begin && s.at(ch::seconds_of_day, i) == s.at(ch::seconds_of_day, run)) continue;
        const std::int64_t len = i - run;
        for (std::int64_t j = 0; j < len; ++j) s.at(ch::decimal_seconds, run + j) = static_cast<std::int32_t>(j * 1000 / len);
        run = i;
    }
}

void subtract_decimal_seconds_from_split(ChannelStore& s, double seconds, std::int64_t from) {
    // Written as a negated test so that NaN leaves the split unchanged, as zero and negative
    // amounts do.
    if (!(seconds > 0)) return;
    const auto sub = static_cast<std::int64_t>(std::llround(seconds * 1000.0));
    for (std::int64_t i = std::max<std::int64_t>(0, from); i < s.target_events; ++i) {
        std::int64_t ms = s.at(ch::decimal_seconds, i) - sub;
        std::int64_t borrow = 0;
        // Each turn borrows one second: 200 ms less 1500 is -1300, which becomes 700 with 2
        // seconds borrowed.
        while (ms < 0) {
            ms += 1000;
            ++borrow;
        }
        s.at(ch::decimal_seconds, i) = static_cast<std::int32_t>(ms);
        // Without a borrow the whole second is unchanged, so the other clock channels are left as
        // they are.
        if (borrow == 0) continue;
        // Borrow whole seconds through minute, hour, day, month and year.
        const int month = s.at(ch::month, i);
        const bool calendar = month >= 1 && month <= 12;
        // The year channel holds the full year, unlike the year plane, so nothing is added to it
        // here or taken off when it is written back.
        std::int64_t days = calendar ? days_from_civil(s.at(ch::year, i), month, std::max(1, s.at(ch::day, i)))
                                     : s.at(ch::day, i);
        std::int64_t t = days * seconds_per_day + s.at(ch::hour, i) * 3600LL + s.at(ch::minute, i) * 60LL +
                         s.at(ch::second, i) - borrow;
        // Flooring carries the borrow over midnight: 1 March 2024 00:00:00 less one second becomes
        // 29 February 23:59:59. With no valid month, only the day counter drops by one.
        days = floor_div(t, seconds_per_day);
        const std::int64_t sod = t - days * seconds_per_day;
        if (calendar) {
            const CivilDate d = civil_from_days(days);
            s.at(ch::day, i) = d.day;
            s.at(ch::month, i) = d.month;
            s.at(ch::year, i) = static_cast<std::int32_t>(d.year);
        } else {
            s.at(ch::day, i) = static_cast<std::int32_t>(days);
        }
        s.at(ch::hour, i) = static_cast<std::int32_t>(sod / 3600);
        s.at(ch::minute, i) = static_cast<std::int32_t>(sod / 60 % 60);
        s.at(ch::second, i) = static_cast<std::int32_t>(sod % 60);
        // Kept in step with the new hour, minute and second, since the decimal functions compare
        // this channel to find where a second ends.
        s.at(ch::seconds_of_day, i) = static_cast<std::int32_t>(sod);
    }
}

}  // namespace vekt
