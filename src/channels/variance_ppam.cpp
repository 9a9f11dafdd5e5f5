/*
 * Computes two derived channels from a source chosen by its position in a table: the variance of
 * that source in a moving window, and PPAM, which is smoothed VeDBA minus a cubic in the source or
 * minus a constant. Each raw channel is written first and then smoothed into a second channel,
 * with the window read from ChannelMirrors, so settings must reach the mirrors before the
 * smoothing runs. The smoothing steps can also run alone when just their window changes. Results
 * go back to the store as scaled integers, and flags in DerivedState record that traces or
 * visualisations need refreshing.
 */
#include "channels/variance_ppam.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "channels/fast_trig.h"
#include "channels/fixed_point.h"
#include "channels/smoothing.h"
#include "store/parallel.h"

namespace vekt {

namespace {

// Entries 0-47, shared by both combos.
const std::vector<ChannelSource> shared_sources = {
    {"Accel vectorial sum", -1, 1}, {"Accel vectorial sum smoothed", -2, 1},
    {"Geomag vectorial sum", -3, 1}, {"Geomag vectorial sum sm", -4, 1},
    {"Accel X", 0, 4096}, {"Accel X smoothed", 14, 4096}, {"Accel Y", 1, 4096}, {"Accel Y smoothed", 15, 4096},
    {"Accel Z", 2, 4096}, {"Accel Z smoothed", 16, 4096}, {"Geomag X", 3, 4096}, {"Geomag X smoothed", 108, 4096},
    {"Geomag X Normalised", 73, 4096}, {"Geomag X Median", 53, 4096}, {"Geomag Y", 4, 4096},
    {"Geomag Y smoothed", 109, 4096}, {"Geomag Y Normalised", 74, 4096}, {"Geomag Y Median", 54, 4096},
    {"Geomag Z", 5, 4096}, {"Geomag Z smoothed", 110, 4096}, {"Geomag Z Normalised", 75, 4096},
    {"Geomag Z Median", 55, 4096}, {"Temperature", 6, 100}, {"Pressure", 7, 100000},
    {"Pressure smoothed", 32, 100000}, {"VeDBA", 9, 4096}, {"VeDBA smoothed", 111, 4096}, {"ODBA", 57, 4096},
    {"ODBA smoothed", 128, 4096}, {"VeSBA", 28, 4096}, {"VeSBA smoothed", 65, 4096}, {"VeSBA+", 47, 4096},
    {"VeSBA+ smoothed", 66, 4096}, {"Angular velocity", 119, 4096}, {"Analog", 8, 1}, {"Analog smoothed", 141, 1},
    {"Geomag vectorial sum", 137, 4096}, {"Geomag vectorial sum sm", 138, 4096}, {"Pitch", 140, 500},
    {"Pitch smoothed", 67, 500}, {"Roll", 61, 500}, {"Roll smoothed", 68, 500}, {"Heading", 133, 4096},
    {"Heading smoothed", 69, 4096}, {"Longitude GPS", 79, 10000000}, {"Latitude GPS", 80, 10000000},
    {"Altitude GPS", 81, 4096}, {"Light level", 39, 1},
};

// The shared entries come first so that a position below 48 means the same source in both tables.
// Callers pick by position, so inserting an entry shifts those after it; the default 39 of
// PpamSettings is "Pitch smoothed". shared_sources must already be constructed, so neither table
// may be requested from another file's static initialisers.
std::vector<ChannelSource> with(std::vector<ChannelSource> more) {
    std::vector<ChannelSource> all = shared_sources;
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

// Non-number of a source that is not available (a differential channel not computed here).
constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

// Reads three neighbouring channels starting at first_channel. The offsets are in stored units,
// since they are taken off before the division.
double magnitude(const ChannelStore& store, int first_channel, std::int64_t i, double divisor,
                 const std::array<double, 3>& offsets) {
    double s = 0;
    for (int a = 0; a < 3; ++a) {
        const double v = (store.at(first_channel + a, i) - offsets[static_cast<std::size_t>(a)]) / divisor;
        s += v * v;
    }
    return std::sqrt(s);
}

}  // namespace

const std::vector<ChannelSource>& variance_sources() {
    static const std::vector<ChannelSource> s = with({
        {"PPAM", 162, 4096}, {"Gyro X", 163, 4096}, {"Gyro Y", 164, 4096}, {"Gyro Z", 165, 4096},
        {"Euler Orient X", 166, 4096}, {"Euler Orient Y", 167, 4096}, {"Euler Orient Z", 168, 4096},
    });
    return s;
}

// Positions from the size of this table on select a differential in calculate_pam, so adding an
// entry here also moves where those begin.
const std::vector<ChannelSource>& ppam_sources() {
    static const std::vector<ChannelSource> s = with({
        {"Marked events", 87, 1}, {"Second", 10, 1}, {"Minute", 11, 1}, {"Hour", 12, 1}, {"Activity", 146, 4096},
        {"AAV", 114, 4096}, {"GPS mean velocity", 154, 4096}, {"GPS fix second", 18, 1}, {"GPS instance", 19, 1},
        {"Bitwise", 161, 1}, {"PPAM", 162, 4096}, {"Gyro X", 163, 4096}, {"Gyro Y", 164, 4096},
        {"Gyro Z", 165, 4096}, {"Euler Orientation X", 166, 4096}, {"Euler Orientation Y", 167, 4096},
        {"Euler Orientation Z", 168, 4096},
    });
    return s;
}

// Names keep the table's order, so a position in this list can serve directly as a source_index.
std::vector<std::string> source_names(const std::vector<ChannelSource>& sources) {
    std::vector<std::string> names;
    names.reserve(sources.size());
    for (const ChannelSource& s : sources) names.emplace_back(s.name);
    return names;
}

double source_value(const ChannelStore& store, const ChannelSource& src, std::int64_t i, const DerivedState& d,
                    bool subtract_mag_offsets) {
    static const std::array<double, 3> none{0, 0, 0};
    switch (src.channel) {
    case -1: return magnitude(store, 0, i, 4096, none);
    case -2: return magnitude(store, 14, i, 4096, none);
    case -3:
        // Only the raw magnetometer takes offsets; the smoothed magnitude below is computed
        // without them whatever the flag says.
        return magnitude(store, 3, i, 4096,
                         subtract_mag_offsets ? std::array<double, 3>{d.magxoff, d.magyoff, d.magzoff} : none);
    case -4: return magnitude(store, 108, i, 4096, none);
    // Stored integers become units through the entry's divisor: 2048 with a divisor of 4096 reads
    // as 0.5. Any code outside -1 to -4 ends up here as a channel number.
    default: return store.at(src.channel, i) / src.divisor;
    }
}

void create_user_variance_channel(ChannelStore& store, int source_index, int width, const ChannelMirrors& m,
                                  DerivedState& d) {
    const std::int64_t T = store.target_events;
    std::int32_t* out = store.channel(ch::variance);
    // Samples without a full window, and the whole channel when the source index is out of range,
    // keep this 0.
    std::fill_n(out, T, 0);
    const auto& sources = variance_sources();
    if (source_index >= 0 && source_index < static_cast<int>(sources.size()) && T > 0) {
        const ChannelSource& src = sources[static_cast<std::size_t>(source_index)];
        // The window has an even length: a width of 5 gives h = 2 and n = 4, covering i - 2 to i +
        // 1.
        const std::int64_t h = std::max(width, 2) / 2, n = 2 * h;
        // The working row lives in DerivedState and is reused between calls, so two calls sharing
        // one DerivedState must not run at the same time.
        std::vector<double>& v = d.variance_values;
        v.resize(static_cast<std::size_t>(T));
        double shift_sum = 0;
        if (src.channel >= 0) {
            const std::int32_t* c = store.channel(src.channel);
            parallel_blocks(T, parallel_min_samples, [&](std::int64_t a, std::int64_t b) {
                for (std::int64_t i = a; i < b; ++i) v[static_cast<std::size_t>(i)] = c[i] / src.divisor;
            });
        } else {
            // The vector magnitudes of source_value: the same terms added in the same order, the
            // square roots then taken over the whole channel at once.
            static constexpr int first_channel[4] = {0, 14, 3, 108};
            // Maps -1, -2, -3 and -4 to table slots 0 to 3: -3 gives slot 2, hence channels 3, 4
            // and 5. The clamp keeps any other negative code inside the table.
            const int f = first_channel[std::clamp(-src.channel - 1, 0, 3)];
            const std::array<double, 3> off = src.channel == -3 ? std::array<double, 3>{d.magxoff, d.magyoff, d.magzoff}
                                                                : std::array<double, 3>{0, 0, 0};
            const std::int32_t* c[3] = {store.channel(f), store.channel(f + 1), store.channel(f + 2)};
            for (std::int64_t i = 0; i < T; ++i) {
                double sum = 0;
                for (int a = 0; a < 3; ++a) {
                    const double x = (c[a][i] - off[static_cast<std::size_t>(a)]) / 4096.0;
                    sum += x * x;
                }
                v[static_cast<std::size_t>(i)] = sum;
            }
            // Until here v holds squared magnitudes; the roots must be taken before the mean below
            // is summed.
            sqrt_batch(v.data(), v.size());
        }
        for (double x : v) shift_sum += x;
        // The variance does not change when every value is shifted; centring on the split mean
        // keeps the running sums of squares free of cancellation.
        const double shift = shift_sum / static_cast<double>(T);
        // Centring must finish over the whole row before the windows are read, because a run also
        // reads samples up to h outside its own centres.
        parallel_blocks(T, parallel_min_samples, [&](std::int64_t a, std::int64_t b) {
            for (std::int64_t i = a; i < b; ++i) v[static_cast<std::size_t>(i)] -= shift;
        });
        // With T = 100 and h = 10 the centres run from 10 to 89. A split of n samples or fewer has
        // no centre, so runs becomes 0 and the channel stays 0.
        const std::int64_t first = h, last = T - h - 1;
        const double nd = static_cast<double>(n);
        // The running sums start afresh every 4096 samples, so rounding cannot build up over a
        // split; each such run depends on nothing before it and the runs are shared out over the
        // cores.
        constexpr std::int64_t run = 4096;
        // Rounds up so that a shorter last run is included: 10000 centres make 3 runs, of 4096,
        // 4096 and 1808.
        const std::int64_t runs = last >= first ? (last - first) / run + 1 : 0;
        // The work is counted in runs here, so the minimum block size is converted from samples to
        // runs and kept at 1 or more.
        parallel_blocks(runs, std::max<std::int64_t>(1, parallel_min_samples / run), [&](std::int64_t r0, std::int64_t r1) {
            for (std::int64_t r = r0; r < r1; ++r) {
                const std::int64_t from = first + r * run, to = std::min(last, from + run - 1);
                double s1 = 0, s2 = 0;
                // The first centre of a run sums its whole window directly. Runs write separate
                // stretches of out and only read v, so they need no locking.
                for (std::int64_t k = from - h; k < from + h; ++k) {
                    const double x = v[static_cast<std::size_t>(k)];
                    s1 += x;
                    s2 += x * x;
                }
                for (std::int64_t i = from; i <= to; ++i) {
                    if (i != from) {
                        // Moving the window one sample on adds its new end and drops its old
                        // start: with h = 10, going from centre 49 to 50 turns 39..58 into 40..59,
                        // so 59 enters and 39 leaves.
                        const double in = v[static_cast<std::size_t>(i + h - 1)], gone = v[static_cast<std::size_t>(i - h - 1)];
                        s1 += in - gone;
                        s2 += in * in - gone * gone;
                    }
                    const double mean = s1 / nd;
                    // Mean of the squares minus the square of the mean, divided by n and not n -
                    // 1. Source values alternating between 1 and 3 are centred to -1 and 1 and
                    // give 1. On a constant stretch rounding can leave a tiny negative result,
                    // which the max turns into 0.
                    const double var = std::max(0.0, s2 / nd - mean * mean);
                    out[i] = to_channel(var * g_counts);
                }
            }
        });
    }
    // Runs for an unknown source too, so the smoothed channel follows the zeroed one instead of
    // keeping an earlier result.
    variance_channel_smoothing(store, m, d);
}

// Reads only the finished variance channel, so a new window in m can be applied without
// recomputing the variance. It hands over the same temporary buffer as ppam_smoothing, so the two
// must not run at once on one DerivedState.
void variance_channel_smoothing(ChannelStore& store, const ChannelMirrors& m, DerivedState& d) {
    channel_smooth_int(store.channel(ch::variance), 0, store.target_events, d.trace_rows.repeats(11),
                       m.variance_smoothing_slider_val, store.channel(ch::variance_sm), store.target_events,
                       d.graph_data_temp_for_smoothing);
    d.traces_dirty = true;
}

// Needs the smoothed VeDBA channel to be current, since every output sample starts from it. Writes
// only the raw PPAM channel; ppam_smoothing has to follow for the smoothed one to match.
void calculate_pam(ChannelStore& store, const PpamSettings& s, const DerivedState& d) {
    const std::int64_t T = store.target_events;
    const auto& sources = ppam_sources();
    const bool known = s.source_index >= 0 && s.source_index < static_cast<int>(sources.size());
    const std::int32_t* vsm = store.channel(ch::vedba_sm);
    std::int32_t* out = store.channel(ch::ppam);
    const ChannelSource* src = known ? &sources[static_cast<std::size_t>(s.source_index)] : nullptr;
    // Plain channels are read through a pointer fetched once, and only the vector magnitudes go
    // through source_value for each sample. If the source is PPAM itself, each sample is read
    // before it is overwritten.
    const std::int32_t* direct = (src && src->channel >= 0) ? store.channel(src->channel) : nullptr;
    // The index only says that a differential is wanted; the caller must already have put the
    // chosen row into s.differential. A row shorter than the split is refused whole, which keeps
    // the loop from reading past its end.
    const float* differential = !known && s.source_index >= static_cast<int>(sources.size()) &&
                                        static_cast<std::int64_t>(s.differential.size()) >= T
                                    ? s.differential.data()
                                    : nullptr;
    // Each sample reads only its own source values: blocks of samples run on all cores.
    parallel_blocks(T, parallel_min_samples, [&](std::int64_t a, std::int64_t b) {
        for (std::int64_t i = a; i < b; ++i) {
            // The false means that the magnetometer magnitude keeps its offsets here, whereas the
            // variance channel subtracts them for the same entry. A negative index, or a
            // differential without a usable row, gives a non-number.
            double x = direct         ? direct[i] / src->divisor
                       : src          ? source_value(store, *src, i, d, false)
                       : differential ? static_cast<double>(differential[i])
                                      : not_a_number;
            // Inversion comes before the comparison, so `minimum` applies to the inverted value:
            // with a minimum of -89, a source of 95 becomes -95 and takes the constant branch.
            if (s.invert) x = -x;
            double y;
            // A non-number fails this comparison and takes the constant branch; testing x <
            // minimum with the branches swapped would send it through the cubic. With b = 0.01,
            // the other coefficients 0 and x = 10, the cubic gives 1, so a smoothed VeDBA of 1.5
            // yields 0.5.
            if (x >= s.minimum)
                y = vsm[i] / g_counts - (s.b * x * x + s.a * x * x * x + s.c * x + s.d);
            else
                y = vsm[i] / g_counts - s.constant;
            out[i] = to_channel(y * g_counts);
        }
    });
}

void ppam_smoothing(ChannelStore& store, const ChannelMirrors& m, DerivedState& d) {
    channel_smooth_int(store.channel(ch::ppam), 0, store.target_events, d.trace_rows.repeats(29),
                       m.ppam_smoothing_slider_val, store.channel(ch::ppam_sm), store.target_events,
                       d.graph_data_temp_for_smoothing);
    d.traces_dirty = true;
}

// The window must be in the mirrors before ppam_smoothing, which reads it from there, and the raw
// channel must be complete before it is smoothed. calculate_pam takes the invert switch from s, so
// that mirror only records it.
void update_ppam(ChannelStore& store, const PpamSettings& s, ChannelMirrors& m, DerivedState& d) {
    m.ppam_invert_cb_val = s.invert;
    calculate_pam(store, s, d);
    m.ppam_smoothing_slider_val = s.smoothing;
    ppam_smoothing(store, m, d);
    if (!d.facts.before_main_loop) d.rebuild_visualisations = true;
}

// Stores the smoothing window first because the call below ends by smoothing with the value in m.
void create_user_variance_channel(ChannelStore& store, const VarianceSettings& s, ChannelMirrors& m, DerivedState& d) {
    m.variance_smoothing_slider_val = s.smoothing;
    create_user_variance_channel(store, s.source_index, s.width, m, d);
}

}  // namespace vekt
