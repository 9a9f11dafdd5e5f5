// Whole-file statistics over hourly or per-minute periods, collected split by split.
#include "channels/whole_file_statistics.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>
#include <numbers>

#include "store/parallel.h"

namespace vekt {

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
// A circular mean this close below 360 is 0 (rounding of angles that straddle north).
constexpr double kFullTurnSnap = 1e-9;
// Samples added between two looks at the progress callback.
constexpr std::int64_t kChunk = 1 << 17;

float value_at(const StatsSource& src, std::int64_t i) {
    if (src.floats != nullptr) return src.floats[i];
    return static_cast<float>(src.ints[i]) / src.divisor;
}

// Below this many values the median is selected among the values themselves; from it on, the
// values are first narrowed to those sharing the median's top 16 bits (one pass counting the
// values of each 16-bit prefix), which is several times faster than selecting among them all.
constexpr std::size_t kPrefixMedianFrom = 1 << 16;

// A float's bits as an unsigned number that orders as the floats do (negative below positive).
std::uint32_t order_key(float f) {
    const auto b = std::bit_cast<std::uint32_t>(f);
    return (b & 0x80000000u) != 0 ? ~b : b | 0x80000000u;
}

// The median is the value at 0-based position n div 2 of the sorted values (the upper middle for
// even n), found by selection. `each(f)` calls f(first, count) over the n values in blocks.
template <class ForEach>
double median_of(std::size_t n, ForEach&& each) {
    if (n == 0) return 0;
    std::size_t rank = n / 2;
    std::vector<float> among;
    if (n < kPrefixMedianFrom) {
        among.reserve(n);
        each([&among](const float* v, std::size_t m) { among.insert(among.end(), v, v + m); });
    } else {
        std::vector<std::uint32_t> count(std::size_t{1} << 16, 0);
        each([&count](const float* v, std::size_t m) {
            for (std::size_t i = 0; i < m; ++i) ++count[order_key(v[i]) >> 16];
        });
        std::uint32_t prefix = 0;
        while (rank >= count[prefix]) rank -= count[prefix++];
        among.reserve(count[prefix]);
        each([&among, prefix](const float* v, std::size_t m) {
            for (std::size_t i = 0; i < m; ++i)
                if ((order_key(v[i]) >> 16) == prefix) among.push_back(v[i]);
        });
    }
    const auto mid = among.begin() + static_cast<std::ptrdiff_t>(rank);
    std::nth_element(among.begin(), mid, among.end());
    return *mid;
}

// Samples converted to floats at a time.
constexpr std::int64_t kBlock = 1024;

// Values [a, a + n) of a column, n at most kBlock, rounded as value_at rounds them.
void load_values(const StatsSource& src, std::int64_t a, std::int64_t n, float* out) {
    if (src.floats != nullptr) {
        std::copy(src.floats + a, src.floats + a + n, out);
        return;
    }
    const std::int32_t* in = src.ints + a;
    const float d = src.divisor;
    for (std::int64_t k = 0; k < n; ++k) out[k] = static_cast<float>(in[k]) / d;
}

// Two doubles, two floats and four floats a register (GCC vector extensions: arithmetic lane by
// lane, a comparison gives all bits set in the lanes where it holds). 16-byte registers, which
// every x86-64 processor has.
typedef double D2 __attribute__((vector_size(16)));
typedef float F2 __attribute__((vector_size(8)));
typedef float F4 __attribute__((vector_size(16)));

// Sine and cosine of x radians (|x| up to about 10^6), two at a time, within a few units in the
// last place of the library's: x less the nearest multiple q of pi/2 (pi/2 taken off in three
// parts, the first two short enough that q times them is exact), the minimax polynomials of the
// classic fdlibm kernels on the remainder |r| <= pi/4 (errors below 2^-58), and the quadrant
// q mod 4 choosing and signing the two.
[[gnu::always_inline]] inline void sin_cos(D2 x, D2& s, D2& c) {
    constexpr double two_over_pi = 0.63661977236758134308;
    constexpr double round_shift = 6755399441055744.0;  // 1.5 * 2^52: adding it rounds to an integer
    constexpr double pio2_1 = 1.57079632673412561417e+00, pio2_2 = 6.07710050630396597660e-11,
                     pio2_3 = 2.02226624879595063154e-21;
    constexpr double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03,
                     S3 = -1.98412698298579493134e-04, S4 = 2.75573137070700676789e-06,
                     S5 = -2.50507602534068634195e-08, S6 = 1.58969099521155010221e-10;
    constexpr double C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03,
                     C3 = 2.48015872894767294178e-05, C4 = -2.75573143513906633035e-07,
                     C5 = 2.08757232129817482790e-09, C6 = -1.13596475577881948265e-11;
    const D2 q = (x * two_over_pi + round_shift) - round_shift;
    const D2 r = ((x - q * pio2_1) - q * pio2_2) - q * pio2_3;
    const D2 z = r * r;
    const D2 sr = r + r * z * (S1 + z * (S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)))));
    // 1 - z/2 with the low part of the subtraction kept, as the kernel does.
    const D2 hz = 0.5 * z, w = 1.0 - hz;
    const D2 cr = w + (((1.0 - w) - hz) + z * z * (C1 + z * (C2 + z * (C3 + z * (C4 + z * (C5 + z * C6))))));
    // q mod 4 as -2 .. 2.
    const D2 m = q - 4.0 * ((q * 0.25 + round_shift) - round_shift);
    const auto odd = (m == 1.0) | (m == -1.0);
    const auto sin_negative = (m == 2.0) | (m == -2.0) | (m == -1.0);
    const auto cos_negative = (m == 1.0) | (m == 2.0) | (m == -2.0);
    const D2 so = odd ? cr : sr, co = odd ? sr : cr;
    s = sin_negative ? -so : so;
    c = cos_negative ? -co : co;
}

// Running sums of a stretch of one column in eight lanes, a lane taking every eighth value: the
// lanes break the chain of dependent additions so the loop runs two values a register, and are
// added up pairwise at the end of the stretch.
struct Partial {
    D2 sum[4] = {}, sum_sq[4] = {}, sin[4] = {}, cos[4] = {};
    F4 lo[2] = {}, hi[2] = {};
};

double lane_total(const D2 (&v)[4]) {
    return ((v[0][0] + v[0][1]) + (v[1][0] + v[1][1])) + ((v[2][0] + v[2][1]) + (v[3][0] + v[3][1]));
}

// Adds values v[0..n) to the partial sums: differences from `shift` and their squares, extremes
// and, with Trig, sines and cosines of the values in degrees.
template <bool Trig>
void add_values(const float* v, std::int64_t n, double shift, Partial& p) {
    std::int64_t k = 0;
    for (; k + 8 <= n; k += 8) {
        for (int h = 0; h < 2; ++h) {
            F4 f;
            std::memcpy(&f, v + k + 4 * h, sizeof f);
            p.lo[h] = f < p.lo[h] ? f : p.lo[h];
            p.hi[h] = p.hi[h] < f ? f : p.hi[h];
        }
        for (int j = 0; j < 4; ++j) {
            F2 pair;
            std::memcpy(&pair, v + k + 2 * j, sizeof pair);
            const D2 x = __builtin_convertvector(pair, D2);
            const D2 d = x - shift;
            p.sum[j] += d;
            p.sum_sq[j] += d * d;
            if constexpr (Trig) {
                D2 s, c;
                sin_cos(x * kDegree, s, c);
                p.sin[j] += s;
                p.cos[j] += c;
            }
        }
    }
    for (; k < n; ++k) {
        const float f = v[k];
        const double d = static_cast<double>(f) - shift;
        p.sum[0][0] += d;
        p.sum_sq[0][0] += d * d;
        p.lo[0][0] = f < p.lo[0][0] ? f : p.lo[0][0];
        p.hi[0][0] = p.hi[0][0] < f ? f : p.hi[0][0];
        if constexpr (Trig) {
            D2 s, c;
            sin_cos(D2{} + static_cast<double>(f) * kDegree, s, c);
            p.sin[0][0] += s[0];
            p.cos[0][0] += c[0];
        }
    }
}

}  // namespace

void stats_sin_cos(double radians, double& sine, double& cosine) {
    D2 s, c;
    sin_cos(D2{} + radians, s, c);
    sine = s[0];
    cosine = c[0];
}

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
    double d = a - b;
    // fmod leaves a difference below a full turn as it is.
    if (!(std::fabs(d) < 360.0)) d = std::fmod(d, 360.0);
    if (d < -180.0) d += 360.0;
    if (d >= 180.0) d -= 360.0;
    return d;
}

namespace {

// Adds the squared angular differences of v[0..m) from `mean` to the lanes, two a register, each
// as angular_difference takes it; a pair with a difference of a full turn or more goes to it whole.
void add_angular_spread(const float* v, std::size_t m, double mean, D2 (&dev)[4]) {
    std::size_t k = 0;
    for (; k + 8 <= m; k += 8)
        for (std::size_t j = 0; j < 4; ++j) {
            F2 pair;
            std::memcpy(&pair, v + k + 2 * j, sizeof pair);
            D2 d = __builtin_convertvector(pair, D2) - mean;
            const auto far = (d >= 360.0) | (d <= -360.0);
            if ((far[0] | far[1]) != 0) {
                d[0] = angular_difference(v[k + 2 * j], mean);
                d[1] = angular_difference(v[k + 2 * j + 1], mean);
            } else {
                d = d < -180.0 ? d + 360.0 : d;
                d = d >= 180.0 ? d - 360.0 : d;
            }
            dev[j] += d * d;
        }
    for (; k < m; ++k) {
        const double d = angular_difference(v[k], mean);
        dev[0][0] += d * d;
    }
}

}  // namespace

void WholeFileStatsCollector::Values::append(const float* v, std::size_t n) {
    while (n > 0) {
        const std::size_t b = size_ / block_values, at = size_ % block_values;
        if (b == blocks_.size()) blocks_.push_back(std::make_unique_for_overwrite<float[]>(block_values));
        const std::size_t m = std::min(n, block_values - at);
        std::copy(v, v + m, blocks_[b].get() + at);
        v += m;
        n -= m;
        size_ += m;
    }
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
    if (with_median) out.median = median_of(un, [values, un](auto&& f) { f(values, un); });
    return out;
}

WholeFileStatsCollector::WholeFileStatsCollector(std::vector<StatsColumn> columns, bool per_minute, bool medians)
    : columns_(std::move(columns)), per_minute_(per_minute), medians_(medians), acc_(columns_.size()) {}

bool WholeFileStatsCollector::is_boundary(const StatsSplit& s, std::int64_t i) const {
    return s.millis[i] == 0 && s.seconds[i] == 0 && (per_minute_ || s.minutes[i] == 0);
}

// A boundary closes the open period when it opens another one: its time differs from the open
// period's. That is the next hour (minute) on a running clock, and the first boundary past a jump
// of the clock either way; a boundary stamped with the open period's own time (the stamp
// repeated) is passed over.
bool WholeFileStatsCollector::closes(const StatsSplit& s, std::int64_t i) const {
    if (!is_boundary(s, i)) return false;
    return (per_minute_ && s.minutes[i] != current_.minute) || s.hours[i] != current_.hour ||
           s.days[i] != current_.day || s.months[i] != current_.month || s.years[i] != current_.year;
}

std::int64_t WholeFileStatsCollector::next_boundary(const StatsSplit& s, std::int64_t from, std::int64_t to) const {
    for (std::int64_t i = from; i < to; ++i)
        if (is_boundary(s, i)) return i;
    return to;
}

std::int64_t WholeFileStatsCollector::next_closing(const StatsSplit& s, std::int64_t from, std::int64_t to) const {
    for (std::int64_t i = from; i < to; ++i)
        if (closes(s, i)) return i;
    return to;
}

void WholeFileStatsCollector::open_at(const StatsSplit& s, std::int64_t i, std::vector<Step>& steps) {
    open_ = true;
    current_ = StatsRecord{};
    current_.minute = per_minute_ ? s.minutes[i] : -1;
    current_.hour = s.hours[i];
    current_.day = s.days[i];
    current_.month = s.months[i];
    current_.year = s.years[i];
    count_ = 0;
    Step st;
    st.kind = Step::Kind::Open;
    steps.push_back(st);
}

void WholeFileStatsCollector::add(std::int64_t a, std::int64_t b, std::vector<Step>& steps) {
    if (b <= a) return;
    Step st;
    st.kind = Step::Kind::Add;
    st.a = a;
    st.b = b;
    st.first = count_ == 0;
    steps.push_back(st);
    count_ += b - a;
}

std::uint64_t WholeFileStatsCollector::key() const {
    const auto u = [](int v) { return static_cast<std::uint64_t>(static_cast<std::uint32_t>(v) & 0xFFFFu); };
    return u(current_.minute) | (u(current_.hour) << 16) | (u(current_.day) << 32) |
           ((u(current_.month) & 0xFFu) << 48) | ((u(current_.year - 1900) & 0xFFu) << 56);
}

void WholeFileStatsCollector::close_period(std::vector<Step>& steps) {
    open_ = false;
    Step st;
    st.kind = Step::Kind::Close;
    st.count = count_;
    // The same period seen again (the clock repeats, an earlier run's split): the first is kept.
    if (seen_.insert(key()).second) {
        StatsRecord rec = current_;
        rec.cells.assign(columns_.size() * stats_per_column, 0.0);
        records_.push_back(std::move(rec));
        st.record = records_.size() - 1;
        st.keep = true;
    }
    steps.push_back(st);
}

void WholeFileStatsCollector::run_steps(const StatsSplit& s, const std::vector<Step>& steps, std::int64_t samples) {
    if (steps.empty()) return;
    // The angle columns cost the most (a sine and a cosine a sample): queued first, so that no
    // thread is left with one of them at the end.
    std::vector<std::function<void()>> tasks;
    tasks.reserve(columns_.size());
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t c = 0; c < columns_.size(); ++c) {
            const bool trig = columns_[c].circular || columns_[c].r_value;
            if (trig == (pass == 0)) tasks.emplace_back([this, &s, &steps, c] { run_column(c, s, steps); });
        }
    parallel_invoke(std::move(tasks), samples);
}

void WholeFileStatsCollector::run_column(std::size_t c, const StatsSplit& s, const std::vector<Step>& steps) {
    Acc& acc = acc_[c];
    const StatsSource& src = s.sources[c];
    const StatsColumn& col = columns_[c];
    const bool trig = col.circular || col.r_value;
    const bool keep = medians_ || col.circular;
    alignas(64) float scratch[kBlock];
    for (const Step& st : steps) {
        if (st.kind == Step::Kind::Open) {
            acc.sum = acc.sum_sq = acc.sum_sin = acc.sum_cos = 0;
            acc.values.clear();
            continue;
        }
        if (st.kind == Step::Kind::Close) {
            if (st.keep) close_column(c, st.count, records_[st.record].cells.data() + c * stats_per_column);
            continue;
        }
        if (st.first) {
            // Sums of the differences from the period's first value keep the variance exact
            // enough even for a large offset (pressure in Pa, battery counts).
            acc.shift = value_at(src, st.a);
            acc.minimum = acc.maximum = value_at(src, st.a);
        }
        Partial p;
        for (int h = 0; h < 2; ++h) {
            p.lo[h] = F4{} + acc.minimum;
            p.hi[h] = F4{} + acc.maximum;
        }
        for (std::int64_t from = st.a; from < st.b; from += kBlock) {
            const std::int64_t n = std::min(kBlock, st.b - from);
            load_values(src, from, n, scratch);
            if (keep) acc.values.append(scratch, static_cast<std::size_t>(n));
            if (trig)
                add_values<true>(scratch, n, acc.shift, p);
            else
                add_values<false>(scratch, n, acc.shift, p);
        }
        float low = p.lo[0][0], high = p.hi[0][0];
        for (int h = 0; h < 2; ++h)
            for (int l = 0; l < 4; ++l) {
                low = p.lo[h][l] < low ? p.lo[h][l] : low;
                high = high < p.hi[h][l] ? p.hi[h][l] : high;
            }
        acc.sum += lane_total(p.sum);
        acc.sum_sq += lane_total(p.sum_sq);
        acc.sum_sin += lane_total(p.sin);
        acc.sum_cos += lane_total(p.cos);
        acc.minimum = low;
        acc.maximum = high;
    }
}

void WholeFileStatsCollector::close_column(std::size_t c, std::int64_t count, double* out) {
    Acc& acc = acc_[c];
    const StatsColumn& col = columns_[c];
    const double n = static_cast<double>(count);
    double mean, sd;
    if (col.circular) {
        mean = circular_mean_degrees(acc.sum_sin, acc.sum_cos, count);
        D2 dev[4] = {};
        acc.values.for_each_block([&dev, mean](const float* v, std::size_t m) { add_angular_spread(v, m, mean, dev); });
        sd = std::sqrt(lane_total(dev) / n);
    } else {
        mean = acc.shift + acc.sum / n;
        sd = std::sqrt(std::max(0.0, (acc.sum_sq - acc.sum * acc.sum / n) / n));
    }
    out[0] = mean;
    const Values& values = acc.values;
    out[1] = medians_ ? median_of(values.size(), [&values](auto&& f) { values.for_each_block(f); }) : 0.0;
    out[2] = acc.minimum;
    out[3] = acc.maximum;
    out[4] = sd;
    out[5] = col.r_value ? std::hypot(acc.sum_sin / n, acc.sum_cos / n) : 0.0;
}

WholeFileStatsCollector::Feed WholeFileStatsCollector::feed(const StatsSplit& s,
                                                            const std::function<bool(int percent)>& progress) {
    const std::int64_t first = std::clamp<std::int64_t>(s.first, 0, s.samples);
    const std::int64_t end = s.end < 0 ? s.samples : std::clamp<std::int64_t>(s.end, first, s.samples);
    if (end <= first) return Feed::Done;
    // Samples an earlier split already gave are skipped; a hole before this split's stretch
    // breaks the open period, which then cannot be complete.
    std::int64_t i = first;
    if (cursor_ >= 0) {
        if (s.whole_start + first > cursor_) open_ = false;
        i = std::clamp<std::int64_t>(cursor_ - s.whole_start, first, end);
    }
    int last_percent = -1;
    const auto look = [&](std::int64_t at) {
        if (!progress) return true;
        const int p = static_cast<int>(100 * (at - first) / (end - first));
        if (p == last_percent) return true;
        last_percent = p;
        return progress(p);
    };
    try {
        std::vector<Step> steps;
        while (i < end) {
            if (!look(i)) return Feed::Stopped;
            // The periods of the next stretch are found on the clock first; then every column
            // does the same steps over its own values.
            const std::int64_t begin = i, limit = std::min(end, i + kChunk);
            steps.clear();
            while (i < limit) {
                if (!open_) {
                    const std::int64_t b = next_boundary(s, i, limit);
                    if (b == limit) {
                        i = limit;
                        break;
                    }
                    open_at(s, b, steps);
                    add(b, b + 1, steps);
                    i = b + 1;
                    continue;
                }
                const std::int64_t j = next_closing(s, i, limit);
                if (j == limit) {
                    add(i, limit, steps);
                    i = limit;
                    break;
                }
                add(i, j + 1, steps);
                close_period(steps);
                open_at(s, j, steps);
                add(j, j + 1, steps);
                i = j + 1;
            }
            run_steps(s, steps, limit - begin);
        }
    } catch (const std::bad_alloc&) {
        open_ = false;
        return Feed::OutOfMemory;
    }
    cursor_ = std::max(cursor_, s.whole_start + end);
    if (progress && !progress(100)) return Feed::Stopped;
    return Feed::Done;
}

}  // namespace vekt
