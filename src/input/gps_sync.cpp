/*
 * Matches logger samples to GPS fixes that fall in the same second and derives speeds from the
 * matches. Dates and times on both sides become one count of seconds, the key; an index sorts the
 * fixes by key and a cursor looks samples up in it. One pass writes the matches into a range of
 * the store's channels, another collects them for a whole file read through its clock. The mean
 * speed needs the fix numbers left in channel 19 by the first pass, and smoothing needs the mean
 * speed in channel 153. Table and index must belong together throughout.
 */
#include "input/gps_sync.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

#include "input/calendar.h"
#include "input/clock.h"
#include "input/gps_undated_days.h"
#include "store/channel_store.h"

namespace vekt {

namespace {

// Converting a double outside the 32-bit range is undefined in C++, so values are clamped first
// and NaN, the one value unequal to itself, becomes 0.
std::int32_t clamp_i32(double v) {
    if (!(v == v)) return 0;
    return static_cast<std::int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

}  // namespace

std::int64_t gps_sample_key(int year, int month, int day, std::int32_t seconds_of_day) {
    return days_from_civil(year, month, day) * 86400 + seconds_of_day;
}

// Keeps keys in two orders: `key_of_fix` follows the table, while `key` and `fix` are sorted
// together. Keys 50, 40, 50 give `key` 40, 50, 50 and `fix` 1, 0, 2.
GpsTimeIndex build_gps_time_index(const GpsTable& t, std::int64_t undated_first_day) {
    GpsTimeIndex ix;
    const auto n = static_cast<std::size_t>(t.GPS_coords);
    ix.key_of_fix.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto k = static_cast<std::int64_t>(i);
        const std::int32_t secs = t.gps_accum_time[i];
        ix.key_of_fix[i] = t.dated() ? gps_sample_key(t.year(k), t.month(k), t.day(k), secs)
                                     : (undated_first_day + t.day(k)) * 86400 + secs;
    }
    std::vector<std::int32_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    // Stability matters for fixes in the same second: they stay in table order, so a lookup finds
    // the earliest of them.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::int32_t a, std::int32_t b) { return ix.key_of_fix[static_cast<std::size_t>(a)] < ix.key_of_fix[static_cast<std::size_t>(b)]; });
    ix.fix = order;
    ix.key.resize(n);
    for (std::size_t i = 0; i < n; ++i) ix.key[i] = ix.key_of_fix[static_cast<std::size_t>(order[i])];
    return ix;
}

std::int64_t undated_gps_first_day(const GpsTable& t, std::int64_t first_key, std::int64_t last_key) {
    const std::int64_t first_day = floor_div(first_key, 86400);
    if (t.dated() || last_key < first_key) return first_day;
    // Each fix lies inside the recording for a run of first days [lo, hi]; the day covered by
    // most runs wins. Runs as +1 at lo and -1 after hi, swept in order.
    std::vector<std::pair<std::int64_t, int>> edges;
    edges.reserve(2 * static_cast<std::size_t>(std::max<std::int64_t>(t.GPS_coords, 0)));
    for (std::int64_t i = 0; i < t.GPS_coords; ++i) {
        const std::int64_t secs = t.gps_accum_time[static_cast<std::size_t>(i)];
        const std::int64_t counter = t.day(i);
        // Negating the floor of the negated quotient rounds up. If the recording starts at noon of
        // day 10, a fix at 01:00 with counter 0 gives -floor(-10.46) = 11: it can't lie inside
        // before day 11.
        const std::int64_t lo = -floor_div(secs - first_key, 86400) - counter;  // ceil((first_key - secs) / 86400)
        const std::int64_t hi = floor_div(last_key - secs, 86400) - counter;
        // No first day puts this time of day inside the recording, so the fix has no vote.
        if (lo > hi) continue;
        edges.emplace_back(lo, 1);
        edges.emplace_back(hi + 1, -1);
    }
    std::sort(edges.begin(), edges.end());
    std::int64_t best = first_day;
    int best_count = 0, count = 0;
    for (std::size_t k = 0; k < edges.size();) {
        const std::int64_t day = edges[k].first;
        // All edges of one day are summed before the count is used, so the order of -1 and +1
        // within a day doesn't matter.
        for (; k < edges.size() && edges[k].first == day; ++k) count += edges[k].second;
        // `count` holds for the days from `day` up to the next edge: the nearest of them to the
        // recording's first day stands for the run.
        const std::int64_t next = k < edges.size() ? edges[k].first - 1 : day;
        // With a recording that starts on day 10, a run from 11 to 13 is represented by 11. On
        // equal counts the pick nearer to the first day wins.
        const std::int64_t pick = std::clamp(first_day, day, std::max(day, next));
        const auto distance = [first_day](std::int64_t d) { return d > first_day ? d - first_day : first_day - d; };
        if (count > best_count || (count == best_count && count > 0 && distance(pick) < distance(best))) {
            best_count = count;
            best = pick;
        }
    }
    return best;
}

// Cheap for keys that mostly rise: the position walks forward, and a binary search is used only
// when the key goes back. It rests on the first key not below the one asked for, so duplicates
// give their first fix, and no match gives -1.
std::int32_t GpsFixCursor::find(std::int64_t key) {
    const auto& k = ix_->key;
    if (key < last_) {
        pos_ = static_cast<std::size_t>(std::lower_bound(k.begin(), k.end(), key) - k.begin());
    } else {
        while (pos_ < k.size() && k[pos_] < key) ++pos_;
    }
    last_ = key;
    return pos_ < k.size() && k[pos_] == key ? ix_->fix[pos_] : -1;
}

GpsSplitSyncResult sync_gps_split(const GpsTable& t, const GpsTimeIndex& ix, ChannelStore& store, std::int64_t from,
                                  std::int64_t to) {
    GpsSplitSyncResult r;
    const std::int64_t T = store.target_events;
    from = std::clamp<std::int64_t>(from, 0, T);
    to = std::clamp<std::int64_t>(to, from, T);
    // The range is cleared first, so samples without a fix read 0 and results of an earlier run
    // don't survive.
    for (int c : {18, 19, 20, 21, 22, 79, 80, 81, 82, 157}) std::fill(store.channel(c) + from, store.channel(c) + to, 0);
    const std::int32_t* year = store.channel(59);
    const std::int32_t* month = store.channel(58);
    const std::int32_t* day = store.channel(17);
    const std::int32_t* secs = store.channel(13);
    GpsFixCursor cursor(ix);
    std::int64_t last_marked = INT64_MIN, previous_fix_key = INT64_MIN;
    int py = -1, pm = -1, pd = -1;
    std::int64_t day_number = 0;
    for (std::int64_t i = from; i < to; ++i) {
        // The calendar conversion is repeated only when the date changes, as consecutive samples
        // mostly share it.
        if (year[i] != py || month[i] != pm || day[i] != pd) {
            py = year[i], pm = month[i], pd = day[i];
            day_number = days_from_civil(py, pm, std::max(1, pd));
        }
        const std::int64_t key = day_number * 86400 + secs[i];
        const std::int32_t j = cursor.find(key);
        if (j < 0) continue;
        const auto u = static_cast<std::size_t>(j);
        ++r.matched_samples;
        store.channel(18)[i] = 4095;
        store.channel(79)[i] = clamp_i32(t.longitude(j) * 1e7);
        store.channel(80)[i] = clamp_i32(t.latitude(j) * 1e7);
        store.channel(81)[i] = clamp_i32(t.height(j) * 4096.0);
        store.channel(157)[i] = clamp_i32(t.gps_ground_speed[u] * 4096.0);
        // When the clock goes back, the mark is forgotten so that seconds seen again are marked
        // again.
        if (key < last_marked) last_marked = INT64_MIN;
        if (key > last_marked) {
            store.channel(82)[i] = 1;
            last_marked = key;
            // The step into this fix: distance from the previous fix and the seconds between them.
            if (j > 0) {
                // The table stores each distance at the earlier fix, so the step into this fix is
                // one entry back. The time comes from the keys instead of gps_time_diff, whose
                // place depends on the table kind.
                const double d_km = t.gps_dist[u - 1];
                const std::int64_t dt = ix.key_of_fix[u] - ix.key_of_fix[u - 1];
                // Kilometres times 4096000 is metres times 4096: a step of 0.01 km gives 40960,
                // and over 2 seconds the speed is 20480, or 5 m/s.
                store.channel(20)[i] = clamp_i32(d_km * 4096000.0);
                store.channel(21)[i] = clamp_i32(static_cast<double>(dt));
                // Widened: metres x 4096 per second overflows 32 bits long before the division.
                store.channel(22)[i] = dt > 0 ? clamp_i32(d_km * 4096000.0 / static_cast<double>(dt)) : 0;
            }
        }
        if (key != previous_fix_key) {
            // Fix numbers count from 1, leaving 0 for samples where no fix begins.
            store.channel(19)[i] = j + 1;
            ++r.gps_coord_counter;
            previous_fix_key = key;
            if (r.first_fix_number == 0) r.first_fix_number = j + 1;
            r.last_fix_number = j + 1;
        }
    }
    return r;
}

std::int32_t GpsFullSync::at(std::int64_t s) const {
    // Binary search works because sync_total_gps appends samples in rising order.
    const auto it = std::lower_bound(sample.begin(), sample.end(), s);
    return it != sample.end() && *it == s ? fix_number[static_cast<std::size_t>(it - sample.begin())] : 0;
}

void GpsFullSync::fill(std::int64_t first, std::span<std::int32_t> out) const {
    std::fill(out.begin(), out.end(), 0);
    auto it = std::lower_bound(sample.begin(), sample.end(), first);
    for (; it != sample.end() && *it < first + static_cast<std::int64_t>(out.size()); ++it)
        out[static_cast<std::size_t>(*it - first)] = fix_number[static_cast<std::size_t>(it - sample.begin())];
}

std::array<std::int32_t, 400> GpsFullSync::hist_split(std::int64_t start, std::int64_t stop) const {
    std::array<std::int32_t, 400> h{};
    if (stop <= start) return h;
    auto it = std::lower_bound(sample.begin(), sample.end(), start);
    // A sample at 1500 between 1000 and 3000 falls in bin 500 * 400 / 2000 = 100.
    for (; it != sample.end() && *it < stop; ++it)
        ++h[static_cast<std::size_t>(std::min<std::int64_t>(399, (*it - start) * 400 / (stop - start)))];
    return h;
}

GpsFullSync sync_total_gps(const GpsTable& t, const GpsTimeIndex& ix, const DayCounterInfo& clock) {
    FileClock reader(clock);
    return sync_total_gps(t, ix, reader);
}

GpsFullSync sync_total_gps(const GpsTable& t, const GpsTimeIndex& ix, FileClock& clock) {
    (void)t;
    GpsFullSync out;
    const std::int64_t n = clock.samples();
    out.total_events = n;
    if (n <= 0 || ix.key.empty()) return out;
    GpsFixCursor cursor(ix);
    std::int64_t last_marked = INT64_MIN;
    ClockReading previous;
    // Only a sample whose clock differs from the previous one can start a new second.
    for (std::int64_t i = 0; i < n; ++i) {
        const ClockReading c = clock.at(i);
        // The first sample is let through by `i > 0`, since `previous` holds no reading yet.
        if (i > 0 && c == previous) continue;
        previous = c;
        // The clock's year counts from 2000, and a day of 0 is taken as 1.
        const std::int64_t key = gps_sample_key(2000 + c.year, c.month, std::max<int>(1, c.day),
                                                c.hour * 3600 + c.minute * 60 + c.second);
        const std::int32_t j = cursor.find(key);
        if (j < 0) continue;
        if (key < last_marked) last_marked = INT64_MIN;
        if (key > last_marked) {
            last_marked = key;
            out.sample.push_back(i);
            out.fix_number.push_back(j + 1);
            ++out.gps_full_sync_gps_hist[static_cast<std::size_t>(std::min<std::int64_t>(399, i * 400 / n))];
        }
    }
    return out;
}

// Takes the speed between two fixes at least `step` numbers apart and writes it to all samples
// between them. Samples before the first fix, and those after the last complete stretch, stay 0.
void calculate_gps_mean_vel(const GpsTable& t, const GpsTimeIndex& ix, ChannelStore& store, int step) {
    const std::int64_t T = store.target_events;
    std::int32_t* c153 = store.channel(153);
    std::fill(c153, c153 + T, 0);
    std::fill(store.channel(154), store.channel(154) + T, 0);
    const std::int32_t* c19 = store.channel(19);
    step = std::clamp(step, 1, 50);
    std::int64_t a = 0;
    while (a < T && c19[a] <= 0) ++a;
    if (a >= T) return;
    std::int64_t A = c19[a];
    for (;;) {
        std::int64_t b = a;
        while (b < T - 1 && c19[b] <= A + step - 1) ++b;
        if (b >= T - 1 && c19[b] <= A + step - 1) break;
        const std::int64_t B = c19[b];
        // Keeps both table lookups in range if the channel holds numbers beyond this table.
        if (A < 1 || B > t.GPS_coords) break;
        const auto ua = static_cast<std::size_t>(A - 1), ub = static_cast<std::size_t>(B - 1);
        const double d = long_lat_to_distance(t.longitude(A - 1), t.latitude(A - 1), t.longitude(B - 1), t.latitude(B - 1));
        const std::int64_t dt = ix.key_of_fix[ub] - ix.key_of_fix[ua];
        // Metres per second times 4096: 20 m in 4 seconds gives 20480. Fixes without a positive
        // time between them give 0.
        const std::int32_t v = dt > 0 ? clamp_i32(d / static_cast<double>(dt) * 4096.0) : 0;
        std::fill(c153 + a, c153 + b + 1, v);
        A = B + step;
        a = b;
    }
}

void smooth_gps_vel(ChannelStore& store, int w) {
    const std::int64_t T = store.target_events;
    const std::int32_t* in = store.channel(153);
    std::int32_t* out = store.channel(154);
    std::fill(out, out + T, 0);
    w = std::clamp(w, 3, 10000);
    const std::int64_t h = w / 2;
    // Even w: the sum over i - w/2 .. i + w/2 - 1 for i in [w/2, T - w/2); odd w: the sum over
    // i - w/2 .. i + w/2 for i in [w/2, T - w/2 - 1). Running sums in 64 bits.
    const std::int64_t lo_off = -h, hi_off = (w % 2 == 0) ? h - 1 : h;
    const std::int64_t end = (w % 2 == 0) ? T - h : T - h - 1;
    // A recording too short for one window leaves the output all zero, as are the samples near
    // both ends otherwise.
    if (end <= h) return;
    std::int64_t sum = 0;
    for (std::int64_t k = h + lo_off; k <= h + hi_off; ++k) sum += in[k];
    for (std::int64_t i = h; i < end; ++i) {
        out[i] = static_cast<std::int32_t>(sum / w);
        if (i + 1 < end) {
            // The window moves by one value, so the cost doesn't grow with `w`. With w = 5 at
            // sample 10 it covers 8 to 12; value 8 leaves and 13 enters.
            sum -= in[i + lo_off];
            sum += in[i + 1 + hi_off];
        }
    }
}

}  // namespace vekt
