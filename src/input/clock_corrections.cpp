#include "input/clock_corrections.h"

#include <algorithm>
#include <cmath>

#include "input/clock.h"
#include "store/channel_store.h"
#include "store/parallel.h"

namespace vekt {

namespace {

constexpr std::int64_t seconds_per_day = 86400;

// Seconds since 1970 that the re-timing line c gives sample i.
double line_seconds(const ClockCorrection& c, std::int64_t i) {
    return c.backward ? c.origin - static_cast<double>(c.anchor - i) * c.seconds_per_sample
                      : c.origin + static_cast<double>(i - c.anchor) * c.seconds_per_sample;
}

// Days since 1970 of the dates correction at sample i >= c.from.
std::int64_t walked_days(const ClockCorrection& c, std::int64_t i) {
    const auto after = std::upper_bound(c.steps.begin(), c.steps.end(), i,
                                        [](std::int64_t x, const auto& step) { return x < step.first; });
    return after == c.steps.begin() ? days_from_civil(c.date.year, c.date.month, c.date.day) : std::prev(after)->second;
}

void apply_dates(const ClockCorrection& c, std::int64_t from, std::int64_t to, const TimePlaneSlice& s) {
    for (std::int64_t i = from; i < std::min(to, c.from); ++i) write_slice_date(s, i - from, c.date);
    std::int64_t i = std::max(from, c.from);
    if (i >= to) return;
    auto next = std::upper_bound(c.steps.begin(), c.steps.end(), i,
                                 [](std::int64_t x, const auto& step) { return x < step.first; });
    std::int64_t days = walked_days(c, i);
    while (i < to) {
        const std::int64_t end = next == c.steps.end() ? to : std::min(to, next->first);
        const CivilDate d = civil_from_days(days);
        for (; i < end; ++i) write_slice_date(s, i - from, d);
        if (next != c.steps.end() && i == next->first) {
            days = next->second;
            ++next;
        }
    }
}

// The times of the by-days clock at samples [from, to) (element 0 = sample from); the dates are
// left to the caller.
void apply_days_times(const ClockCorrection& c, std::int64_t from, std::int64_t to, const TimePlaneSlice& s) {
    for (std::int64_t i = from; i < to; ++i) {
        const std::int64_t j = i - from;
        if (i < c.from) {
            s.hour[j] = static_cast<std::uint8_t>(c.hour);
            s.minute[j] = static_cast<std::uint8_t>(c.minute);
            s.second[j] = static_cast<std::uint8_t>(c.second);
        }
        if (c.add_time) {
            const int sec = s.second[j] + c.add_second;
            const int min = s.minute[j] + c.add_minute + sec / 60;
            const int hour = (s.hour[j] + c.add_hour + min / 60) % 24;
            s.hour[j] = static_cast<std::uint8_t>(hour);
            s.minute[j] = static_cast<std::uint8_t>(min % 60);
            s.second[j] = static_cast<std::uint8_t>(sec % 60);
        } else if (i >= c.from && c.delta != 0) {
            std::int64_t t = s.hour[j] * std::int64_t{3600} + s.minute[j] * std::int64_t{60} + s.second[j] + c.delta;
            t -= floor_div(t, seconds_per_day) * seconds_per_day;
            s.hour[j] = static_cast<std::uint8_t>(t / 3600);
            s.minute[j] = static_cast<std::uint8_t>(t / 60 % 60);
            s.second[j] = static_cast<std::uint8_t>(t % 60);
        }
    }
}

void apply_date_runs(const ClockCorrection& c, std::int64_t from, std::int64_t to, const TimePlaneSlice& s) {
    if (c.date_runs.empty() || to <= from) return;
    auto run = std::upper_bound(c.date_runs.begin(), c.date_runs.end(), from,
                                [](std::int64_t x, const auto& r) { return x < r.first; });
    if (run != c.date_runs.begin()) --run;
    for (std::int64_t i = from; i < to;) {
        const auto next = std::next(run);
        const std::int64_t end = next == c.date_runs.end() ? to : std::min(to, next->first);
        const PlaneDate d = run->second;
        for (; i < end; ++i) {
            s.day[i - from] = d.day;
            s.month[i - from] = d.month;
            s.year[i - from] = d.year;
        }
        if (next != c.date_runs.end()) run = next;
    }
}

}  // namespace

void apply_days_clock_times(const ClockCorrection& c, std::int64_t from, std::int64_t to, const TimePlaneSlice& s) {
    apply_days_times(c, from, to, s);
}

ClockCorrection dates_correction(std::int64_t w, std::int64_t samples, CivilDate date, const DayChanges& day, int on,
                                 int off, std::vector<std::int64_t>* jumps) {
    ClockCorrection c;
    c.kind = ClockCorrection::Kind::Dates;
    c.from = std::clamp<std::int64_t>(w, 0, samples);
    c.to = samples;
    c.date = date;
    if (c.from >= samples) return c;
    std::int64_t days = days_from_civil(date.year, date.month, date.day);
    std::uint16_t previous = day.first;
    std::int32_t recorded_days = 1;
    for (const auto& [sample, counter] : day.changes) {
        if (sample <= c.from || sample >= samples) continue;
        // A counter that jumps (the logger slept through days) moves the date by the whole jump;
        // any other change (a new day, or the day of the month starting again) by one.
        const int step = counter > previous ? counter - previous : 1;
        previous = counter;
        days += step;
        ++recorded_days;
        if (on > 0 && off > 0 && (recorded_days - 1) % on == 0) {
            days += off;
            if (jumps != nullptr) jumps->push_back(sample);
        }
        c.steps.emplace_back(sample, days);
    }
    return c;
}

void apply_correction(const ClockCorrection& c, std::int64_t from, std::int64_t to, const TimePlaneSlice& s) {
    using K = ClockCorrection::Kind;
    if (c.kind == K::Dates) {
        apply_dates(c, from, std::min(to, c.to), s);
        return;
    }
    if (c.kind == K::DaysClock) {
        apply_days_times(c, from, to, s);
        apply_date_runs(c, from, to, s);
        return;
    }
    const std::int64_t a = std::max(from, c.from), b = std::min(to, c.to);
    switch (c.kind) {
        case K::HoldTime:
            for (std::int64_t i = a; i < b; ++i) {
                s.hour[i - from] = static_cast<std::uint8_t>(c.hour);
                s.minute[i - from] = static_cast<std::uint8_t>(c.minute);
                s.second[i - from] = static_cast<std::uint8_t>(c.second);
            }
            break;
        case K::Shift:
            for (std::int64_t i = a; i < b; ++i) set_slice_epoch_seconds(s, i - from, slice_epoch_seconds(s, i - from) + c.delta);
            break;
        case K::Line:
            for (std::int64_t i = a; i < b; ++i) {
                const double t = line_seconds(c, i);
                const auto whole = static_cast<std::int64_t>(std::floor(t));
                const std::int64_t days = floor_div(whole, seconds_per_day);
                write_slice_date(s, i - from, civil_from_days(days));
                const std::int64_t sod = whole - days * seconds_per_day;
                s.hour[i - from] = static_cast<std::uint8_t>(sod / 3600);
                s.minute[i - from] = static_cast<std::uint8_t>(sod / 60 % 60);
                s.second[i - from] = static_cast<std::uint8_t>(sod % 60);
            }
            break;
        case K::Dates:
        case K::DaysClock:
            break;
    }
}

void apply_correction(const ClockCorrection& c, DayCounterInfo& planes) {
    const std::int64_t n = planes.samples;
    if (n <= 0) return;
    parallel_blocks(n, 64 * 1024, [&](std::int64_t a, std::int64_t b) { apply_correction(c, a, b, plane_slice(planes, a)); });
}

CorrectedClockSource::CorrectedClockSource(std::shared_ptr<TimePlaneSource> inner, std::vector<ClockCorrection> corrections)
    : inner_(std::move(inner)), corrections_(std::move(corrections)) {}

std::shared_ptr<TimePlaneSource> CorrectedClockSource::with(std::shared_ptr<TimePlaneSource> source, ClockCorrection c) {
    std::vector<ClockCorrection> list;
    if (const auto* corrected = dynamic_cast<const CorrectedClockSource*>(source.get())) {
        list = corrected->corrections_;
        source = corrected->inner_;
    }
    list.push_back(std::move(c));
    return std::make_shared<CorrectedClockSource>(std::move(source), std::move(list));
}

void CorrectedClockSource::fill(std::int64_t from, std::int64_t to, const TimePlaneSlice& out, PlaneBytes bytes) {
    inner_->fill(from, to, out, bytes);
    for (const ClockCorrection& c : corrections_)
        if (c.kind == ClockCorrection::Kind::Dates || c.kind == ClockCorrection::Kind::DaysClock ||
            (c.from < to && c.to > from))
            apply_correction(c, from, to, out);
}

DayChanges CorrectedClockSource::day_changes(std::int64_t from, std::int64_t to) {
    using K = ClockCorrection::Kind;
    const ClockCorrection* dates = nullptr;
    bool moved = false, retimed = false;
    std::size_t settled = 0;  // corrections before the first shift after the last dates
    for (std::size_t k = 0; k < corrections_.size(); ++k) {
        const ClockCorrection& c = corrections_[k];
        if (c.kind == K::Dates || c.kind == K::DaysClock) {
            dates = &c;
            moved = retimed = false;
            settled = k + 1;
        }
        // A shift or a re-timing moves the day where a sample's time passes midnight.
        if (c.kind == K::Shift || c.kind == K::Line) {
            if (!moved) settled = k;
            dates = nullptr;
            moved = true;
            retimed = retimed || c.kind == K::Line;
        }
    }
    if (dates == nullptr && moved) {
        std::vector<std::int64_t> midnights;
        if (!retimed || line_midnights(from, to, settled, midnights)) return shifted_day_changes(from, to, settled, midnights);
        return scan_day_changes(*this, from, to);
    }
    if (dates == nullptr) return inner_->day_changes(from, to);
    DayChanges r;
    if (to <= from) return r;
    // The dates alone fix the day plane: it changes only where their runs or steps do.
    std::vector<std::pair<std::int64_t, std::uint16_t>> points;  // sample, day from it on
    if (dates->kind == K::Dates) {
        for (const auto& [sample, days] : dates->steps)
            points.emplace_back(sample, static_cast<std::uint16_t>(civil_from_days(days).day));
        r.first = static_cast<std::uint16_t>(from < dates->from ? dates->date.day
                                                                : civil_from_days(walked_days(*dates, from)).day);
    } else {
        for (const auto& [sample, date] : dates->date_runs) points.emplace_back(sample, date.day);
        r.first = 0;
        for (const auto& [sample, day] : points)
            if (sample <= from) r.first = day;
    }
    std::uint16_t previous = r.first;
    for (const auto& [sample, v] : points) {
        if (sample <= from || sample >= to) continue;
        if (v != previous) {
            previous = v;
            r.changes.emplace_back(sample, v);
        }
    }
    return r;
}

bool CorrectedClockSource::line_midnights(std::int64_t from, std::int64_t to, std::size_t settled,
                                          std::vector<std::int64_t>& out) const {
    // A clock re-timed along a line passes midnight where the line's seconds reach a whole day:
    // those samples, found from the line's values alone, part the re-timed stretch into days (a
    // sample either side is enough: the search below finds the exact sample). A line so steep that
    // its days are too many to list is read through instead.
    constexpr std::size_t most = std::size_t{1} << 20;
    for (std::size_t k = settled; k < corrections_.size(); ++k) {
        const ClockCorrection& c = corrections_[k];
        if (c.kind != ClockCorrection::Kind::Line) continue;
        const std::int64_t a = std::max(from, c.from), b = std::min(to, c.to);
        if (b <= a) continue;
        const double sps = c.seconds_per_sample;
        if (!std::isfinite(sps) || !std::isfinite(c.origin) || sps <= 0) return false;
        const double first_day = std::floor(line_seconds(c, a) / seconds_per_day) + 1;
        const double last_day = std::floor(line_seconds(c, b - 1) / seconds_per_day);
        if (last_day - first_day + 1 > static_cast<double>(most - std::min(most, out.size()))) return false;
        for (double d = first_day; d <= last_day; ++d) {
            const double j = static_cast<double>(c.anchor) + (d * seconds_per_day - c.origin) / sps;
            const auto x = static_cast<std::int64_t>(std::clamp(std::ceil(j), static_cast<double>(a), static_cast<double>(b - 1)));
            out.push_back(x);
        }
    }
    return true;
}

DayChanges CorrectedClockSource::shifted_day_changes(std::int64_t from, std::int64_t to, std::size_t settled,
                                                     const std::vector<std::int64_t>& midnights) {
    DayChanges r;
    if (to <= from) return r;
    // The day plane before the shifts: from the kept dates or the source's own way, read nowhere.
    DayChanges base;
    if (settled == 0) {
        base = inner_->day_changes(from, to);
    } else {
        CorrectedClockSource before(inner_, std::vector<ClockCorrection>(corrections_.begin(),
                                                                         corrections_.begin() + static_cast<std::ptrdiff_t>(settled)));
        base = before.day_changes(from, to);
    }
    // A shift moves a day's start to where the time, moving forward as the clock does, passes the
    // shifted midnight: at most once between two changes of the day before the shifts and two
    // ends of a correction. Each stretch's ends are read as single samples, and a stretch whose
    // ends differ is halved until its change is found, so a recording of months reads a few
    // thousand samples instead of all of them.
    std::vector<std::int64_t> cuts{from, to};
    for (const auto& [sample, value] : base.changes) cuts.push_back(sample);
    for (const std::int64_t at : midnights)
        if (at > from && at < to) cuts.push_back(at);
    for (std::size_t k = settled; k < corrections_.size(); ++k)
        for (std::int64_t at : {corrections_[k].from, corrections_[k].to})
            if (at > from && at < to) cuts.push_back(at);
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    const auto day_at = [this](std::int64_t i) {
        std::uint16_t day = 0;
        std::uint8_t bytes[5] = {};
        fill(i, i + 1, {&day, &bytes[0], &bytes[1], &bytes[2], &bytes[3], &bytes[4]}, PlaneBytes::Copied);
        return day;
    };
    r.first = day_at(from);
    std::uint16_t previous = r.first;
    for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
        std::int64_t a = cuts[k];
        const std::int64_t last = cuts[k + 1] - 1;
        std::uint16_t at_a = a == from ? r.first : day_at(a);
        if (at_a != previous) r.changes.emplace_back(a, at_a);
        const std::uint16_t at_last = last == a ? at_a : day_at(last);
        while (at_a != at_last) {
            // The first sample after a whose day is not a's.
            std::int64_t lo = a, hi = last;
            while (hi - lo > 1) {
                const std::int64_t mid = lo + (hi - lo) / 2;
                (day_at(mid) == at_a ? lo : hi) = mid;
            }
            a = hi;
            at_a = hi == last ? at_last : day_at(hi);
            r.changes.emplace_back(a, at_a);
        }
        previous = at_last;
    }
    return r;
}

}  // namespace vekt
