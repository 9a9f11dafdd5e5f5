#pragma once
// The trace planes: per plane and sample the y value from which the in-view traces are drawn.
// Plane p, sample i sits at p * stride + i, stride = `events_per_file`. Only y is stored: the x of
// sample i is a function of the visible window (trace_x in frame/render_state.h), so keeping it per sample would
// double the memory for nothing. Flag planes keep no colour per sample for the same reason: a set
// bit b draws in bitwise_colour(b).
#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "store/channel_store.h"
#include "frame/column_min_max.h"
#include "frame/slot_array.h"

namespace vekt {

inline constexpr int fixed_trace_planes = 63;
inline constexpr int bitwise_flag_planes = 16;

// Values the feed reads besides the channel store.
struct TraceFeedSettings {
    bool enable_2d_trace_cb_val = true;
    double magxoff = 0, magyoff = 0, magzoff = 0;
    bool acc_vec_sum_consists_x_val = true, acc_vec_sum_consists_y_val = true, acc_vec_sum_consists_z_val = true;
    bool vecsum_force_power_cb_val = false;
    double vecsum_force_power_mass = 1.0;
    double vecsum_force_power_velocity = 1.0;
    std::int32_t vecsum_force_power_post_smooth = 1;
    // Cosine option of the pitch, roll and heading traces: 0 plots angle / 360, else cos(angle).
    bool pitch_cosine = false, roll_cosine = false, heading_cosine = false;
    std::span<const double> turning_points;  // circular dispersion per sample (plane 50), may be empty
    std::span<const float> burst_data;       // user channels, channel-major, num_burst_chans planes
    std::int32_t num_burst_chans = 0;
};

// The planes are built lazily: transfer_graph_data_to_double attaches the store and marks every
// plane out of date; a plane is computed from the store the first time it is read after that
// (plane(), flag_plane()), so a load only pays for the traces the view shows. The family
// refreshes below write their planes at once.
struct TracePlanes {
    std::int64_t stride = 0;          // events_per_file
    std::int32_t target_events = 0;   // samples of the loaded split
    std::int32_t num_burst_chans = 0;
    // Plane storage; written by the lazy builds even through a const TracePlanes.
    mutable ZeroBuffer<float> graph_data_d;   // (63 + num_burst_chans) planes
    mutable ZeroBuffer<float> graph_data_d4;  // 16 flag planes

    // Sizes the planes. The same size keeps the memory: nothing is cleared until a plane is read.
    void allocate(std::int64_t events_per_file, std::int32_t burst_chans);
    int plane_count() const { return fixed_trace_planes + num_burst_chans; }
    // Plane p (flag plane b), built first when it is out of date.
    const float* plane(int p) const {
        bring_up_to_date(p);
        return raw_plane(p);
    }
    const float* flag_plane(int b) const {
        bring_up_to_date(flag_slot());
        return graph_data_d4.data() + b * stride;
    }
    // Min/max pyramid of plane p over its `stride` samples, built (with the plane) when out of
    // date; any write to the plane through the builders makes it out of date.
    const MinMaxPyramid& summary(int p) const;
    // Storage of plane p as it stands, without building it (for the builders).
    float* raw_plane(int p) const { return graph_data_d.data() + p * stride; }

    // The store and settings later reads build from; every plane is out of date afterwards.
    // `store` (and the spans in `settings`) must stay valid while attached.
    void attach(const ChannelStore& store, const TraceFeedSettings& settings);
    // Reads no longer build from the store (it is about to change): built planes keep what they
    // show, planes never built read as zero.
    void detach();
    // Marks planes as written from `store` now (a family refresh).
    void mark_built(std::initializer_list<int> planes) const;
    void mark_flags_built() const;
    bool was_written(int slot) const {
        return slot >= 0 && static_cast<std::size_t>(slot) < written_.size() && written_[static_cast<std::size_t>(slot)];
    }
    bool built(int p) const { return p >= 0 && static_cast<std::size_t>(p) < current_.size() && current_[static_cast<std::size_t>(p)]; }

private:
    int flag_slot() const { return plane_count(); }
    void bring_up_to_date(int slot) const;
    void reset_state(bool keep_written);

    const ChannelStore* source_ = nullptr;
    TraceFeedSettings settings_;
    // Per plane, then one entry for the flag planes: built from the attached store, and holding
    // anything but zeros.
    mutable std::vector<std::uint8_t> current_, written_;
    mutable std::vector<MinMaxPyramid> summaries_;
    mutable std::vector<std::uint8_t> summary_current_;
};

// RGB of flag bit b (0..15).
std::array<float, 3> bitwise_colour(int bit);

// Attaches the channel store: every plane is built from it when first read.
void transfer_graph_data_to_double(TracePlanes& tp, const ChannelStore& store, const TraceFeedSettings& s);
void transfer_graph_data_to_double_pitch(TracePlanes& tp, const ChannelStore& store, const TraceFeedSettings& s);
void transfer_graph_data_to_double_roll(TracePlanes& tp, const ChannelStore& store, const TraceFeedSettings& s);
void transfer_graph_data_to_double_heading(TracePlanes& tp, const ChannelStore& store, const TraceFeedSettings& s);
void transfer_graph_data_to_double_acc(TracePlanes& tp, const ChannelStore& store, const TraceFeedSettings& s);
void transfer_graph_data_to_double_acc_sm(TracePlanes& tp, const ChannelStore& store, const TraceFeedSettings& s);
void transfer_graph_data_to_double_acc_sm_vecsum(TracePlanes& tp, const ChannelStore& store, const TraceFeedSettings& s);
void transfer_graph_data_to_double_mag(TracePlanes& tp, const ChannelStore& store, const TraceFeedSettings& s);
void transfer_graph_data_to_double_mag_sm(TracePlanes& tp, const ChannelStore& store, const TraceFeedSettings& s);
void transfer_graph_data_to_double_bitwise(TracePlanes& tp, const ChannelStore& store);
// Refreshes only the listed planes from their channels (the per-channel refreshes of the feed).
void refresh_planes(TracePlanes& tp, const ChannelStore& store, std::initializer_list<int> planes);

// The refreshes callers run after recomputing one family of channels; each touches only its planes.
inline void transfer_graph_data_to_double_pressure_sm(TracePlanes& tp, const ChannelStore& st) { refresh_planes(tp, st, {14, 57, 59, 60}); }
inline void transfer_graph_data_to_double_vedba_sm(TracePlanes& tp, const ChannelStore& st) { refresh_planes(tp, st, {15, 16}); }
inline void transfer_graph_data_to_double_vesba_sm(TracePlanes& tp, const ChannelStore& st) { refresh_planes(tp, st, {17, 18}); }
inline void transfer_graph_data_to_double_odba_sm(TracePlanes& tp, const ChannelStore& st) { refresh_planes(tp, st, {19, 20}); }
inline void transfer_graph_data_to_double_vesbap_sm(TracePlanes& tp, const ChannelStore& st) { refresh_planes(tp, st, {21, 22}); }
inline void transfer_graph_data_to_double_variance_sm(TracePlanes& tp, const ChannelStore& st) { refresh_planes(tp, st, {49, 29}); }
inline void transfer_graph_data_to_double_analogue_sm(TracePlanes& tp, const ChannelStore& st) { refresh_planes(tp, st, {32}); }
inline void transfer_graph_data_to_double_activity(TracePlanes& tp, const ChannelStore& st) { refresh_planes(tp, st, {62}); }
inline void transfer_graph_data_to_double_acccomp_sm(TracePlanes& tp, const ChannelStore& st) { refresh_planes(tp, st, {42, 43, 44}); }
// Plane 50 from the circular dispersion of the smoothed heading.
void transfer_graph_data_to_double_turning_points(TracePlanes& tp, const ChannelStore& st, std::span<const double> turning_points);

}  // namespace vekt
