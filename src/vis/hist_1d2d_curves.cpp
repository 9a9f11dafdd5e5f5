/*
 * Turns binned counts or heights into secondary results, and those into overlay lines and CSV
 * text. Running sums, convex hull and water level each come back as a struct; the line builders
 * and exports take these structs or the heights themselves, so a calculation has to run before its
 * result is drawn or exported. Grids are read as row * bins_x + column, with row 0 at the bottom
 * of the square and last in the exported tables. The line builders append to the HistLines they
 * are given and never clear it, so several curves can share one.
 */
#include "vis/hist_1d2d_curves.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace vekt {

namespace {

// The line ending is built into the exported text itself, so the text has to be written in binary
// mode on Windows; a text-mode stream would expand the \n once more.
const char* const crlf = "\r\n";

// The stream's default form: six significant digits, C locale.
std::string g6(double v) {
    // The decimal point follows the process's numeric locale. The CSV columns rely on it being a
    // point, since a decimal comma would split one field into two.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}
// Two more digits than g6, used for the axis limits: 1234567 stays 1234567 here, while g6 gives
// 1.23457e+06.
std::string g8(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.8g", v);
    return buf;
}
// "As text": fixed form with six decimals.
std::string fixed6(double v) {
    // Fixed form grows with the value, hence the larger buffer: 63 characters hold up to 56 digits
    // before the point, or 55 with a minus sign.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", v);
    return buf;
}

// z component of (p - c) x (q - c).
double cross_z(double cx, double cy, double px, double py, double qx, double qy) {
    return (px - cx) * (qy - cy) - (py - cy) * (qx - cx);
}

// The position is the selection number, so the order must not change. Entries 50 and 51 (time and
// consecutiveness) are offered on x only. Entries 2 and 36 share one text, so a label does not
// identify its selection.
constexpr const char* labels[52] = {
    "Accel vectorial sum", "Accel sm vectorial sum", "Geomag vectorial sum", "Geomag sm vectorial sum", "Accel X",
    "Accel X smooth", "Accel Y", "Accel Y smooth", "Accel Z", "Accel Z smooth", "Geomag X", "Geomag X smooth",
    "Geomag X Normalised", "Geomag X Median", "Geomag Y", "Geomag Y smooth", "Geomag Y Normalised", "Geomag Y Median",
    "Geomag Z", "Geomag Z smooth", "Geomag Z Normalised", "Geomag Z Median", "Temperature", "Pressure",
    "Pressure smooth", "VeDBA", "VeDBA smooth", "ODBA", "ODBA smooth", "VeSBA", "VeSBA smooth", "VeSBA+",
    "VeSBA+ smooth", "Angular velocity", "Analog", "Analog smooth", "Geomag vectorial sum",
    "Geomag vectorial sum smooth", "Pitch", "Pitch smooth", "Roll", "Roll smooth", "Heading", "Heading smooth",
    "Longitude GPS", "Latitude GPS", "Altitude GPS", "Light level", "PPAM", "PPAM Smoothed", "Time",
    "Consecutiveness of nodes"};

}  // namespace

// Works on row 0 only: at most bins_x counts are read, fewer when the span is shorter. The sum is
// 64-bit because 32-bit counts could overflow once added up.
HistCumulative hist_cumulative(std::span<const std::int32_t> counts, int bins_x) {
    HistCumulative c;
    const std::size_t n = std::min(counts.size(), static_cast<std::size_t>(std::max(bins_x, 0)));
    c.running.resize(n);
    c.counts.resize(n);
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        c.counts[i] = counts[i];
        sum += counts[i];
        c.running[i] = sum;
    }
    if (n == 0) return c;
    c.total = static_cast<double>(sum);
    // With counts 10, 50, 40 the running sums are 10, 60, 100. The threshold c95 is 95, the bin
    // passing it is 2, and fraction_95 is (100 - 10) * 0.95 / 100 = 0.855.
    c.c95 = 0.95 * c.total;
    // An empty row has no share to pass: its fraction is 0 rather than a division by zero.
    c.fraction_95 = sum > 0 ? (c.total - static_cast<double>(c.running[0])) * 0.95 / c.total : 0.0;
    // The comparison is strict, so a bin that lands exactly on 95% is passed over. With a positive
    // total the last bin always qualifies; with a zero total none does and bin_95 keeps its
    // initial value.
    for (std::size_t i = 0; i < n; ++i)
        if (static_cast<double>(c.running[i]) > c.c95) {
            c.bin_95 = static_cast<int>(i);
            break;
        }
    return c;
}

// Marks a straight line of cells with 1. The longer axis advances one cell per step, so the line
// has no gaps. From (0,0) to (4,2) there are 4 steps, and rows 0, 0.5, 1, 1.5, 2 round to 0, 1, 1,
// 2, 2. Equal ends give zero steps and mark that one cell.
void fill_hull_mask(std::vector<std::int32_t>& mask, int bins_x, int rows, int x1, int y1, int x2, int y2) {
    const int steps = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
    for (int k = 0; k <= steps; ++k) {
        const double t = steps == 0 ? 0.0 : static_cast<double>(k) / steps;
        const int x = static_cast<int>(std::lround(x1 + (x2 - x1) * t));
        const int y = static_cast<int>(std::lround(y1 + (y2 - y1) * t));
        if (x >= 0 && x < bins_x && y >= 0 && y < rows) mask[static_cast<std::size_t>(y * bins_x + x)] = 1;
    }
}

// Collects the occupied cells, walks their hull, rasterises it into a mask and measures the
// heights at each level. Bad dimensions or too few heights give a default result; a grid without a
// positive height gets its distinct heights but no hull or mask.
HistHull hist_convex_hull(std::span<const double> heights, int bins_x, int rows) {
    HistHull h;
    if (bins_x <= 0 || rows <= 0 || heights.size() < static_cast<std::size_t>(bins_x) * static_cast<std::size_t>(rows)) return h;
    const std::size_t cells = static_cast<std::size_t>(bins_x) * static_cast<std::size_t>(rows);
    for (std::size_t i = 0; i < cells; ++i)
        if (heights[i] > 0) {
            h.occupied_cols.push_back(static_cast<float>(i % static_cast<std::size_t>(bins_x)));
            h.occupied_rows.push_back(static_cast<float>(i / static_cast<std::size_t>(bins_x)));
        }
    const auto n = static_cast<std::int32_t>(h.occupied_cols.size());
    // Sorting a copy leaves the caller's heights alone and puts equal values side by side. The
    // comparison is made in float, so doubles that round to the same float count once. Empty cells
    // take part, so 0 is normally among the values.
    std::vector<double> sorted(heights.begin(), heights.begin() + static_cast<std::ptrdiff_t>(cells));
    std::sort(sorted.begin(), sorted.end());
    for (double v : sorted)
        if (h.distinct_heights.empty() || h.distinct_heights.back() != static_cast<float>(v))
            h.distinct_heights.push_back(static_cast<float>(v));
    if (n == 0) return h;

    // Gift wrapping from the first occupied cell (the lowest row's leftmost: a corner of the hull).
    // Of two candidates on one line through the current cell the farther is kept, so the walk
    // visits each corner once and ends back at its start (or repeats a lone cell).
    const auto X = [&](std::int32_t i) { return static_cast<double>(h.occupied_cols[static_cast<std::size_t>(i)]); };
    const auto Y = [&](std::int32_t i) { return static_cast<double>(h.occupied_rows[static_cast<std::size_t>(i)]); };
    // Cell numbers in the walk are positions in occupied_cols and occupied_rows, not grid indices.
    // Both lists were filled row by row, which is why entry 0 can serve as the starting corner.
    std::int32_t c = 0;
    // A hull has at most n corners, so the bound is never the normal way out; it only guarantees
    // that the walk ends.
    for (std::int32_t step = 0; step <= n; ++step) {
        // The first step cannot propose the start itself unless it is the only cell. Later steps
        // propose the start first, so the walk closes as soon as no other cell lies further out.
        std::int32_t cand = step == 0 ? std::min<std::int32_t>(1, n - 1) : 0;
        for (std::int32_t p = 0; p < n; ++p) {
            if (p == c || p == cand) continue;
            const double z = cross_z(X(c), Y(c), X(p), Y(p), X(cand), Y(cand));
            const double dp = std::hypot(X(p) - X(c), Y(p) - Y(c)), dq = std::hypot(X(cand) - X(c), Y(cand) - Y(c));
            // A negative z means p lies counter-clockwise of the candidate as seen from c. Keeping
            // the most counter-clockwise cell leaves all others on the right, so the hull is
            // walked clockwise.
            if (z < 0 || cand == c || (z == 0 && dp > dq)) cand = p;
        }
        if (!h.cells.empty() && h.cells.back() == cand) break;  // the same cell twice in a row
        h.cells.push_back(cand);
        if (cand == 0) break;  // back at the start
        c = cand;
    }

    // The centre is the middle of the bounding box of the occupied cells, not their mean, so dense
    // regions do not pull it.
    float lo_c = h.occupied_cols[0], hi_c = lo_c, lo_r = h.occupied_rows[0], hi_r = lo_r;
    for (std::int32_t i = 0; i < n; ++i) {
        lo_c = std::min(lo_c, h.occupied_cols[static_cast<std::size_t>(i)]);
        hi_c = std::max(hi_c, h.occupied_cols[static_cast<std::size_t>(i)]);
        lo_r = std::min(lo_r, h.occupied_rows[static_cast<std::size_t>(i)]);
        hi_r = std::max(hi_r, h.occupied_rows[static_cast<std::size_t>(i)]);
    }
    h.centre_col = (lo_c + hi_c) / 2;
    h.centre_row = (lo_r + hi_r) / 2;

    h.mask.assign(cells, 0);
    // The start cell is stored last, not first. The modulo therefore supplies the edge from the
    // start to the first corner; without it the outline would stay open.
    const std::size_t m = h.cells.size();
    for (std::size_t e = 0; e < m; ++e) {
        std::int32_t a = h.cells[e], b = h.cells[(e + 1) % m];
        // Each edge is rasterised from its left end, whichever way the walk crossed it.
        if (X(a) > X(b)) std::swap(a, b);
        fill_hull_mask(h.mask, bins_x, rows, static_cast<int>(X(a)), static_cast<int>(Y(a)), static_cast<int>(X(b)),
                       static_cast<int>(Y(b)));
    }
    // Interior: in each row, the cells between the first run of boundary cells and the next one.
    for (int r = 0; r < rows; ++r) {
        std::int32_t* row = h.mask.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(bins_x);
        // A row 0 1 0 0 1 0 becomes 0 1 2 2 1 0. When no second run follows, end reaches bins_x
        // and the row is left alone, so cells outside the hull are not filled.
        int k = 0;
        while (k < bins_x && row[k] == 0) ++k;
        while (k < bins_x && row[k] != 0) ++k;
        int end = k;
        while (end < bins_x && row[end] == 0) ++end;
        if (end < bins_x)
            for (int j = k; j < end; ++j) row[j] = 2;
    }
    // Boundary cells (1) and interior cells (2) both count, including those that hold no samples.
    h.hull_cells = static_cast<std::int32_t>(std::count_if(h.mask.begin(), h.mask.end(), [](std::int32_t v) { return v != 0; }));
    double top = 0;
    for (std::size_t i = 0; i < cells; ++i) {
        h.height_sum += heights[i];
        top = std::max(top, heights[i]);
    }
    // Each level cuts at that percentage of the largest height. With heights 10 and 4, level 50
    // cuts at 5, leaving an excess of 5 and one point.
    for (int level = 0; level < hist_levels; ++level) {
        const double cut = top * level / 100.0;
        double excess = 0;
        std::int32_t points = 0;
        for (std::size_t i = 0; i < cells; ++i)
            if (heights[i] >= cut) {
                excess += heights[i] - cut;
                // At level 0 the cut is 0 and empty cells pass the test too; this keeps them out
                // of the point count.
                points += heights[i] > 0;
            }
        h.excess[static_cast<std::size_t>(level)] = excess;
        h.points[static_cast<std::size_t>(level)] = points;
    }
    return h;
}

// Tabulates, for every threshold from the largest count down to 0, the share of samples lying
// above it, then cuts the surface at the chosen one. Without positive counts the table has a
// single row, threshold 0 with 0%.
HistWaterLevel hist_water_level(std::span<const std::int32_t> counts, std::int32_t chosen) {
    HistWaterLevel w;
    std::vector<std::int32_t> occupied;
    std::int64_t total = 0;
    for (const std::int32_t c : counts)
        if (c > 0) {
            occupied.push_back(c);
            total += c;
            w.max_count = std::max(w.max_count, c);
        }
    std::sort(occupied.begin(), occupied.end(), std::greater<>());
    const auto n = static_cast<std::size_t>(w.max_count) + 1;
    w.thresholds.resize(n);
    w.percent.resize(n);
    // Walking the thresholds down, the counts above t are a growing prefix of the sorted counts.
    std::size_t above = 0;
    std::int64_t above_sum = 0;
    // Counts 5, 3, 2 total 10. At threshold 3 only the 5 lies above, so the excess is 5 - 3 * 1 =
    // 2, or 20%; at threshold 0 it is 100%. The prefix never shrinks, so each count is added once.
    for (std::size_t k = 0; k < n; ++k) {
        const std::int32_t t = w.max_count - static_cast<std::int32_t>(k);
        while (above < occupied.size() && occupied[above] > t) above_sum += occupied[above++];
        w.thresholds[k] = t;
        const double excess = static_cast<double>(above_sum) - static_cast<double>(t) * static_cast<double>(above);
        w.percent[k] = total > 0 ? 100.0 * excess / static_cast<double>(total) : 0.0;
    }
    // The choice is a position in the table, not a count: 0 selects the largest count and the last
    // position selects 0. Values outside are pulled to the nearest end.
    w.chosen = std::clamp<std::int32_t>(chosen, 0, static_cast<std::int32_t>(n) - 1);
    const std::int32_t t = w.level();
    w.surface.assign(counts.size(), 0);
    for (std::size_t i = 0; i < counts.size(); ++i)
        if (counts[i] > t) w.surface[i] = counts[i] - t;
    return w;
}

namespace {
// Appends six coordinates and eight colour components, one RGBA set per end. The two arrays must
// grow together, or later lines take the wrong colours.
void add_line(HistLines& out, double x1, double y1, double x2, double y2, double z, const float rgba[4]) {
    out.ends.insert(out.ends.end(), {x1, y1, z, x2, y2, z});
    for (int e = 0; e < 2; ++e) out.colours.insert(out.colours.end(), rgba, rgba + 4);
}
}  // namespace

// Joins the bar centres, with a running sum of 0 at -1 and the full total at 1. With 4 bins each
// is 0.5 wide and the first centre is at -0.75. A single bin gives no line.
void add_cumulative_lines(const HistCumulative& c, HistLines& out) {
    const std::size_t n = c.running.size();
    if (n == 0 || !(c.total > 0)) return;
    const auto at = [&](std::size_t i) { return -1.0 + 2.0 * static_cast<double>(c.running[i]) / c.total; };
    const double w = 2.0 / static_cast<double>(n);
    for (std::size_t i = 0; i + 1 < n; ++i)
        add_line(out, -1 + (static_cast<double>(i) + 0.5) * w, at(i), -1 + (static_cast<double>(i) + 1.5) * w, at(i + 1), 0.01,
                 hist_cumulative_colour);
}

// Joins the centres of the corner cells and closes the outline through the modulo. A lone cell
// draws nothing; two cells draw the same segment twice, once each way.
void add_hull_lines(const HistHull& h, int bins_x, int rows, HistLines& out) {
    const std::size_t m = h.cells.size();
    if (m < 2 || bins_x <= 0 || rows <= 0) return;
    const auto px = [&](std::int32_t i) { return -1 + (h.occupied_cols[static_cast<std::size_t>(i)] + 0.5) * 2.0 / bins_x; };
    const auto py = [&](std::int32_t i) { return -1 + (h.occupied_rows[static_cast<std::size_t>(i)] + 0.5) * 2.0 / rows; };
    for (std::size_t e = 0; e < m; ++e) {
        const std::int32_t a = h.cells[e], b = h.cells[(e + 1) % m];
        add_line(out, px(a), py(a), px(b), py(b), 0.005, hist_hull_colour);
    }
}

// Draws a frame around one row near the floor and the profile of its heights along the row's
// middle. An invalid row, a short span or a largest height that is not positive adds nothing.
void add_cut_lines(std::span<const double> heights, int bins_x, int rows, int row, double max_height, HistLines& out) {
    if (bins_x <= 0 || rows <= 0 || row < 0 || row >= rows || !(max_height > 0)) return;
    const std::size_t first = static_cast<std::size_t>(row) * static_cast<std::size_t>(bins_x);
    if (heights.size() < first + static_cast<std::size_t>(bins_x)) return;
    const double cw = 2.0 / bins_x, ch = 2.0 / rows;
    const double y0 = -1 + row * ch, y1 = y0 + ch, yc = (y0 + y1) / 2;
    constexpr double floor_z = 0.005;
    add_line(out, -1, y0, 1, y0, floor_z, hist_cut_colour);
    add_line(out, -1, y1, 1, y1, floor_z, hist_cut_colour);
    add_line(out, -1, y0, -1, y1, floor_z, hist_cut_colour);
    add_line(out, 1, y0, 1, y1, floor_z, hist_cut_colour);
    // Non-finite and negative heights are drawn at the floor and larger ones stop at 1. The added
    // 0.01 keeps the profile just above the cell tops, which are raised by the same share.
    const auto z = [&](int c) {
        const double h = heights[first + static_cast<std::size_t>(c)];
        return (std::isfinite(h) && h > 0 ? std::min(h / max_height, 1.0) : 0.0) + 0.01;
    };
    for (int c = 0; c + 1 < bins_x; ++c) {
        const double xa = -1 + (c + 0.5) * cw, xb = xa + cw;
        // The ends differ in z, which add_line cannot express, so the coordinates and colours are
        // appended here in the same layout.
        out.ends.insert(out.ends.end(), {xa, yc, z(c), xb, yc, z(c + 1)});
        for (int e = 0; e < 2; ++e) out.colours.insert(out.colours.end(), hist_cut_colour, hist_cut_colour + 4);
    }
}

const char* hist_export_x_label(int selection) { return selection >= 0 && selection < 52 ? labels[selection] : nullptr; }
const char* hist_export_y_label(int selection) { return selection >= 0 && selection < 50 ? labels[selection] : nullptr; }

std::string hist_2d_export_name(const std::string& base, const std::string& counter) {
    return "2D_hist_plot_data_" + base + "_data_" + counter + ".csv";
}
std::string hist_cumu_export_name(const std::string& base, const std::string& counter) {
    return base + "_x_hist_and_cumu_freq_" + counter + ".csv";
}
std::string hist_hull_export_name(const std::string& base, const std::string& counter) {
    return base + "_convex_hull_" + counter + ".csv";
}

std::string hist_1d_cut_export_name(const std::string& base, const std::string& counter) {
    return "1D_hist_cut_plot_data_" + base + "_data_" + counter + ".csv";
}

// Builds the header, ranges and total, then the table of cells and, when given, the water level
// surface. If heights has fewer values than cells, the total reads 0 and the text ends there.
std::string hist_2d_export_text(const Hist2dExportInput& in) {
    std::string s = crlf;
    s += "Histogram name," + in.name + crlf;
    // The std::string wrapper is needed because two character pointers cannot be added.
    s += std::string("Axes labels") + crlf;
    s += "X Axis label:," + in.x_label + crlf;
    s += "Y Axis label:," + in.y_label + crlf;
    s += crlf;
    s += std::string("Axes ranges") + crlf;
    s += "Histogram range x minimum/maximum," + g8(in.x_min) + "," + g8(in.x_max) + crlf;
    s += "Histogram range y minimum/maximum," + g8(in.y_min) + "," + g8(in.y_max) + crlf;
    s += crlf;
    const std::size_t cells = static_cast<std::size_t>(std::max(in.bins_x, 0)) * static_cast<std::size_t>(std::max(in.rows, 0));
    const bool whole = in.heights.size() >= cells;
    // For a difference with a negative minimum, that minimum is added back to each printed cell: a
    // height of 5 with diff_min -3 prints 2. The total is summed from the heights without it.
    const double shift = in.is_difference && in.diff_min < 0 ? in.diff_min : 0.0;
    const auto cell = [&](std::size_t i) { return static_cast<std::int64_t>(in.heights[i] + shift); };
    std::int64_t total = 0;
    if (whole)
        for (std::size_t i = 0; i < cells; ++i) total += static_cast<std::int64_t>(in.heights[i]);
    s += "Histogram total," + std::to_string(total) + crlf;
    s += crlf;
    // Past this point bins_x and rows are positive, which the divisions for the bin widths need.
    if (!whole || cells == 0) return s;
    const double wx = (in.x_max - in.x_min) / in.bins_x, wy = (in.y_max - in.y_min) / in.rows;
    s += ",," + in.x_label + crlf;
    s += ",,";
    for (int i = 0; i < in.bins_x; ++i) s += g6(in.x_min + i * wx) + " to " + g6(in.x_min + (i + 1) * wx) + ",";
    s += crlf;
    for (int r = in.rows - 1; r >= 0; --r) {
        // The top row prints y_max itself rather than a sum of widths, so rounding cannot make its
        // edge differ from the stated range.
        const double upper = r == in.rows - 1 ? in.y_max : in.y_min + (r + 1) * wy, lower = in.y_min + r * wy;
        if (r == in.rows - 1) s += in.y_label;
        s += "," + g6(upper) + " to " + g6(lower) + ",";
        for (int c = 0; c < in.bins_x; ++c)
            s += std::to_string(cell(static_cast<std::size_t>(r) * static_cast<std::size_t>(in.bins_x) + static_cast<std::size_t>(c))) + ",";
        s += crlf;
    }
    // The surface is printed only when it covers the whole grid, in the same top-down row order
    // but without range labels.
    if (in.water != nullptr && in.water->surface.size() >= cells) {
        const HistWaterLevel& w = *in.water;
        s += crlf;
        s += std::string("Data above water level") + crlf;
        s += "Water level at," + std::to_string(w.level()) + crlf;
        s += "Max peak height," + std::to_string(w.max_count) + crlf;
        s += ",";
        for (int r = in.rows - 1; r >= 0; --r) {
            for (int c = 0; c < in.bins_x; ++c)
                s += std::to_string(w.surface[static_cast<std::size_t>(r) * static_cast<std::size_t>(in.bins_x) + static_cast<std::size_t>(c)]) + ",";
            s += crlf;
            s += ",";
        }
    }
    return s;
}

// Exports one row of the grid. Heights keep six significant digits here, where the full table
// truncates them to whole numbers. An invalid row or grid yields the header lines alone.
std::string hist_1d_cut_export_text(const Hist2dExportInput& in, int row) {
    std::string s = crlf;
    s += "Histogram name," + in.name + crlf;
    s += std::string("Axes labels") + crlf;
    s += "X Axis label:," + in.x_label + crlf;
    s += "Y Axis label:," + in.y_label + crlf;
    const std::size_t cells = static_cast<std::size_t>(std::max(in.bins_x, 0)) * static_cast<std::size_t>(std::max(in.rows, 0));
    if (in.bins_x <= 0 || in.rows <= 0 || in.heights.size() < cells || row < 0 || row >= in.rows) return s;
    const double wx = (in.x_max - in.x_min) / in.bins_x, wy = (in.y_max - in.y_min) / in.rows;
    s += ",,";
    for (int i = 0; i < in.bins_x; ++i) s += g6(in.x_min + i * wx) + " to " + g6(in.x_min + (i + 1) * wx) + ",";
    s += crlf;
    const double upper = row == in.rows - 1 ? in.y_max : in.y_min + (row + 1) * wy, lower = in.y_min + row * wy;
    if (row == in.rows - 1) s += in.y_label;
    s += "," + g6(upper) + " to " + g6(lower) + ",";
    for (int c = 0; c < in.bins_x; ++c)
        s += g6(in.heights[static_cast<std::size_t>(row) * static_cast<std::size_t>(in.bins_x) + static_cast<std::size_t>(c)]) + ",";
    s += crlf;
    return s;
}

// Bin numbers start at 0, in the table and in the closing 95% line alike. Edges are computed from
// x_min each time rather than accumulated, so rounding errors do not build up along the row.
std::string hist_cumu_export_text(const HistCumulative& c, double x_min, double width) {
    std::string s = std::string("1D Histogram") + crlf + crlf + "Bin #,Bin,Frequency,Cumulative Frequency" + crlf;
    for (std::size_t i = 0; i < c.counts.size(); ++i) {
        const double lo = x_min + static_cast<double>(i) * width, hi = x_min + static_cast<double>(i + 1) * width;
        s += std::to_string(i) + "," + fixed6(lo) + " to " + fixed6(hi) + "," + std::to_string(c.counts[i]) + "," +
             std::to_string(c.running[i]) + crlf;
    }
    s += crlf;
    s += "95% Cumulative frequency at bin #" + std::to_string(c.bin_95) + crlf;
    return s;
}

// Turns the per-level sums into percentages. Heights 10 and 4 in neighbouring cells give, at level
// 50, 5 / 14 = 35.714286% of the data and 1 / 2 = 50% occupancy. An empty hull leaves the table
// without rows.
std::string hist_hull_export_text(const HistHull& h) {
    std::string s = std::string("Convex hull % data and % hull occupancy") + crlf + crlf + "Level,% data,% hull occupancy" + crlf;
    if (!h.empty())
        for (int k = 0; k < hist_levels; ++k) {
            const auto ks = static_cast<std::size_t>(k);
            const double data = h.height_sum > 0 ? h.excess[ks] / h.height_sum * 100.0 : 0.0;
            const double occ = h.hull_cells > 0 ? static_cast<double>(h.points[ks]) / h.hull_cells * 100.0 : 0.0;
            s += std::to_string(k) + "," + fixed6(data) + "," + fixed6(occ) + crlf;
        }
    s += crlf;
    return s;
}

}  // namespace vekt
