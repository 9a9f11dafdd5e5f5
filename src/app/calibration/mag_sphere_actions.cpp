/*
 * Turns button presses of the magnetometer sphere tools into fits, reference spheres, captured
 * points and correction lists. A handler typically checks that magnetometer data is loaded, picks
 * a sample range, builds a point cloud and leaves the result in wb.vis.mag_tools for the scenes to
 * draw. Corrections to the channels go through wb.magcal or the whole-file lists and take effect
 * when the split is read again, so those handlers store their state first and then request a
 * reload. Locating the ellipsoid has to succeed before its correction can be applied. Channels and
 * offsets are in counts, points and whole-file corrections in units of 4096 counts.
 */
#include "app/calibration/mag_sphere_actions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/calibration/mag_calibration_actions.h"
#include "app/calibration/tdo_actions.h"
#include "app/channels/channel_settings.h"
#include "app/channels/derived_channels.h"
#include "app/common/workbench.h"
#include "app/kinds/mag_scene_actions.h"
#include "app/common/view_requests.h"
#include "controls/control_names.h"
#include "controls/control_table.h"
#include "controls/number_text.h"
#include "vis/mag_ellipsoid.h"
#include "vis/vis_state.h"

namespace vekt {

namespace {

void say(Workbench& wb, const std::string& text) { wb.prompts().message(text); }


// The whole-file correction (units) the load pipeline adds at whole-file sample j: none before the
// first entry, linear between entries, the last entry's from it on.
Vec3 whole_file_correction_at(const std::vector<MagCorrectionEntry>& e, std::int64_t j) {
    // Samples before the first entry get no correction at all, which is why
    // keep_whole_file_offsets adds an entry at sample 0.
    if (e.empty() || j < e.front().sample) return {0, 0, 0};
    for (std::size_t k = 0; k + 1 < e.size(); ++k) {
        const MagCorrectionEntry& a = e[k];
        const MagCorrectionEntry& b = e[k + 1];
        // Each pair covers a.sample up to but not including b.sample. Pairs with equal or falling
        // samples are skipped, which also keeps the division below from dividing by zero.
        if (b.sample <= a.sample || j < a.sample || j >= b.sample) continue;
        // With entries at sample 1000 (x 0.1) and 3000 (x 0.3), j = 1500 gives t = 0.25 and x =
        // 0.15.
        const double t = static_cast<double>(j - a.sample) / static_cast<double>(b.sample - a.sample);
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    const MagCorrectionEntry& last = e.back();
    // A single entry skips the loop and is handled here. The zero result covers a sample that no
    // pair matched although it lies before the last entry, which takes a list out of order.
    return j >= last.sample ? Vec3{last.x, last.y, last.z} : Vec3{0, 0, 0};
}

std::array<double, 3> offsets_in_force(const Workbench& wb) {
    const DerivedState& d = wb.derived;
    // In counts; callers that work in units divide by 4096.
    return {d.magxoff, d.magyoff, d.magzoff};
}

// The white lines as split samples, lower first.
std::pair<std::int64_t, std::int64_t> white_lines(const Workbench& wb) {
    const TraceWindow& w = wb.traces.window;
    // The sliders count from the left edge of the window, so that edge is added. With the edge at
    // 5000 and sliders at 300 and 120 the result is (5120, 5300), whichever line was dragged past
    // the other.
    const std::int64_t a = w.Left_extreme_value + w.values_slider_value, b = w.Left_extreme_value + w.values2_slider_value;
    return {std::min(a, b), std::max(a, b)};
}

// The calibration range of the chosen method as split ranges [from, to), or empty with its message.
std::vector<std::pair<std::int64_t, std::int64_t>> calibration_ranges(Workbench& wb) {
    std::vector<std::pair<std::int64_t, std::int64_t>> out;
    if (wb.controls.selected(ctl::opengl_mag_find_method_combo) == 1) {
        // Bookmarks are kept in whole-file samples, so the split's first sample is subtracted, and
        // a bookmark reaching over either end of the split is left out. With base 100000 and T
        // 50000, a bookmark from 120000 to 120999 becomes [20000, 21000); the added 1 keeps its
        // last sample in the half-open range.
        const std::int64_t base = split_first_sample(wb.split), T = wb.store.target_events;
        for (const Bookmark& b : wb.bookmarks.table)
            if (b.mag_correction && b.start >= base && b.start < base + T && b.stop > base && b.stop < base + T)
                out.emplace_back(b.start - base, b.stop - base + 1);
        if (out.empty())
            say(wb, "Please Select at least one boookmark woithin this split with which to use for the offset correction by "
                    "using Left-Alt + Right mouse-click");
        return out;
    }
    const auto [a, b] = white_lines(wb);
    // Lines on the same sample would give an empty half-open range, so the user is asked to set
    // them instead.
    if (a == b) {
        say(wb, "Please set the white lines to the two extremes to define correction range and try again...");
        return out;
    }
    out.emplace_back(a, b);
    return out;
}

MagChannels channels(const Workbench& wb, int first) {
    const ChannelStore& s = wb.store;
    // A missing store or a negative event count becomes 0, and the early return then avoids asking
    // for channels that do not exist. Otherwise three consecutive channels starting at first are
    // taken as x, y and z.
    const auto n = static_cast<std::size_t>(std::max<std::int64_t>(s.graph_data.empty() ? 0 : s.target_events, 0));
    if (n == 0) return {};
    return {{s.channel(first), n}, {s.channel(first + 1), n}, {s.channel(first + 2), n}, offsets_in_force(wb)};
}

// Shows the message itself when it returns false, so callers just return; what completes the
// sentence with the consequence for that button.
bool magnetometer_present(Workbench& wb, const char* what) {
    if (wb.input.heading_or_magnetometry_present && wb.store.target_events > 0 && !wb.store.graph_data.empty()) return true;
    say(wb, std::string("The loaded file holds no magnetometer channels: ") + what);
    return false;
}

// The slots of the magnetometer sphere are built again (their points follow new offsets).
void rebuild_mag_slots(Workbench& wb) {
    request_view(wb, ViewRequest::RebuildMagnetometerSlots);
    refresh_mag_scenes(wb);
}

void reload_split(Workbench& wb) {
    // Only places requests: the split is not yet read when this returns, so any state the load
    // should use must be set beforehand. Split numbers start at 1, hence the lower bound.
    wb.requests.selecting_data_split_value = std::max(1, wb.split.split_loaded_tb_value);
    wb.requests.load_new_data = true;
    ++wb.requests.redraw_screen;
}

}  // namespace

void opengl_mag_find_r_button_actual(Workbench& wb) {
    if (!magnetometer_present(wb, "no ellipsoid to locate")) return;
    const auto ranges = calibration_ranges(wb);
    if (ranges.empty()) return;
    std::string missing;
    // Taken before the new offsets are set further down. The cloud is relative to these old
    // values, and the conversion back to counts needs the same ones.
    const std::array<double, 3> off = offsets_in_force(wb);
    // The decoded magnetometer (before any ellipsoid correction), offsets removed, in units.
    const MagPointCloud cloud = mag_point_cloud(channels(wb, 134), ranges, missing);
    MagSphereTools& t = wb.vis.mag_tools;
    const MagEllipsoidFit fit = cloud.points.empty() ? MagEllipsoidFit{} : fit_mag_ellipsoid(cloud.points);
    // An empty cloud also arrives here, through the default fit, and is reported with the reason
    // from mag_point_cloud. Clearing the old fit makes "Apply ellipsoid correction" refuse until a
    // new one succeeds; the correction in wb.magcal is left as it was.
    if (!fit.ok) {
        say(wb, cloud.points.empty() ? missing : fit.message);
        t.fit = MagEllipsoidFit{};
        t.corrected.clear();
        refresh_mag_scenes(wb);
        return;
    }
    t.fit = fit;
    t.fit_offsets = off;
    t.corrected = corrected_cloud(fit, cloud.points);
    // The same correction in counts, for the channels.
    std::array<double, 3> centre{}, radii{};
    for (std::size_t a = 0; a < 3; ++a) {
        // The fitted centre is what remains after the old offsets, so they are added back to place
        // it among the decoded values. A centre of 0.05 with an old offset of 120 gives 204.8 +
        // 120 = 324.8 counts. Radii are lengths and need only the scale.
        centre[a] = fit.correction.centre[a] * 4096.0 + off[a];
        radii[a] = fit.correction.radii[a] * 4096.0;
    }
    wb.magcal.ellipsoid = ellipsoid_from_parameters(centre, radii, fit.correction.axes);
    show_ellipsoid_values(wb);
    // The ellipsoid's centre is the hard-iron offset.
    constexpr ControlId boxes[3] = {ctl::geomag_offset_x_tb, ctl::geomag_offset_y_tb, ctl::geomag_offset_z_tb};
    // The boxes take whole counts cut towards zero, so 324.8 shows as 324 and -324.8 as -324,
    // while the stored ellipsoid keeps the fraction.
    for (std::size_t a = 0; a < 3; ++a)
        wb.controls.set_text(boxes[a], std::to_string(static_cast<std::int64_t>(std::trunc(centre[a]))));
    // The order matters: the boxes are filled first, then the offsets are redone, then the heading
    // that depends on them, and the sphere slots last, since their points follow the offsets.
    do_geomag_offsets(wb);
    calculate_magnetic_heading(wb);
    rebuild_mag_slots(wb);
}

void opengl_mag_rotate_ellipse_button_actual(Workbench& wb) {
    // Both are needed: "Undo / reset" forgets the fit but leaves wb.magcal.ellipsoid in place, so
    // the second test alone would let a forgotten ellipsoid be applied.
    if (!wb.vis.mag_tools.fit.ok || !wb.magcal.ellipsoid.valid) {
        say(wb, "Please locate the ellipsoid first (\"Correct offset and locate ellipsoid end\")");
        return;
    }
    // Set before the reload request, because the correction is a step that runs after a split is
    // loaded.
    wb.magcal.ellipsoid_correction_required = true;
    reload_split(wb);
    say(wb, "Magnetic correction complete");
}

void opengl_mag_ellipse_correction_undo_button_Click(Workbench& wb) {
    // Switches the correction off without erasing its parameters. The hard-iron offsets that
    // locating the ellipsoid set are not touched here.
    wb.magcal.ellipsoid_correction_required = false;
    MagSphereTools& t = wb.vis.mag_tools;
    t.fit = MagEllipsoidFit{};
    t.corrected.clear();
    reload_split(wb);
    refresh_mag_scenes(wb);
}

void opengl_mag_sphere_radius_set_button_Click(Workbench& wb) {
    MagSphereTools& t = wb.vis.mag_tools;
    t.reference_radius = reference_sphere_radius(wb.controls.text(ctl::opengl_mag_sphere_value));
    // The box is rewritten with the radius really in use, which may differ from the typed text.
    wb.controls.set_text(ctl::opengl_mag_sphere_value, number_text(t.reference_radius, 6));
    t.reference_on = true;
    refresh_mag_scenes(wb);
}

void opengl_def_mag_sphere_Click(Workbench& wb) {
    if (!magnetometer_present(wb, "no sphere radius to compute")) return;
    const auto [a, b] = white_lines(wb);
    // The added 1 takes in the sample under the upper line. Unlike the calibration range, lines on
    // the same sample are accepted here and give a range of one sample.
    const std::vector<std::pair<std::int64_t, std::int64_t>> range{{a, b + 1}};
    std::string missing;
    // Reads channels 3 to 5, where the ellipsoid fit reads the decoded 134 to 136.
    const MagPointCloud cloud = mag_point_cloud(channels(wb, 3), range, missing);
    if (cloud.points.empty()) return say(wb, missing);
    MagSphereTools& t = wb.vis.mag_tools;
    t.reference_radius = mean_point_length(cloud.points);
    wb.controls.set_text(ctl::opengl_mag_sphere_value, number_text(t.reference_radius, 6));
    t.reference_on = true;
    refresh_mag_scenes(wb);
}

void which_3d_mag_synth_go(Workbench& wb) {
    MagSphereTools& t = wb.vis.mag_tools;
    // Needs no loaded file, so there is no magnetometer check; the scale comes from the view
    // settings.
    t.synth = synthetic_sphere(wb.base.view.which_3d_mag_synth_scale, {0, 0, 0});
    t.synth_on = true;
    refresh_mag_scenes(wb);
}

void nop_capture_Click(Workbench& wb) {
    if (!magnetometer_present(wb, "nothing captured")) return;
    const auto [a, b] = white_lines(wb);
    // The normalised magnetometer (unit vectors) of the white-line range, both ends included.
    const ChannelStore& s = wb.store;
    std::vector<Vec3> pts;
    // The range is clipped to the split: lines at -20 and 150 in a split of 100 samples capture
    // samples 0 to 99. Lines wholly outside leave no points, and the earlier capture then stays.
    for (std::int64_t i = std::max<std::int64_t>(a, 0); i <= std::min<std::int64_t>(b, s.target_events - 1); ++i)
        pts.push_back({s.at(73, i) / 4096.0, s.at(74, i) / 4096.0, s.at(75, i) / 4096.0});
    if (pts.empty()) return say(wb, "The white lines lie outside the loaded split: nothing captured");
    MagSphereTools& t = wb.vis.mag_tools;
    // The last index is inclusive, hence the minus 1; the check above ensures there is at least
    // one point.
    t.captured = capture_points(pts, 0, static_cast<std::int64_t>(pts.size()) - 1);
    set_captured_colour(t.captured, wb.controls.text(ctl::nop_red_tb), wb.controls.text(ctl::nop_green_tb),
                        wb.controls.text(ctl::nop_blue_tb));
    refresh_mag_scenes(wb);
}

void nop_set_colour(Workbench& wb) {
    // Recolours the points already captured without reading the channels again, so moving the
    // white lines has no effect here.
    MagSphereTools& t = wb.vis.mag_tools;
    set_captured_colour(t.captured, wb.controls.text(ctl::nop_red_tb), wb.controls.text(ctl::nop_green_tb),
                        wb.controls.text(ctl::nop_blue_tb));
    refresh_mag_scenes(wb);
}

void all_mag_send_to_offset_algorithm(Workbench& wb) {
    if (!magnetometer_present(wb, "no whole-file offsets chosen")) return;
    const std::string size_text = wb.controls.text(ctl::all_mag_sphere_data_size_tb);
    const double size_value = parse_double_or(size_text, -1);
    // Unreadable text parses as -1 and fails the first test, which is written with a negation so
    // that NaN fails too. The upper limit keeps the cast below in range, and the floor comparison
    // refuses values such as 250.5.
    if (!(size_value >= 100) || size_value > 1e9 || size_value != std::floor(size_value)) {
        say(wb, "The sub-sphere size must be a whole number of samples from 100 on (\"" + size_text + "\" given)");
        return;
    }
    const auto size = static_cast<std::int64_t>(size_value);
    const ChannelStore& s = wb.store;
    const std::int64_t T = s.target_events, base = split_first_sample(wb.split);
    // A sphere has four unknowns, its centre and its radius, so fewer than four samples cannot fix
    // one.
    if (T < 4) return say(wb, "The loaded split holds too few samples for a magnetometer sphere");
    // The decoded magnetometer before the whole-file corrections now in force, in units.
    const std::vector<MagCorrectionEntry> now = whole_file_mag_offsets(wb);
    std::vector<Vec3> raw(static_cast<std::size_t>(T));
    // The loaded channels already contain the whole-file correction in force, so it is taken off
    // first; otherwise a second press would fit corrected data and lose the earlier correction.
    // The lists run in whole-file samples, hence base + i. A correction of 0.1 is 409.6 counts and
    // comes off as 409, so a reading of 2457 becomes 2048, or 0.5 units.
    for (std::int64_t i = 0; i < T; ++i) {
        const Vec3 c = whole_file_correction_at(now, base + i);
        for (int a = 0; a < 3; ++a)
            raw[static_cast<std::size_t>(i)][static_cast<std::size_t>(a)] =
                (s.at(134 + a, i) - static_cast<std::int32_t>(c[static_cast<std::size_t>(a)] * 4096.0)) / 4096.0;
    }
    const std::array<double, 3> off = offsets_in_force(wb);
    const Vec3 off_units{off[0] / 4096.0, off[1] / 4096.0, off[2] / 4096.0};
    // Rounds up so the remainder gets a sub-sphere of its own: 450000 samples at size 200000 make
    // 3, the last holding 50000.
    const std::int64_t count = (T + size - 1) / size;
    const std::vector<std::uint8_t> chosen = default_sub_sphere_selection(count, T, size);
    std::string message;
    const std::vector<SubSphereOffset> fits = sub_sphere_offsets(raw, base, size, chosen, off_units, message);
    // Returning here leaves the previous whole-file lists in force.
    if (fits.empty()) {
        say(wb, message.empty() ? "No magnetometer sub-sphere could be fitted: no whole-file offsets chosen" : message);
        return;
    }
    // The lists must be replaced before the reload is requested, as the load adds the corrections
    // they hold. A message that came with usable fits is still shown, ahead of the summary.
    keep_whole_file_offsets(wb.containers, fits);
    if (!message.empty()) say(wb, message);
    say(wb, "Whole-file magnetometer offsets chosen from " + std::to_string(fits.size()) +
                " sub-sphere(s); they are applied to every split from now on");
    reload_split(wb);
}

void keep_whole_file_offsets(ProcessContainers& pc, const std::vector<SubSphereOffset>& fits) {
    // The four lists run in parallel, one index per entry, so they are cleared and filled
    // together. Old entries are replaced, not extended, and empty fits leave no whole-file
    // correction.
    pc.all_mag_loaded_select_short_list_by_event.clear();
    pc.all_mag_loaded_select_short_list_which_3d_mag_synth_x.clear();
    pc.all_mag_loaded_select_short_list_which_3d_mag_synth_y.clear();
    pc.all_mag_loaded_select_short_list_which_3d_mag_synth_z.clear();
    auto add = [&pc](std::int64_t at, const Vec3& c) {
        // Samples are stored in 32 bits; a position beyond that range is held at the largest value
        // instead of wrapping to a negative one, which would upset the order.
        pc.all_mag_loaded_select_short_list_by_event.push_back(static_cast<std::int32_t>(std::min<std::int64_t>(at, INT32_MAX)));
        pc.all_mag_loaded_select_short_list_which_3d_mag_synth_x.push_back(static_cast<float>(c[0]));
        pc.all_mag_loaded_select_short_list_which_3d_mag_synth_y.push_back(static_cast<float>(c[1]));
        pc.all_mag_loaded_select_short_list_which_3d_mag_synth_z.push_back(static_cast<float>(c[2]));
    };
    // The file's start takes the first sub-sphere's correction, as the end takes the last one's.
    if (!fits.empty() && fits.front().sample > 0) add(0, fits.front().correction);
    // With a first fit at sample 120000 the list begins 0, 120000 with the same correction twice,
    // so interpolation stays constant up to there. A first fit at sample 0 gets no extra entry,
    // which avoids a duplicate sample.
    for (const SubSphereOffset& f : fits) add(f.sample, f.correction);
}

}  // namespace vekt
