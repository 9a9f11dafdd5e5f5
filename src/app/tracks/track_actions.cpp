/*
 * Computes a tortuosity surface from the GPS fixes of the loaded split, smooths it on request and
 * shows its maximum. The steps share wb.tortuosity and depend on their order: the surface is
 * filled first, then smoothed if the box is ticked, then searched. Smoothing ends with its own
 * search, so the two maximum boxes also follow a change of the smoothing window alone.
 */
#include "app/tracks/track_actions.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "app/common/workbench.h"
#include "channels/tortuosity.h"
#include "export/gps_export.h"
#include "export/save_inputs.h"
#include "export/track_exports.h"
#include "controls/control_access.h"
#include "controls/control_names.h"

namespace vekt {

void gps_tortuosity_calculate_Click(Workbench& wb) {
    const ChannelStore& st = wb.store;
    const GpsTable& t = wb.gps.table;
    const std::int64_t T = st.target_events;
    if (T <= 0 || st.graph_data.empty() || !wb.gps.gps) {
        wb.prompts().message("Please load a data file and a GPS file first.");
        return;
    }
    // The fixes put onto the loaded split, in fix order.
    std::int64_t lo = 0, hi = 0;
    // Channel 19 holds fix numbers counted from 1; entries of 0 or less are passed over. In lo, 0
    // means that no fix has been found yet.
    const std::int32_t* c19 = st.channel(19);
    for (std::int64_t i = 0; i < T; ++i)
        if (c19[i] > 0) {
            if (lo == 0 || c19[i] < lo) lo = c19[i];
            hi = std::max<std::int64_t>(hi, c19[i]);
        }
    hi = std::min<std::int64_t>(hi, t.GPS_coords);
    std::vector<double> lon, lat;
    // Takes every fix from lo to hi, including those no event names. With channel values 0, 5, 3,
    // 7 and a table of 6 fixes, lo is 3 and hi is cut from 7 to 6, giving fixes 3 to 6 at indices
    // 2 to 5. If no event has a fix, lo stays 0 and the loop does not run.
    for (std::int64_t f = lo; f >= 1 && f <= hi; ++f) {
        lon.push_back(t.longitude(f - 1));
        lat.push_back(t.latitude(f - 1));
    }
    if (lon.size() < 2) {
        wb.prompts().message("The loaded split holds fewer than two GPS fixes: no tortuosity.");
        return;
    }
    fill_tortuosity_surface(lon, lat, wb.tortuosity);
    if (wb.controls.checked(ctl::tort_surface_smoothing_cb)) tort_set_surface_smoothing(wb);
    find_maximum_watershed(wb);
    wb.requests.opengl_state_change = true;
}

void tort_set_surface_smoothing(Workbench& wb) {
    ControlModel& c = wb.controls;
    int w = parse_int_or(c.text(ctl::tort_surface_smoothing_tb), 4);
    // Unreadable text and widths below 2 both become 4, and the box is rewritten to show the width
    // really used.
    if (w < 2) w = 4;
    c.set_text(ctl::tort_surface_smoothing_tb, std::to_string(w));
    wb.base.view.tort_surface_smoothing_tb_val = w;
    // Picks the overload that takes the surface and a width, so this is not a recursive call.
    vekt::tort_set_surface_smoothing(wb.tortuosity, w);
    find_maximum_watershed(wb);
}

void find_maximum_watershed(Workbench& wb) {
    vekt::find_maximum_watershed(wb.tortuosity);
    ControlModel& c = wb.controls;
    c.set_text(ctl::tort_max_height_tb, gps_number(wb.tortuosity.tort_max_height_watershed, 8));
    c.set_text(ctl::tort_max_height_average_tb, gps_number(wb.tortuosity.tort_max_height_watershed_average, 8));
}

void add_track_controls(ControlTable& t) {
    const char* page = tortuosity_page;
    t.add(button(ctl::gps_tortuosity_calculate, "Set", page)).on_click = gps_tortuosity_calculate_Click;
    t.add(text_box(ctl::tort_surface_smoothing_tb, "Surface smoothing", page, "4"));
    t.add(button(ctl::tort_surface_smoothing_set, "Set", page)).on_click = [](Workbench& wb) { tort_set_surface_smoothing(wb); };
    t.add(check_box(ctl::tort_surface_smoothing_cb, "Smooth surface", page, false)).on_change = [](Workbench& wb) {
        if (wb.controls.checked(ctl::tort_surface_smoothing_cb)) tort_set_surface_smoothing(wb);
    };
    t.add(check_box(ctl::tort_watershed_cb, "Maximum height", page, false)).on_change = [](Workbench& wb) {
        if (wb.controls.checked(ctl::tort_watershed_cb)) find_maximum_watershed(wb);
    };
    ControlDef peak = text_box(ctl::tort_max_height_tb, "Maximum", page, "0");
    // Disabled because the box only shows a result of find_maximum_watershed.
    peak.initial.enabled = false;
    t.add(std::move(peak));
    ControlDef smooth_peak = text_box(ctl::tort_max_height_average_tb, "Maximum smoothed", page, "0");
    smooth_peak.initial.enabled = false;
    t.add(std::move(smooth_peak));
}

}  // namespace vekt
