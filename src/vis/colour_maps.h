#pragma once
// Colour maps: the bank of 50 maps the visualisations colour their points with, the band records
// the user-made maps are built from, the current map of the colour-map designer, and the
// colour-map file ("Export colour maps" / "Import colour maps").
//
// A map is 1000 steps of red, green, blue (doubles 0..1); a value is turned into a step and the
// step's three doubles are used, so lookups are plain table reads.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vekt {

inline constexpr int colourmap_steps = 1000;
inline constexpr int colourmap_bank_maps = 50;
inline constexpr int colourmap_builtin_maps = 3;  // "Jet", "Gray", "Rev-Gray"
inline constexpr int colourmap_record_ints = 26;  // c0..c6 (red, green, blue 0..255), then b1..b5 (steps)
inline constexpr int colourmap_record_colours = 21;

// One band record: ints 0..20 are the seven colour points c0..c6 (red, green, blue each), ints
// 21..25 the five band boundaries b1..b5 (steps 0..999).
using ColourmapRecord = std::array<std::int32_t, colourmap_record_ints>;

// One line of the designer's band preview: a band segment of one component, from step
// `from_step` to `to_step`, its ends at pixel heights `y_start` and `y_end`.
struct ColourmapPreviewLine {
    std::int32_t from_step = 0, to_step = 0;
    double y_start = 0, y_end = 0;
};

// The designer's settings mirrors: `opengl_colourmap_red_1_slider_val` ..
// `opengl_colourmap_blue_7_slider_val`, then `opengl_colourmap_horiz_track1_val` .. `track5_val`,
// in band-record order; and the map chosen in the designer's list.
struct ColourMapMirrors {
    ColourmapRecord opengl_colourmap_designer_val{};
    std::int32_t opengl_colourmap_combo_val = 0;
};

struct ColourMapState {
    // Map m, step s at (m * 1000 + s) * 3; holds the maps that exist (the built-in ones and the
    // stored ones), filled by colourmap_generate_main_array.
    std::vector<double> colourmap_bank_array;
    std::array<ColourmapRecord, colourmap_bank_maps> colourmap_gen_values{};  // records 0..2 unused
    // The names every colour-map list holds, in list order; map m of the bank is name m.
    std::vector<std::string> colourmap_names{"Jet", "Gray", "Rev-Gray"};
    std::int32_t colourmaps_global_count = colourmap_builtin_maps;
    // The designer's values the band map is made from (its mirrors); a built-in map chosen in the
    // designer's list becomes the current map as it is.
    ColourmapRecord designer{};
    std::vector<double> colourmap_bank;  // the current map (1000 x 3), from assign_current_colourmap
    std::vector<double> jet_array;       // "Jet" (1000 x 3), from create_jet_colour_array
    // Six band segments per component, red first.
    std::array<ColourmapPreviewLine, 18> preview{};
};

// The built-in map m (0 "Jet", 1 "Gray", 2 "Rev-Gray") into `out` (1000 x 3).
void fill_builtin_colourmap(int m, std::span<double> out);

// The band rule: `out` (1000 x 3) from a band record. Boundaries are taken into 0..1000 and
// bands run in order, so unordered or empty bands never reach outside the map.
void fill_band_colourmap(const ColourmapRecord& record, std::span<double> out);

// Rebuilds the bank: the built-in maps, then every stored map from its record.
void colourmap_generate_main_array(ColourMapState& s);

// `jet_array` = the "Jet" map.
void create_jet_colour_array(ColourMapState& s);

// The current map from the designer's values, and the band preview.
void assign_current_colourmap(ColourMapState& s);

// Step of a value between `lo` and `hi` (clamped into 0..999; NaN and an empty range give 0).
int colourmap_step(double value, double lo, double hi);

// Appends a stored map: the designer's values become the record of the new last name. False
// (nothing changed) when the bank is full.
bool store_colourmap(ColourMapState& s, const std::string& name);

// The colour-map file. Row 1 "Number of maps: ,M,", row 2 "Map name: ," and M names, then one
// row per record position (21 colour rows "Red #1: " .. "Blue #7: ", 5 rows "Slider #1: " ..
// "Slider #5: ") with the M values; every value is followed by ",", lines end in CR LF, the last
// row has none.
struct ColourmapFileMap {
    std::string name;
    ColourmapRecord record{};
};
std::string colourmap_file_text(std::span<const ColourmapFileMap> maps);

// The largest colour-map file read (a 49-map file is a few kilobytes).
inline constexpr std::size_t colourmap_file_limit = 1 << 20;

struct ColourmapFileRead {
    bool ok = false;
    std::string error;  // what is wrong with the text, when not ok
    std::vector<ColourmapFileMap> maps;
};
// Reads the text of a colour-map file (separator ",", or ";" when the first line has no comma).
// Every count, field and value is checked; a text that is not such a file gives ok = false and
// an error naming the first problem.
ColourmapFileRead read_colourmap_file(std::string_view text);

// The row captions of the 26 record positions ("Red #1: " .. "Slider #5: ").
std::string colourmap_row_caption(int position);

}  // namespace vekt
