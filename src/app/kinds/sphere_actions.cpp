/*
 * Turns a slot's sample range into points or a mesh for three sphere plots, and answers the menu
 * presses and wheel steps that change them. A build checks the range, fills the slot's blocks,
 * clears the old mesh and status, and then publishes its result. The patch plot works in two
 * stages: tiling assigns the whole split to patches, and accumulation sums just the range, so
 * moving the range can reuse the assignment. The orientation sphere also writes channels 62 to 64
 * of the store, which the patch sums read later, so building one slot can alter another's next
 * sums.
 */
#include "app/kinds/sphere_actions.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/kinds/menu_wheel_rows.h"
#include "app/channels/channel_axes.h"
#include "app/common/control_areas.h"
#include "app/common/workbench.h"
#include "app/kinds/slot_range.h"
#include "controls/control_names.h"
#include "vis/channel_selection.h"
#include "vis/hist_1d2d.h"
#include "vis/sphere_family.h"

namespace vekt {

namespace {

// The index is not tested in this helper or in blocks_of: v must already name a created slot,
// which is what live checks.
Visualisation& slot_of(Workbench& wb, int v) { return wb.vis.myViz[static_cast<std::size_t>(v)]; }
VisSlotBlocks& blocks_of(Workbench& wb, int v) { return wb.vis.slot_blocks[static_cast<std::size_t>(v)]; }
bool live(const Workbench& wb, int v) { return v >= 0 && v < wb.vis.myVizCreated; }

// Half-open: end is one past the last sample read, so 10 to 20 holds 10 samples. This differs from
// slot_samples, whose last sample is included.
struct Range {
    std::int64_t start = 0, end = 0;
};

// The slot's range, or false with the reason it cannot be built.
bool range_of(Workbench& wb, const Visualisation& z, Range& r, std::string& why) {
    const ChannelStore& st = wb.store;
    const std::int64_t T = st.target_events;
    if (T <= 0 || st.graph_data.empty()) {
        why = "No data loaded: nothing drawn";
        return false;
    }
    const TraceWindow::Lines lines = slot_lines(wb, z);
    r.start = lines.first, r.end = lines.last;
    // An end equal to T is allowed because it is excluded from the range. With T = 100, 90 to 100
    // passes and 90 to 101 is refused rather than cut short.
    if (r.start >= T || r.end > T) {
        why = "The range reaches past the loaded split: nothing drawn";
        return false;
    }
    r.start = std::max<std::int64_t>(r.start, 0);
    // An end before the start is raised to the start, which gives a count of 0 that the next test
    // refuses.
    r.end = std::clamp<std::int64_t>(r.end, r.start, T);
    if (r.end - r.start < 2) {
        why = "The range holds " + std::to_string(r.end - r.start) + " sample(s), too few for a sphere: nothing drawn";
        return false;
    }
    return true;
}

// Serves failed and successful builds alike: a failure passes its reason, a success passes an
// empty one to wipe the old status. It leaves the point arrays and the patch sums untouched.
void clear_points(Workbench& wb, int v, std::string why) {
    slot_of(wb, v).point_count = 0;
    SphereScene& s = blocks_of(wb, v).sphere;
    s.mesh = {};
    s.status = std::move(why);
}

// The heading (channel 133 / 4096) and pitch (channel 140 / 500) of a sample, degrees.
double heading_at(const ChannelStore& st, std::int64_t i) { return st.at(133, i) / 4096.0; }
double pitch_at(const ChannelStore& st, std::int64_t i) { return st.at(140, i) / 500.0; }

// The part of the colour values' own range the colours spread over, as fractions of it: all of
// it unless a caller narrows it.
struct ColourSpan {
    double from = 0, to = 1;
};

// A colour value per point through the rainbow over its own range; one colour when the slot does
// not colour by channel.
void colour_points(Workbench& wb, int v, const std::vector<double>& values, bool by_channel, ColourSpan span = {}) {
    Visualisation& z = slot_of(wb, v);
    VisSlotBlocks& b = blocks_of(wb, v);
    const std::size_t n = values.size();
    // The first finite value seeds both ends, so values that are all negative do not get a false
    // maximum of 0. Values that are not finite are left out of the range.
    double lo = 0, hi = 0;
    bool any = false;
    for (double c : values)
        if (std::isfinite(c)) lo = any ? std::min(lo, c) : c, hi = any ? std::max(hi, c) : c, any = true;
    const auto spread = [&](double c) {
        // When all values are equal there is no range to divide by, and each gets fraction 0.
        const double f = hi > lo ? (c - lo) / (hi - lo) : 0.0;
        // With a span of 0.25 to 0.75, fraction 0.5 maps to 0.5 and anything up to 0.25 maps to 0.
        // A reversed span of 1 to 0 runs the rainbow backwards, 0.25 becoming 0.75. Equal ends
        // would divide by zero, so they make a step instead: 0 below the value, 1 from it upwards.
        return span.to != span.from ? std::clamp((f - span.from) / (span.to - span.from), 0.0, 1.0) : (f < span.from ? 0.0 : 1.0);
    };
    // Stops at the end of the values or at the last whole group of four floats in the colour
    // array, whichever comes first.
    for (std::size_t i = 0; i < n && 4 * i + 3 < b.new_3d_data_colour_array.size(); ++i) {
        double rgba[4] = {1, 1, 1, 1};
        // Without colouring by channel, mono_colour picks one place on the rainbow for all points:
        // 0 is its start and 999 its end.
        if (by_channel) hist_rainbow(spread(values[i]), rgba);
        else hist_rainbow(std::clamp(z.mono_colour, 0, 999) / 999.0, rgba);
        for (std::size_t k = 0; k < 4; ++k) b.new_3d_data_colour_array[4 * i + k] = static_cast<float>(rgba[k]);
    }
}

// The sensor vector of a sample as the Dubai tiling and the ball read it (each channel / 4096; the
// magnetometer with its offsets taken off).
void vector_at(const ChannelSelectionSources& src, const ChannelStore& st, int choice, std::int64_t i, double out[3]) {
    int first = 0;
    // Cases 0 to 3 name the first of three consecutive channels, read together after the switch.
    // Any other choice computes the pointing direction from heading and pitch at radius 1 and
    // returns early, since it has no channels of its own to read.
    switch (choice) {
        case 0: first = 0; break;
        case 1: first = 14; break;
        case 2: first = 3; break;
        case 3: first = 108; break;
        default: {
            const auto p = osphere_point(heading_at(st, i), pitch_at(st, i), 1.0);
            for (int k = 0; k < 3; ++k) out[k] = p[static_cast<std::size_t>(k)];
            return;
        }
    }
    for (int k = 0; k < 3; ++k) out[k] = get_channel_value(src, i, first + k, 4096.0);
}

// Works in two passes, because the height limits over the whole range must be known before a
// single point can be pushed out. Here channel_1 counts from static acceleration, so its 0 becomes
// choice 1 of vector_at, whereas tile passes channel_1 on unshifted.
void build_ball(Workbench& wb, int v) {
    Visualisation& z = slot_of(wb, v);
    VisSlotBlocks& b = blocks_of(wb, v);
    Range r;
    std::string why;
    if (!range_of(wb, z, r, why)) return clear_points(wb, v, why);
    const ChannelSelectionSources src = channel_selection_sources(wb);
    const ChannelStore& st = wb.store;
    const auto n = static_cast<std::size_t>(r.end - r.start);
    // The store holds three doubles per point. Testing this before the first write means a range
    // that is too long is refused whole and not half drawn.
    if (b.new_3d_data_array.size() < 3 * n) return clear_points(wb, v, "The range is longer than the slot's point store: nothing drawn");
    // Ball vectors: 0 static acceleration, 1 magnetometer, 2 smoothed magnetometer.
    const int choice = std::clamp(z.channel_1, 0, 2) == 0 ? 1 : std::clamp(z.channel_1, 0, 2) == 1 ? 2 : 3;
    std::vector<double> h(n), colour(n);
    for (std::size_t i = 0; i < n; ++i) {
        h[i] = channel_selection_value(src, r.start + static_cast<std::int64_t>(i), std::clamp(z.channel_2, 0, 47), false);
        colour[i] = channel_selection_value(src, r.start + static_cast<std::int64_t>(i), std::clamp(z.colour_channel, 0, 47), false);
    }
    double hmin = h.empty() ? 0 : *std::min_element(h.begin(), h.end()), hmax = h.empty() ? 0 : *std::max_element(h.begin(), h.end());
    // Entries 0 and 1 keep the measured limits whichever pair is used. With height_selected on,
    // entries 8 and 9 replace them for the push alone.
    z.auto_limits[0] = hmin, z.auto_limits[1] = hmax;
    if (z.height_selected) hmin = z.auto_limits[8], hmax = z.auto_limits[9];
    for (std::size_t i = 0; i < n; ++i) {
        double d[3];
        vector_at(src, st, choice, r.start + static_cast<std::int64_t>(i), d);
        const auto p = ball_point(d[0], d[1], d[2], h[i], hmin, hmax, z.ball_height_adjust);
        // Drawn at half size, so that the height's push stays inside the slot.
        for (std::size_t k = 0; k < 3; ++k) b.new_3d_data_array[3 * i + k] = 0.5 * p[k];
    }
    colour_points(wb, v, colour, z.colour_by_channel);
    // Must come before the count is set, because clear_points puts the count back to 0.
    clear_points(wb, v, {});
    z.point_count = static_cast<std::int32_t>(n);
}

// The turn between consecutive points of the orientation sphere, for the Dubai plot's planes and
// the traces: channel 62 the pitch change of each sample from the one before (units of the pitch
// channel, x500), 63 the heading change folded into 0..180 degrees (units of the heading channel,
// x4096), 64 4096 x the cosine of the angle between the previous point and this one. With "ABS diff
// hdg, pitch colouring" ticked, 62 and 64 are magnitudes. A point at the sphere's centre (the
// spiral's first) has no direction: its cosine is written as 0.
void write_turn_channels(Workbench& wb, const std::vector<std::int64_t>& samples, const double* points) {
    ChannelStore& st = wb.store;
    const bool magnitudes = wb.controls.checked(ctl::opengl_osphere_abs_diff_hdg_pitch_cb);
    // 360 and 180 degrees in the heading channel's units: 360 x 4096 = 1,474,560.
    constexpr std::int64_t full_turn = 1'474'560, half_turn = 737'280;
    // Starts at 1 because a turn needs a point before it; the first selected sample therefore
    // keeps what its channels held, unless it is sample 0, whose pitch change is zeroed below. The
    // samples rise from a start of at least 0, so s - 1 is a valid index.
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const std::int64_t s = samples[i];
        // The pitch and heading changes use the neighbouring sample of the store, the cosine the
        // previous selected point. With samples 5 and 9 selected, channels 62 and 63 at 9 compare
        // it with sample 8, while channel 64 compares it with the point of sample 5.
        const std::int64_t dp = static_cast<std::int64_t>(st.at(140, s)) - st.at(140, s - 1);
        std::int64_t dh = std::abs(static_cast<std::int64_t>(st.at(133, s)) - st.at(133, s - 1)) % full_turn;
        // Takes the shorter way round: from 359 to 1 degree the raw change is 358 degrees, which
        // folds to 2 degrees and is stored as 8192.
        if (dh > half_turn) dh = full_turn - dh;
        const double* a = &points[3 * (i - 1)];
        const double* c = &points[3 * i];
        const double na = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]), nc = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
        // Rounding can carry the quotient slightly past 1, so it is clamped; a zero length is
        // caught first because it would divide by zero.
        double cosine = na > 0 && nc > 0 ? std::clamp((a[0] * c[0] + a[1] * c[1] + a[2] * c[2]) / (na * nc), -1.0, 1.0) : 0.0;
        if (magnitudes) cosine = std::abs(cosine);
        // The difference of two 32-bit values can need 33 bits, so it is computed in 64 and
        // clamped before it is stored.
        st.at(62, s) = static_cast<std::int32_t>(std::clamp<std::int64_t>(magnitudes ? std::abs(dp) : dp, INT32_MIN, INT32_MAX));
        st.at(63, s) = static_cast<std::int32_t>(dh);
        st.at(64, s) = static_cast<std::int32_t>(std::lround(4096.0 * cosine));
    }
    if (st.target_events > 0) st.at(62, 0) = 0;
}

// The colour span of the "Orientation Sphere" page: its two range boxes read as fractions of the
// colour values' range, an unreadable box written back as its default (0 and 1).
ColourSpan osphere_colour_span(Workbench& wb) {
    ColourSpan span;
    const std::pair<ControlId, double*> boxes[] = {{ctl::osphere_col_R_start_tb, &span.from}, {ctl::osphere_col_R_stop_tb, &span.to}};
    const double defaults[] = {0.0, 1.0};
    for (std::size_t k = 0; k < 2; ++k) {
        const std::string& text = wb.controls.text(boxes[k].first);
        // NaN serves as the fallback because any ordinary number could be a real entry. An
        // infinite entry fails the same test and is replaced too.
        double x = parse_double_or(text, std::nan(""));
        if (!std::isfinite(x)) {
            x = defaults[k];
            wb.controls.set_text(boxes[k].first, k == 0 ? "0" : "1");
        }
        *boxes[k].second = x;
    }
    return span;
}

// Selects samples by marked event, places them, derives the turn channels from the placed points
// and then colours them. The colour comes from channel_1 here, not from colour_channel as it does
// for the ball.
void build_osphere(Workbench& wb, int v) {
    Visualisation& z = slot_of(wb, v);
    VisSlotBlocks& b = blocks_of(wb, v);
    Range r;
    std::string why;
    if (!range_of(wb, z, r, why)) return clear_points(wb, v, why);
    const ChannelSelectionSources src = channel_selection_sources(wb);
    const ChannelStore& st = wb.store;
    std::vector<std::int64_t> samples;
    for (std::int64_t s = r.start; s < r.end; ++s) {
        const std::int32_t m = st.at(87, s);
        // A marked_events_value of 0 takes all samples, marked or not.
        if (z.marked_events_value == 0 || m == z.marked_events_value) samples.push_back(s);
    }
    const std::size_t n = samples.size();
    if (n == 0) return clear_points(wb, v, "No sample of the range carries the slot's marked event: nothing drawn");
    if (b.new_3d_data_array.size() < 3 * n) return clear_points(wb, v, "The range is longer than the slot's point store: nothing drawn");
    std::vector<double> colour(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::int64_t s = samples[i];
        // With the time radius on, points spiral outwards from 0 to 1: the third of five gets 2 /
        // 4 = 0.5. A single point is divided by 1 instead of 0 and sits at the centre.
        const double radius = z.osphere_time_radius ? static_cast<double>(i) / static_cast<double>(n > 1 ? n - 1 : 1) : 1.0;
        // Zero pitch changes just the drawn direction; channel 62 is still worked out from the
        // stored pitch.
        const auto p = osphere_point(heading_at(st, s), z.osphere_zero_pitch ? 0.0 : pitch_at(st, s), radius);
        for (std::size_t k = 0; k < 3; ++k) b.new_3d_data_array[3 * i + k] = p[k];
        colour[i] = channel_selection_value(src, s, std::clamp(z.channel_1, 0, 47), false);
    }
    // The points must already be in the array, because the cosine in channel 64 is computed from
    // them.
    write_turn_channels(wb, samples, b.new_3d_data_array.data());
    colour_points(wb, v, colour, z.colour_by_channel, osphere_colour_span(wb));
    clear_points(wb, v, {});
    z.point_count = static_cast<std::int32_t>(n);
}

// Lays out the tiling and gives every sample of the split its patch.
void tile(Workbench& wb, int v) {
    Visualisation& z = slot_of(wb, v);
    SphereScene& s = blocks_of(wb, v).sphere;
    const ChannelStore& st = wb.store;
    const std::int64_t T = std::max<std::int64_t>(st.target_events, 0);
    // The clamped resolution is written back to the slot, so the setting and the tiling built from
    // it agree when accumulate compares them.
    z.dubai_tiling_resolution = clamp_dubai_resolution(z.dubai_tiling_resolution);
    s.tiling = make_sphere_tiling(z.dubai_tiling_resolution);
    const ChannelSelectionSources src = channel_selection_sources(wb);
    const int choice = std::clamp(z.channel_1, 0, 4);
    // Covers the whole split and not just the slot's range, so that a later range change needs new
    // sums but no new assignment.
    std::vector<double> xyz(static_cast<std::size_t>(T) * 3);
    for (std::int64_t i = 0; i < T; ++i) vector_at(src, st, choice, i, &xyz[static_cast<std::size_t>(i) * 3]);
    s.patch_of = assign_sphere_patches(s.tiling, xyz);
    // Remembers which vector the patches were assigned from, so that accumulate can notice a
    // changed channel_1.
    s.tiled_vector = choice;
    std::int64_t assigned = 0;
    // A negative patch number marks a sample that fell into no patch; the comparison adds 1 or 0.
    for (const std::int32_t p : s.patch_of) assigned += p >= 0;
    z.dubai_assigned_share = T > 0 ? static_cast<double>(assigned) / static_cast<double>(T) : 0.0;
    z.dubai_tiled = true;
}

// Tiles again when there is no tiling yet or when the chosen vector, the number of samples or the
// resolution no longer matches it. Otherwise the stored assignment is reused and only the sums and
// the mesh are made anew.
void accumulate(Workbench& wb, int v) {
    Visualisation& z = slot_of(wb, v);
    SphereScene& s = blocks_of(wb, v).sphere;
    Range r;
    std::string why;
    if (!range_of(wb, z, r, why)) {
        // The sums are emptied here because clear_points does not touch them, and old sums would
        // otherwise outlive the failed build.
        s.sums = {};
        return clear_points(wb, v, why);
    }
    const ChannelStore& st = wb.store;
    if (!z.dubai_tiled || s.tiled_vector != std::clamp(z.channel_1, 0, 4) ||
        static_cast<std::int64_t>(s.patch_of.size()) != st.target_events || s.tiling.resolution != clamp_dubai_resolution(z.dubai_tiling_resolution))
        tile(wb, v);
    const ChannelSelectionSources src = channel_selection_sources(wb);
    const auto n = static_cast<std::size_t>(r.end - r.start);
    // dubai_quantities_at writes positions 0 to 11, so there must be at least twelve planes, each
    // already sized to the range.
    std::array<std::vector<double>, dubai_planes - 1> q;
    for (auto& plane : q) plane.resize(n);
    std::vector<std::uint8_t> use(n, 1);
    for (std::size_t j = 0; j < n; ++j) {
        const std::int64_t i = r.start + static_cast<std::int64_t>(j);
        dubai_quantities_at(src, st, i, q, j);
        if (z.dubai_marked_events_on) {
            const std::int32_t m = st.at(87, i);
            // Once the filter is on, unmarked samples are left out even with a value of 0, which
            // means any mark. This differs from the orientation sphere, where 0 takes unmarked
            // samples as well.
            use[j] = m > 0 && (z.dubai_marked_events_value == 0 || m == z.dubai_marked_events_value);
        }
    }
    std::array<std::span<const double>, dubai_planes - 1> spans;
    for (std::size_t k = 0; k < q.size(); ++k) spans[k] = q[k];
    // Starts the view at the range's first sample, so that position j means the same sample in the
    // patches, the planes and the use flags.
    const std::span<const std::int32_t> patches(s.patch_of.data() + r.start, n);
    s.sums = accumulate_dubai(s.tiling.patches(), patches, spans, use);
    // Has to precede the mesh and the status below, since it empties both. The point count stays 0
    // because this kind's result is a mesh.
    clear_points(wb, v, {});
    build_dubai_mesh(s.tiling, s.sums, z.dubai_height_select, z.hist_log_amp_b, s.mesh);
    if (s.sums.counted == 0) s.status = "No sample of the range points into a patch: nothing drawn";
}

// Runs after failed builds as well, so a slot that has just been emptied also ends its transition
// and raises the state change.
void finish(Workbench& wb, int v) {
    Visualisation& z = slot_of(wb, v);
    z.transition_pending = z.transition_started = false;
    z.transition_progress = 100;
    wb.requests.opengl_state_change = true;
}

bool left(const MenuPress& p) { return p.button == PressButton::Left; }
// The order of the tests matters: live rejects a slot number out of range before slot_of indexes
// with it.
bool of_kind(Workbench& wb, const MenuPress& p, VisKind kind) { return left(p) && live(wb, p.slot) && slot_of(wb, p.slot).kind == kind; }

// A cell that switches one of the slot's options and redraws it.
template <VisKind Kind, auto Option>
bool toggle(Workbench& wb, const MenuPress& p) {
    if (!of_kind(wb, p, Kind)) return false;
    Visualisation& z = slot_of(wb, p.slot);
    // The option is flipped before the rebuild, which reads the new value.
    z.*Option = !(z.*Option);
    sphere_rebuild(wb, p.slot);
    return true;
}

bool dubai_spikes(Workbench& wb, const MenuPress& p) {
    if (!of_kind(wb, p, VisKind::Dubai)) return false;
    Visualisation& z = slot_of(wb, p.slot);
    // Steps 1 to 5 and back to 1. No rebuild follows, as none of the builds here reads this value.
    z.dubai_spike_blocks = z.dubai_spike_blocks >= 5 ? 1 : z.dubai_spike_blocks + 1;
    return true;
}
bool dubai_resolution(Workbench& wb, const MenuPress& p) {
    if (!of_kind(wb, p, VisKind::Dubai)) return false;
    dubai_retile(wb, p.slot);
    return true;
}
// Left presses on this cell and the next are accepted but change nothing; the wheel rows step
// their values.
bool dubai_height(Workbench& wb, const MenuPress& p) { return of_kind(wb, p, VisKind::Dubai); }
bool ball_height(Workbench& wb, const MenuPress& p) { return of_kind(wb, p, VisKind::Ball); }

// The kind is part of each toggle's type, so the colour cell here flips colour_by_channel for the
// orientation sphere alone, although the ball reads the same field.
constexpr MenuActionRow sphere_actions[] = {
    {"which_3d_dubai_logarithmic_ready", toggle<VisKind::Dubai, &Visualisation::hist_log_amp_b>},
    {"which_3d_dubai_spike_intensity_blocks_ready", dubai_spikes},
    {"which_3d_dubai_resolution_ready", dubai_resolution},
    {"which_3d_dubai_height_select_ready", dubai_height},
    {"which_3d_dubai_marked_events_ready", toggle<VisKind::Dubai, &Visualisation::dubai_marked_events_on>},
    {"which_3d_ball_height_adjust_ready", ball_height},
    {"which_3d_height_selected_ready", toggle<VisKind::Ball, &Visualisation::height_selected>},
    {"which_3d_osphere_zero_pitch_ready", toggle<VisKind::OrientationSphere, &Visualisation::osphere_zero_pitch>},
    {"which_3d_osphere_time_rad_ready", toggle<VisKind::OrientationSphere, &Visualisation::osphere_time_radius>},
    {"which_3d_osphere_colour_by_ready", toggle<VisKind::OrientationSphere, &Visualisation::colour_by_channel>},
};

}  // namespace

void calculate_opengl_ball_array_new_vis(Workbench& wb, int v) {
    if (!live(wb, v) || slot_of(wb, v).kind != VisKind::Ball) return;
    build_ball(wb, v);
    finish(wb, v);
}

void create_osphere_arrays_new_vis(Workbench& wb, int v) {
    if (!live(wb, v) || slot_of(wb, v).kind != VisKind::OrientationSphere) return;
    build_osphere(wb, v);
    finish(wb, v);
}

void calculate_dubai_new_vis(Workbench& wb, int v) {
    if (!live(wb, v) || slot_of(wb, v).kind != VisKind::Dubai) return;
    // Tiles unconditionally, so a full build picks up new data even when the sample count is
    // unchanged. Without data it is skipped, and accumulate records the reason instead.
    if (wb.store.target_events > 0 && !wb.store.graph_data.empty()) tile(wb, v);
    accumulate(wb, v);
    finish(wb, v);
}

void dubai_quantities_at(const ChannelSelectionSources& src, const ChannelStore& st, std::int64_t i,
                         std::span<std::vector<double>> q, std::size_t j) {
    q[0][j] = get_absolute_channel_value(src, i, 0);
    q[1][j] = get_absolute_channel_value(src, i, 14);
    q[2][j] = get_absolute_channel_value(src, i, 3);
    q[3][j] = get_absolute_channel_value(src, i, 108);
    q[4][j] = st.at(9, i) / 4096.0;
    q[5][j] = st.at(57, i) / 4096.0;
    q[6][j] = st.at(28, i) / 4096.0;
    q[7][j] = st.at(47, i) / 4096.0;
    // Channels 62 and 64 can be signed, so magnitudes are taken here: turns in opposite directions
    // add up within a patch instead of cancelling.
    q[8][j] = std::abs(st.at(62, i)) / 500.0;
    q[9][j] = std::abs(st.at(63, i)) / 4096.0;
    q[10][j] = std::abs(st.at(64, i)) / 4096.0;
    q[11][j] = std::abs(st.at(61, i)) / 500.0;
}

void sky_scraper_adjust_range_actual_function_new_vis(Workbench& wb, int v) {
    if (!live(wb, v) || slot_of(wb, v).kind != VisKind::Dubai) return;
    accumulate(wb, v);
    finish(wb, v);
}

std::span<const MenuActionRow> settings_menu_sphere_actions() { return sphere_actions; }

double ball_height_adjust_of(Workbench& wb, int v) { return slot_of(wb, v).ball_height_adjust; }
// Stored as given, whereas the two setters below clamp their values.
void set_ball_height_adjust(Workbench& wb, int v, double x) { slot_of(wb, v).ball_height_adjust = x; }
double dubai_resolution_of(Workbench& wb, int v) { return slot_of(wb, v).dubai_tiling_resolution; }
void set_dubai_resolution(Workbench& wb, int v, double x) {
    // The fraction is dropped before the clamp, so 12.9 counts as 12.
    slot_of(wb, v).dubai_tiling_resolution = clamp_dubai_resolution(static_cast<std::int64_t>(x));
}
double dubai_height_select_of(Workbench& wb, int v) { return slot_of(wb, v).dubai_height_select; }
void set_dubai_height_select(Workbench& wb, int v, double x) {
    slot_of(wb, v).dubai_height_select = std::clamp(static_cast<int>(x), 0, dubai_planes - 1);
}

// Chooses the build by kind. For the Dubai plot it takes the lighter path, which sums again and
// tiles only if the stored tiling no longer fits.
void sphere_rebuild(Workbench& wb, int v) {
    if (!live(wb, v)) return;
    switch (slot_of(wb, v).kind) {
        case VisKind::Ball: calculate_opengl_ball_array_new_vis(wb, v); break;
        case VisKind::Dubai: sky_scraper_adjust_range_actual_function_new_vis(wb, v); break;
        case VisKind::OrientationSphere: create_osphere_arrays_new_vis(wb, v); break;
        default: break;
    }
}

void dubai_retile(Workbench& wb, int v) { calculate_dubai_new_vis(wb, v); }

namespace {

// The tick box and colour range belong to the page and not to a slot, so a change has to reach all
// the orientation spheres.
void rebuild_orientation_spheres(Workbench& wb) {
    for (int v = 0; v < wb.vis.myVizCreated; ++v)
        if (slot_of(wb, v).kind == VisKind::OrientationSphere) create_osphere_arrays_new_vis(wb, v);
    wb.requests.redraw_screen = 1;
}

}  // namespace

void add_osphere_controls(ControlTable& t) {
    const char* page = "Orientation Sphere";
    t.add(check_box(ctl::opengl_osphere_abs_diff_hdg_pitch_cb, "ABS diff hdg, pitch colouring", page, false)).on_change =
        rebuild_orientation_spheres;
    // The AR pair is merely a source for the Copy button; osphere_colour_span reads the R pair.
    t.add(text_box(ctl::osphere_col_AR_start_tb, "Colour range from", page, "0"));
    t.add(text_box(ctl::osphere_col_AR_stop_tb, "Colour range to", page, "0"));
    t.add(text_box(ctl::osphere_col_R_start_tb, "Colours from", page, "0"));
    t.add(text_box(ctl::osphere_col_R_stop_tb, "Colours to", page, "1"));
    // Copying fills the boxes without rebuilding; the colours change at the next build, for
    // instance when Set is pressed.
    t.add(button(ctl::osphere_col_range_copy_button, "Copy", page)).on_click = [](Workbench& wb) {
        wb.controls.set_text(ctl::osphere_col_R_start_tb, wb.controls.text(ctl::osphere_col_AR_start_tb));
        wb.controls.set_text(ctl::osphere_col_R_stop_tb, wb.controls.text(ctl::osphere_col_AR_stop_tb));
    };
    t.add(button(ctl::osphere_col_range_set_button, "Set", page)).on_click = rebuild_orientation_spheres;
}

// ---- The wheel over its menu cells ------------------------------------------------------------

namespace {

// Each row supplies a getter, a setter and a rebuild for its value. The resolution row uses
// dubai_retile because a new resolution makes the patch assignment obsolete; the other two can
// keep to sphere_rebuild.
constexpr MenuWheelRow wheel_rows[] = {
    {"which_3d_ball_height_adjust_ready", MenuMods::Any, "ball height modulation", MenuWheelStep::Add, 5, 3, false, true, 0,
     1000, false, ball_height_adjust_of, set_ball_height_adjust, sphere_rebuild, nullptr, nullptr},
    {"which_3d_dubai_resolution_ready", MenuMods::Any, "tiling resolution", MenuWheelStep::Add, 5, 3, false, true, 8, 400,
     false, dubai_resolution_of, set_dubai_resolution, dubai_retile, nullptr, nullptr},
    {"which_3d_dubai_height_select_ready", MenuMods::Any, "patch height quantity", MenuWheelStep::Add, 1, 3, false, true, 0,
     12, true, dubai_height_select_of, set_dubai_height_select, sphere_rebuild, nullptr, nullptr},
};

}  // namespace

std::span<const MenuWheelRow> sphere_wheel_rows() { return wheel_rows; }

}  // namespace vekt
