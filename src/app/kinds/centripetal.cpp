#include "app/kinds/centripetal.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "app/common/workbench.h"
#include "app/kinds/menu_wheel_rows.h"
#include "app/common/tracking_slot.h"
#include "app/tracks/gps_actions.h"
#include "app/export/save.h"
#include "channels/tortuosity.h"
#include "vis/track_scene.h"
#include "export/gps_export.h"
#include "export/save_inputs.h"
#include "export/track_exports.h"
#include "controls/control_access.h"
#include "controls/control_names.h"

namespace vekt {

namespace {

std::string two(int v) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

// "hh:mm:ss dd/mm/yyyy" of split sample i from the clock channels.
std::string sample_time(const ChannelStore& st, std::int64_t i) {
    if (i < 0 || i >= st.target_events) return "";
    const auto at = [&](int ch) { return st.channel(ch)[i]; };
    return two(at(12)) + ":" + two(at(11)) + ":" + two(at(10)) + " " + two(at(17)) + "/" + two(at(58)) + "/" +
           std::to_string(at(59));
}

}  // namespace

void create_centripetal_vis(Workbench& wb, int v) {
    Visualisation* const slot = tracking_slot(wb, v, VisKind::CentripetalTrack);
    if (slot == nullptr) return;
    Visualisation& z = *slot;
    const ChannelStore& st = wb.store;
    const std::int64_t T = st.target_events;
    std::int64_t start = z.event_start, end = z.event_end;
    if (z.use_white_lines) {
        const TraceWindow::Lines lines = wb.traces.window.white_line_samples();
        start = lines.first;
        end = lines.last;
    }
    start = std::clamp<std::int64_t>(start, 0, T);
    end = std::clamp<std::int64_t>(end, start, T);
    VisSlotBlocks& b = wb.vis.slot_blocks[static_cast<std::size_t>(v)];
    CentripetalTrack& t = b.centripetal;
    // The slot's point block holds one point per sample of a split and the origin.
    const std::size_t points = static_cast<std::size_t>(end - start + 1);
    if (b.new_3d_data_array.size() < 3 * points) b.new_3d_data_array.resize_zeroed(3 * points);
    if (b.new_3d_data_colour_array.size() < 4 * points) b.new_3d_data_colour_array.resize_zeroed(4 * points);
    CentripetalInputs in;
    in.vesba_sm = st.channel_span(65);
    in.roll_sm = st.channel_span(68);
    in.start = start;
    in.end = end;
    in.velocity = t.centripetal_velocity;
    in.frequency = wb.time.global_sampling_freq;
    if (!(in.frequency > 0)) in.frequency = 40.0;
    in.scale = wb.base.view.centripetal_scale;
    build_centripetal_track(in, t, {b.new_3d_data_array.data(), b.new_3d_data_array.size()},
                            {b.new_3d_data_colour_array.data(), b.new_3d_data_colour_array.size()});
    t.centripetal_labels = {sample_time(st, start), sample_time(st, end > start ? end - 1 : start)};
    z.point_count = t.point_count;
    wb.requests.opengl_state_change = true;
}

void which_3d_centripetal_export(Workbench& wb, int v) {
    if (v < 0 || v >= wb.vis.myVizCreated || wb.vis.myViz[static_cast<std::size_t>(v)].kind != VisKind::CentripetalTrack) return;
    ControlModel& c = wb.controls;
    const std::string name = control_text(c, ctl::split_filename);
    const std::string file = centripetal_export_name(name, control_text(c, ctl::split_counter));
    const std::string path = join_in_folder(control_text(c, ctl::textBox3), file);
    if (!ask_overwrite_any(wb, {path}, "Overwrite existing centripetal track data file? (" + name + ", csv)")) return;
    std::string error;
    if (!write_file_replacing(path, centripetal_export_text(wb.vis.slot_blocks[static_cast<std::size_t>(v)].centripetal), error)) {
        wb.prompts().message(error, "Centripetal track", MessageIcon::Warning);
        return;
    }
    if (wb.platform.tray != nullptr) wb.platform.tray->show_file_balloon("VEKT", "File(s) created", 3000, path);
    raise_export_counter(wb);
}

// ---- The wheel over its menu cells ------------------------------------------------------------

namespace {

void centripetal_rebuild(Workbench& wb, int v) { create_centripetal_vis(wb, v); }
double centripetal_velocity(Workbench& wb, int v) { return menu_blocks(wb, v).centripetal.centripetal_velocity; }
void set_centripetal_velocity(Workbench& wb, int v, double x) {
    menu_blocks(wb, v).centripetal.centripetal_velocity = static_cast<float>(x);
}

constexpr MenuWheelRow wheel_rows[] = {
    {"which_3d_centripetal_velocity_adjust_ready", MenuMods::ShiftNoCtrl, "assumed speed, coarse", MenuWheelStep::Add,
     1, 30, true, false, 0.01, 50, false, centripetal_velocity, set_centripetal_velocity, centripetal_rebuild, nullptr,
     nullptr},
    {"which_3d_centripetal_velocity_adjust_ready", MenuMods::NoCtrlShift, "assumed speed", MenuWheelStep::Add, 1, 300,
     true, false, 0.01, 50, false, centripetal_velocity, set_centripetal_velocity, centripetal_rebuild, nullptr,
     nullptr},
};

}  // namespace

std::span<const MenuWheelRow> centripetal_wheel_rows() { return wheel_rows; }

}  // namespace vekt
