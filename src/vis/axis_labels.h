#pragma once
// Axis-label lists of the visualisations and their stroke-font glyph stores per slot, and the
// names of the values-overlay selections.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vekt {

struct VisState;
struct Visualisation;

// The label lists, one per kind of axis selection, in selection order. The differential labels
// ("Diff " + name) follow the fixed entries.
enum class AxisList {
    DotX,
    DotY,
    DotZ,
    ParallelCoords,
    DotColour,
    Dot1d2dColour,
    BallColour,
    Hist1d2dX,
    Hist1d2dY,
    Hist3d,
};
std::vector<std::string> axis_label_list(AxisList list, std::span<const std::string> differential_names);

// Writes `text` as a glyph record (its length, then one glyph index per character, at most
// `record_ints` - 1 ... see `kept`) at record `entry` of `store`. Characters past `kept` are cut;
// an entry outside the store is left out. Returns false when the entry does not fit.
bool put_glyph_label(std::span<std::int32_t> store, int record_ints, int kept, int entry, std::string_view text);

// The text a glyph record holds, for checks ("?" for glyphs without a character).
std::string glyph_label_text(std::span<const std::int32_t> store, int record_ints, int entry);

// The label rebuilds, each over slots 0 .. maxNumberOfVisualisations - 1.
void reconstruct_3d_dotplot_Axes_labels_new_vis(VisState& vs, std::span<const std::string> differential_names);
void reconstruct_3d_dotplot_colour_Axes_labels_new_vis(VisState& vs, std::span<const std::string> differential_names);
void reconstruct_1d2d_dotplot_colour_Axes_labels_new_vis(VisState& vs, std::span<const std::string> differential_names);
void reconstruct_3d_ball_colour_Axes_labels_new_vis(VisState& vs, std::span<const std::string> differential_names);
void reconstruct_1d2d_hist_Axes_labels_new_vis(VisState& vs, std::span<const std::string> differential_names);
void reconstruct_3d_hist_Axes_labels_new_vis(VisState& vs, std::span<const std::string> differential_names);
void reconstruct_orientation_Axes_labels_new_vis(VisState& vs);
// All of the above.
void reconstruct_all_axis_labels(VisState& vs, std::span<const std::string> differential_names);

// The parallel-coordinates labels of one slot (`translate_parallel_coords_chars_to_number_array`):
// one record of `pcoords_label_record` ints per selection.
inline constexpr int pcoords_label_record = 35;
void fill_parallel_coords_labels(Visualisation& v, std::span<const std::string> differential_names);

// The start (0) or stop (1) time text of a 1D/2D histogram's range as its glyph label.
void translate_chars_to_number_array_1d2d_startstop_timedate(Visualisation& v, std::string_view text, int start_or_stop);

// The 43 values-overlay selections, in order.
const std::array<const char*, 43>& overlay_display_select_names();

}  // namespace vekt
