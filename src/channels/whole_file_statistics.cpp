// Whole-file statistics over hourly or per-minute periods, collected split by split.
#include "channels/whole_file_statistics.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

namespace vekt {

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
// A circular mean this close below 360 is 0 (rounding of angles that straddle north).
constexpr double kFullTurnSnap = 1e-9;
// Samples added between two looks at the progress callback.
constexpr std::int64_t kChunk = 1 << 16;

float value_at(const StatsSource& src, std::int64_t i) {
    if (src.floats != nullptr) return src.floats[i];
    return static_cast<float>(src.ints[i]) / src.divisor;
}

// The median is the value at 0-based position n div 2 of the sorted values (the upper middle for
// even n), found by selection.
double select_median(std::vector<float>& v) {
    if (v.empty()) return 0;
    const auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end());
    return *mid;
}

}  // namespace

const std::array<StatsChannel, stats_fixed_channels>& whole_file_stats_channels() {
    // The battery divisor is 4096 / 6.6 to three decimals: counts to volts.
    static const std::array<StatsChannel, stats_fixed_channels> table{{
        {0, 4096, false, "Acc X"},
        {1, 4096, false, "Acc Y"},
        {2, 4096, false, "Acc Z"},
        {14, 4096, false, "Acc X Smoothed"},
        {15, 4096, false, "Acc Y Smoothed"},
        {16, 4096, false, "Acc Z Smoothed"},
        {3, 4096, false, "Mag X"},
        {4, 4096, false, "Mag Y"},
        {5, 4096, false, "Mag Z"},
        {108, 4096, false, "Mag X Smoothed"},
        {109, 4096, false, "Mag Y Smoothed"},
        {110, 4096, false, "Mag Z Smoothed"},
        {6, 100, false, "Temperature"},
        {7, 100000, false, "Pressure"},
        {32, 100000, false, "Pressure Smoothed"},
        {9, 4096, false, "VeDBA"},
        {111, 4096, false, "VeDBA Smoothed"},
        {28, 4096, false, "VeSBA"},
        {65, 4096, false, "VeSBA Smoothed"},
        {57, 4096, false, "ODBA"},
        {128, 4096, false, "ODBA Smoothed"},
        {47, 4096, false, "VeSBA+"},
        {66, 4096, false, "VeSBA+ Smoothed"},
        {133, 4096, true, "Heading"},
        {69, 4096, true, "Heading Smoothed"},
        {140, 500, true, "Pitch"},
        {67, 500, true, "Pitch Smoothed"},
        {61, 500, true, "Roll"},
        {68, 500, true, "Roll Smoothed"},
        {145, 4096, false, "Acc Vectorial Sum"},
        {143, 4096, false, "Acc Smoothed Vectorial Sum"},
        {8, 1, false, "Analogue"},
        {141, 1, false, "Analogue Smoothed"},
        {38, 620.606f, false, "Battery Voltage"},
        {39, 4096, false, "Light Level"},
        {156, 4096, false, "Variance"},
    }};
    return table;
}

std::vector<StatsColumn> whole_file_stats_columns(int differentials) {
    std::vector<StatsColumn> out;
    for (const StatsChannel& c : whole_file_stats_channels())
        out.push_back({c.circular, c.channel == 133 || c.channel == 69});
    for (int k = 0; k < differentials; ++k) out.push_back({});
    return out;
}

double circular_mean_degrees(double sum_sin, double sum_cos, std::int64_t n) {
    if (n <= 0) return 0;
    const double s = sum_sin / static_cast<double>(n), c = sum_cos / static_cast<double>(n);
    // Cancelling angles: the resultant is rounding noise and points nowhere.
    if (std::hypot(s, c) < 1e-12) return 0;
    double m = std::atan2(s, c) / kDegree;
    if (m < 0) m += 360.0;
    if (m >= 360.0 - kFullTurnSnap) m = 0;
    return m;
}

double angular_difference(double a, double b) {
    double d = std::fmod(a - b, 360.0);
    if (d < -180.0) d += 360.0;
    if (d >= 180.0) d -= 360.0;
    return d;
}

ColumnStats column_stats(const float* values, std::int64_t n, const StatsColumn& column, bool with_median) {
    ColumnStats out;
    if (n <= 0) return out;
    const auto un = static_cast<std::size_t>(n);
    double sum = 0, ss = 0, sc = 0;
    float lo = values[0], hi = values[0];
    for (std::size_t i = 0; i < un; ++i) {
        const float v = values[i];
        sum += v;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        if (column.circular) {
            ss += std::sin(v * kDegree);
            sc += std::cos(v * kDegree);
        }
    }
    out.minimum = lo;
    out.maximum = hi;
    out.mean = column.circular ? circular_mean_degrees(ss, sc, n) : sum / static_cast<double>(n);
    double dev = 0;
    for (std::size_t i = 0; i < un; ++i) {
        const double d = column.circular ? angular_difference(values[i], out.mean) : values[i] - out.mean;
        dev += d * d;
    }
    out.sd = std::sqrt(dev / static_cast<double>(n));
    if (column.r_value) out.r = std::hypot(ss / static_cast<double>(n), sc / static_cast<double>(n));
    if (with_median) {
        std::vector<float> copy(values, values + un);
        out.median = select_median(copy);
    }
    return out;
}

WholeFileStatsCollector::WholeFileStatsCollector(std::vector<StatsColumn> columns, bool per_minute, bool medians)
    : columns_(std::move(columns)), per_minute_(per_minute), medians_(medians), acc_(columns_.size()) {}

bool WholeFileStatsCollector::is_boundary(const StatsSplit& s, std::int64_t i) const {
    return s.millis[i] == 0 && s.seconds[i] == 0 && (per_minute_ || s.minutes[i] == 0);
}

int WholeFileStatsCollector::unit(const StatsSplit& s, std::int64_t i) const {
    return per_minute_ ? s.minutes[i] : s.hours[i];
}

bool WholeFileStatsCollector::follows(int next) const {
    const int last = per_minute_ ? 59 : 23;
    return next == unit_ + 1 || (next == 0 && unit_ == last);
}

std::int64_t WholeFileStatsCollector::next_boundary(const StatsSplit& s, std::int64_t from, std::int64_t to) const {
    for (std::int64_t i = from; i < to; ++i)
        if (is_boundary(s, i)) return i;
    return to;
}

std::int64_t WholeFileStatsCollector::next_closing(const StatsSplit& s, std::int64_t from, std::int64_t to) const {
    // A boundary of any other hour (minute) is passed over: after a gap in the clock the open
    // period runs on to the next boundary that continues its count.
    for (std::int64_t i = from; i < to; ++i)
        if (is_boundary(s, i) && follows(unit(s, i))) return i;
    return to;
}

void WholeFileStatsCollector::open_at(const StatsSplit& s, std::int64_t i) {
    open_ = true;
    unit_ = unit(s, i);
    current_ = StatsRecord{};
    current_.minute = per_minute_ ? s.minutes[i] : -1;
    current_.hour = s.hours[i];
    current_.day = s.days[i];
    current_.month = s.months[i];
    current_.year = s.years[i];
    count_ = 0;
    for (Acc& a : acc_) {
        a.sum = a.sum_sq = a.sum_sin = a.sum_cos = 0;
        a.values.clear();
    }
}

void WholeFileStatsCollector::add(const StatsSplit& s, std::int64_t a, std::int64_t b) {
    if (b <= a) return;
    const bool first = count_ == 0;
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        Acc& acc = acc_[c];
        const StatsSource& src = s.sources[c];
        const StatsColumn& col = columns_[c];
        if (first) {
            // Sums of the differences from the period's first value keep the variance exact
            // enough even for a large offset (pressure in Pa, battery counts).
            acc.shift = value_at(src, a);
            acc.minimum = acc.maximum = value_at(src, a);
        }
        double sum = 0, sum_sq = 0, ss = 0, sc = 0;
        float lo = acc.minimum, hi = acc.maximum;
        const double shift = acc.shift;
        for (std::int64_t i = a; i < b; ++i) {
            const float v = value_at(src, i);
            const double d = static_cast<double>(v) - shift;
            sum += d;
            sum_sq += d * d;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        if (col.circular || col.r_value) {
            for (std::int64_t i = a; i < b; ++i) {
                const double v = value_at(src, i) * kDegree;
                ss += std::sin(v);
                sc += std::cos(v);
            }
        }
        if (medians_ || col.circular) {
            const std::size_t old = acc.values.size();
            acc.values.resize(old + static_cast<std::size_t>(b - a));
            float* out = acc.values.data() + old;
            for (std::int64_t i = a; i < b; ++i) *out++ = value_at(src, i);
        }
        acc.sum += sum;
        acc.sum_sq += sum_sq;
        acc.sum_sin += ss;
        acc.sum_cos += sc;
        acc.minimum = lo;
        acc.maximum = hi;
    }
    count_ += b - a;
}

std::uint64_t WholeFileStatsCollector::key() const {
    const auto u = [](int v) { return static_cast<std::uint64_t>(static_cast<std::uint32_t>(v) & 0xFFFFu); };
    return u(current_.minute) | (u(current_.hour) << 16) | (u(current_.day) << 32) |
           ((u(current_.month) & 0xFFu) << 48) | ((u(current_.year - 1900) & 0xFFu) << 56);
}

void WholeFileStatsCollector::close_period() {
    open_ = false;
    // The same period seen again (the clock repeats, an earlier run's split): the first is kept.
    if (!seen_.insert(key()).second) return;
    const double n = static_cast<double>(count_);
    StatsRecord rec = current_;
    rec.cells.resize(columns_.size() * stats_per_column, 0.0);
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        Acc& acc = acc_[c];
        const StatsColumn& col = columns_[c];
        double* out = rec.cells.data() + c * stats_per_column;
        double mean, sd;
        if (col.circular) {
            mean = circular_mean_degrees(acc.sum_sin, acc.sum_cos, count_);
            double dev = 0;
            for (float v : acc.values) {
                const double d = angular_difference(v, mean);
                dev += d * d;
            }
            sd = std::sqrt(dev / n);
        } else {
            mean = acc.shift + acc.sum / n;
            sd = std::sqrt(std::max(0.0, (acc.sum_sq - acc.sum * acc.sum / n) / n));
        }
        out[0] = mean;
        out[1] = medians_ ? select_median(acc.values) : 0.0;
        out[2] = acc.minimum;
        out[3] = acc.maximum;
        out[4] = sd;
        out[5] = col.r_value ? std::hypot(acc.sum_sin / n, acc.sum_cos / n) : 0.0;
    }
    records_.push_back(std::move(rec));
}

WholeFileStatsCollector::Feed WholeFileStatsCollector::feed(const StatsSplit& s,
                                                            const std::function<bool(int percent)>& progress) {
    if (s.samples <= 0) return Feed::Done;
    // Samples the previous split already gave are skipped; a hole before this split breaks the
    // open period, which then cannot be complete.
    std::int64_t i = 0;
    if (cursor_ >= 0) {
        if (s.whole_start > cursor_) open_ = false;
        i = std::clamp<std::int64_t>(cursor_ - s.whole_start, 0, s.samples);
    }
    int last_percent = -1;
    const auto look = [&](std::int64_t at) {
        if (!progress) return true;
        const int p = static_cast<int>(100 * at / s.samples);
        if (p == last_percent) return true;
        last_percent = p;
        return progress(p);
    };
    try {
        while (i < s.samples) {
            if (!look(i)) return Feed::Stopped;
            if (!open_) {
                const std::int64_t limit = std::min(s.samples, i + kChunk);
                const std::int64_t b = next_boundary(s, i, limit);
                if (b == limit) {
                    i = limit;
                    continue;
                }
                open_at(s, b);
                add(s, b, b + 1);
                i = b + 1;
                continue;
            }
            const std::int64_t limit = std::min(s.samples, i + kChunk);
            const std::int64_t j = next_closing(s, i, limit);
            if (j == limit) {
                add(s, i, limit);
                i = limit;
                continue;
            }
            add(s, i, j + 1);
            close_period();
            open_at(s, j);
            add(s, j, j + 1);
            i = j + 1;
        }
    } catch (const std::bad_alloc&) {
        open_ = false;
        return Feed::OutOfMemory;
    }
    cursor_ = s.whole_start + s.samples;
    if (progress && !progress(100)) return Feed::Stopped;
    return Feed::Done;
}

}  // namespace vekt
