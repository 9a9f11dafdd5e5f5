/*
 * Computes colour maps as flat arrays of 1000 red, green, blue triples and carries band records to
 * and from a text file. The built-in maps come from formulas and are kept for the process;
 * user-made maps are interpolated from their records. Storing a map copies the designer's record
 * under a new name and rebuilds the bank, so names, records and bank positions share one index.
 * The current map and its preview follow the designer's values when assign_current_colourmap runs,
 * so it has to be called after an edit. The file functions touch no ColourMapState.
 */
#include "vis/colour_maps.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace vekt {

namespace {

// Doubles in one map, 1000 x 3 = 3000, so map m of a bank starts at m * 3000.
constexpr std::size_t map_values = colourmap_steps * 3;

// The caller has checked the size of out: step 999 ends at double 2999.
void put(std::span<double> out, int s, double r, double g, double b) {
    const std::size_t at = static_cast<std::size_t>(s) * 3;
    out[at] = r;
    out[at + 1] = g;
    out[at + 2] = b;
}

// Pixel height of a component value in the designer's preview.
double preview_y(std::int32_t value) { return 152.0 - value / 255.0 * 63.0; }

}  // namespace

// A span shorter than one map is left untouched, and an m outside 0..2 gives black.
void fill_builtin_colourmap(int m, std::span<double> out) {
    if (out.size() < map_values) return;
    for (int s = 0; s < colourmap_steps; ++s) {
        // t stops at 0.999, so the last step falls just short of each formula's end: Gray ends at
        // 0.9992 and Rev-Gray at 0.2008.
        const double t = s / 1000.0;
        switch (m) {
            case 0:
                // Each quarter moves one component and holds the other two, and neighbours meet in
                // the same colour: at t = 0.25 both formulas give (0, 1, 1), at 0.5 (0, 1, 0), at
                // 0.75 (1, 1, 0).
                if (t < 0.25) {
                    put(out, s, 0, 4 * t, 1);
                } else if (t < 0.5) {
                    put(out, s, 0, 1, 2 - 4 * t);
                } else if (t < 0.75) {
                    put(out, s, 4 * t - 2, 1, 0);
                } else {
                    put(out, s, 1, 4 - 4 * t, 0);
                }
                break;
            case 1: {
                const double v = t * 0.8 + 0.2;
                put(out, s, v, v, v);
                break;
            }
            case 2: {
                const double v = 1 - t * 0.8;
                put(out, s, v, v, v);
                break;
            }
            default:
                put(out, s, 0, 0, 0);
        }
    }
}

void fill_band_colourmap(const ColourmapRecord& r, std::span<double> out) {
    if (out.size() < map_values) return;
    std::fill(out.begin(), out.begin() + map_values, 0.0);
    // Band k runs from boundary k to boundary k + 1 (boundary 0 = step 0, boundary 6 = step 1000).
    std::array<int, 7> edge{0, 0, 0, 0, 0, 0, colourmap_steps};
    // Clamping keeps the writes inside the map but does not sort. With b1 = 500, b2 = 300 and b3 =
    // 800, band 0 fills 0..499, band 1 is empty, and band 2 starts at 300 and overwrites the end
    // of band 0.
    for (int k = 1; k <= 5; ++k) edge[static_cast<std::size_t>(k)] = std::clamp(r[static_cast<std::size_t>(20 + k)], 0, colourmap_steps);
    for (int k = 0; k < 6; ++k) {
        const int a = edge[static_cast<std::size_t>(k)], e = edge[static_cast<std::size_t>(k + 1)];
        if (e <= a) continue;  // an empty band contributes nothing
        // The last band divides by one step less, so that step 999 reaches c6 exactly. A last band
        // one step long (b5 = 999) has nothing to divide: its only step is c5.
        const int span = k == 5 ? e - 1 - a : e - a;
        for (int c = 0; c < 3; ++c) {
            const double from = r[static_cast<std::size_t>(k * 3 + c)] / 255.0;
            const double to = r[static_cast<std::size_t>((k + 1) * 3 + c)] / 255.0;
            for (int s = a; s < e; ++s) {
                // A band starts on its first colour and leaves the second to the next band: from
                // 100 to 200, step 150 gives 0.5 and step 199 gives 0.99.
                const double f = span > 0 ? static_cast<double>(s - a) / span : 0.0;
                out[static_cast<std::size_t>(s) * 3 + static_cast<std::size_t>(c)] = from + (to - from) * f;
            }
        }
    }
}

namespace {

// The built-in maps, one after the other. They never change: made once per process and copied
// into every bank.
const std::vector<double>& builtin_maps() {
    // A function-local static is initialised once, even when several threads arrive together. The
    // maps stand in index order, and create_jet_colour_array relies on map 0 being at the front.
    static const std::vector<double> maps = [] {
        std::vector<double> v(colourmap_builtin_maps * map_values);
        for (int m = 0; m < colourmap_builtin_maps; ++m)
            fill_builtin_colourmap(m, std::span<double>(v).subspan(static_cast<std::size_t>(m) * map_values, map_values));
        return v;
    }();
    return maps;
}

}  // namespace

void colourmap_generate_main_array(ColourMapState& s) {
    // The name list decides how many maps the bank holds; the upper limit also keeps m inside
    // colourmap_gen_values.
    const int count = std::clamp(static_cast<int>(s.colourmap_names.size()), colourmap_builtin_maps, colourmap_bank_maps);
    const std::vector<double>& builtin = builtin_maps();
    s.colourmap_bank_array.assign(builtin.begin(), builtin.end());
    s.colourmap_bank_array.resize(static_cast<std::size_t>(count) * map_values, 0.0);
    // Taken after the resize, because growing the vector can move its storage and leave an earlier
    // span dangling.
    const std::span<double> bank(s.colourmap_bank_array);
    for (int m = colourmap_builtin_maps; m < count; ++m)
        fill_band_colourmap(s.colourmap_gen_values[static_cast<std::size_t>(m)],
                            bank.subspan(static_cast<std::size_t>(m) * map_values, map_values));
}

void create_jet_colour_array(ColourMapState& s) {
    const std::vector<double>& builtin = builtin_maps();
    s.jet_array.assign(builtin.begin(), builtin.begin() + map_values);
}

void assign_current_colourmap(ColourMapState& s) {
    s.colourmap_bank.assign(map_values, 0.0);
    fill_band_colourmap(s.designer, s.colourmap_bank);
    // The preview ends on 999, the last step that exists, where fill_band_colourmap uses 1000 as
    // an exclusive end. Empty and reversed bands keep their line here, so from_step can exceed
    // to_step.
    std::array<int, 7> edge{0, 0, 0, 0, 0, 0, colourmap_steps - 1};
    for (int k = 1; k <= 5; ++k) edge[static_cast<std::size_t>(k)] = std::clamp(s.designer[static_cast<std::size_t>(20 + k)], 0, colourmap_steps - 1);
    for (int c = 0; c < 3; ++c) {
        for (int k = 0; k < 6; ++k) {
            ColourmapPreviewLine& l = s.preview[static_cast<std::size_t>(c * 6 + k)];
            l.from_step = edge[static_cast<std::size_t>(k)];
            l.to_step = edge[static_cast<std::size_t>(k + 1)];
            // Larger values give smaller heights: 0 lies at 152 and 255 at 89.
            l.y_start = preview_y(s.designer[static_cast<std::size_t>(k * 3 + c)]);
            l.y_end = preview_y(s.designer[static_cast<std::size_t>((k + 1) * 3 + c)]);
        }
    }
}

int colourmap_step(double value, double lo, double hi) {
    // Written as !(hi > lo) so that a NaN bound is caught too. An infinite value gives 0 whichever
    // its sign.
    if (!(hi > lo) || !std::isfinite(value)) return 0;
    const double t = (value - lo) / (hi - lo) * (colourmap_steps - 1);
    // Both limits are tested before the cast, because converting a double beyond the int range is
    // undefined. This form also takes the NaN that infinite bounds can produce.
    if (!(t > 0)) return 0;
    if (t >= colourmap_steps - 1) return colourmap_steps - 1;
    // Truncates: 5 in the range 0..10 gives t = 499.5 and step 499.
    return static_cast<int>(t);
}

bool store_colourmap(ColourMapState& s, const std::string& name) {
    const std::size_t n = s.colourmap_names.size();
    if (n >= static_cast<std::size_t>(colourmap_bank_maps)) return false;
    // n is the size before this append, so the record lands at the new name's index: the first map
    // after the three built-in ones gets index 3. The rebuild comes last because it counts the
    // names.
    s.colourmap_names.push_back(name);
    s.colourmap_gen_values[n] = s.designer;
    s.colourmaps_global_count = static_cast<std::int32_t>(n + 1);
    colourmap_generate_main_array(s);
    return true;
}

// position must not be negative, as its remainder indexes component. For 20, 20 % 3 = 2 and 20 / 3
// + 1 = 7 give Blue #7.
std::string colourmap_row_caption(int position) {
    static const char* const component[3] = {"Red", "Green", "Blue"};
    if (position < colourmap_record_colours)
        return std::string(component[position % 3]) + " #" + std::to_string(position / 3 + 1) + ": ";
    return "Slider #" + std::to_string(position - colourmap_record_colours + 1) + ": ";
}

std::string colourmap_file_text(std::span<const ColourmapFileMap> maps) {
    std::string out = "Number of maps: ," + std::to_string(maps.size()) + ",\r\nMap name: ,";
    for (const ColourmapFileMap& m : maps) {
        // A separator or line break inside a name would move every later name and value.
        for (char ch : m.name) out.push_back(ch == ',' || ch == ';' || ch == '\r' || ch == '\n' ? ' ' : ch);
        out.push_back(',');
    }
    // A 32-bit integer needs at most 11 characters, so the conversion cannot run out of room.
    // to_chars writes no terminating zero, hence the append up to r.ptr.
    char buf[16];
    for (int k = 0; k < colourmap_record_ints; ++k) {
        // The line break goes in front of each row, which leaves none after the last.
        out += "\r\n" + colourmap_row_caption(k) + ",";
        for (const ColourmapFileMap& m : maps) {
            const auto r = std::to_chars(buf, buf + sizeof buf, m.record[static_cast<std::size_t>(k)]);
            out.append(buf, r.ptr);
            out.push_back(',');
        }
    }
    return out;
}

namespace {

// The fields are views into line, so the text has to outlive them. A closing separator adds an
// empty field: "a,b," gives three.
std::vector<std::string_view> split_line(std::string_view line, char sep) {
    std::vector<std::string_view> f;
    std::size_t at = 0;
    while (true) {
        const std::size_t e = line.find(sep, at);
        if (e == std::string_view::npos) {
            f.push_back(line.substr(at));
            return f;
        }
        f.push_back(line.substr(at, e - at));
        at = e + 1;
    }
}

std::string_view trimmed(std::string_view v) {
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
    return v;
}

// The number has to fill the field, so 12a, 1.5, a leading plus and values beyond 32 bits are
// refused. out may have changed even when the result is false.
bool whole_number(std::string_view v, std::int32_t& out) {
    v = trimmed(v);
    if (v.empty()) return false;
    const auto r = std::from_chars(v.data(), v.data() + v.size(), out);
    return r.ec == std::errc() && r.ptr == v.data() + v.size();
}

}  // namespace

ColourmapFileRead read_colourmap_file(std::string_view text) {
    ColourmapFileRead res;
    if (text.size() > colourmap_file_limit) {
        res.error = "the file is too large to be a colour-map file";
        return res;
    }
    std::vector<std::string_view> lines;
    // A final line break adds no empty line, but blank lines in between are kept and counted.
    for (std::size_t at = 0; at < text.size();) {
        std::size_t e = text.find('\n', at);
        if (e == std::string_view::npos) e = text.size();
        std::string_view l = text.substr(at, e - at);
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        lines.push_back(l);
        at = e + 1;
    }
    if (lines.empty()) {
        res.error = "the file is empty";
        return res;
    }
    const char sep = lines[0].find(',') == std::string_view::npos ? ';' : ',';
    const std::vector<std::string_view> first = split_line(lines[0], sep);
    std::int32_t n = 0;
    if (first.size() < 2 || !whole_number(first[1], n)) {
        res.error = "the first line does not hold the number of maps";
        return res;
    }
    // The file holds map positions from 1 on; position 0 ("Jet") is never written.
    if (n < 1 || n > colourmap_bank_maps - 1) {
        res.error = "the number of maps (" + std::to_string(n) + ") is not between 1 and " +
                    std::to_string(colourmap_bank_maps - 1);
        return res;
    }
    const std::size_t N = static_cast<std::size_t>(n);
    if (lines.size() < 2 + static_cast<std::size_t>(colourmap_record_ints)) {
        res.error = "the file ends before the " + std::to_string(colourmap_record_ints) + " value rows";
        return res;
    }
    const std::vector<std::string_view> names = split_line(lines[1], sep);
    // Field 0 is the row caption, so N names need N + 1 fields; further fields, such as the empty
    // one after a closing separator, are ignored.
    if (names.size() < N + 1) {
        res.error = "line 2 holds fewer than " + std::to_string(N) + " map names";
        return res;
    }
    res.maps.resize(N);
    for (std::size_t j = 0; j < N; ++j) res.maps[j].name = std::string(names[j + 1]);
    for (int k = 0; k < colourmap_record_ints; ++k) {
        const std::size_t line_no = 2 + static_cast<std::size_t>(k);
        const std::vector<std::string_view> f = split_line(lines[line_no], sep);
        if (f.size() < N + 1) {
            res.error = "line " + std::to_string(line_no + 1) + " holds fewer than " + std::to_string(N) + " values";
            // Drops the names and values taken so far, so a failed read hands back no half-filled
            // maps.
            res.maps.clear();
            return res;
        }
        // Rows 0..20 hold colours, rows 21..25 band boundaries.
        const std::int32_t top = k < colourmap_record_colours ? 255 : colourmap_steps - 1;
        for (std::size_t j = 0; j < N; ++j) {
            std::int32_t v = 0;
            if (!whole_number(f[j + 1], v) || v < 0 || v > top) {
                res.error = "line " + std::to_string(line_no + 1) + ", value " + std::to_string(j + 1) +
                            " is not a whole number from 0 to " + std::to_string(top);
                res.maps.clear();
                return res;
            }
            res.maps[j].record[static_cast<std::size_t>(k)] = v;
        }
    }
    res.ok = true;
    return res;
}

}  // namespace vekt
