/*
 * Runs the buttons that build two urchins from sample ranges of the loaded split, turn the
 * acceleration of the second range and write the urchins to a csv file, and declares their
 * controls. The search comes first: it enables the create button, and creation refuses to run
 * until the magnitude feed is as long as the split. Finished urchins are kept in wb.vis.urchins,
 * where the export reads them. Ranges and turn angles are held as text in the boxes, so the
 * handlers parse them on each press and stop with a message when one is unusable.
 */
#include "app/kinds/urchin_actions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/channels/channel_settings.h"
#include "app/common/workbench.h"
#include "app/export/save.h"
#include "app/kinds/sky_sphere_actions.h"
#include "channels/range_rotation.h"
#include "controls/control_names.h"
#include "controls/control_table.h"
#include "controls/number_text.h"
#include "export/gps_export.h"
#include "export/save_inputs.h"
#include "vis/mag_ellipsoid.h"
#include "vis/vis_state.h"

namespace vekt {

namespace {

void say(Workbench& wb, const std::string& text) { wb.prompts().message(text); }


bool data_loaded(const Workbench& wb) { return wb.store.target_events > 0 && !wb.store.graph_data.empty(); }

// The white lines as split samples, smaller first.
std::pair<std::int64_t, std::int64_t> white_lines(const Workbench& wb) {
    const TraceWindow::Lines lines = wb.traces.window.white_line_samples();
    return {lines.first, lines.last};
}

// A whole number typed in a box.
bool whole_number(const std::string& text, std::int64_t& out) {
    // Text that is not a number becomes NaN and is refused, as are fractions such as 12.5;
    // negatives pass. Up to 1e15 a double holds each whole number exactly, so the cast loses
    // nothing. On refusal, out keeps its value.
    const double v = parse_double_or(text, std::nan(""));
    if (!std::isfinite(v) || v != std::floor(v) || std::abs(v) > 1e15) return false;
    out = static_cast<std::int64_t>(v);
    return true;
}

bool urchin_range(Workbench& wb, ControlId start_box, ControlId stop_box, const char* which, std::int64_t& start, std::int64_t& stop) {
    // Stops at the first bad box, so start may already be set when this returns false; the caller
    // must then use neither.
    if (whole_number(wb.controls.text(start_box), start) && whole_number(wb.controls.text(stop_box), stop)) return true;
    say(wb, std::string("The ") + which + " range needs a whole sample number in its start and stop boxes: no urchin made");
    return false;
}

void redraw(Workbench& wb) {
    ++wb.requests.redraw_screen;
    wb.requests.opengl_state_change = true;
}

}  // namespace

void gsphere_go_Click(Workbench& wb) {
    if (!data_loaded(wb)) return say(wb, "No data is loaded: there is no acceleration magnitude to search");
    // The source list has five entries, so the index is held to 0..4 and a negative one falls back
    // to the first.
    const int source = std::clamp(wb.controls.selected(ctl::opengl_gsphere_source), 0, 4);
    const double largest = calculate_acc_magnitude(wb.store, source, wb.traces.feeds);
    wb.controls.set_text(ctl::opengl_urchin_max_amplitude_tb, number_text(largest, 6));
    // The maximum goes into both boxes: creation tests the first for a finished search and takes
    // its limit from the second, which can be edited without undoing the search.
    wb.controls.set_text(ctl::opengl_urchin_max_amplitude_set_tb, number_text(largest, 6));
    wb.vis.urchin_magnitude_searched = true;
    wb.controls.set_enabled(ctl::gsphere_create_urchin, true);
}

void urchin_limits1_Click(Workbench& wb) {
    const auto [a, b] = white_lines(wb);
    wb.controls.set_text(ctl::urchin1_start, std::to_string(a));
    wb.controls.set_text(ctl::urchin1_stop, std::to_string(b));
}

void urchin_limits2_Click(Workbench& wb) {
    const auto [a, b] = white_lines(wb);
    wb.controls.set_text(ctl::urchin2_start, std::to_string(a + 1));
    wb.controls.set_text(ctl::urchin2_stop, std::to_string(b + 1));
}

void gsphere_create_urchin_Click(Workbench& wb) {
    const ControlModel& c = wb.controls;
    // The negated comparison refuses NaN along with 0 and negatives. The box starts at 0, so this
    // also catches a search that was not run.
    if (!(parse_double_or(c.text(ctl::opengl_urchin_max_amplitude_tb), 0.0) > 0)) {
        say(wb, "Please search the dataset first (\"Search dataset\"): the largest magnitude is not above 0");
        return;
    }
    const std::vector<double>& magnitude = wb.traces.feeds.acc_magnitude;
    // There is one magnitude per sample, so a length other than the split's means the feed belongs
    // to different data.
    if (!data_loaded(wb) || static_cast<std::int64_t>(magnitude.size()) != wb.store.target_events) {
        say(wb, "Please search the dataset again (\"Search dataset\"): the loaded split has changed");
        return;
    }
    std::int64_t s1 = 0, e1 = 0, s2 = 0, e2 = 0;
    if (!urchin_range(wb, ctl::urchin1_start, ctl::urchin1_stop, "urchin 1", s1, e1) ||
        !urchin_range(wb, ctl::urchin2_start, ctl::urchin2_stop, "urchin 2", s2, e2))
        return;
    const double angle = wb.base.view.opengl_gs_angle_val;
    const std::vector<Vec3> facets = urchin_facets(angle);
    const ChannelStore& st = wb.store;
    const std::int64_t T = st.target_events;
    std::vector<Vec3> acc(static_cast<std::size_t>(T));
    for (std::int64_t i = 0; i < T; ++i)
        acc[static_cast<std::size_t>(i)] = {st.at(14, i) / 4096.0, st.at(15, i) / 4096.0, st.at(16, i) / 4096.0};
    UrchinInput in;
    in.acceleration = acc;
    in.magnitude = magnitude;
    // Both ends of each range are counted.
    in.range1 = {s1, e1 + 1};
    in.range2 = {s2, e2 + 1};
    // The slider counts tens: its top position, 20, asks for 200 bins.
    in.bins = c.value(ctl::opengl_gs_hist_bins) * 10;
    in.max_amplitude = parse_double_or(c.text(ctl::opengl_urchin_max_amplitude_set_tb), 0.0);
    in.cone_deg = wb.base.view.opengl_gs_angle2_val;
    // A negative index, with nothing selected, counts as the first entry, urchin 1 - urchin 2.
    in.first_minus_second = c.selected(ctl::urchins_select) <= 0;
    Urchins u = build_urchins(facets, in);
    // A failed build returns before the stored urchins, the facet count and the slider are
    // touched, so the earlier result stays.
    if (!u.ok) {
        say(wb, u.message + ": no urchin made");
        return;
    }
    // Taken before u is moved away. Facets are numbered from 0, so 500 of them give a slider of 0
    // to 499; the max keeps the range valid when there are none.
    const auto count = static_cast<int>(u.facets.size());
    wb.controls.set_text(ctl::opengl_facets, std::to_string(count));
    wb.controls.set_range(ctl::opengl_which_hist, 0, std::max(count - 1, 0));
    wb.controls.set_value(ctl::opengl_which_hist, 0);
    wb.vis.urchins = std::move(u);
    redraw(wb);
}

void apply_urchin2_offset_Click(Workbench& wb) {
    if (!data_loaded(wb)) return say(wb, "No data is loaded: nothing is turned");
    std::int64_t start = 0, stop = 0;
    if (!whole_number(wb.controls.text(ctl::urchin2_start), start) || !whole_number(wb.controls.text(ctl::urchin2_stop), stop)) {
        say(wb, "The urchin 2 range needs a whole sample number in its start and stop boxes: nothing is turned");
        return;
    }
    constexpr ControlId boxes[3] = {ctl::urchin2_offset_x_tb, ctl::urchin2_offset_y_tb, ctl::urchin2_offset_z_tb};
    double deg[3]{};
    // All three angles are checked before any sample is written, so a bad box leaves the data
    // untouched.
    for (std::size_t k = 0; k < 3; ++k) {
        deg[k] = parse_double_or(wb.controls.text(boxes[k]), std::nan(""));
        if (!std::isfinite(deg[k])) {
            say(wb, "The urchin 2 angles must be numbers of degrees: nothing is turned");
            return;
        }
    }
    ChannelStore& st = wb.store;
    const std::int64_t T = st.target_events;
    // Limits outside the split are clipped, and stop itself is not turned: in a split of 1000, -50
    // to 200 turns samples 0 to 199. A reversed range ends up with a >= b and is refused.
    const std::int64_t a = std::clamp<std::int64_t>(start, 0, T), b = std::clamp<std::int64_t>(stop, 0, T);
    if (a >= b) {
        say(wb, "The urchin 2 range holds no sample of the loaded split: nothing is turned");
        return;
    }
    const RangeRotationAngles angles{deg[0], deg[1], deg[2]};
    // The turned values go to channels 0 to 2 while the loop reads channels 49 to 51, so it never
    // turns its own output, and a later press overwrites the earlier turn instead of adding to it.
    std::int32_t* out[3] = {st.channel(0), st.channel(1), st.channel(2)};
    for (std::int64_t i = a; i < b; ++i) {
        const std::array<double, 3> v{st.at(49, i) / 4096.0, st.at(50, i) / 4096.0, st.at(51, i) / 4096.0};
        const std::array<double, 3> t = turn_zyx(v, angles);
        // The cast cuts towards zero: 0.3 * 4096 = 1228.8 is stored as 1228.
        for (std::size_t k = 0; k < 3; ++k) out[k][i] = static_cast<std::int32_t>(t[k] * 4096.0);
    }
    for (ControlId box : boxes) wb.controls.set_text(box, "0");
    // Has to follow the loop, so that it works from the turned values.
    recalc_vedba(wb);
    redraw(wb);
}

void urchin_export_Click(Workbench& wb) {
    const Urchins& u = wb.vis.urchins;
    if (!u.ok) return say(wb, "Please create the urchins first (\"Create urchin\"): nothing exported");
    ControlModel& c = wb.controls;
    std::int64_t s1 = 0, e1 = 0, s2 = 0, e2 = 0;
    if (!whole_number(c.text(ctl::urchin1_start), s1) || !whole_number(c.text(ctl::urchin1_stop), e1) ||
        !whole_number(c.text(ctl::urchin2_start), s2) || !whole_number(c.text(ctl::urchin2_stop), e2))
        return say(wb, "The urchin ranges need whole sample numbers in their start and stop boxes: nothing exported");
    const std::string name = c.text(ctl::split_filename) + "_urchin_" + c.text(ctl::split_counter) + ".csv";
    const std::string path = join_in_folder(c.text(ctl::textBox3), name);
    if (!confirm_overwrite(wb, path, name)) return;
    std::string error;
    if (!write_file_replacing(path, urchin_file_text(u, s1, e1, s2, e2), error)) return say(wb, error);
    // Reached only after a successful write; a declined overwrite or a failed write leaves the
    // counter alone.
    raise_export_counter(wb);
}

namespace {

void on_click(ControlTable& t, ControlDef d, Handler h) { t.add(std::move(d)).on_click = std::move(h); }

ControlDef& existing(ControlTable& t, ControlId id) {
    // The control must already be in the table when the pages are added. A missing one throws
    // here, with its name, instead of a null pointer being dereferenced when its page and caption
    // are set.
    ControlDef* d = t.find(id);
    if (d == nullptr) throw std::logic_error("undeclared control: " + std::string(id.name()));
    return *d;
}

// An angle slider in quarter degrees.
void angle_slider(ControlTable& t, ControlId id, const char* caption, const char* page, double degrees, double ViewStart::*field) {
    // Positions are quarters: 11.5 degrees starts at 46, and the top, 720, is 180 degrees. The
    // field is written only when the slider changes, so degrees has to agree with the value the
    // field starts with.
    ControlDef& d = t.add(slider(id, caption, page, 0, 720, static_cast<int>(std::lround(degrees * 4)), true));
    d.on_change = [id, field](Workbench& wb) { wb.base.view.*field = wb.controls.value(id) * 0.25; };
}

}  // namespace

void add_view_pages_controls(ControlTable& t) {
    const char* page = "Unused";
    // Urchins.
    on_click(t, button(ctl::gsphere_go, "Search dataset", page), gsphere_go_Click);
    ControlDef& create = t.add(button(ctl::gsphere_create_urchin, "Create urchin", page));
    create.on_click = gsphere_create_urchin_Click;
    // Stays off until a search has run; gsphere_go_Click turns it on.
    create.initial.enabled = false;
    on_click(t, button(ctl::urchin_limits1, "Urchin 1 from white lines", page), urchin_limits1_Click);
    on_click(t, button(ctl::urchin_limits2, "Urchin 2 from white lines", page), urchin_limits2_Click);
    t.add(text_box(ctl::urchin1_start, "Urchin 1 start", page, "10000"));
    t.add(text_box(ctl::urchin1_stop, "Urchin 1 stop", page, "0"));
    t.add(text_box(ctl::urchin2_start, "Urchin 2 start", page, "0"));
    t.add(text_box(ctl::urchin2_stop, "Urchin 2 stop", page, "0"));
    t.add(text_box(ctl::opengl_urchin_max_amplitude_tb, "Largest magnitude", page, "0"));
    t.add(text_box(ctl::opengl_urchin_max_amplitude_set_tb, "Magnitude limit", page, "0"));
    t.add(text_box(ctl::opengl_facets, "Facets", page, "0"));
    // Has a single position until creation sets its range from the facet count.
    t.add(slider(ctl::opengl_which_hist, "Facet", page, 0, 0, 0, true));
    t.add(slider(ctl::opengl_gs_hist_bins, "Bins (x10)", page, 0, 20, 20, true));
    angle_slider(t, ctl::opengl_gs_angle, "Acceptance angle (quarter degrees)", page, 11.5, &ViewStart::opengl_gs_angle_val);
    angle_slider(t, ctl::opengl_gs_angle2, "Cone angle (quarter degrees)", page, 7.25, &ViewStart::opengl_gs_angle2_val);
    ControlDef& order = existing(t, ctl::urchins_select);
    order.page = page;
    order.caption = "Difference";
    // The order matters, because creation reads the index: 0 means urchin 1 minus urchin 2.
    order.initial.items = {"Urchin 1 - urchin 2", "Urchin 2 - urchin 1"};
    order.initial.visible = true;
    ControlDef& source = existing(t, ctl::opengl_gsphere_source);
    source.page = page;
    source.caption = "Magnitude";
    // The position of an entry is the source index handed to calculate_acc_magnitude; a sixth
    // entry would also need the clamp in gsphere_go_Click widened.
    source.initial.items = {"|Acceleration|", "VeDBA", "ODBA", "VeSBA", "VeSBA+"};
    source.initial.visible = true;
    for (ControlId box : {ctl::urchin2_offset_x_tb, ctl::urchin2_offset_y_tb, ctl::urchin2_offset_z_tb})
        t.add(text_box(box, "Urchin 2 turn (degrees)", page, "0"));
    on_click(t, button(ctl::apply_urchin2_offset, "Apply", page), apply_urchin2_offset_Click);
    on_click(t, button(ctl::urchin_export, "Export urchins 1, 2, and diff", page), urchin_export_Click);

    // The 3D histogram page: its automatic ranges copied into its own ranges, and its lock.
    constexpr ControlId automatic[6] = {ctl::opengl_box4_3d_histplot_x_AR_start, ctl::opengl_box4_3d_histplot_x_AR_stop,
                                        ctl::opengl_box4_3d_histplot_y_AR_start, ctl::opengl_box4_3d_histplot_y_AR_stop,
                                        ctl::opengl_box4_3d_histplot_z_AR_start, ctl::opengl_box4_3d_histplot_z_AR_stop};
    // Must keep the order of the automatic ids, since the boxes are paired by position, both in
    // the captions and in the copy handler.
    constexpr ControlId user[6] = {ctl::opengl_box4_3d_histplot_x_start, ctl::opengl_box4_3d_histplot_x_stop,
                                   ctl::opengl_box4_3d_histplot_y_start, ctl::opengl_box4_3d_histplot_y_stop,
                                   ctl::opengl_box4_3d_histplot_z_start, ctl::opengl_box4_3d_histplot_z_stop};
    const char* limit_captions[6] = {"x from", "x to", "y from", "y to", "z from", "z to"};
    for (std::size_t k = 0; k < 6; ++k) {
        t.add(text_box(automatic[k], std::string("3D histogram automatic ") + limit_captions[k], page, "0"));
        t.add(text_box(user[k], std::string("3D histogram ") + limit_captions[k], page, "0"));
    }
    t.add(check_box(ctl::opengl_3dhist_lock_range_cb, "Lock to ranges", page, false));
    // Both arrays are captured by value because the handler runs after this function has returned.
    on_click(t, button(ctl::opengl_3dhist_copy_limits_button, "Copy", page), [automatic, user](Workbench& wb) {
        for (std::size_t k = 0; k < 6; ++k) wb.controls.set_text(user[k], wb.controls.text(automatic[k]));
        ++wb.requests.redraw_screen;
    });
    on_click(t, button(ctl::opengl_3dhist_set_limits_button, "Set", page), [](Workbench& wb) {
        // Only the lock is ticked here; the range boxes keep their text.
        wb.controls.set_checked(ctl::opengl_3dhist_lock_range_cb, true);
        ++wb.requests.redraw_screen;
        wb.loop.values_slider_movement_only = true;
    });

    add_sky_sphere_controls(t);
}

}  // namespace vekt
