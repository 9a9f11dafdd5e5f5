// The 1D/2D histogram's counting, islands, differences, run lengths and limit copy.
#include "vis/hist_1d2d.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vekt {

namespace {

// Starts inverted, with min above max, so the first value sets both ends and seen() stays false
// until one has been added.
struct Extent {
    double min = std::numeric_limits<double>::infinity();
    double max = -std::numeric_limits<double>::infinity();
    void add(double v) {
        min = std::min(min, v);
        max = std::max(max, v);
    }
    bool seen() const { return min <= max; }
};

// The maximum raised by 0.0001 of the range, so that the largest value lies inside the last bin.
void raise_max(double& min, double& max) { max += 0.0001 * (max - min); }

// Width 1 replaces a zero or non-finite one, so bin_of can divide by the result.
double width_of(double min, double max, int bins) {
    const double w = (max - min) / bins;
    return w == 0 || !std::isfinite(w) ? 1.0 : w;
}

// The bin of a value; values on the closed upper edge of a locked range, and any rounding past
// either end, stay in the grid.
int bin_of(double v, double min, double width, int bins) {
    const double k = std::floor((v - min) / width);
    // Written as a negation so that NaN also ends in bin 0 and never reaches the cast to int. With
    // min 0, width 0.5 and 4 bins, 1.2 falls in bin 2 and 2.0 is pulled back from 4 to 3.
    if (!(k >= 0)) return 0;
    return k >= bins ? bins - 1 : static_cast<int>(k);
}

void finish_heights(HistGrid& g, bool log_amp) {
    g.heights.assign(g.counts.size(), 0.0);
    g.total_count = 0;
    g.max_height = 0;
    for (std::size_t i = 0; i < g.counts.size(); ++i) {
        const std::int32_t c = g.counts[i];
        g.total_count += c;
        // With log_amp a cell of one sample gets log(1) = 0, the same height as an empty cell;
        // total_count still includes it.
        const double h = c <= 0 ? 0.0 : log_amp ? std::log(static_cast<double>(c)) : static_cast<double>(c);
        g.heights[i] = h;
        g.max_height = std::max(g.max_height, h);
    }
}

}  // namespace

// Clamped while still 64 bits wide, so a huge request cannot wrap in the narrowing to int.
int clamp_hist_bins(std::int64_t bins) { return static_cast<int>(std::clamp<std::int64_t>(bins, 1, hist_bins_max)); }

// Works in two passes over the same samples: the first finds the data's extremes, the second
// counts into cells of the range chosen from them or from the user's limits. Both apply the same
// kept and usable tests, so the extremes describe exactly the samples that may be counted.
HistGrid bin_histogram(const HistBinInputs& in, std::int64_t* non_finite, std::vector<std::int32_t>* sample_cells) {
    HistGrid g;
    g.bins_x = clamp_hist_bins(in.bins_x);
    const bool two_d = in.two_d;
    const int bins_y = clamp_hist_bins(in.bins_y);
    g.rows = two_d ? bins_y : 1;
    g.counts.assign(static_cast<std::size_t>(g.bins_x) * static_cast<std::size_t>(g.rows), 0);
    const std::size_t n = two_d ? std::min(in.x.size(), in.y.size()) : in.x.size();

    // A sample counts only when every value it needs is a number.
    const auto usable = [&](std::size_t i) {
        // On a time axis the values of x are not read; x only supplies the number of samples.
        return (in.x_is_time || std::isfinite(in.x[i])) && (!two_d || std::isfinite(in.y[i]));
    };
    // An empty accept list keeps every sample, while a list that is too short rejects the samples
    // beyond its end.
    const auto kept = [&](std::size_t i) { return in.accept.empty() || (i < in.accept.size() && in.accept[i] != 0); };
    Extent ex, ey;
    std::int64_t bad = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (!kept(i)) continue;
        if (!usable(i)) {
            ++bad;
            continue;
        }
        if (!in.x_is_time) ex.add(in.x[i]);
        if (two_d) ey.add(in.y[i]);
    }
    if (non_finite != nullptr) *non_finite = bad;
    if (in.x_is_time) {
        // A time axis ranges over bin numbers, not over values.
        ex.min = 0;
        ex.max = g.bins_x - 1;
    } else if (ex.seen()) {
        // For data from 0 to 10 in 10 bins the maximum becomes 10.001 and the width 1.0001, so the
        // value 10 falls in bin 9 without relying on the clamp.
        raise_max(ex.min, ex.max);
    }
    if (two_d && ey.seen()) raise_max(ey.min, ey.max);
    if (ex.seen()) {
        g.auto_x_min = ex.min;
        g.auto_x_max = ex.max;
    }
    if (ey.seen()) {
        g.auto_y_min = ey.min;
        g.auto_y_max = ey.max;
    }

    const bool lock = in.lock_ranges;
    const double xmin = lock ? in.user_x_min : g.auto_x_min, xmax = lock ? in.user_x_max : g.auto_x_max;
    const double ymin = lock ? in.user_y_min : g.auto_y_min, ymax = lock ? in.user_y_max : g.auto_y_max;
    g.bin_width_x = width_of(xmin, xmax, g.bins_x);
    g.bin_width_y = width_of(ymin, ymax, bins_y);
    // Compared whether or not the ranges are locked, so it reports data outside the user's limits
    // in both cases.
    g.auto_below_user_x = ex.seen() && (g.auto_x_min < in.user_x_min || g.auto_x_max > in.user_x_max);
    g.auto_beyond_user_y = two_d && ey.seen() && (g.auto_y_min < in.user_y_min || g.auto_y_max > in.user_y_max);

    const bool x_range = xmax > xmin, y_range = ymax > ymin;
    // A range that is empty or reversed leaves all counts at 0.
    const bool counting = two_d ? x_range && y_range : x_range;
    // Samples that are filtered out, not finite or out of range keep -1.
    if (sample_cells != nullptr) sample_cells->assign(n, -1);
    if (counting) {
        // Time axis: the running bin number, advanced as the sample counter passes each bin's end.
        const double per_bin = static_cast<double>(n) / g.bins_x;
        int time_col = 0;
        for (std::size_t i = 0; i < n; ++i) {
            // Runs before the filter, so rejected samples still take up their share of time. With
            // 10 samples in 4 bins, per_bin is 2.5 and the bins take samples 0-2, 3-4, 5-7 and
            // 8-9.
            if (in.x_is_time)
                while (time_col < g.bins_x - 1 && static_cast<double>(i) >= (time_col + 1) * per_bin) ++time_col;
            if (!kept(i) || !usable(i)) continue;
            const double x = in.x_is_time ? time_col : in.x[i];
            int col = 0, row = 0;
            // Locked limits do not apply to a time axis. The upper x limit belongs to the range in
            // 2D but not in 1D.
            if (lock && !in.x_is_time) {
                if (two_d) {
                    if (!(x >= xmin && x <= xmax)) continue;
                } else if (!(x >= xmin && x < xmax)) {
                    continue;
                }
            }
            col = in.x_is_time ? time_col : bin_of(x, xmin, g.bin_width_x, g.bins_x);
            if (two_d) {
                const double y = in.y[i];
                if (lock && !(y >= ymin && y <= ymax)) continue;
                row = bin_of(y, ymin, g.bin_width_y, bins_y);
            }
            // Cells are stored row by row; in 1D the row stays 0 and the cell is simply the
            // column.
            const std::size_t cell = static_cast<std::size_t>(row) * static_cast<std::size_t>(g.bins_x) + static_cast<std::size_t>(col);
            ++g.counts[cell];
            if (sample_cells != nullptr) (*sample_cells)[i] = static_cast<std::int32_t>(cell);
        }
    }
    finish_heights(g, in.log_amp);
    return g;
}

// Finds connected groups of cells above a share of the highest one by flood fill, with diagonal
// neighbours counted as connected. Label 0 means no island, and islands are numbered from 2 in the
// order the scan meets them. The explicit stack keeps a large island from causing deep recursion.
HistIslands find_hist_islands(std::span<const double> heights, int bins_x, int rows, double level_percent) {
    HistIslands out;
    if (bins_x <= 0 || rows <= 0) return out;
    const std::size_t cells = static_cast<std::size_t>(bins_x) * static_cast<std::size_t>(rows);
    if (heights.size() < cells) return out;
    out.labels.assign(cells, 0);
    double top = 0;
    for (std::size_t i = 0; i < cells; ++i) top = std::max(top, heights[i]);
    if (!(top > 0)) return out;
    const double level = top * level_percent / 100.0;
    // A cell exactly at the level stays outside: with top 8 and 50 percent, a cell needs more than
    // 4.
    const auto above = [&](std::size_t i) { return heights[i] > level; };
    std::vector<std::size_t> stack;
    std::int32_t next = 2;
    for (std::size_t start = 0; start < cells; ++start) {
        if (!above(start) || out.labels[start] != 0) continue;
        const std::int32_t label = next++;
        out.labels[start] = label;
        stack.push_back(start);
        while (!stack.empty()) {
            const std::size_t c = stack.back();
            stack.pop_back();
            const int row = static_cast<int>(c / static_cast<std::size_t>(bins_x));
            const int col = static_cast<int>(c % static_cast<std::size_t>(bins_x));
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc) {
                    const int r = row + dr, k = col + dc;
                    // Row and column are checked separately; a test on the flat index alone would
                    // let an island wrap from the end of one row into the next.
                    if (r < 0 || r >= rows || k < 0 || k >= bins_x) continue;
                    const std::size_t j = static_cast<std::size_t>(r) * static_cast<std::size_t>(bins_x) + static_cast<std::size_t>(k);
                    if (out.labels[j] != 0 || !above(j)) continue;
                    // Labelled when pushed, not when popped, so a cell enters the stack once.
                    out.labels[j] = label;
                    stack.push_back(j);
                }
        }
    }
    // Three islands use labels 2, 3 and 4 and leave next at 5.
    out.count = next - 2;
    return out;
}

// Scales each side by its own divisor, subtracts, then shifts the results so the smallest
// difference stands at height 0. diff_min and diff_max keep the signed differences from before the
// shift.
HistDifference hist_difference(const HistDiffSide& first, const HistDiffSide& second, bool reversed, bool unit, bool by_total) {
    HistDifference d;
    const std::size_t cells = std::min(first.heights.size(), second.heights.size());
    d.heights.assign(cells, 0.0);
    d.occupied.assign(cells, 0);
    const auto divisor = [&](const HistDiffSide& s) {
        // The peak takes precedence over the total when both flags are set; an empty side divides
        // by 1.
        const double v = unit ? s.max_height : by_total ? static_cast<double>(s.total_count) : 1.0;
        return v == 0 || !std::isfinite(v) ? 1.0 : v;
    };
    const double da = divisor(first), db = divisor(second);
    bool any = false;
    for (std::size_t i = 0; i < cells; ++i) {
        const double a = first.heights[i], b = second.heights[i];
        if (!(a > 0) && !(b > 0)) continue;
        // Needed because the cell with the smallest difference also ends at height 0 and could not
        // be told from an empty one.
        d.occupied[i] = 1;
        const double v = reversed ? b / db - a / da : a / da - b / db;
        d.heights[i] = v;
        if (!any) d.diff_min = d.diff_max = v;
        d.diff_min = std::min(d.diff_min, v);
        d.diff_max = std::max(d.diff_max, v);
        any = true;
    }
    const double span = d.diff_max - d.diff_min;
    for (std::size_t i = 0; i < cells; ++i) {
        if (d.occupied[i] == 0) continue;
        double& h = d.heights[i];
        // Differences -2, 0 and 6 become 0, 2 and 8, or 0, 0.25 and 1 with unit. When all are
        // equal, every height is 0.
        h = span > 0 ? (unit ? (h - d.diff_min) / span : h - d.diff_min) : 0.0;
        d.max_height = std::max(d.max_height, h);
    }
    return d;
}

// Lengths of unbroken stretches of one positive cluster number. Zero and negative values end a run
// without forming one: 1, 1, 2, 0, 2, 2 gives 2, 1, 2.
std::vector<std::int64_t> cluster_run_lengths(std::span<const std::int32_t> clusters) {
    std::vector<std::int64_t> runs;
    std::int64_t length = 0;
    std::int32_t current = 0;
    for (const std::int32_t c : clusters) {
        if (c > 0 && c == current) {
            ++length;
            continue;
        }
        if (length > 0) runs.push_back(length);
        current = c;
        length = c > 0 ? 1 : 0;
    }
    // The last run has no following change to close it.
    if (length > 0) runs.push_back(length);
    return runs;
}

// Follows the one-dimensional path of bin_histogram with run lengths as values, so changes to the
// range or edge rules belong in both.
HistGrid bin_run_lengths(std::span<const std::int64_t> runs, int bins, bool log_amp, bool lock_ranges, double user_min,
                         double user_max) {
    HistGrid g;
    g.bins_x = clamp_hist_bins(bins);
    g.rows = 1;
    g.counts.assign(static_cast<std::size_t>(g.bins_x), 0);
    Extent e;
    for (const std::int64_t r : runs) e.add(static_cast<double>(r));
    if (e.seen()) {
        raise_max(e.min, e.max);
        g.auto_x_min = e.min;
        g.auto_x_max = e.max;
    }
    const double xmin = lock_ranges ? user_min : g.auto_x_min, xmax = lock_ranges ? user_max : g.auto_x_max;
    g.bin_width_x = width_of(xmin, xmax, g.bins_x);
    g.auto_below_user_x = e.seen() && (g.auto_x_min < user_min || g.auto_x_max > user_max);
    if (xmax > xmin)
        for (const std::int64_t r : runs) {
            const double L = static_cast<double>(r);
            // The same half-open range as a locked 1D histogram: a run exactly as long as the
            // upper limit is not counted.
            if (lock_ranges && !(L >= xmin && L < xmax)) continue;
            ++g.counts[static_cast<std::size_t>(bin_of(L, xmin, g.bin_width_x, g.bins_x))];
        }
    finish_heights(g, log_amp);
    return g;
}

HistLimitsCopy copy_hist_limits(double x_min, double x_max, double y_min, double y_max, int bins_x, int bins_y) {
    HistLimitsCopy c{x_min, x_max, y_min, y_max, 0, 0};
    // The bin count is clamped as in the histogram, which also rules out division by zero. Unlike
    // width_of, a zero width is passed on unchanged.
    c.bin_width_x = (x_max - x_min) / clamp_hist_bins(bins_x);
    c.bin_width_y = (y_max - y_min) / clamp_hist_bins(bins_y);
    return c;
}

// Runs from blue through cyan, green and yellow to red, with joints at 0.25, 0.5 and 0.75 where
// neighbouring branches agree, so the colour has no jumps. For example, t 0.1 gives 0, 0.4, 1.
void hist_rainbow(double t, double rgba[4]) {
    t = std::clamp(t, 0.0, 1.0);
    if (t < 0.25) {
        rgba[0] = 0, rgba[1] = 4 * t, rgba[2] = 1;
    } else if (t < 0.5) {
        rgba[0] = 0, rgba[1] = 1, rgba[2] = 2 - 4 * t;
    } else if (t < 0.75) {
        rgba[0] = 4 * t - 2, rgba[1] = 1, rgba[2] = 0;
    } else {
        rgba[0] = 1, rgba[1] = 4 - 4 * t, rgba[2] = 0;
    }
    rgba[3] = 1;
}

// Lays the grid over the square from -1 to 1, six vertices per drawn cell. In 2D a cell is a flat
// tile raised to its share of max_height and coloured by it; in 1D it is a bar in the z 0 plane.
void build_hist_mesh(std::span<const double> heights, int bins_x, int rows, bool two_d, double max_height, HistMesh& out) {
    out.vertices.clear();
    out.colours.clear();
    if (bins_x <= 0 || rows <= 0 || !(max_height > 0) || !std::isfinite(max_height)) return;
    const std::size_t cells = static_cast<std::size_t>(bins_x) * static_cast<std::size_t>(two_d ? rows : 1);
    // Checked before any reading, so a height array that is too short gives an empty mesh.
    if (heights.size() < cells) return;
    const auto quad = [&out](double x0, double y0, double x1, double y1, double z, const double* c) {
        const double corners[6][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}};
        for (const auto& p : corners) {
            out.vertices.insert(out.vertices.end(), {p[0], p[1], z});
            out.colours.insert(out.colours.end(), c, c + 4);
        }
    };
    const double cw = 2.0 / bins_x, ch = 2.0 / (two_d ? rows : 1);
    for (std::size_t i = 0; i < cells; ++i) {
        const double h = heights[i];
        // Empty cells add no geometry, and neither do single-sample cells under log heights, which
        // are 0 as well.
        if (!(h > 0) || !std::isfinite(h)) continue;
        // Capped so that a max_height below the real peak cannot push a bar or tile out of the
        // square.
        const double share = std::min(h / max_height, 1.0);
        const int col = static_cast<int>(i % static_cast<std::size_t>(bins_x));
        const int row = static_cast<int>(i / static_cast<std::size_t>(bins_x));
        const double x0 = -1 + col * cw;
        if (two_d) {
            double c[4];
            hist_rainbow(share, c);
            quad(x0, -1 + row * ch, x0 + cw, -1 + (row + 1) * ch, share, c);
        } else {
            // Bars stand on the lower edge: a share of 0.5 ends at y 0, a share of 1 at the top.
            quad(x0, -1, x0 + cw, -1 + 2 * share, 0.0, hist_bar_colour);
        }
    }
}

}  // namespace vekt
