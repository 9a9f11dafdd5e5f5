#pragma once
// Cytometry on plain values: the cell counter of channel 0, the measurement of the cells of a
// light channel (dips below the baseline 0, one dip or a dip-peak-dip), the reference curves with
// their six shape features, the match of the measured cells against them and the two CSV texts.
// The window side reads the store and the controls and hands spans and settings here.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vekt {

// Reference curves: 7 groups ("z_0" ... "z_6") of 31 files of up to 31 values.
inline constexpr int cyto_groups = 7;
inline constexpr int cyto_files_per_group = 31;
inline constexpr int cyto_curve_values = 31;
inline constexpr int cyto_curves = cyto_groups * cyto_files_per_group;  // 217
inline constexpr int cyto_features = 6;
// Curves 0-147 are dip-peak-dip references, 148-185 single dips, 186-216 unused.
inline constexpr int cyto_first_single_curve = 148;
inline constexpr int cyto_last_single_curve = 185;
// One matched cell: 18 measured fields, then one score per curve.
inline constexpr int cyto_score_field = 18;
inline constexpr int cyto_match_fields = cyto_score_field + cyto_curves;  // 235
// The measured-cell table holds at most this many cells.
inline constexpr std::int64_t cyto_max_measured_cells = 1000000;
// Channel values per threshold unit: the thresholds compare value / 4096 (integer division).
inline constexpr std::int32_t cyto_threshold_unit = 4096;

// ---- Cell counter ----------------------------------------------------------------------------

struct CellCountSettings {
    int start_threshold = 2;        // a cell starts where value / 4096 > this
    int stop_threshold = 2;         // and may end where value / 4096 < this
    std::int64_t max_gap = 150;     // ... more than this many samples after its last sample above
};

// The cell table: five planes of `entries` signed 32-bit values; entry k belongs to cell k
// (cells count from 1). Plane 0 start sample, 1 stop sample (the last above the start
// threshold), 2 width (stop - start + 1), 3 peak value, 4 area.
struct CellMarkers {
    std::int64_t entries = 0;
    std::vector<std::int32_t> planes;  // plane p of cell k at p * entries + k
    // Room for `n` entries, all 0 (throws std::bad_alloc when the memory is not there).
    void allocate(std::int64_t n);
    std::int32_t& at(int plane, std::int64_t k) { return planes[static_cast<std::size_t>(plane * entries + k)]; }
    std::int32_t at(int plane, std::int64_t k) const { return planes[static_cast<std::size_t>(plane * entries + k)]; }
};

struct CellCount {
    std::int64_t cells = 0;   // cells started (a pulse still open at the end is counted)
    bool too_many = false;    // the walk stopped at entries - 2 cells
};

// Walks `channel0` (value v = sample / 4096): a cell starts at the first sample with v above the
// start threshold and closes at a sample with v below the stop threshold more than `max_gap`
// samples after its last sample above the start threshold (its stop). A closed cell's width is
// stop - start + 1; `markers` holds 1 on its samples start ... stop - 1 (0 elsewhere), and its peak
// is the largest v and its area the sum of the v above the start threshold over those same
// samples (both 0 for a cell of one sample). `table` must have `channel0.size()` entries;
// `markers` the same length as `channel0`.
CellCount count_cells(std::span<const std::int32_t> channel0, std::span<std::int32_t> markers, CellMarkers& table,
                      const CellCountSettings& s);

// ---- Measured cells of a light channel ---------------------------------------------------------

// One measured cell (the planes of the measured-cell table).
struct MeasuredCell {
    std::int32_t width = 0;           // plane 0: stop - start + 1
    std::int32_t height = 0;          // plane 1: the deepest sample below 0, as a magnitude
    std::int32_t area = 0;            // plane 2: the sum of the magnitudes below 0 (held within int32)
    std::int32_t xcorr = 0;           // plane 3: cross-correlation result (no snippets: 0)
    std::int32_t turning_points = 0;  // plane 7: 1 single dip, 3 dip-peak-dip, 0 neither
    std::int32_t start = 0;           // plane 8
    std::int32_t stop = 0;            // plane 9
    std::int32_t negative = 1;        // plane 10: the cell lies below the baseline
};

// The measured-cell table with the turning points and the widths at half maximum stored cell
// after cell: 1 turning point and 2 widths for a single dip, 3 and 4 for a dip-peak-dip.
struct MeasuredCells {
    std::vector<MeasuredCell> cells;
    std::vector<std::int32_t> turning_points;  // samples
    std::vector<std::int32_t> fwhms;           // samples
    bool too_many = false;                     // stopped at cyto_max_measured_cells
};

// A turning point needs the signal to turn back by more than this many channel units.
inline constexpr std::int32_t cyto_turn_hysteresis = cyto_threshold_unit;

// Cells of a light signal whose baseline is 0: the counter's rule mirrored onto the dips (a cell
// starts where value / 4096 falls below -start threshold and closes where it is above -stop
// threshold more than `max_gap` samples after its last sample below; a dip still open at the
// end of the span is not a cell). Inside a cell the minima and maxima that the signal turns away
// from by more than cyto_turn_hysteresis are its turning points: one minimum makes a single
// dip, two minima with the maximum between them a dip-peak-dip, anything else has 0 turning
// points. A dip's two widths at half maximum are the samples from the nearest sample at or above
// half its depth on the left to the dip, and from the dip to the nearest such sample on the right
// (within the span; a dip-peak-dip's dips look no further than its middle turning point).
MeasuredCells measure_cells(std::span<const std::int32_t> light, const CellCountSettings& s);

// ---- Reference curves ------------------------------------------------------------------------

// The values of one reference file: up to 31 numbers, one a line (blank lines at its end are
// ignored). `error` says what is wrong with a file that is not such a text.
struct ModelFileValues {
    std::vector<double> values;
    std::string error;
};
ModelFileValues parse_model_values(std::string_view text);

// Reads every "z_<g>/<f>.dat" below `folder` into `curves` (217 x 31, value j of curve
// 31 g + f at (31 g + f) x 31 + j). A missing file leaves its curve as it was, a short file the
// rest of its curve. On the first damaged file returns a message naming it and changes nothing.
std::string read_model_folder(const std::string& folder, std::vector<double>& curves);

struct ModelFeatures {
    std::vector<double> values = std::vector<double>(static_cast<std::size_t>(cyto_curves * cyto_features), 0.0);
    double max_triple_ratio = 0;           // T
    std::int32_t max_peak_minus_base = 0;
    double single_dip_max = 0;             // S
    double at(int curve, int feature) const { return values[static_cast<std::size_t>(curve * cyto_features + feature)]; }
};

// Six features per curve from B = value 0, C = value 15 and M = the smallest value. A ratio
// whose divisor is 0 (B = M, T = 0, S = 0) is 0.
ModelFeatures model_features(std::span<const double> curves);

// "Cyto_model_data.csv": the header, then one line per curve with its six features (8
// significant digits), CR LF line ends.
std::string model_features_csv(const ModelFeatures& f);

// ---- The match -------------------------------------------------------------------------------

struct MatchSettings {
    bool set_max_triple = false;     // "Set max triple to:"
    double max_triple_to = 16534;
    bool ratios = false;             // "Switch real data analysis to ratios"
};

struct CellMatch {
    std::int64_t cells = 0;                  // normalised_cell_count
    std::vector<double> fields;              // cells x cyto_match_fields
    std::vector<std::string> list;           // the list entries of single dips and dip-peak-dips
    std::int32_t max_triple = 1;
    double single_dip_max = 0;               // D
    std::vector<std::string> console;        // the debug lines
    double field(std::int64_t cell, int k) const {
        return fields[static_cast<std::size_t>(cell * cyto_match_fields + k)];
    }
};

// Normalises the measured cells of `light` and scores each against the features: a single dip
// against curves 148-185 by 1 - |field 9 - |feature 0||, a dip-peak-dip against curves 0-147 by
// 1 - |r - feature 5|. Throws std::bad_alloc when the rows do not fit in memory.
CellMatch match_cells(const MeasuredCells& measured, std::span<const std::int32_t> light, const ModelFeatures& features,
                      const MatchSettings& s);

// The match file: the header, then for each cell with turning points its index (from 0) and all
// 235 fields, each followed by a comma; CR LF line ends.
std::string match_csv(const CellMatch& m, const MeasuredCells& measured);

}  // namespace vekt
