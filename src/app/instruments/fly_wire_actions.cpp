// The fly-wire page as the window runs it. Offsets are typed in g (-0.25 .. 0.25) and kept as
// slider positions, 25 = none, one step 0.01 g; the channels hold counts of g x 4096.
#include "app/instruments/fly_wire_actions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "app/common/control_areas.h"
#include "app/common/trace.h"
#include "app/common/workbench.h"
#include "app/instruments/instruments_state.h"
#include "channels/fly_wire.h"
#include "controls/control_access.h"
#include "controls/control_names.h"
#include "controls/number_text.h"

namespace vekt {

namespace {

// Two separate adjustments share this page. The g offsets go from boxes to slider positions to
// counts, are kept per sensor in the base state, and are applied to the channels, which are then
// smoothed. The view offsets and scales belong to the second file layout and act on lists of means
// kept in the instruments state, one set for the marked events in the window and one for saving.
// After a load, fly_wire_after_load applies the kept offsets again and builds those lists.
constexpr const char* kPage = "Flywire Acc offsets";
// These arrays are indexed by axis in the order X, Y, Z, and the view tables below by sensor and
// then axis. The loops rely on that order when they form captions and storage positions.
constexpr ControlId kBoxes[3] = {ctl::fly_accel_offset_x, ctl::fly_accel_offset_y, ctl::fly_accel_offset_z};
constexpr ControlId kSliders[3] = {ctl::fly_accx_offset_slider, ctl::fly_accy_offset_slider, ctl::fly_accz_offset_slider};
constexpr ControlId kViewOffsets[2][3] = {
    {ctl::flywire1_x_offset_tb, ctl::flywire1_y_offset_tb, ctl::flywire1_z_offset_tb},
    {ctl::flywire2_x_offset_tb, ctl::flywire2_y_offset_tb, ctl::flywire2_z_offset_tb}};
constexpr ControlId kViewScales[2][3] = {
    {ctl::flywire1_x_scale_tb, ctl::flywire1_y_scale_tb, ctl::flywire1_z_scale_tb},
    {ctl::flywire2_x_scale_tb, ctl::flywire2_y_scale_tb, ctl::flywire2_z_scale_tb}};
constexpr int kMarkedEvents = 87;

bool fly_wire_file_loaded(Workbench& wb) {
    if (wb.loop.phase == LoopPhase::Running && wb.store.target_events > 0 && !wb.store.graph_data.empty() &&
        wb.input.flags.fly_wire_loaded)
        return true;
    wb.prompts().message("Please load a fly-wire data file first.");
    return false;
}

FlyWireListsState& lists(Workbench& wb) { return instruments(wb).fly_wire; }

// The smoothed data derives from the fly-wire channels, so callers run this after the offsets are
// applied. The setting is shared with the VeDBA slider and held to 2 .. 450.
void smooth_fly_channels(Workbench& wb) {
    calc_smooth_fly(wb.store, wb.store.target_events, std::clamp(wb.controls.value(ctl::vedba_slider), 2, 450));
}

// A slider moved by the user: its box shows its offset in g, then the three boxes are applied.
void slider_moved(Workbench& wb, int axis) {
    // Position 30 writes 0.05 g into the box, and go_fly_accel_offset_set turns that text back
    // into a position. The box is therefore written first. With no fly-wire file loaded the box
    // still changes, but nothing is applied.
    const int v = std::clamp(wb.controls.value(kSliders[axis]), 0, 50);
    wb.controls.set_text(kBoxes[axis], exact_text((v - 25) / 100.0));
    go_fly_accel_offset_set(wb);
}

void fly_offsets_reset_Click(Workbench& wb) {
    trace(wb, "fly_offsets_reset_Click");
    if (!fly_wire_file_loaded(wb)) return;
    // Only the sensor chosen in the selector is reset, because the call below applies the three
    // boxes to that sensor alone.
    for (ControlId box : kBoxes) wb.controls.set_text(box, "0");
    go_fly_accel_offset_set(wb);
}

}  // namespace

// The boxes are the source: each g value is rounded to a slider position, and the counts come from
// that position, not from the typed number. So 0.25 g becomes position 50 and 1024 counts. All
// three axes are applied together, and the result is false only when no fly-wire file is loaded.
bool go_fly_accel_offset_set(Workbench& wb) {
    trace(wb, "go_fly_accel_offset_set");
    if (!fly_wire_file_loaded(wb)) return false;
    ControlModel& c = wb.controls;
    double g[3];
    // A box without a number is an offset of 0, as an empty box is.
    for (int a = 0; a < 3; ++a) g[a] = control_finite_or(c, kBoxes[a], 0.0);
    const int sensor = std::clamp(c.selected(ctl::fly_accel_offset_select), 0, 1);
    FlyWireStart& fw = wb.base.fly_wire;
    int sliders[3];
    for (int a = 0; a < 3; ++a) {
        sliders[a] = fly_offset_slider(g[a]);
        c.set_value(kSliders[a], sliders[a]);
        fw.sliders[sensor][a] = sliders[a];
        // The counts lie flat, three for each sensor: Y of the second sensor is entry 3 x 1 + 1 =
        // 4. restore_fly_wire_offsets reads its list in the same layout.
        fw.tdo_fly[static_cast<std::size_t>(3 * sensor + a)] = fly_offset_counts(sliders[a]);
    }
    // These three have no sensor index, so they hold the positions of whichever sensor was applied
    // last.
    wb.base.derived.fly_accx_offset_slider_val = sliders[0];
    wb.base.derived.fly_accy_offset_slider_val = sliders[1];
    wb.base.derived.fly_accz_offset_slider_val = sliders[2];
    // The channels are shifted before they are smoothed; the other way round, the smoothed data
    // would still show the previous offsets.
    apply_fly_offsets(wb.store, wb.store.target_events, sensor, sliders);
    smooth_fly_channels(wb);
    wb.loop.reset_graphics = true;
    return true;
}

void fly_wire_after_load(Workbench& wb) {
    // This runs as part of loading and not from a click, so it returns without a message when
    // there is no data.
    if (wb.store.target_events <= 0 || wb.store.graph_data.empty()) return;
    if (wb.input.flags.fly_wire_loaded) {
        // The decoder wrote the calibrated channels as raw readings: the offsets set for this
        // file hold on every split.
        const FlyWireStart& fw = wb.base.fly_wire;
        for (int sensor = 0; sensor < 2; ++sensor) {
            // Position 25 means no offset, and freshly decoded channels already hold that state,
            // so a sensor with all three at 25 is left alone.
            const bool any =
                std::any_of(std::begin(fw.sliders[sensor]), std::end(fw.sliders[sensor]), [](int s) { return s != 25; });
            if (any) apply_fly_offsets(wb.store, wb.store.target_events, sensor, fw.sliders[sensor]);
        }
        smooth_fly_channels(wb);
    }
    if (wb.input.flags.new_flywire_2) {
        for (int s = 0; s < 2; ++s)
            for (int a = 0; a < 3; ++a) {
                // These fields and their Set button start hidden and appear once a file of the
                // second layout is loaded. The lists are then built from the values the boxes
                // hold.
                wb.controls.set_visible(kViewOffsets[s][a], true);
                wb.controls.set_visible(kViewScales[s][a], true);
            }
        wb.controls.set_visible(ctl::flywire_acc_offsets_set, true);
        smooth_flywire(wb);
    }
}

void smooth_flywire(Workbench& wb) {
    trace(wb, "smooth_flywire");
    FlyWireListsState& l = lists(wb);
    l.flywire1_copy = fly_wire_means20(wb.decode.flywire1);
    l.flywire2_copy = fly_wire_means20(wb.decode.flywire2);
    l.flywire1_copy_filtered.clear();
    l.flywire2_copy_filtered.clear();
    // Three floats make one event, and only events complete in both lists count: sizes 3000 and
    // 2997 give 1000 and 999, so n is 999.
    const std::int64_t n = static_cast<std::int64_t>(std::min(l.flywire1_copy.size(), l.flywire2_copy.size()) / 3);
    const std::int64_t from = std::max<std::int64_t>(0, wb.traces.window.Left_extreme_value);
    // The end is exclusive and is the smallest of the window's edge, the common event count and
    // the split's length, so both the lists and the store can be indexed by i. An empty range
    // leaves the filtered lists empty.
    const std::int64_t to = std::min<std::int64_t>({wb.traces.window.Right_extreme_value, n, wb.store.target_events});
    for (std::int64_t i = from; i < to; ++i) {
        // Only events whose mark is above 0 are kept. The one test decides for both sensors, so
        // entry k of either filtered list comes from the same event.
        if (wb.store.at(kMarkedEvents, i) <= 0) continue;
        for (int a = 0; a < 3; ++a) {
            l.flywire1_copy_filtered.push_back(l.flywire1_copy[static_cast<std::size_t>(3 * i + a)]);
            l.flywire2_copy_filtered.push_back(l.flywire2_copy[static_cast<std::size_t>(3 * i + a)]);
        }
    }
    // The save lists cover the whole split; their first filling is the plain means.
    l.flywire1_copy_save = l.flywire1_copy;
    l.flywire2_copy_save = l.flywire2_copy;
    // When a scale is not a number, the call returns before it touches a list. The filtered lists
    // then serve unadjusted, and the save lists keep the plain means set just above.
    if (!flywire_acc_offsets_set_actual(wb)) {
        l.flywire1_copy_filtered_adjusted = l.flywire1_copy_filtered;
        l.flywire2_copy_filtered_adjusted = l.flywire2_copy_filtered;
    }
}

bool flywire_acc_offsets_set_actual(Workbench& wb) {
    trace(wb, "flywire_acc_offsets_set_actual");
    // All twelve boxes are read before any list changes, so a missing scale cannot leave one
    // sensor adjusted and the other not.
    FlyWireAxisAdjust adj[2];
    for (int s = 0; s < 2; ++s)
        for (int a = 0; a < 3; ++a) {
            // An offset without a number is 0; a scale without one would zero the lists that are
            // saved, so it is asked for instead.
            double scale = 0;
            if (!control_number(wb.controls, kViewScales[s][a], scale)) {
                wb.prompts().message("Fly-wire " + std::to_string(s + 1) + " " + std::string(1, static_cast<char>('X' + a)) +
                                     ": the scale must be a number.");
                return false;
            }
            adj[s].offset[a] = control_finite_or(wb.controls, kViewOffsets[s][a], 0.0);
            adj[s].scale[a] = scale;
        }
    FlyWireListsState& l = lists(wb);
    // Each result is computed from the unadjusted means, so pressing Set twice does not add the
    // offset twice. The save lists are replaced as well, which discards a turn made earlier by
    // turn_fly_wire_saved_points.
    l.flywire1_copy_filtered_adjusted = fly_wire_adjusted(l.flywire1_copy_filtered, adj[0]);
    l.flywire2_copy_filtered_adjusted = fly_wire_adjusted(l.flywire2_copy_filtered, adj[1]);
    l.flywire1_copy_save = fly_wire_adjusted(l.flywire1_copy, adj[0]);
    l.flywire2_copy_save = fly_wire_adjusted(l.flywire2_copy, adj[1]);
    wb.loop.reset_graphics = true;
    return true;
}

// Turns the first sensor's save list in place, so repeated calls add up. The matrix is stored by
// columns, and its translation entries 12 .. 14 are not used. With m[1] = 1, m[4] = -1, m[10] = 1
// and the rest 0, the point (1, 0, 0) becomes (0, 1, 0).
void turn_fly_wire_saved_points(Workbench& wb, const std::array<float, 16>& m) {
    trace(wb, "turn_fly_wire_saved_points");
    std::vector<float>& p = lists(wb).flywire1_copy_save;
    for (std::size_t i = 0; i + 2 < p.size(); i += 3) {
        // All three coordinates are copied first, because each output needs the old values of all
        // of them.
        const double x = p[i], y = p[i + 1], z = p[i + 2];
        p[i] = static_cast<float>(m[0] * x + m[4] * y + m[8] * z);
        p[i + 1] = static_cast<float>(m[1] * x + m[5] * y + m[9] * z);
        p[i + 2] = static_cast<float>(m[2] * x + m[6] * y + m[10] * z);
    }
    wb.loop.reset_graphics = true;
}

// Takes six counts, X, Y, Z of the first sensor and then of the second; 1024 becomes 0.25 g.
// Afterwards the selector, boxes and sliders show the second sensor, since it is handled last.
void restore_fly_wire_offsets(Workbench& wb, const std::array<std::int32_t, 6>& counts) {
    trace(wb, "restore_fly_wire_offsets");
    const bool apply = wb.input.flags.fly_wire_loaded && wb.loop.phase == LoopPhase::Running && wb.store.target_events > 0;
    for (int sensor = 0; sensor < 2; ++sensor) {
        // The file keeps counts; the boxes take g, which the slider rule rounds back to the step.
        for (int a = 0; a < 3; ++a)
            wb.controls.set_text(kBoxes[a], exact_text(counts[static_cast<std::size_t>(3 * sensor + a)] / 4096.0));
        // The selection has to change before the offsets are applied, because
        // go_fly_accel_offset_set reads the sensor from this control.
        wb.controls.set_selected(ctl::fly_accel_offset_select, sensor);
        if (apply) {
            go_fly_accel_offset_set(wb);
        } else {
            // With no running fly-wire data only the positions and counts are stored, without a
            // message; fly_wire_after_load applies them once a file is there.
            for (int a = 0; a < 3; ++a) {
                const int s = fly_offset_slider(counts[static_cast<std::size_t>(3 * sensor + a)] / 4096.0);
                wb.controls.set_value(kSliders[a], s);
                wb.base.fly_wire.sliders[sensor][a] = s;
                wb.base.fly_wire.tdo_fly[static_cast<std::size_t>(3 * sensor + a)] = fly_offset_counts(s);
            }
        }
    }
}

void add_fly_wire_controls(ControlTable& t) {
    if (ControlDef* d = t.find(ctl::fly_accel_offset_select)) {
        d->page = kPage;
        d->caption = "Sensor";
        d->initial.visible = true;
        d->initial.items = {"Fly-wire 1", "Fly-wire 2"};
        d->initial.value = 0;
    }
    const char* axes[3] = {"X offset (g)", "Y offset (g)", "Z offset (g)"};
    for (int a = 0; a < 3; ++a) t.add(text_box(kBoxes[a], axes[a], kPage, "0"));
    for (int a = 0; a < 3; ++a) {
        if (ControlDef* d = t.find(kSliders[a])) {
            d->page = kPage;
            d->caption = std::string(1, static_cast<char>('X' + a));
            d->initial.visible = true;
            // The axis is captured by value, since the handler is called long after the loop has
            // ended.
            d->on_change = [a](Workbench& wb) { slider_moved(wb, a); };
        }
    }
    t.add(button(ctl::fly_accel_offset_set, "Set", kPage)).on_click = [](Workbench& wb) { go_fly_accel_offset_set(wb); };
    t.add(button(ctl::fly_offsets_reset, "Reset", kPage)).on_click = fly_offsets_reset_Click;
    for (int s = 0; s < 2; ++s)
        for (int a = 0; a < 3; ++a)
            t.add(text_box(kViewOffsets[s][a],
                           "Fly-wire " + std::to_string(s + 1) + " " + std::string(1, static_cast<char>('X' + a)) + " offset",
                           kPage, "0.0", false));
    for (int s = 0; s < 2; ++s)
        for (int a = 0; a < 3; ++a)
            t.add(text_box(kViewScales[s][a],
                           "Fly-wire " + std::to_string(s + 1) + " " + std::string(1, static_cast<char>('X' + a)) + " scale",
                           kPage, "1.0", false));
    // smooth_flywire calls flywire_acc_offsets_set_actual directly; the button checks first that a
    // second-layout file is loaded and its means are built, as the adjustment starts from them.
    t.add(button(ctl::flywire_acc_offsets_set, "Set", kPage, false)).on_click = [](Workbench& wb) {
        if (!wb.input.flags.new_flywire_2 || lists(wb).flywire1_copy.empty()) {
            wb.prompts().message("Please load a second-layout fly-wire data file first.");
            return;
        }
        flywire_acc_offsets_set_actual(wb);
    };
}

}  // namespace vekt
