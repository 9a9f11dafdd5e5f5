/*
 * Builds the lists of axis names, turns them into stroke-font glyph records and writes them into
 * the label stores of the visualisation slots. Each rebuild makes its lists once, then walks the
 * slots, where fill_store allocates a store that is still empty and put_glyph_label writes one
 * record per name. A name's position in its list is also its record number in the store, so the
 * order of the names is part of the data. Stores that serve several axes give each axis a block of
 * 100 records.
 */
#include "vis/axis_labels.h"

#include <algorithm>

#include "frame/stroke_font.h"
#include "vis/channel_selection.h"
#include "vis/vis_state.h"

namespace vekt {

namespace {

// Record sizes (ints) and characters kept of each store.
constexpr int small_record = 35, small_kept = 33;
// The first int of a record is its length, so at most record - 1 glyphs fit. 39 of 40 and 24 of 25
// use all of that room, while 33 of 35 leaves one int at zero.
constexpr int hist_record = 40, hist_kept = 39;
constexpr int narrow_record = 25, narrow_kept = 24;
constexpr int range_kept = 40;

// Names of selections 0..47; the histogram lists say "smooth" where the dot-plot lists say "smoothed".
std::vector<std::string> first_48(bool histogram) {
    std::vector<std::string> v;
    const auto& t = channel_selection_table();
    for (int s = 0; s < 48; ++s) {
        std::string n = t[static_cast<std::size_t>(s)].name;
        const std::string_view word = " smoothed";
        // Only a name that ends in the word is changed: cutting two characters turns "X smoothed"
        // into "X smooth".
        if (histogram && n.size() >= word.size() && n.compare(n.size() - word.size(), word.size(), word) == 0)
            n.resize(n.size() - 2);
        v.push_back(std::move(n));
    }
    return v;
}

// Writes the labels as consecutive records from axis * 100 on, so label 5 of axis 1 becomes record
// 105. Labels that run past the end of the store are dropped one by one, because put_glyph_label
// refuses them and its result is not used here.
template <class Store>
void fill_store(Store& store, int record, int kept, int axis, std::span<const std::string> labels) {
    // Must come before the loop: put_glyph_label checks against the store's size, and an empty
    // store would refuse every record.
    if (store.empty()) store.allocate();
    for (std::size_t e = 0; e < labels.size(); ++e) {
        // Entries of one axis stay below the next axis's block of 100.
        if (axis > 0 && e >= 100) break;
        put_glyph_label(std::span<std::int32_t>(store.data(), store.size()), record, kept, axis * 100 + static_cast<int>(e),
                        labels[e]);
    }
}

// A negative count gives 0 slots, and a count above max_vis_slots is cut to it, so the rebuild
// loops index myViz only below that bound.
int slot_count(const VisState& vs) { return std::clamp<int>(vs.maxNumberOfVisualisations, 0, max_vis_slots); }

}  // namespace

// The first 48 entries match selections 0..47, the fixed extras follow, and the differentials come
// last. In the DotX list "Altitude" is 48, "Time" is 50 and the first "Diff" entry is 51, so
// adding a fixed entry shifts every differential after it.
std::vector<std::string> axis_label_list(AxisList list, std::span<const std::string> differential_names) {
    const bool hist = list == AxisList::Hist1d2dX || list == AxisList::Hist1d2dY || list == AxisList::Hist3d;
    std::vector<std::string> v = first_48(hist);
    switch (list) {
        case AxisList::DotX: v.insert(v.end(), {"Altitude", "Climb rate", "Time"}); break;
        case AxisList::DotY: v.insert(v.end(), {"Altitude", "Climb rate", "Compass heading 3D"}); break;
        case AxisList::DotZ: v.insert(v.end(), {"Altitude", "Climb rate"}); break;
        case AxisList::ParallelCoords: v.insert(v.end(), {"Altitude"}); break;
        case AxisList::DotColour: v.insert(v.end(), {"Climb rate", "Marked Events", "Time"}); break;
        case AxisList::Dot1d2dColour: v.insert(v.end(), {"Marked Events", "Time"}); break;
        case AxisList::BallColour: v.insert(v.end(), {"Time"}); break;
        case AxisList::Hist1d2dX: v.insert(v.end(), {"PPAM", "PPAM Smoothed", "Time", "Consecutiveness of nodes"}); break;
        case AxisList::Hist1d2dY: v.insert(v.end(), {"PPAM", "PPAM Smoothed"}); break;
        // With no extras here, the differentials start directly at entry 48.
        case AxisList::Hist3d: break;
    }
    for (const std::string& d : differential_names) v.push_back("Diff " + d);
    return v;
}

bool put_glyph_label(std::span<std::int32_t> store, int record_ints, int kept, int entry, std::string_view text) {
    // A record needs one int for the length and at least one for a glyph.
    if (entry < 0 || record_ints < 2) return false;
    const std::size_t at = static_cast<std::size_t>(entry) * static_cast<std::size_t>(record_ints);
    // The whole record must fit, not just its start: entry 2 with 35 ints covers 70..104 and needs
    // a store of at least 105.
    if (at + static_cast<std::size_t>(record_ints) > store.size()) return false;
    std::vector<std::int32_t> g = text_to_glyphs(text);
    const std::size_t n = std::min<std::size_t>(g.size(), static_cast<std::size_t>(std::min(kept, record_ints - 1)));
    // The full record is zeroed first, so a short text leaves no glyphs of a longer one that stood
    // there before.
    std::fill(store.begin() + static_cast<std::ptrdiff_t>(at), store.begin() + static_cast<std::ptrdiff_t>(at + static_cast<std::size_t>(record_ints)), 0);
    store[at] = static_cast<std::int32_t>(n);
    for (std::size_t k = 0; k < n; ++k) store[at + 1 + k] = g[k];
    return true;
}

// Reverses put_glyph_label by building a glyph-to-character table from the font mapping.
// Characters that share a glyph cannot be told apart and come back as the one with the lowest
// code.
std::string glyph_label_text(std::span<const std::int32_t> store, int record_ints, int entry) {
    const std::size_t at = static_cast<std::size_t>(entry) * static_cast<std::size_t>(record_ints);
    // For a negative entry the unsigned product above is meaningless, so the sign test comes first
    // and `at` is not used.
    if (entry < 0 || at + static_cast<std::size_t>(record_ints) > store.size()) return {};
    std::array<char, font_glyph_count> ch{};
    ch.fill('?');
    // Unknown characters share glyph 0 with 'A'; the first character of each glyph names it.
    for (int c = 32; c <= 126; ++c) {
        const std::int32_t g = form1_convert_ascii_to_font(c);
        if (g == 0 && c != 'A') continue;
        // A '?' in the table marks a glyph not yet claimed, which is how the first character keeps
        // its place.
        if (g >= 0 && g < font_glyph_count && ch[static_cast<std::size_t>(g)] == '?') ch[static_cast<std::size_t>(g)] = static_cast<char>(c);
    }
    // A stored length outside the record is pulled back into it, so the loop cannot read into the
    // next record.
    const int n = std::clamp(store[at], 0, record_ints - 1);
    std::string s;
    for (int k = 0; k < n; ++k) {
        const std::int32_t g = store[at + 1 + static_cast<std::size_t>(k)];
        s.push_back(g >= 0 && g < font_glyph_count ? ch[static_cast<std::size_t>(g)] : '?');
    }
    return s;
}

void fill_parallel_coords_labels(Visualisation& v, std::span<const std::string> diffs) {
    // This store is also filled by reconstruct_3d_dotplot_Axes_labels_new_vis with small_record,
    // so both record sizes must stay equal (35 now).
    fill_store(v.pcoords_labels, pcoords_label_record, small_kept, 0, axis_label_list(AxisList::ParallelCoords, diffs));
}

void reconstruct_3d_dotplot_Axes_labels_new_vis(VisState& vs, std::span<const std::string> diffs) {
    const std::vector<std::string> x = axis_label_list(AxisList::DotX, diffs), y = axis_label_list(AxisList::DotY, diffs),
                                   z = axis_label_list(AxisList::DotZ, diffs), p = axis_label_list(AxisList::ParallelCoords, diffs);
    for (int s = 0; s < slot_count(vs); ++s) {
        Visualisation& v = vs.myViz[static_cast<std::size_t>(s)];
        fill_store(v.dot_x_labels, small_record, small_kept, 0, x);
        fill_store(v.dot_y_labels, small_record, small_kept, 0, y);
        fill_store(v.dot_z_labels, small_record, small_kept, 0, z);
        fill_store(v.pcoords_labels, small_record, small_kept, 0, p);
    }
    // The plain strings are kept beside the glyph records, and are set even when there are no
    // slots to fill.
    vs._3d_dot_plot_labels_x = x;
    vs._3d_dot_plot_labels_y = y;
    vs._3d_dot_plot_labels_z = z;
}

void reconstruct_3d_dotplot_colour_Axes_labels_new_vis(VisState& vs, std::span<const std::string> diffs) {
    // Rebuilds the X, Y, Z and parallel-coordinates labels too, so a caller of this function need
    // not do so separately.
    reconstruct_3d_dotplot_Axes_labels_new_vis(vs, diffs);
    const std::vector<std::string> c = axis_label_list(AxisList::DotColour, diffs);
    for (int s = 0; s < slot_count(vs); ++s)
        fill_store(vs.myViz[static_cast<std::size_t>(s)].dot_colour_labels, small_record, small_kept, 0, c);
}

void reconstruct_1d2d_dotplot_colour_Axes_labels_new_vis(VisState& vs, std::span<const std::string> diffs) {
    const std::vector<std::string> c = axis_label_list(AxisList::Dot1d2dColour, diffs);
    for (int s = 0; s < slot_count(vs); ++s)
        fill_store(vs.myViz[static_cast<std::size_t>(s)].dot1d2d_colour_labels, small_record, small_kept, 0, c);
}

void reconstruct_3d_ball_colour_Axes_labels_new_vis(VisState& vs, std::span<const std::string> diffs) {
    const std::vector<std::string> c = axis_label_list(AxisList::BallColour, diffs);
    for (int s = 0; s < slot_count(vs); ++s)
        fill_store(vs.myViz[static_cast<std::size_t>(s)].ball_colour_labels, small_record, small_kept, 0, c);
}

void reconstruct_1d2d_hist_Axes_labels_new_vis(VisState& vs, std::span<const std::string> diffs) {
    const std::vector<std::string> x = axis_label_list(AxisList::Hist1d2dX, diffs), y = axis_label_list(AxisList::Hist1d2dY, diffs);
    for (int s = 0; s < slot_count(vs); ++s) {
        Visualisation& v = vs.myViz[static_cast<std::size_t>(s)];
        // Both axes share one store, and fill_store does not cut axis 0 at 100. The cut here keeps
        // X in records 0..99, which leaves room for 48 differentials after the 52 fixed names; Y
        // starts at record 100.
        fill_store(v.hist1d2d_axis_labels, hist_record, hist_kept, 0, std::span<const std::string>(x).first(std::min<std::size_t>(x.size(), 100)));
        fill_store(v.hist1d2d_axis_labels, hist_record, hist_kept, 1, y);
    }
}

void reconstruct_3d_hist_Axes_labels_new_vis(VisState& vs, std::span<const std::string> diffs) {
    const std::vector<std::string> l = axis_label_list(AxisList::Hist3d, diffs);
    // The axes must be written in rising order. Axis 0 is not cut at 100, so a longer list runs on
    // into the blocks of axes 1 and 2, which then overwrite those records with their own.
    for (int s = 0; s < slot_count(vs); ++s)
        for (int axis = 0; axis < 3; ++axis)
            fill_store(vs.myViz[static_cast<std::size_t>(s)].hist3d_axis_labels, narrow_record, narrow_kept, axis, l);
}

void reconstruct_orientation_Axes_labels_new_vis(VisState& vs) {
    static const std::vector<std::string> axes{"X", "- X", "Y", "- Y", "Z", "- Z"};
    static const std::vector<std::string> devices{"Cobble", "Lathe V1", "Pebble", "Orvena"};
    for (int s = 0; s < slot_count(vs); ++s) {
        Visualisation& v = vs.myViz[static_cast<std::size_t>(s)];
        fill_store(v.orientation_axis_labels, narrow_record, narrow_kept, 0, axes);
        fill_store(v.orientation_device_labels, narrow_record, narrow_kept, 0, devices);
    }
}

void reconstruct_all_axis_labels(VisState& vs, std::span<const std::string> diffs) {
    // This call also covers the dot-plot axis labels, which is why they have no call of their own
    // here.
    reconstruct_3d_dotplot_colour_Axes_labels_new_vis(vs, diffs);
    reconstruct_1d2d_dotplot_colour_Axes_labels_new_vis(vs, diffs);
    reconstruct_3d_ball_colour_Axes_labels_new_vis(vs, diffs);
    reconstruct_1d2d_hist_Axes_labels_new_vis(vs, diffs);
    reconstruct_3d_hist_Axes_labels_new_vis(vs, diffs);
    reconstruct_orientation_Axes_labels_new_vis(vs);
}

void translate_chars_to_number_array_1d2d_startstop_timedate(Visualisation& v, std::string_view text, int start_or_stop) {
    // Any value other than 0 selects the stop label.
    std::array<std::int32_t, 50>& label = start_or_stop == 0 ? v.hist_start_label : v.hist_stop_label;
    // The whole array is a single record: int 0 is the length, up to 40 glyphs follow, and the
    // last 9 ints stay zero.
    put_glyph_label(label, static_cast<int>(label.size()), range_kept, 0, text);
}

const std::array<const char*, 43>& overlay_display_select_names() {
    // The index is the selection number. Names are not unique, as "Acceleration smoothed vectorial
    // sum" stands at both 6 and 40, so a selection cannot be looked up by its name.
    static const std::array<const char*, 43> names{
        "Default", "Default extra", "Acceleration XYZ", "Acceleration XYZ (stats)", "Acceleration raw vectorial sum",
        "Acceleration XYZ Smoothed", "Acceleration smoothed vectorial sum", "VeDBA raw/smoothed", "VeDBA raw/smoothed (stats)",
        "VeSBA raw/smoothed", "VeSBA (stats)", "ODBA raw/smoothed", "ODBA raw/smoothed (stats)", "VeSBA+ raw/smoothed",
        "Geomag XYZ", "Geomag XYZ smoothed", "Geomag XYZ normalised", "Geomag Vectorial sum", "Temperature", "Pressure",
        "Pressure smoothed", "Altitude (from barometric pressure)", "Acceleration XYZ Compass smoothed", "Magnetic heading",
        "Pitch raw / smoothed", "Pitch raw / smoothed (stats)", "Roll raw / smoothed", "Roll raw / smoothed (stats)",
        "Absolute angular velocity (magnetic)", "Angular velocity (pitch/heading)", "Marked Events",
        "Variance (user selected channel)", "PPAM", "Gyro XYZ", "Euler XYZ", "GPS extra", "Behaviour Cascade node address",
        "Analogue raw/smoothed", "Battery voltage", "Acceleration vectorial sum", "Acceleration smoothed vectorial sum",
        "Geomagnetism vectorial sum", "Geomagnetism smoothed vectorial sum"};
    return names;
}

}  // namespace vekt
