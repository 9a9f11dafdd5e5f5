/*
 * Detects the turns in the loaded split's heading and passes them to the turning-point trace, the
 * marked events, the export copies and a summaries file. The results are kept in
 * wb.derived.turning, in arrays indexed by split sample. Showing the turns of a slot sets its
 * flags first, then recalculates, then rebuilds the track, because the calculation reads those
 * flags. A track is indexed by point instead, so its turns are found by searching the track's
 * sample list, and the summaries measure the stretches between those points.
 */
#include "app/kinds/turning_point_actions.h"

#include <algorithm>
#include <vector>

#include "app/tracks/gps_actions.h"
#include "app/kinds/dead_reckoning.h"
#include "app/annotate/marked_events_actions.h"
#include "app/common/workbench.h"
#include "channels/turning_points.h"
#include "export/gps_export.h"
#include "export/save_inputs.h"
#include "export/track_exports.h"
#include "frame/trace_planes.h"
#include "controls/control_access.h"
#include "controls/control_names.h"

namespace vekt {

namespace {

constexpr int turning_point_row = 25;
// Channels of the clock: hours, minutes, seconds, day, month, year (four digits).
constexpr int ch_hour = 12, ch_minute = 11, ch_second = 10, ch_day = 17, ch_month = 58, ch_year = 59;

bool store_ready(const Workbench& wb) { return wb.store.target_events > 0 && !wb.store.graph_data.empty(); }

// Marks of the track that shows its turns (`turning_points_on`), value v = its marker size.
void mark_turns(Workbench& wb, const Visualisation& z, const std::vector<std::uint8_t>& flags) {
    const std::int64_t T = wb.store.target_events;
    std::int32_t* me = wb.store.channel(87);
    const std::int32_t v = z.turning_points_marker_size;
    const TraceWindow& w = wb.traces.window;
    // The window is clipped to the split and R cannot fall below L. With T = 1000, extremes of -20
    // and 1500 become 0 and 999, both inclusive. T must be at least 1.
    const std::int64_t L = std::clamp<std::int64_t>(w.Left_extreme_value, 0, T - 1);
    const std::int64_t R = std::clamp<std::int64_t>(w.Right_extreme_value, L, T - 1);
    auto flagged = [&](std::int64_t i) { return static_cast<std::size_t>(i) < flags.size() && flags[static_cast<std::size_t>(i)] != 0; };
    if (z.dr_settings.dr_step_by_marked_events) {
        // The marks step the track: only those equal to v inside the window are replaced.
        for (std::int64_t i = L; i <= R; ++i) {
            // Marks of other values stay, except where a turn lands on the same sample and
            // overwrites them.
            if (me[i] != 0 && me[i] == v) me[i] = 0;
            if (flagged(i)) me[i] = v;
        }
    } else {
        // Clearing covers the window only, while the turns are then written over the whole split.
        // It has to come first, or it would wipe new marks, which carry the same value v.
        for (std::int64_t i = L; i <= R; ++i)
            if (me[i] == v) me[i] = 0;
        for (std::int64_t i = 0; i < T; ++i)
            if (flagged(i)) me[i] = v;
    }
    marked_events_write_back(wb);
    refresh_marked_events(wb);
}

}  // namespace

void calculate_turning_point_data(Workbench& wb) {
    VisState& vs = wb.vis;
    TurningPoints& tp = wb.derived.turning;
    const ChannelStore& st = wb.store;
    // The first slot that shows its turns receives the marks; -1 leaves the marked events alone.
    int track = -1;
    for (int v = 0; v < vs.myVizCreated && track < 0; ++v) {
        const Visualisation& z = vs.myViz[static_cast<std::size_t>(v)];
        if (z.kind == VisKind::DeadReckoning && z.turning_points_shown) track = v;
    }
    const auto& enabled = wb.traces.table._3d_2d_channels_enabled;
    // The table can be shorter than 26 entries, so its size is tested before row 25 is read. A
    // missing entry counts as off.
    const bool row_on = enabled.size() > turning_point_row && enabled[turning_point_row] != 0;
    if (row_on && store_ready(wb)) {
        const std::int64_t T = st.target_events;
        const std::int32_t* hs = st.channel(69);
        std::vector<double> heading(static_cast<std::size_t>(T));
        // Channel values are fixed point with 4096 steps to the unit: 368640 becomes 90.0.
        for (std::int64_t i = 0; i < T; ++i) heading[static_cast<std::size_t>(i)] = hs[i] / 4096.0;
        HeadingTurningPoints h =
            heading_turning_points(heading, wb.traces.turning_point_window_width, tp.turning_point_angle_threshold);
        tp.turning_points = std::move(h.turning_points);
        tp.turning_points_detected = std::move(h.detected);
        tp.turning_points_detected_angle = std::move(h.detected_angle);
        tp.chgpt_array = std::move(h.chgpt_array);
        tp.average_circ_sd = h.average_circ_sd;

        // One turn per clock second on the tracks that ask for it, in two identical passes.
        bool thin = false;
        // One slot asking is enough, since there is a single set of results and the thinning is
        // shared.
        for (int v = 0; v < vs.myVizCreated; ++v) {
            const Visualisation& z = vs.myViz[static_cast<std::size_t>(v)];
            thin = thin || (z.kind == VisKind::DeadReckoning && z.turning_points_shown && z.turning_points_flag_a);
        }
        if (thin) {
            std::vector<std::int64_t> second(static_cast<std::size_t>(T));
            const std::int32_t *hh = st.channel(ch_hour), *mm = st.channel(ch_minute), *ss = st.channel(ch_second);
            // Seconds since midnight, so samples of one clock second share a number: 01:02:03
            // gives (1 * 60 + 2) * 60 + 3 = 3723. The date is not part of it.
            for (std::int64_t i = 0; i < T; ++i) second[static_cast<std::size_t>(i)] = (std::int64_t{hh[i]} * 60 + mm[i]) * 60 + ss[i];
            for (int pass = 0; pass < 2; ++pass)
                thin_turning_points_by_second(tp.turning_points_detected, tp.turning_points, second);
        }

        // The turning-point trace.
        std::vector<double> plane(tp.turning_points.begin(), tp.turning_points.end());
        transfer_graph_data_to_double_turning_points(vs.trace_planes, st, plane);
        invalidate_trace_data(wb.traces);

        if (track >= 0 && vs.myViz[static_cast<std::size_t>(track)].turning_points_on)
            mark_turns(wb, vs.myViz[static_cast<std::size_t>(track)], tp.turning_points_detected);
    }
    // Runs even when the trace is off or no data is loaded; the copies are then made from the
    // results of the last detection.
    turning_point_export_copy(tp.turning_points, tp.turning_points_detected, tp.turning_points_detected_angle,
                              tp.turning_points_export, tp.turning_points_detected_export,
                              tp.turning_points_detected_angle_export);
    wb.requests.opengl_state_change = true;
}

void dr_turning_points_show(Workbench& wb, int v) {
    VisState& vs = wb.vis;
    if (v < 0 || v >= vs.myVizCreated || vs.myViz[static_cast<std::size_t>(v)].kind != VisKind::DeadReckoning) return;
    // Only one slot shows turns at a time, so the calculation can stop at the first it finds.
    for (int k = 0; k < vs.myVizCreated; ++k) vs.myViz[static_cast<std::size_t>(k)].turning_points_shown = false;
    vs.myViz[static_cast<std::size_t>(v)].turning_points_shown = true;
    // The turns are read against the track's positions per sample.
    vs.myViz[static_cast<std::size_t>(v)].dr_store_in_main_array = true;
    auto& enabled = wb.traces.table._3d_2d_channels_enabled;
    if (enabled.size() <= turning_point_row) enabled.resize(turning_point_row + 1, 0);
    enabled[turning_point_row] = 1;
    // Needs the flags and the enabled row set above: with row 25 off it would detect nothing. The
    // track is rebuilt last, with dr_store_in_main_array already on.
    calculate_turning_point_data(wb);
    create_dead_reckoned_arrays_new_vis(wb, v);
}

std::vector<DrTurn> dr_track_turns(const Workbench& wb, const Visualisation& z) {
    const TurningPoints& tp = wb.derived.turning;
    const DrTrack& track = z.dr_track;
    const std::int64_t T = wb.store.target_events;
    std::vector<DrTurn> turns;
    if (!store_ready(wb) || track.sample.empty()) return turns;
    const std::int64_t first = std::max<std::int64_t>(z.event_start, 0);
    // The range is half open and cut to the shortest of slot end, split and flag array, so the
    // flag lookup below stays in bounds.
    const std::int64_t last = std::min<std::int64_t>({std::int64_t{z.event_end}, T, static_cast<std::int64_t>(tp.turning_points_detected.size())});
    for (std::int64_t i = first; i < last; ++i) {
        if (tp.turning_points_detected[static_cast<std::size_t>(i)] == 0) continue;
        // Requires track.sample in ascending order. With points at samples 0, 40 and 80, a turn at
        // 41 maps to point 2, and so does one at 60. A turn at 81 has no point, and as later turns
        // lie further on, the loop ends.
        const auto it = std::lower_bound(track.sample.begin(), track.sample.end(), i);
        if (it == track.sample.end()) break;
        turns.push_back({i, static_cast<std::size_t>(it - track.sample.begin())});
    }
    return turns;
}

void export_dr_turning_point_summaries(Workbench& wb, int v) {
    VisState& vs = wb.vis;
    if (v < 0 || v >= vs.myVizCreated || vs.myViz[static_cast<std::size_t>(v)].kind != VisKind::DeadReckoning) return;
    const Visualisation& z = vs.myViz[static_cast<std::size_t>(v)];
    ControlModel& c = wb.controls;
    const std::string name = control_text(c, ctl::split_filename);
    const std::string path = join_in_folder(control_text(c, ctl::textBox3), turning_point_summaries_name(name));
    if (!ask_overwrite_any(wb, {path}, "Overwrite existing summaries file? (" + name + ", csv)")) return;

    const TurningPoints& tp = wb.derived.turning;
    const DrTrack& track = z.dr_track;
    const std::vector<DrTurn> turns = dr_track_turns(wb, z);
    // The pointer is null without data, but then dr_track_turns returns no turns and mean_speed is
    // not called.
    const std::int32_t* speed = store_ready(wb) ? wb.store.channel(z.dr_settings.dr_smooth_raw_vedba ? 111 : 9) : nullptr;
    auto mean_speed = [&](std::size_t from, std::size_t to) {
        // Two turns can share a track point, which leaves an empty stretch; it reports 0 instead
        // of dividing by zero.
        if (to <= from) return 0.0;
        double sum = 0;
        for (std::size_t p = from; p < to; ++p) sum += speed[track.sample[p]] / 4096.0;
        return sum / static_cast<double>(to - from);
    };
    const std::int64_t base = split_first_sample(wb.split);
    std::vector<TurningPointSummary> rows;
    for (std::size_t k = 0; k < turns.size(); ++k) {
        const std::int64_t i = turns[k].sample;
        const std::size_t p = turns[k].point;
        // A stretch is bounded by the neighbouring turns, or by the ends of the track. With 40
        // points and turns at points 10 and 25, the first row has 10 points before and 15 after,
        // the second 15 and 15.
        const std::size_t before = k == 0 ? 0 : turns[k - 1].point;
        const std::size_t after = k + 1 < turns.size() ? turns[k + 1].point : track.sample.size();
        TurningPointSummary r;
        r.hour = wb.store.at(ch_hour, i);
        r.minute = wb.store.at(ch_minute, i);
        r.second = wb.store.at(ch_second, i);
        r.day = wb.store.at(ch_day, i);
        r.month = wb.store.at(ch_month, i);
        r.year = wb.store.at(ch_year, i);
        // Shifts the index within the split by the split's first sample: with base 5000, a turn at
        // 120 is written as 5120.
        r.global_sample = base + i;
        r.points_before = static_cast<std::int64_t>(p - before);
        r.vedba_before = mean_speed(before, p);
        r.points_after = static_cast<std::int64_t>(after - p);
        r.vedba_after = mean_speed(p, after);
        r.heading = wb.store.at(69, i) / 4096.0;
        r.turn_angle = tp.turning_points_detected_angle[static_cast<std::size_t>(i)];
        r.r_value = tp.turning_points[static_cast<std::size_t>(i)];
        r.longitude = track.longitude[p];
        r.latitude = track.latitude[p];
        rows.push_back(r);
    }
    std::string error;
    // A track without turns still gets here, with no rows. On failure the error is shown and the
    // file is not reported as created.
    if (!write_file_replacing(path, turning_point_summaries_text(rows), error)) {
        wb.prompts().message(error, "Turning points", MessageIcon::Warning);
        return;
    }
    files_created(wb, path);
}

}  // namespace vekt
