/*
 * Derives magnetometer corrections from stretches of the loaded split and puts them in force:
 * offsets, an ellipsoid, and offsets for the speed sensor's own magnetometer; it also keeps a list
 * of centroids. The stretch comes from the white lines or, for the main magnetometer, from chosen
 * bookmarks. Offsets travel through their text boxes, so a box must be filled before the
 * recalculation runs. The ellipsoid is kept in wb.magcal with a flag that says whether it is
 * applied, and changing that flag asks for a reload of the split.
 */
#include "app/calibration/mag_calibration_actions.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "annotate/bitwise_flags_file.h"
#include "app/channels/channel_settings.h"
#include "app/common/workbench.h"
#include "app/channels/derived_channels.h"
#include "channels/fixed_point.h"
#include "channels/mag_calibration.h"
#include "channels/mag_speed.h"
#include "channels/magnetometer.h"
#include "channels/orientation.h"
#include "export/gps_export.h"
#include "export/save_inputs.h"
#include "export/table_writer.h"
#include "app/export/save.h"
#include "platform/paths.h"
#include "controls/control_names.h"

namespace vekt {

namespace {

void say(Workbench& wb, const std::string& text) { wb.prompts().message(text); }

// `decimals` places; a value too long for that (a centroid file may hold 1e300) is shown in
// scientific notation rather than cut off.
std::string decimals_text(double v, int decimals) { return TableWriter::format_real(v, true, decimals); }

// The white lines as split samples, lower first.
std::pair<std::int64_t, std::int64_t> white_lines(const Workbench& wb) {
    // The sliders count from the window's left edge. With the edge at 1000 and sliders at 300 and
    // 50, the lines are 1300 and 1050, returned as (1050, 1300).
    const TraceWindow& w = wb.traces.window;
    std::int64_t a = w.Left_extreme_value + w.values_slider_value;
    std::int64_t b = w.Left_extreme_value + w.values2_slider_value;
    if (a > b) std::swap(a, b);
    return {a, b};
}

// Entry 1 of the combo means bookmarks; any other selection, including none, falls back to the
// white lines.
bool bookmark_method(const Workbench& wb) { return wb.controls.selected(ctl::opengl_mag_find_method_combo) == 1; }

// The bookmarks chosen for the magnetometer correction that lie in the loaded split, as split
// ranges [from, to).
std::vector<std::pair<std::int64_t, std::int64_t>> chosen_bookmarks(const Workbench& wb) {
    std::vector<std::pair<std::int64_t, std::int64_t>> out;
    const std::int64_t base = split_first_sample(wb.split), T = wb.store.target_events;
    for (const Bookmark& b : wb.bookmarks.table) {
        if (!b.mag_correction) continue;
        // A bookmark must lie in the split with both ends; one that crosses the border is left
        // out, not clipped.
        if (b.start < base || b.start >= base + T || b.stop < base || b.stop >= base + T) continue;
        // Bookmark stops are inclusive, so one is added for the open end. With the split starting
        // at 1000, bookmark 1200 to 1300 becomes [200, 301).
        out.emplace_back(b.start - base, b.stop - base + 1);
    }
    return out;
}

// The ranges of the chosen method, or empty with the method's message.
std::vector<std::pair<std::int64_t, std::int64_t>> calibration_ranges(Workbench& wb) {
    // Both methods tell the user themselves when there is nothing to work on, so a caller only has
    // to return on an empty result.
    if (bookmark_method(wb)) {
        auto r = chosen_bookmarks(wb);
        if (r.empty()) say(wb, "No bookmarks of the loaded split are selected for the magnetometer correction");
        return r;
    }
    const auto [a, b] = white_lines(wb);
    if (a == b) {
        say(wb, "Please set the white lines to the two extremes to define correction range and try again...");
        return {};
    }
    // The upper white line is the open end of the range, which is why two equal lines are refused
    // above.
    return {{a, b}};
}

// The boxes are written first because do_geomag_offsets is handed no offsets of its own. The
// heading is recalculated last, on the new offsets.
void set_offsets(Workbench& wb, const std::array<std::int32_t, 3>& off) {
    constexpr ControlId boxes[3] = {ctl::geomag_offset_x_tb, ctl::geomag_offset_y_tb, ctl::geomag_offset_z_tb};
    for (int a = 0; a < 3; ++a) wb.controls.set_text(boxes[a], std::to_string(off[static_cast<std::size_t>(a)]));
    do_geomag_offsets(wb);
    calculate_magnetic_heading(wb);
}

// Only raises the request; the split is not yet reloaded when this returns. The split number is
// kept at 1 or above.
void reload_split(Workbench& wb) {
    wb.requests.selecting_data_split_value = std::max(1, wb.split.split_loaded_tb_value);
    wb.requests.load_new_data = true;
    ++wb.requests.redraw_screen;
}

// apply_ellipsoid_values_actual compares the box texts with the fit at this same single decimal.
// Changing the places here without changing them there would make an untouched fit look typed in.
void show_ellipsoid(Workbench& wb) {
    const EllipsoidCorrection& e = wb.magcal.ellipsoid;
    constexpr ControlId radii[3] = {ctl::geomag_ellipsoid_maxx_tb, ctl::geomag_ellipsoid_maxy_tb, ctl::geomag_ellipsoid_maxz_tb};
    constexpr ControlId centre[3] = {ctl::geomag_ellipsoid_centre_x_tb, ctl::geomag_ellipsoid_centre_y_tb, ctl::geomag_ellipsoid_centre_z_tb};
    for (std::size_t a = 0; a < 3; ++a) {
        wb.controls.set_text(radii[a], decimals_text(e.radii[a], 1));
        wb.controls.set_text(centre[a], decimals_text(e.centre[a], 1));
    }
}

}  // namespace

// Centres the magnetometer on the midpoint of its extremes. Live capture ignores the chosen method
// and returns early; a loaded file uses the bookmarks or the white lines.
void determine_mag_centroid(Workbench& wb) {
    if (wb.input.realtime_wireless) {
        // Live: the samples before the window's right end, whatever the method; the part of the
        // buffer not yet captured takes the offsets, so it reads as no field once they are
        // subtracted.
        const std::int64_t n = wb.store.target_events;
        // The range slider's right end follows the newest sample while capturing.
        const std::int64_t end = std::clamp<std::int64_t>(wb.controls.value(ctl::Right_extreme) - 1, 0, n);
        if (end <= 0) {
            say(wb, "Please set the white lines to the two extremes to define correction range and try again...");
            return;
        }
        // Has to be taken before the fill below, which overwrites channels 53 to 55 as well as 3
        // to 5.
        const std::array<std::int32_t, 3> off = extremes_midpoint(wb.store, 53, 0, end);
        // Clamped to the store so that the fill never gets a start beyond its end; a fully
        // captured buffer gives an empty fill.
        const std::int64_t from = std::clamp<std::int64_t>(wb.fixed.realtime_calibration_index, 0, n);
        for (int a = 0; a < 3; ++a)
            for (int c : {3 + a, 53 + a}) std::fill(wb.store.channel(c) + from, wb.store.channel(c) + n, off[static_cast<std::size_t>(a)]);
        set_offsets(wb, off);
        return;
    }
    const auto ranges = calibration_ranges(wb);
    if (ranges.empty()) return;
    if (bookmark_method(wb)) {
        // Extremes of the smoothed magnetometer with the offsets left in, smoothed afresh: taking
        // them from 108-110 (minus the offsets in force) and adding the offsets back would round
        // the smoothing and the midpoint toward zero around the old offsets instead of zero.
        reset_ch108_no_offsets(wb.store, wb.mirrors, wb.derived);
        set_offsets(wb, extremes_midpoint(wb.store, 108, ranges));
        return;
    }
    set_offsets(wb, extremes_midpoint(wb.store, 53, ranges));
}

// Fits one ellipsoid to the samples of all ranges together and keeps it in wb.magcal. It does not
// switch the correction on; apply_ellipsoid_values_actual does that. Where chosen bookmarks
// overlap, the shared samples enter the fit once per bookmark.
void update_second_ellipsoid(Workbench& wb) {
    const auto ranges = calibration_ranges(wb);
    if (ranges.empty()) return;
    MagCalibrationState& m = wb.magcal;
    // The decoded (or rotated) magnetometer, in counts.
    std::vector<std::array<double, 3>> points;
    // The white lines are not limited to the split, so the loop is clipped to the samples the
    // store holds.
    for (const auto& [from, to] : ranges)
        for (std::int64_t i = std::max<std::int64_t>(from, 0); i < std::min<std::int64_t>(to, wb.store.target_events); ++i)
            points.push_back({static_cast<double>(wb.store.channel(134)[i]), static_cast<double>(wb.store.channel(135)[i]),
                              static_cast<double>(wb.store.channel(136)[i])});
    std::string error;
    EllipsoidCorrection e = fit_ellipsoid(points, error);
    if (!e.valid) {
        // The message appears only while the flag is unset, so repeated failures stay quiet. The
        // stored ellipsoid and its boxes are still cleared each time.
        if (!m.mag_corr_insufficient_data_warning_given) {
            m.mag_corr_insufficient_data_warning_given = true;
            say(wb, "Please use more data to obtain a more complete sphere of mag data to complete this mag correction. "
                    "The 'corrected' right-hand side sphere of data will revert to the uncorrected left-hand sphere upon "
                    "exit. Ellipsoid parameters cleared.");
        }
        m.ellipsoid = EllipsoidCorrection{};
        show_ellipsoid(wb);
        return;
    }
    m.ellipsoid = e;
    // Spread of the corrected cloud about its radius.
    double sum = 0, sum2 = 0;
    for (const auto& p : points) {
        const auto q = apply_ellipsoid(e, p);
        const double r = std::hypot(q[0] - e.centre[0], q[1] - e.centre[1], q[2] - e.centre[2]);
        sum += r;
        sum2 += r * r;
    }
    const double n = static_cast<double>(points.size());
    // This is the sample variance of the radii. For radii 9, 10 and 11, sum is 30 and sum2 is 302,
    // giving (302 - 900/3) / 2 = 1. A single point gives 0 instead of a division by zero.
    m.mean_mag_dist = n > 1 ? (sum2 - sum * sum / n) / (n - 1) : 0;
    if (!std::isfinite(m.mean_mag_dist)) m.mean_mag_dist = 50;
    show_ellipsoid(wb);
}

// Switches the ellipsoid correction on with the fit or the typed values. Invalid values leave the
// stored ellipsoid and the flag as they were. The accepted correction becomes the stored one, so
// the next call compares the boxes with it.
void apply_ellipsoid_values_actual(Workbench& wb) {
    // The correction the boxes hold: the semi-axes along the last fit's axes (the sensor's axes
    // before any fit) and the centre, in counts. Typed values take the place of the fit's.
    constexpr ControlId radii_boxes[3] = {ctl::geomag_ellipsoid_maxx_tb, ctl::geomag_ellipsoid_maxy_tb,
                                          ctl::geomag_ellipsoid_maxz_tb};
    constexpr ControlId centre_boxes[3] = {ctl::geomag_ellipsoid_centre_x_tb, ctl::geomag_ellipsoid_centre_y_tb,
                                           ctl::geomag_ellipsoid_centre_z_tb};
    const EllipsoidCorrection& fitted = wb.magcal.ellipsoid;
    std::array<double, 3> radii{}, centre{};
    // NaN marks a box that does not parse, so an empty or mistyped box cannot pass for a typed
    // number.
    const double none = std::numeric_limits<double>::quiet_NaN();
    // Boxes that still show the fit (rounded to the tenth of a count) stand for the fit itself.
    bool as_fitted = fitted.valid;
    for (std::size_t a = 0; a < 3; ++a) {
        radii[a] = parse_double_or(wb.controls.text(radii_boxes[a]), none);
        centre[a] = parse_double_or(wb.controls.text(centre_boxes[a]), none);
        // Compared as text: a semi-axis of 412.3456 shows as 412.3, and reading that back would
        // lose digits. If one of the six boxes differs, all six values are taken from the boxes.
        as_fitted = as_fitted && wb.controls.text(radii_boxes[a]) == decimals_text(fitted.radii[a], 1) &&
                    wb.controls.text(centre_boxes[a]) == decimals_text(fitted.centre[a], 1);
    }
    const std::array<double, 9> axes = fitted.valid ? fitted.axes : std::array<double, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1};
    const EllipsoidCorrection e = as_fitted ? fitted : ellipsoid_from_parameters(centre, radii, axes);
    if (!e.valid) {
        say(wb, "The ellipsoid correction values must be numbers, the three semi-axes above 0: please fit the ellipsoid "
                "or enter its values");
        return;
    }
    wb.magcal.ellipsoid = e;
    wb.magcal.ellipsoid_correction_required = true;
    reload_split(wb);
}

// Only the flag is cleared. The ellipsoid and its boxes stay, so the same correction can be
// applied again without a new fit.
void remove_ellipsoid_correction(Workbench& wb) {
    wb.magcal.ellipsoid_correction_required = false;
    reload_split(wb);
}

void show_ellipsoid_values(Workbench& wb) { show_ellipsoid(wb); }

// Chooses which channels the smoothing reads for the split in the store. The source goes back to
// 134 first, so a split that is not corrected, or whose correction reports failure, does not keep
// the corrected channels of an earlier one.
void ellipsoid_correction_other_splits(Workbench& wb) {
    MagCalibrationState& m = wb.magcal;
    wb.derived.mag_smoothing_source_x = 134;
    if (!m.ellipsoid_correction_required) return;
    if (ellipsoid_correct_split(wb.store, m.ellipsoid)) {
        wb.derived.mag_smoothing_source_x = ch::mag_ellipsoid_x;
        wb.derived.mag_smoothing_changed = true;
    }
}

void find_centroid_button_Click(Workbench& wb) {
    const auto [a, b] = white_lines(wb);
    if (a == b) return say(wb, "Please select data using the white lines");
    MagCalibrationState& m = wb.magcal;
    m.current = centroid_of_range(wb.store, a, b);
    constexpr ControlId boxes[3] = {ctl::centroid_x_tb, ctl::centroid_y_tb, ctl::centroid_z_tb};
    for (std::size_t k = 0; k < 3; ++k) wb.controls.set_text(boxes[k], decimals_text(m.current.xyz[k], 4));
    m.centroid_from = a;
    m.centroid_to = b;
}

namespace {

void refill_centroid_combo(Workbench& wb) {
    std::vector<std::string> items;
    const auto& cs = wb.magcal.centroids;
    for (std::size_t k = 0; k < cs.size(); ++k)
        items.push_back(std::to_string(k + 1) + ": " + std::to_string(wb.magcal.centroid_from) + " to " +
                        std::to_string(wb.magcal.centroid_to));
    wb.controls.set_items(ctl::centroid_combo, std::move(items));
    // Selects the last entry: index 2 of three centroids, or -1 for an empty list, which
    // centroid_chosen ignores.
    wb.controls.set_selected(ctl::centroid_combo, static_cast<int>(cs.size()) - 1);
}

}  // namespace

// Adds the centroid found last, not the text in the boxes. Storing twice without finding a new one
// adds the same centroid twice.
void store_centroid_button_Click(Workbench& wb) {
    MagCalibrationState& m = wb.magcal;
    if (m.centroids.size() >= max_centroids) return say(wb, "Sorry, maximum of 100 centroids already stored");
    m.centroids.push_back(m.current);
    refill_centroid_combo(wb);
}

// Shows the chosen entry in the boxes only. m.current is untouched, so a later store still adds
// the centroid found last.
void centroid_chosen(Workbench& wb) {
    const int k = wb.controls.selected(ctl::centroid_combo);
    const auto& cs = wb.magcal.centroids;
    if (k < 0 || k >= static_cast<int>(cs.size())) return;
    constexpr ControlId boxes[3] = {ctl::centroid_x_tb, ctl::centroid_y_tb, ctl::centroid_z_tb};
    for (std::size_t a = 0; a < 3; ++a) wb.controls.set_text(boxes[a], decimals_text(cs[static_cast<std::size_t>(k)].xyz[a], 4));
}

void mag_find_method_changed(Workbench& wb) {
    // The fit stays in use (and applied, when it is) until the user fits again.
    ++wb.requests.redraw_screen;
    wb.requests.opengl_state_change = true;
}

// The counter is part of the name but is not advanced here, so a second export with the same
// settings meets the first file and asks before replacing it.
void export_centroids_Click(Workbench& wb) {
    const ControlModel& c = wb.controls;
    const std::string name = c.text(ctl::split_filename) + "_centroids_" + c.text(ctl::split_counter) + ".csv";
    const std::string path = join_in_folder(c.text(ctl::textBox3), name);
    std::error_code ec;
    // With the error code a failed lookup does not throw and counts as no existing file; the write
    // below then reports its own error.
    if (std::filesystem::exists(path, ec) &&
        wb.prompts().ask_yes_no("Overwrite existing centroids file? (" + name + ", csv)", "Overwrite?", MessageIcon::Question) !=
            Answer::Yes)
        return;
    std::string error;
    if (!write_file_replacing(path, centroid_file_text(wb.magcal.centroids), error)) return say(wb, error);
    report_files_created(wb, path);
    say(wb, "Centroid data saved");
}

// The loaded centroids replace the list instead of adding to it, and only after the file has been
// read and parsed. A cancelled dialog or a bad file leaves the list unchanged.
void load_centroids_Click(Workbench& wb) {
    const FileChoice choice =
        wb.platform.files->open_file("Load centroids", {"Centroid CSV files (*.csv)"}, paths::home_folder());
    if (!choice.accepted) return;
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!read_file_bytes(choice.path, bytes, error)) return say(wb, error);
    const CentroidFile f = parse_centroid_csv(std::string(bytes.begin(), bytes.end()));
    if (!f.ok) return say(wb, "The centroid file " + choice.path + " cannot be read: " + f.error);
    wb.magcal.centroids = f.centroids;
    refill_centroid_combo(wb);
}

// ---- The speed sensor's magnetometer --------------------------------------------------------

namespace {

constexpr ControlId speed_offset_boxes[3] = {ctl::geomag_spd_offset_x_tb, ctl::geomag_spd_offset_y_tb, ctl::geomag_spd_offset_z_tb};

}  // namespace

// Takes the speed sensor's offsets from their boxes, keeps them in the derived state and
// recalculates the vector sum with them. The boxes are not rewritten, so a text that counted as 0
// stays visible.
void do_spd_mag_offsets(Workbench& wb) {
    DerivedState& d = wb.derived;
    std::array<double, 3> off{};
    for (std::size_t a = 0; a < 3; ++a) {
        double v = parse_double_or(wb.controls.text(speed_offset_boxes[a]), 0.0);
        // The fallback above covers text that does not parse; this covers a parsed value that is
        // infinite or NaN, which would spoil the whole vector sum.
        if (!std::isfinite(v)) v = 0.0;
        off[a] = v;
    }
    d.magspdxoff = off[0];
    d.magspdyoff = off[1];
    d.magspdzoff = off[2];
    speed_mag_vector_sum(wb.store, off);
}

// Offsets come first, then the smoothing, which works on the store alone. An unparsable width
// counts as 10, and the width smooth_speed_mag returns goes back into the box so that the user
// sees the one in use.
void create_smooth_mag_speed_channel(Workbench& wb) {
    do_spd_mag_offsets(wb);
    const int w = smooth_speed_mag(wb.store, parse_int_or(wb.controls.text(ctl::mag_speed_smooth_tb), 10));
    wb.controls.set_text(ctl::mag_speed_smooth_tb, std::to_string(w));
    ++wb.requests.redraw_screen;
}

// Uses the white lines only; the bookmark method does not apply to this sensor. The midpoint goes
// into the boxes because the following call reads its offsets from there.
void determine_mag_speed_centroid(Workbench& wb) {
    const auto [a, b] = white_lines(wb);
    if (a == b) {
        say(wb, "Please set the white lines to the two extremes to define correction range and try again...");
        return;
    }
    const auto mid = extremes_midpoint(wb.store, ch::speed_mag_x, a, b);
    for (std::size_t k = 0; k < 3; ++k) wb.controls.set_text(speed_offset_boxes[k], std::to_string(mid[k]));
    create_smooth_mag_speed_channel(wb);
}

// Files without the speed sensor are passed over. Otherwise the new split gets the offsets and
// smoothing width that the boxes hold at that moment.
void speed_mag_after_load(Workbench& wb) {
    if (wb.input.flags.mag_speed_sensor) create_smooth_mag_speed_channel(wb);
}

}  // namespace vekt
