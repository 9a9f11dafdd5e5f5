// Cytometry on plain values: counting, measuring, the reference curves and the match.
#include "channels/cytometry.h"
#include "controls/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>

namespace vekt {

namespace {

// Holds a 64-bit value within the int32 range instead of letting it wrap: 3,000,000,000 becomes
// 2147483647. Sample indexes, widths and areas are computed in 64 bits and pass through here when
// they are stored.
std::int32_t saturate(std::int64_t v) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// a / b, and 0 where b is 0 (a reference curve or a measured cell without the divisor's extent).
double ratio(double a, double b) { return b == 0 ? 0.0 : a / b; }


// Adding 0.0 turns a negative zero into plain 0, so the text never reads "-0". Eight significant
// digits with sign and exponent always fit in 64 characters, which is why the result code is not
// tested. 1234.56789 gives "1234.5679".
std::string significant8(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v + 0.0, std::chars_format::general, 8);
    return std::string(buf, r.ptr);
}

}  // namespace

// Gives up the old planes before asking for the new ones, so both need not fit in memory together.
// `entries` is set only after the allocation succeeds: if it throws, the table is left with 0
// entries and no planes. A negative `n` gives an empty table.
void CellMarkers::allocate(std::int64_t n) {
    planes.clear();
    planes.shrink_to_fit();
    entries = 0;
    planes.assign(static_cast<std::size_t>(5 * std::max<std::int64_t>(0, n)), 0);
    entries = std::max<std::int64_t>(0, n);
}

CellCount count_cells(std::span<const std::int32_t> channel0, std::span<std::int32_t> markers, CellMarkers& table,
                      const CellCountSettings& s) {
    CellCount out;
    std::fill(markers.begin(), markers.end(), 0);
    std::fill(table.planes.begin(), table.planes.end(), 0);
    // Only the common length is walked; markers beyond the end of the channel keep the 0 just
    // written.
    const auto n = static_cast<std::int64_t>(std::min(channel0.size(), markers.size()));
    bool inside = false;
    std::int64_t start = 0, last = 0;
    for (std::int64_t i = 0; i < n; ++i) {
        // Integer division drops the fraction towards 0. With both thresholds at 2 a cell needs a
        // sample of at least 12288 to start and one below 8192 to close; samples in between do
        // neither.
        const std::int32_t v = channel0[static_cast<std::size_t>(i)] / cyto_threshold_unit;
        if (v > s.start_threshold && !inside) {
            // Entries 1 .. entries - 2 hold cells.
            if (out.cells >= table.entries - 2) {
                // The test comes before the cell is opened, so no cell is half recorded when the
                // walk stops. A table of 10 entries takes 8 cells and the ninth start ends the
                // count.
                out.too_many = true;
                break;
            }
            inside = true;
            ++out.cells;
            start = i;
            last = i;
            // The start is stored at once, the other four planes only on closing. A pulse still
            // open at the end of the data is therefore counted with its start, while its stop,
            // width, peak and area stay 0.
            table.at(0, out.cells) = saturate(i);
        }
        // With `last` at 1000 and `max_gap` 150, sample 1151 is the first that can close the cell,
        // and only if it is below the stop threshold; otherwise the cell stays open until a later
        // sample meets both conditions.
        if (v < s.stop_threshold && inside && i - last > s.max_gap) {
            inside = false;
            // The marks, the peak and the area cover samples start ... last - 1: the last sample
            // above the start threshold counts in the width (stop - start + 1) but is not marked.
            // A cell of one sample has no marked sample: its peak and area are 0.
            std::int32_t peak = last > start ? std::numeric_limits<std::int32_t>::min() : 0;
            // Summed in 64 bits because a long cell can pass the int32 range; the sum is limited
            // only when stored. Samples in a gap inside the cell are marked but add nothing to the
            // area.
            std::int64_t area = 0;
            for (std::int64_t j = start; j < last; ++j) {
                const std::int32_t w = channel0[static_cast<std::size_t>(j)] / cyto_threshold_unit;
                markers[static_cast<std::size_t>(j)] = 1;
                peak = std::max(peak, w);
                if (w > s.start_threshold) area += w;
            }
            table.at(1, out.cells) = saturate(last);
            // A cell with start 100 and last 104 gets width 5, while samples 100 to 103 carry the
            // marks.
            table.at(2, out.cells) = saturate(last - start + 1);
            table.at(3, out.cells) = peak;
            table.at(4, out.cells) = saturate(area);
        }
        // Each sample above the start threshold restarts the gap count, which joins pulses
        // separated by short gaps into one cell. It follows the closing test, so a cell that has
        // just closed is not extended.
        if (v > s.start_threshold && inside) last = i;
    }
    return out;
}

namespace {

// Samples from the dip at t to the nearest sample at or above half its depth on each side,
// looking no further than lo and hi.
std::array<std::int32_t, 2> half_widths(std::span<const std::int32_t> x, std::int64_t t, std::int64_t lo, std::int64_t hi) {
    // Depth is taken in 64 bits because negating the lowest int32 or doubling a deep value would
    // overflow. Comparing twice the sample with the dip avoids rounding half of an odd depth: a
    // dip of -10001 ends at the first sample of -5000 or higher.
    const std::int64_t depth = -static_cast<std::int64_t>(x[static_cast<std::size_t>(t)]);
    const auto above_half = [&](std::int64_t j) { return 2 * static_cast<std::int64_t>(x[static_cast<std::size_t>(j)]) >= -depth; };
    std::int64_t l = t;
    while (l > lo && !above_half(l)) --l;
    std::int64_t r = t;
    while (r < hi && !above_half(r)) ++r;
    // Where no sample reaches half depth, the walk ends at `lo` or `hi` and the width is the
    // distance to that bound.
    return {saturate(t - l), saturate(r - t)};
}

// Appends one cell and, in the same call, its turning points and widths. The flat lists carry no
// offsets: match_cells finds a cell's entries by adding up the counts implied by `turning_points`,
// so the number appended here must agree with that field.
void measure_one(std::span<const std::int32_t> x, std::int64_t start, std::int64_t stop, MeasuredCells& out) {
    MeasuredCell c;
    c.start = saturate(start);
    c.stop = saturate(stop);
    c.width = saturate(stop - start + 1);
    // Height and area are in raw channel units here, unlike the counter's peak and area, which are
    // in units of 4096. Samples at or above 0 inside the cell add nothing.
    std::int64_t deepest = 0, area = 0;
    for (std::int64_t j = start; j <= stop; ++j) {
        const std::int64_t v = x[static_cast<std::size_t>(j)];
        if (v < 0) {
            deepest = std::max(deepest, -v);
            area += -v;
        }
    }
    c.height = saturate(deepest);
    c.area = saturate(area);

    // Turning points: extremes the signal leaves by more than the hysteresis, minimum first.
    std::int64_t minima[3] = {0, 0, 0}, maxima[2] = {0, 0};
    // These counts run on past the array sizes, so a third minimum is noticed and the cell is left
    // unclassified, while only the positions that fit are stored.
    int n_min = 0, n_max = 0;
    bool seeking_min = true;
    std::int64_t ext = start;
    for (std::int64_t i = start + 1; i <= stop; ++i) {
        const std::int64_t v = x[static_cast<std::size_t>(i)], e = x[static_cast<std::size_t>(ext)];
        if (seeking_min) {
            // The strict comparison keeps the first of several equal lowest samples as the turning
            // point.
            if (v < e) {
                ext = i;
            } else if (v - e > cyto_turn_hysteresis) {
                // A minimum is accepted only once the signal has risen by more than 4096: after
                // -20000 a sample of -15903 confirms it, one of -15904 does not. The confirming
                // sample then becomes the first candidate for the maximum.
                if (n_min < 3) minima[n_min] = ext;
                ++n_min;
                seeking_min = false;
                ext = i;
            }
        } else {
            if (v > e) {
                ext = i;
            } else if (e - v > cyto_turn_hysteresis) {
                if (n_max < 2) maxima[n_max] = ext;
                ++n_max;
                seeking_min = true;
                ext = i;
            }
        }
    }
    // A cell can end before its last minimum is confirmed, so the pending one is counted; a
    // pending maximum is dropped. There is thus always one maximum fewer than minima, which makes
    // `maxima[0]` valid whenever there are exactly two minima.
    if (seeking_min) {
        if (n_min < 3) minima[n_min] = ext;
        ++n_min;
    }
    const auto last = static_cast<std::int64_t>(x.size()) - 1;
    if (n_min == 1) {
        c.turning_points = 1;
        out.turning_points.push_back(saturate(minima[0]));
        // The search covers the whole span because half depth often lies outside the cell. With a
        // start threshold of 2 the cell's first and last samples are at -12288 or lower, but a dip
        // of -20000 reaches half depth only at -10000.
        const auto w = half_widths(x, minima[0], 0, last);
        out.fwhms.insert(out.fwhms.end(), w.begin(), w.end());
    } else if (n_min == 2) {
        c.turning_points = 3;
        for (std::int64_t t : {minima[0], maxima[0], minima[1]}) out.turning_points.push_back(saturate(t));
        const auto a = half_widths(x, minima[0], 0, maxima[0]);
        const auto b = half_widths(x, minima[1], maxima[0], last);
        out.fwhms.insert(out.fwhms.end(), a.begin(), a.end());
        out.fwhms.insert(out.fwhms.end(), b.begin(), b.end());
    }
    // A cell with three or more minima arrives here with `turning_points` 0 and nothing added to
    // the two lists.
    out.cells.push_back(c);
}

}  // namespace

// The same walk as count_cells with the signs reversed, but a cell enters the table only when it
// closes. measure_one receives the full signal, not a slice, so all stored positions are sample
// numbers of `light`.
MeasuredCells measure_cells(std::span<const std::int32_t> light, const CellCountSettings& s) {
    MeasuredCells out;
    const auto n = static_cast<std::int64_t>(light.size());
    bool inside = false;
    std::int64_t start = 0, last = 0;
    for (std::int64_t i = 0; i < n; ++i) {
        const std::int32_t v = light[static_cast<std::size_t>(i)] / cyto_threshold_unit;
        if (v < -s.start_threshold && !inside) {
            if (static_cast<std::int64_t>(out.cells.size()) >= cyto_max_measured_cells) {
                out.too_many = true;
                break;
            }
            inside = true;
            start = i;
            last = i;
        }
        if (v > -s.stop_threshold && inside && i - last > s.max_gap) {
            inside = false;
            measure_one(light, start, last, out);
        }
        if (v < -s.start_threshold && inside) last = i;
    }
    return out;
}

// ---- Reference curves ------------------------------------------------------------------------

ModelFileValues parse_model_values(std::string_view text) {
    ModelFileValues out;
    std::size_t pos = 0;
    // Reading ends after 31 lines, and whatever follows them is not examined.
    for (int line = 1; line <= cyto_curve_values && pos < text.size(); ++line) {
        const std::size_t end = std::min(text.find('\n', pos), text.size());
        std::string_view s = text.substr(pos, end - pos);
        pos = end == text.size() ? end : end + 1;
        // Treating the carriage return as blank lets files with CR LF line ends through.
        const auto blank = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\r'; };
        while (!s.empty() && blank(s.front())) s.remove_prefix(1);
        while (!s.empty() && blank(s.back())) s.remove_suffix(1);
        if (s.empty()) {
            // Blank lines may close the file; a blank line before more text is damage.
            if (std::all_of(text.begin() + static_cast<std::ptrdiff_t>(pos), text.end(),
                            [&](char ch) { return blank(ch) || ch == '\n'; }))
                break;
            out.error = "line " + std::to_string(line) + " is empty";
            out.values.clear();
            return out;
        }
        // std::from_chars does not accept a leading plus sign, so it is removed first.
        if (s.front() == '+') s.remove_prefix(1);
        double v = 0;
        const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
        // The end pointer must reach the end of the line, which rejects text such as "1.5abc". The
        // finite test is needed because from_chars accepts "inf" and "nan".
        if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v)) {
            out.error = "line " + std::to_string(line) + " is not a number";
            out.values.clear();
            return out;
        }
        out.values.push_back(v);
    }
    return out;
}

std::string read_model_folder(const std::string& folder, std::vector<double>& curves) {
    // Reference files are a few hundred bytes; a file whose first 31 lines do not fit in this
    // many bytes is not one.
    constexpr std::size_t kMostBytes = 65536;
    namespace fs = std::filesystem;
    // All files are read into this copy, and `curves` is replaced only by the swap at the end. An
    // error return in the middle therefore leaves the caller's curves untouched.
    std::vector<double> next = curves;
    next.resize(static_cast<std::size_t>(cyto_curves * cyto_curve_values), 0.0);
    std::string buffer(kMostBytes, '\0');
    for (int g = 0; g < cyto_groups; ++g) {
        for (int f = 0; f < cyto_files_per_group; ++f) {
            const fs::path path = fs::path(folder) / ("z_" + std::to_string(g)) / (std::to_string(f) + ".dat");
            std::error_code ec;
            if (!fs::exists(path, ec)) continue;
            const std::string name = path.string();
            if (fs::is_directory(path, ec)) return "The model file " + name + " is a folder. No models were changed.";
            std::ifstream in(path, std::ios::binary);
            if (!in) return "The model file " + name + " cannot be read. No models were changed.";
            in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            const auto got = static_cast<std::size_t>(in.gcount());
            const std::string_view text(buffer.data(), got);
            // A full buffer may have cut the file in the middle of a line. With 31 line ends
            // inside it, all the lines that are parsed are complete; with fewer, a truncated
            // number could be taken for a real one.
            if (got == buffer.size() && std::count(text.begin(), text.end(), '\n') < cyto_curve_values)
                return "The model file " + name + " is not a reference curve (its lines are too long). No models were changed.";
            const ModelFileValues values = parse_model_values(text);
            if (!values.error.empty())
                return "The model file " + name + " is not a reference curve: " + values.error + ". No models were changed.";
            // Group 2, file 5 is curve 67 and starts at value 2077.
            const auto curve = static_cast<std::size_t>((g * cyto_files_per_group + f) * cyto_curve_values);
            std::copy(values.values.begin(), values.values.end(), next.begin() + static_cast<std::ptrdiff_t>(curve));
        }
    }
    curves.swap(next);
    return {};
}

ModelFeatures model_features(std::span<const double> curves) {
    ModelFeatures out;
    // Values beyond the end of a short or empty span read as 0.
    const auto value = [&](int m, int j) {
        const auto k = static_cast<std::size_t>(m * cyto_curve_values + j);
        return k < curves.size() ? curves[k] : 0.0;
    };
    const auto minimum = [&](int m) {
        double v = value(m, 0);
        for (int j = 1; j < cyto_curve_values; ++j) v = std::min(v, value(m, j));
        return v;
    };
    const auto feature = [&](int m, int k) -> double& { return out.values[static_cast<std::size_t>(m * cyto_features + k)]; };

    double T = 0;
    double peak_minus_base = -std::numeric_limits<double>::infinity();
    // T must be known over all the dip-peak-dip curves before feature 4 can be divided by it,
    // hence two passes.
    for (int m = 0; m < cyto_first_single_curve; ++m) {
        const double C = value(m, 15), M = minimum(m), B = value(m, 0);
        T = std::max(T, std::abs(C - M));
        peak_minus_base = std::max(peak_minus_base, C - B);
    }
    out.max_triple_ratio = T;
    // Limited before the cast, because converting a double outside the int32 range is undefined.
    out.max_peak_minus_base = static_cast<std::int32_t>(std::clamp(std::trunc(peak_minus_base), -2147483648.0, 2147483647.0));

    for (int m = 0; m < cyto_first_single_curve; ++m) {
        const double B = value(m, 0), C = value(m, 15), M = minimum(m);
        feature(m, 0) = M;
        feature(m, 1) = B;
        feature(m, 2) = C;
        feature(m, 3) = ratio(std::abs(C - B), std::abs(B - M));
        feature(m, 4) = ratio(std::abs(C - M), T);
        // With B = 0, M = -100 and C = -40, feature 3 is 40 / 100 = 0.4 and feature 5 is 60 / 100
        // = 0.6. Feature 5 is the one match_cells compares with a dip-peak-dip.
        feature(m, 5) = ratio(std::abs(C - M), std::abs(B - M));
    }
    double S = feature(0, 0) - feature(0, 1);
    for (int m = cyto_first_single_curve; m <= cyto_last_single_curve; ++m) {
        const double B = value(m, 0), M = minimum(m);
        feature(m, 0) = std::abs(M - B);
        feature(m, 1) = B;
        S = std::max(S, std::abs(feature(m, 0) - feature(m, 1)));
    }
    S = std::abs(S);
    out.single_dip_max = S;
    // Needs the final S, so it runs after the loop above. Features 2 to 4 of the single-dip
    // curves, and all six of the unused curves, stay 0.
    for (int m = cyto_first_single_curve; m <= cyto_last_single_curve; ++m) feature(m, 5) = ratio(feature(m, 0), S);
    return out;
}

std::string model_features_csv(const ModelFeatures& f) {
    std::string out =
        "Row,Lateral position,first peak or dip,baseline,central peak,ratio of central to side dip or dip to central "
        "max,(peak-dip) / max triple,triple peak or dip / max peak_minus_base\r\n";
    for (int m = 0; m < cyto_curves; ++m) {
        out += "z" + std::to_string(m / cyto_files_per_group) + "," + std::to_string(m % cyto_files_per_group);
        for (int k = 0; k < cyto_features; ++k) out += "," + significant8(f.at(m, k));
        out += "\r\n";
    }
    return out;
}

// ---- The match -------------------------------------------------------------------------------

CellMatch match_cells(const MeasuredCells& measured, std::span<const std::int32_t> light, const ModelFeatures& features,
                      const MatchSettings& s) {
    CellMatch out;
    // A sample number outside `light` reads as 0, so measurements from a longer signal do not
    // index past its end.
    const auto at = [&](std::int32_t sample) -> std::int64_t {
        return sample >= 0 && static_cast<std::size_t>(sample) < light.size() ? light[static_cast<std::size_t>(sample)] : 0;
    };

    // The normalisers: the deepest single dip D and the largest rise of a dip-peak-dip.
    std::int64_t max_triple = 1;
    std::int64_t deepest = std::numeric_limits<std::int64_t>::max();
    bool any_single = false;
    std::size_t tp = 0;
    for (const MeasuredCell& c : measured.cells) {
        if (c.turning_points == 1) {
            const std::int64_t v = at(measured.turning_points[tp]);
            out.console.push_back("Single dip: " + std::to_string(v));
            deepest = std::min(deepest, v);
            any_single = true;
        } else if (c.turning_points == 3) {
            const std::int64_t rise = at(measured.turning_points[tp + 1]) - at(measured.turning_points[tp]);
            if (rise > max_triple) {
                max_triple = rise;
                out.console.push_back("Max so far at: " + std::to_string(measured.turning_points[tp]) + " = " +
                                      std::to_string(rise));
            }
        }
        // Must advance for every cell, classified or not, to keep the offset in step with the flat
        // list.
        tp += static_cast<std::size_t>(c.turning_points);
    }
    const double D = any_single ? std::abs(static_cast<double>(deepest)) : 0.0;
    out.console.push_back("Max single dip final: " + number_text(D + 0.0));
    // The set value replaces the measured rise only after the loop, so the console lines still
    // show the measured ones. A setting of 0 makes every ratio over it 0.
    if (s.set_max_triple) max_triple = static_cast<std::int64_t>(std::trunc(std::clamp(s.max_triple_to, -2147483648.0, 2147483647.0)));
    out.max_triple = saturate(max_triple);
    out.single_dip_max = D;
    const double mt = static_cast<double>(out.max_triple);

    out.cells = static_cast<std::int64_t>(measured.cells.size());
    out.fields.assign(measured.cells.size() * cyto_match_fields, 0.0);
    tp = 0;
    std::size_t fw = 0;
    // Numbers the list entries from 1 over classified cells only, so it differs from the cell
    // index that match_csv writes.
    int n = 0;
    for (std::size_t k = 0; k < measured.cells.size(); ++k) {
        const MeasuredCell& c = measured.cells[k];
        double* f = out.fields.data() + k * cyto_match_fields;
        f[0] = c.negative;
        f[1] = c.xcorr;
        f[2] = c.width;
        f[3] = ratio(c.height, c.turning_points == 1 ? D : mt);
        f[4] = c.area;
        f[5] = c.turning_points;
        f[6] = c.start;
        f[7] = c.stop;
        if (c.turning_points == 1) {
            const std::int32_t t = measured.turning_points[tp];
            f[8] = t;
            f[9] = ratio(std::abs(static_cast<double>(at(t))), D);
            // The meaning of fields 10 and 11 depends on field 5: widths for a single dip, the
            // middle turning point for a dip-peak-dip, whose widths are in fields 14 to 17.
            f[10] = measured.fwhms[fw];
            f[11] = measured.fwhms[fw + 1];
            double lo = std::numeric_limits<double>::infinity(), hi = -lo;
            for (int m = cyto_first_single_curve; m <= cyto_last_single_curve; ++m) {
                const double score = 1 - std::abs(f[9] - std::abs(features.at(m, 0)));
                f[cyto_score_field + m] = score;
                lo = std::min(lo, score);
                hi = std::max(hi, score);
            }
            out.console.push_back("Norm min: " + number_text(lo + 0.0) + " Norm max: " + number_text(hi + 0.0));
            out.list.push_back(std::to_string(++n) + " Single dip");
        } else if (c.turning_points == 3) {
            const std::int32_t t1 = measured.turning_points[tp], t2 = measured.turning_points[tp + 1],
                               t3 = measured.turning_points[tp + 2];
            f[8] = t1;
            f[10] = t2;
            f[12] = t3;
            f[9] = ratio(std::abs(static_cast<double>(at(t1))), mt);
            // `f[9] * mt` restores the magnitude of the first dip, so this is the rise from dip to
            // peak over `mt`. With a dip of -20000, a peak of -5000 and `mt` 15000, field 9 is
            // 1.333 and field 11 is 1.
            f[11] = ratio(std::abs(static_cast<double>(at(t2)) + f[9] * mt), mt);
            f[13] = ratio(static_cast<double>(at(t3)), mt);
            for (int j = 0; j < 4; ++j) f[14 + j] = measured.fwhms[fw + static_cast<std::size_t>(j)];
            // `mt` cancels out in this quotient: the same cell gives 1 / 1.333 = 0.75, which is
            // 15000 / 20000, the form of feature 5 with the baseline at 0.
            const double r = s.ratios ? ratio(std::abs(f[11]), std::abs(f[9])) : ratio(f[11], f[9]);
            for (int m = 0; m < cyto_first_single_curve; ++m) f[cyto_score_field + m] = 1 - std::abs(r - features.at(m, 5));
            out.list.push_back(std::to_string(++n) + ": Triple");
        }
        tp += static_cast<std::size_t>(c.turning_points);
        // Mirrors what measure_one appends: 2 widths for one turning point, 4 for three, none
        // otherwise.
        fw += c.turning_points == 1 ? 2 : c.turning_points == 3 ? 4 : 0;
    }
    return out;
}

std::string match_csv(const CellMatch& m, const MeasuredCells& measured) {
    std::string out =
        "Cell number,Negative?,XCORR,Width,Height_n,Area,Turning points,Cell start,Cell stop,TP1x,TP1y,TP2x,TP2y,TP3x,TP3y,"
        "FWHM1,FWHM2,FWHM3,FWHM4,\r\n";
    for (std::int64_t k = 0; k < m.cells; ++k) {
        // Skipped cells leave gaps in the numbering, because `k` is still the index in the
        // measured table. `measured` must be the table that `m` was built from.
        if (measured.cells[static_cast<std::size_t>(k)].turning_points == 0) continue;
        out += std::to_string(k) + ",";
        for (int j = 0; j < cyto_match_fields; ++j) out += number_text(m.field(k, j) + 0.0) + ",";
        out += "\r\n";
    }
    return out;
}

}  // namespace vekt
