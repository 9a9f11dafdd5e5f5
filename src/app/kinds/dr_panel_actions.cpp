/*
 * Lets the user edit the numbers of a dead-reckoned track in a panel drawn over its view. A press
 * picks a box and empties the shared typed text, later keys edit that text, and a commit writes
 * the number it is handed into the track's settings, closes the panel and rebuilds the track. The
 * functions first look up the engaged track and the open panel afresh, so the chosen box stored in
 * the workbench is what links one step to the next. Drawing only reads this state.
 */
#include "app/kinds/dr_panel_actions.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/tracks/gps_actions.h"
#include "app/kinds/dead_reckoning.h"
#include "app/common/number_typing.h"
#include "controls/number_text.h"
#include "app/common/workbench.h"
#include "vis/interaction_state.h"

namespace vekt {

namespace {

constexpr std::size_t typed_limit = 10;

// The engaged slot when it is a dead-reckoned track, else null.
const Visualisation* engaged_track(const Workbench& wb) {
    // The engaged number counts from 1, so 0 gives v = -1 and the range test turns it into null.
    const int v = wb.vis.which_3d_engaged - 1;
    if (v < 0 || v >= wb.vis.myVizCreated) return nullptr;
    const Visualisation& z = wb.vis.myViz[static_cast<std::size_t>(v)];
    return z.kind == VisKind::DeadReckoning ? &z : nullptr;
}

struct OpenPanel {
    DrPanelKind kind = DrPanelKind::StepTable;
    std::int32_t box = 0;  // the chosen box, 0 none
    double x = 0, y = 0;
};

// The panel that is open, the step table first; false when neither is.
bool open_panel(const Workbench& wb, OpenPanel& p) {
    // With both flags set the step table wins, so drawing, pressing, typing and committing agree
    // on one panel. On false, p keeps its defaults.
    const DrPanels& d = wb.vis.dr_panels;
    if (wb.vis.which_3d_view_dr_threshold_coeff) {
        p = {DrPanelKind::StepTable, d.which_3d_view_dr_threshold_coeff_box, d.which_3d_dr_threshold_coeff_panel_x,
             d.which_3d_dr_threshold_coeff_panel_y};
        return true;
    }
    if (d.which_3d_dr_define_long_lat_alt) {
        p = {DrPanelKind::StartPosition, d.which_3d_dr_define_long_lat_alt_box, d.which_3d_dr_define_long_lat_alt_panel_x,
             d.which_3d_dr_define_long_lat_alt_panel_y};
        return true;
    }
    return false;
}

// Returns a reference so that a press and close() write the same field open_panel reads back.
std::int32_t& chosen_box(Workbench& wb, DrPanelKind k) {
    DrPanels& d = wb.vis.dr_panels;
    return k == DrPanelKind::StepTable ? d.which_3d_view_dr_threshold_coeff_box : d.which_3d_dr_define_long_lat_alt_box;
}

// The step table's box b: threshold or coefficient of pair 0, or of marked-event value 1 .. 9.
double* step_entry(DrSettings& s, std::int32_t b) {
    // Without marked events only boxes 1 and 2 exist and both belong to pair 0. The marked-event
    // layout leaves pair 0 alone.
    if (!s.dr_step_by_marked_events) {
        if (b == 1) return &s.dr_step_threshold[0];
        if (b == 2) return &s.dr_step_coefficient[0];
        return nullptr;
    }
    if (b < 1 || b > 18) return nullptr;
    // Odd boxes are thresholds and even ones coefficients: box 5 gives (5 + 1) / 2 = 3, the
    // threshold of value 3, and box 6 gives 7 / 2 = 3, its coefficient. Box 18 reaches 9, the last
    // pair.
    const auto m = static_cast<std::size_t>((b + 1) / 2);
    return b % 2 == 1 ? &s.dr_step_threshold[m] : &s.dr_step_coefficient[m];
}

double* start_entry(Visualisation& z, std::int32_t b) {
    switch (b) {
        case 1: return &z.dr_start_longitude;
        case 2: return &z.dr_start_latitude;
        case 3: return &z.dr_start_height;
        default: return nullptr;
    }
}

void close(Workbench& wb, const OpenPanel& p) {
    chosen_box(wb, p.kind) = 0;
    if (p.kind == DrPanelKind::StepTable) wb.vis.which_3d_view_dr_threshold_coeff = false;
    else wb.vis.dr_panels.which_3d_dr_define_long_lat_alt = false;
}

}  // namespace

DrPanelDraw dr_panel_draw(const Workbench& wb) {
    DrPanelDraw d;
    const Visualisation* z = engaged_track(wb);
    OpenPanel p;
    if (z == nullptr || !open_panel(wb, p)) return d;
    d.open = true;
    d.kind = p.kind;
    d.x = p.x;
    d.y = p.y;
    d.selected = p.box;
    d.typed = wb.interaction().which_3d_input_string;
    if (p.kind == DrPanelKind::StartPosition) {
        d.values = {number_text(z->dr_start_longitude, 10), number_text(z->dr_start_latitude, 10), number_text(z->dr_start_height, 10)};
        return d;
    }
    // A copy, because step_entry hands out writable pointers and the track is const here.
    DrSettings s = z->dr_settings;
    d.by_marked_events = s.dr_step_by_marked_events;
    // The pointer is used without a null test, so each box dr_panel_boxes lists must be one
    // step_entry knows for the same by_marked_events setting.
    for (const DrPanelBox& b : dr_panel_boxes(d.kind, d.by_marked_events, d.x, d.y)) d.values.push_back(number_text(*step_entry(s, b.box), 10));
    return d;
}

bool dr_panel_press(Workbench& wb, const PointerInput& in, PressButton button) {
    const Visualisation* z = engaged_track(wb);
    OpenPanel p;
    if (z == nullptr || button != PressButton::Left || !open_panel(wb, p)) return false;
    const double H = std::max(in.H, 1);
    // Pixels become view units with the origin at the centre, y upwards and the height spanning 3.
    // Both axes divide by the height, which keeps the scale equal: in a 1200 by 800 window, pixel
    // (1000, 200) becomes (1.5, 0.75).
    const double sx = (in.px - in.W / 2.0) / H * 3.0, sy = (in.H / 2.0 - in.py) / H * 3.0;
    const std::int32_t b = dr_panel_box_at(p.kind, z->dr_settings.dr_step_by_marked_events, p.x, p.y, in.W, in.H, sx, sy);
    // A press that hits no box leaves the choice and the typed text as they were, and is not
    // consumed.
    if (b == 0) return false;
    chosen_box(wb, p.kind) = b;
    InteractionState& s = wb.interaction();
    s.which_3d_input_string.clear();
    s.which_input_3d_string_neg = false;
    return true;
}

bool dr_panel_box_chosen(const Workbench& wb) {
    OpenPanel p;
    return engaged_track(wb) != nullptr && open_panel(wb, p) && p.box > 0;
}

void dr_panel_type(Workbench& wb, int key) {
    if (!dr_panel_box_chosen(wb)) return;
    InteractionState& s = wb.interaction();
    std::string& t = s.which_3d_input_string;
    if (!type_number_key(t, key, typed_limit)) return;
    // The sign flag is derived again from the text after an accepted key, so deleting the minus
    // also resets it.
    s.which_input_3d_string_neg = !t.empty() && t.front() == '-';
    wb.requests.opengl_state_change = true;
}

bool dr_panel_commit(Workbench& wb, double value) {
    const Visualisation* found = engaged_track(wb);
    OpenPanel p;
    if (found == nullptr || !open_panel(wb, p) || p.box == 0) return false;
    // engaged_track returned non-null, so this index is in range; the slot is fetched again
    // because it must be writable.
    const int v = wb.vis.which_3d_engaged - 1;
    Visualisation& z = wb.vis.myViz[static_cast<std::size_t>(v)];
    const std::int32_t b = p.box;
    if (p.kind == DrPanelKind::StepTable) {
        double* e = step_entry(z.dr_settings, b);
        if (e == nullptr) return false;
        // Written as a negated comparison so that NaN is refused too; 0 passes. Returning true
        // before close() keeps the panel open with its box and text.
        if (!(value >= 0)) {
            wb.prompts().message("A step threshold or coefficient cannot be below 0.", "Dead reckoning");
            return true;
        }
        *e = value;
    } else {
        double* e = start_entry(z, b);
        if (e == nullptr) return false;
        // The limits themselves are accepted, and NaN fails the test as well. The height, box 3,
        // has no range check.
        if (b == 1 && !(value >= -180 && value <= 180)) {
            wb.prompts().message("The start longitude must lie between -180 and 180 degrees.", "Dead reckoning");
            return true;
        }
        if (b == 2 && !(value >= -90 && value <= 90)) {
            wb.prompts().message("The start latitude must lie between -90 and 90 degrees.", "Dead reckoning");
            return true;
        }
        *e = value;
        // The stored start becomes the track's working start.
        z.dr_settings.dr_start_longitude = z.dr_start_longitude;
        z.dr_settings.dr_start_latitude = z.dr_start_latitude;
        z.dr_settings.dr_start_height = z.dr_start_height;
    }
    close(wb, p);
    // Runs after the new value is stored, since the rebuild has to work from the changed settings.
    create_dead_reckoned_arrays_new_vis(wb, v);
    wb.requests.opengl_state_change = true;
    return true;
}

}  // namespace vekt
