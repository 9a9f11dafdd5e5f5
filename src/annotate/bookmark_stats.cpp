/*
 * Computes the statistics of a run of samples and builds the matching column titles. The group
 * table ties channels, divisor, save choice and title stems together; a caller takes a group from
 * it, asks for the statistics of each channel and for the titles of the group. The channel version
 * clips and scales the samples, then hands them to the value version, which does the arithmetic.
 * Headings take a second path there, with angles averaged as unit vectors so that values either
 * side of north do not cancel out.
 */
#include "annotate/bookmark_stats.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "store/channel_store.h"
#include "controls/control_names.h"

namespace vekt {

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. Within a row the stems stand in the same order as the channels, and the order of the rows
// is the order of the table. Several rows may share one save choice: the pitch choice switches on
// the pitch and roll groups, plain and smooth.
const std::vector<BookmarkStatGroup>& bookmark_stat_groups() {
    static const std::vector<BookmarkStatGroup> g = {
        {{0, 1, 2}, 4096, ctl::save_accel_x, {"Accel X", "Accel Y", "Accel Z"}},
        {{3, 4, 5}, 4096, ctl::save_mag_x, {"Mag X", "Mag Y", "Mag Z"}},
        {{6}, 100, ctl::save_temperature, {"Temp"}},
        {{7}, 100000, ctl::save_pressure, {"Pressure"}},
        {{8}, 1, ctl::save_analogue, {"Analogue / HR"}},
        {{38}, 620.61, ctl::save_battery, {"Battery Voltage"}},
        {{39}, 4096, ctl::save_light, {"Light Level"}},
        {{14, 15, 16}, 4096, ctl::save_accel_x_smooth, {"Accel X Smooth", "Accel Y Smooth", "Accel Z Smooth"}},
        {{9}, 4096, ctl::save_vedba, {"VeDBA"}},
        {{22}, 4096, ctl::save_velms, {"Vel m/s"}},
        {{111}, 4096, ctl::save_vedba_smoothed, {"VeDBA Smooth"}},
        {{119}, 4096, ctl::save_angular_velocity, {"Angular Velocity"}},
        {{114}, 4096, ctl::save_AAV, {"Absolute Angular Velocity"}},
        {{28}, 4096, ctl::save_vesba, {"VeSBA"}},
        {{65}, 4096, ctl::save_vesba, {"VeSBA Smooth"}},
        {{47}, 4096, ctl::save_anim_g, {"VeSBA+"}},
        {{66}, 4096, ctl::save_anim_g, {"VeSBA+ Smooth"}},
        {{57}, 4096, ctl::save_odba, {"ODBA"}},
        {{128}, 4096, ctl::save_odba, {"ODBA Smooth"}},
        {{32}, 1000, ctl::save_smoothed_pressure, {"Smoothed Pressure"}},
        {{33}, 100, ctl::save_altitude_smoothed, {"Altitude Smoothed"}},
        {{52}, 1000, ctl::save_median_pressure, {"Median Pressure"}},
        {{29, 30, 31}, 4096, ctl::save_dynamic_accel_x, {"Accel X Dyn", "Accel Y Dyn", "Accel Z Dyn"}},
        {{140}, 500, ctl::save_pitch, {"Pitch Angle"}},
        {{67}, 500, ctl::save_pitch, {"Pitch Smooth Angle"}},
        {{61}, 500, ctl::save_pitch, {"Roll Angle"}},
        {{68}, 500, ctl::save_pitch, {"Roll Smooth Angle"}},
        {{73, 74, 75}, 4096, ctl::save_norm_mag, {"Normalised Mag X", "Normalised Mag Y", "Normalised Mag Z"}},
        {{108, 109, 110}, 4096, ctl::save_mag_smoothed, {"Mag X Smoothed", "Mag Y Smoothed", "Mag Z Smoothed"}},
        {{133}, 4096, ctl::save_mag_heading, {"Magnetic Heading"}, true},
        {{69}, 4096, ctl::save_mag_heading, {"Magnetic Heading Smooth"}, true},
        {{137}, 4096, ctl::save_mag_vec_sum, {"Magnetic Vec Sum"}},
        {{138}, 4096, ctl::save_mag_vec_sum_smooth, {"Magnetic Vec Sum Smoothed"}},
        {{120, 121, 122}, 4096, ctl::save_spd_mag, {"Magnetic Speed X", "Magnetic Speed Y", "Magnetic Speed Z"}},
        {{123}, 4096, ctl::save_spd_mag_vecsum, {"Magnetic Speed Vec Sum"}},
        {{124}, 4096, ctl::save_spd_mag_vecsum_smooth, {"Magnetic Speed Vec Sum Smoothed"}},
        {{53, 54, 55}, 4096, ctl::save_median_mag_x, {"Magnetic Median X", "Magnetic Median Y", "Magnetic Median Z"}},
        {{141}, 1, ctl::save_analogue_sm, {"Analogue / HR Smoothed"}},
        {{146}, 4096, ctl::save_activity, {"Activity"}},
        {{162}, 4096, ctl::save_PAM, {"PPAM"}},
        {{163, 164, 165}, 4096, ctl::save_gyro, {"Gyro X", "Gyro Y", "Gyro Z"}},
        {{145}, 4096, ctl::save_acc_vec_sum, {"Acc vec-sum"}},
        {{143}, 4096, ctl::save_acc_sm_vec_sum, {"Accel smoothed vectorial sum"}},
        {{166, 167, 168}, 4096, ctl::save_euler, {"Euler Orient X", "Euler Orient Y", "Euler Orient Z"}},
        {{87}, 1, ctl::save_exp_bldr_marked, {"Marked Event"}},
        {{161}, 1, ctl::save_bitwise, {"Bitwise"}},
    };
    return g;
}

namespace {
// Picks the element at index size / 2 of the sorted order without a full sort; for an even count
// that is the upper of the two middle values, so 1, 2, 3, 4 gives 3. The vector must not be empty,
// and it is left reordered, so anything that depends on sample positions has to be done before.
double median_at_half(std::vector<double>& v) {
    const std::size_t h = v.size() / 2;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(h), v.end());
    return v[h];
}

double deg(double r) { return r * 180.0 / std::numbers::pi; }
double rad(double d) { return d * std::numbers::pi / 180.0; }
}  // namespace

BookmarkStatValues bookmark_channel_statistics(const ChannelStore& st, int channel, double divisor, std::int64_t a,
                                               std::int64_t b, bool circular) {
    // The range is clipped to the split first, and the clipped start is what the max and min
    // positions count from: -5 to 3 becomes 0 to 3, four values with the first at sample 0.
    a = std::max<std::int64_t>(0, a);
    b = std::min<std::int64_t>(b, st.target_events - 1);
    // A range wholly outside the split, an empty split or a zero divisor gives all zeros.
    if (b < a || divisor == 0) return {};
    const auto n = static_cast<std::size_t>(b - a + 1);
    std::vector<double> v(n);
    for (std::size_t k = 0; k < n; ++k) v[k] = st.at(channel, a + static_cast<std::int64_t>(k)) / divisor;
    return bookmark_value_statistics(std::move(v), a, circular);
}

BookmarkStatValues bookmark_value_statistics(std::vector<double> v, std::int64_t a, bool circular) {
    BookmarkStatValues r;
    if (v.empty()) return r;
    const std::size_t n = v.size();
    // Seeding from the first value rather than from 0 keeps all-negative data right: -5, -3 has
    // the maximum -3.
    r.max = r.min = v[0];
    r.max_index = r.min_index = a;
    double sum = 0;
    for (std::size_t k = 0; k < n; ++k) {
        // The strict comparisons keep the first occurrence when an extreme value repeats.
        if (v[k] > r.max) r.max = v[k], r.max_index = a + static_cast<std::int64_t>(k);
        if (v[k] < r.min) r.min = v[k], r.min_index = a + static_cast<std::int64_t>(k);
        sum += v[k];
    }
    r.mean = sum / static_cast<double>(n);
    double ss = 0;
    for (double x : v) ss += (x - r.mean) * (x - r.mean);
    // The divisor is n, not n - 1: for 2 and 4 the mean is 3, the squares sum to 2, and variance
    // and deviation are both 1. A single value gives 0.
    r.stdev = std::sqrt(ss / static_cast<double>(n));
    r.variance = r.stdev * r.stdev;
    if (!circular) {
        // This reorders `v`, which is harmless here because the extremes and sums are already
        // taken.
        r.median = median_at_half(v);
        return r;
    }
    double s1 = 0, c1 = 0, s2 = 0, c2 = 0;
    std::vector<double> sines(n), cosines(n);
    for (std::size_t k = 0; k < n; ++k) {
        const double t = rad(v[k]);
        sines[k] = std::sin(t);
        cosines[k] = std::cos(t);
        s1 += sines[k];
        c1 += cosines[k];
        // Doubling the angle folds opposite headings together: 10 and 190 become 20 and 380, and
        // the remainder turns 380 into 20. Both then point the same way, although their plain
        // vectors cancel.
        const double d = rad(std::fmod(2.0 * v[k], 360.0));
        s2 += std::sin(d);
        c2 += std::cos(d);
    }
    const double N = static_cast<double>(n);
    s1 /= N, c1 /= N, s2 /= N, c2 /= N;
    // The direction of the mean vector is the circular mean: 350 and 20 give 5, where the
    // arithmetic mean would be 185.
    double m = deg(std::atan2(s1, c1));
    if (m > 359) m -= 360;
    // The arctangent returns -180 to 180, so the western half is moved up: -90 becomes 270.
    if (m < 0) m += 360;
    r.mean = m;
    // The length of the mean vector tells how well the headings agree: 1 when they are all equal,
    // near 0 when they cancel out.
    r.mean_r = std::hypot(s1, c1);
    double m2 = deg(std::atan2(s2, c2));
    if (m2 < 0) m2 += 360;
    // Halving undoes the doubling, so the result is an axis between 0 and 180: 10 and 190 give 20
    // / 2 = 10 with an r of 1.
    r.bimodal_mean = m2 / 2.0;
    r.bimodal_r = std::hypot(s2, c2);
    // The quadrant comes from the signs of both medians (a plain arctangent of their ratio would put
    // a heading of 200 degrees at 20); into 0..360 as the mean.
    double med = deg(std::atan2(median_at_half(sines), median_at_half(cosines)));
    if (med < 0) med += 360;
    r.median = med;
    return r;
}

// Titles run statistic by statistic, with every stem inside each one: max and min on a three-axis
// group give X, Y, Z Max and then X, Y, Z Min. Whoever writes the cells must keep this order.
std::string bookmark_stat_group_titles(const BookmarkStatGroup& g, const BookmarkStatChoices& c) {
    std::string s;
    auto each = [&](const char* suffix) {
        for (const std::string& stem : g.stems) s += stem + suffix + "\t";
    };
    if (c.max) each(" Max");
    if (c.min) each(" Min");
    if (c.mean) {
        // A circular group has four mean columns: mean, its r value, bimodal mean and its r value.
        // Their titles are fixed text chosen by the ending of the first stem, so such a group
        // needs at least one stem, and a new circular group would need its own text here.
        if (g.circular) {
            const bool smooth = g.stems[0].ends_with("Smooth");
            s += smooth ? "Magnetic Heading Smooth Mean\tMagnetic Heading Smooth Mean r value\t"
                          "Magnetic Heading Smooth bimodal Mean\tMagnetic Heading Smooth bimoal Mean r value\t"
                        : "Magnetic Heading Mean\tMagnetic Heading mean r value\tMagnetic Heading bimodal Mean\t"
                          "Magnetic Heading bimodal mean r value\t";
        } else {
            each(" Mean");
        }
    }
    if (c.median) each(" Median");
    // One tick gives two sets of columns, deviation and variance.
    if (c.stdev) {
        each(" Std Dev");
        each(" Variance");
    }
    if (c.max_event) each(" Max at time date event");
    if (c.min_event) each(" Min at time date event");
    return s;
}

}  // namespace vekt
