/*
 * Turns samples with several channels into lines across parallel axes and lets brushes on those
 * axes pick samples. create_parallel_coords finds each axis's limits, builds the lines and
 * histograms, and ends by calling parallel_coordinates_intensity_adjust, which can be run again
 * alone when the brushes change. pcoords_passes asks the same brush question of a single sample,
 * and the two mark functions take such a test to write or propose marks. The scene functions then
 * scale the lines and add axes, brushes and bars. Limits, line heights and segment tables in
 * ParallelCoords are shared by these steps, so they must come from the same build.
 */
#include "vis/parallel_coords.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>

#include "store/parallel.h"

namespace vekt {

namespace {

// Samples per block of the passes over the whole range run on all cores.
constexpr std::int64_t limits_block = 65536;

bool has_range(const ParallelCoords& pc, int a) {
    return pc.axis_max[static_cast<std::size_t>(a)] > pc.axis_min[static_cast<std::size_t>(a)];
}

// 0 .. 1 within the axis's range; an axis without a range stands in the middle (its channel is
// constant over the range: dividing by its width would give no number).
double unit(const ParallelCoords& pc, int a, double v) {
    if (!has_range(pc, a)) return 0.5;
    const auto k = static_cast<std::size_t>(a);
    return (v - pc.axis_min[k]) / (pc.axis_max[k] - pc.axis_min[k]);
}

// A value as the lines hold it: -1 .. 1 over the axis's range, in single precision.
float line_y_of(const ParallelCoords& pc, int a, double v) { return static_cast<float>((unit(pc, a, v) - 0.5) * 2); }

// With the filter on, a sample beyond the marks is rejected, so an empty span of marks keeps
// nothing.
bool in_filter(const ParallelCoordsInput& in, std::int64_t i) {
    if (!in.filter_by_marked_events) return true;
    return i >= 0 && i < static_cast<std::int64_t>(in.marks.size()) && in.marks[static_cast<std::size_t>(i)] == in.marked_event_filter;
}

// An axis without a brush lets everything through. Both bounds are inclusive, and a NaN height
// fails the comparisons and is rejected.
bool passes_brush(std::span<const PcoordsBrush> brushes, int a, float y) {
    if (static_cast<std::size_t>(a) >= brushes.size()) return true;
    const PcoordsBrush& b = brushes[static_cast<std::size_t>(a)];
    return y <= b.upper && y >= b.lower;
}

}  // namespace

// On no axes, no value function or an empty range the result still has its per-axis arrays at full
// size, filled with zeros, and no lines.
ParallelCoords create_parallel_coords(const ParallelCoordsInput& in, std::span<const PcoordsBrush> brushes) {
    ParallelCoords pc;
    const int n = std::clamp(in.axes, 0, pcoords_max_axes);
    pc.axes = n;
    pc.opacity = in.opacity;
    pc.axis_min.assign(static_cast<std::size_t>(n), 0);
    pc.axis_max.assign(static_cast<std::size_t>(n), 0);
    pc.hist.assign(static_cast<std::size_t>(n) * pcoords_hist_bins, 0);
    pc.hist_b.assign(static_cast<std::size_t>(n) * pcoords_hist_bins, 0);
    pc.hist_peak.assign(static_cast<std::size_t>(n), 0);
    // Holds one entry more than there are lines: the segments of line k run from entry k up to,
    // but not including, entry k + 1.
    pc.line_first.push_back(0);
    if (n == 0 || !in.value || in.event_end <= in.event_start) return pc;

    // Limits over the samples the filter keeps, block by block on all cores (the smallest and
    // largest do not depend on the order the blocks are merged in).
    const auto un = static_cast<std::size_t>(n);
    std::vector<double> lo(un, std::numeric_limits<double>::infinity()), hi(un, -std::numeric_limits<double>::infinity());
    bool any = false;
    std::mutex merge;
    // Each block gathers its own limits and takes the lock once at its end. `in.value` is called
    // from several threads at a time and must allow that.
    parallel_blocks(in.event_end - in.event_start, limits_block, [&](std::int64_t b0, std::int64_t b1) {
        std::vector<double> l(un, std::numeric_limits<double>::infinity()), h(un, -std::numeric_limits<double>::infinity());
        bool kept = false;
        for (std::int64_t i = in.event_start + b0; i < in.event_start + b1; ++i) {
            if (!in_filter(in, i)) continue;
            kept = true;
            for (std::size_t a = 0; a < un; ++a) {
                const double v = in.value(static_cast<int>(a), i);
                // The argument order matters: with the running limit first, a NaN value compares
                // false and the limit is kept.
                l[a] = std::min(l[a], v);
                h[a] = std::max(h[a], v);
            }
        }
        if (!kept) return;
        const std::lock_guard<std::mutex> hold(merge);
        any = true;
        for (std::size_t a = 0; a < un; ++a) lo[a] = std::min(lo[a], l[a]), hi[a] = std::max(hi[a], h[a]);
    });
    if (!any) return pc;
    // An axis of no finite value has no range.
    for (std::size_t a = 0; a < un; ++a)
        if (!std::isfinite(lo[a]) || !std::isfinite(hi[a])) lo[a] = hi[a] = 0;
    pc.axis_min = lo;
    pc.axis_max = hi;
    // Limits within 1e-30 of zero become 0, so an axis that spans only such tiny values counts as
    // having no range.
    for (int a = 0; a < n; ++a) {
        for (double* l : {&pc.axis_min[static_cast<std::size_t>(a)], &pc.axis_max[static_cast<std::size_t>(a)]})
            if (std::abs(*l) < 1e-30) *l = 0;
    }

    const std::int64_t length = in.event_end - in.event_start;
    // Whole-number division, so the budget is a guide and not a hard cap: 2.5 budgets of samples
    // give a step of 2 and 1.25 budgets of lines. The limits above still come from every kept
    // sample.
    pc.step = length > pcoords_line_budget && !in.all_data ? length / pcoords_line_budget : 1;
    // Centres the axes on 0 at a spacing of 1: four axes stand at -1.5, -0.5, 0.5 and 1.5, five at
    // -2 .. 2.
    const double x0 = -(n / 2) + (n % 2 == 0 ? 0.5 : 0.0);
    std::vector<double> v(static_cast<std::size_t>(n));
    {
        // Rounded up, and an upper bound, as the filter may drop some of these lines. A segment
        // takes two ends of three coordinates and two RGBA colours.
        const auto lines = static_cast<std::size_t>((length + pc.step - 1) / pc.step);
        const std::size_t segments = lines * static_cast<std::size_t>(std::max(n - 1, 0));
        pc.line_samples.reserve(lines);
        pc.line_y.reserve(lines * un);
        pc.line_first.reserve(lines + 1);
        pc.segment_axis.reserve(segments);
        pc.vertices.reserve(segments * 6);
        pc.colours.reserve(segments * 8);
    }
    for (std::int64_t i = in.event_start; i < in.event_end; i += pc.step) {
        if (!in_filter(in, i)) continue;
        for (int a = 0; a < n; ++a) v[static_cast<std::size_t>(a)] = in.value(a, i);
        pc.line_samples.push_back(i);
        // Axes without a range get their middle height here too, so each line has exactly n
        // heights and line k begins at k * n.
        for (int a = 0; a < n; ++a) pc.line_y.push_back(line_y_of(pc, a, v[static_cast<std::size_t>(a)]));
        for (int a = 0; a + 1 < n; ++a) {
            // A segment is filed under its left axis. Lines can therefore have fewer than n - 1
            // segments, and `segment_axis` is needed to tell which pair of axes each one joins.
            if (!has_range(pc, a)) continue;
            for (int e : {a, a + 1}) {
                const double t = unit(pc, e, v[static_cast<std::size_t>(e)]);
                pc.vertices.insert(pc.vertices.end(), {static_cast<float>(x0 + e), line_y_of(pc, e, v[static_cast<std::size_t>(e)]), 0.0f});
                const auto red = static_cast<float>(t * 0.5 + 0.5);
                pc.colours.insert(pc.colours.end(), {red, 1 - red, 0.0f, in.opacity});
            }
            pc.segment_axis.push_back(a);
        }
        // Pushed even when the line got no segment, which keeps this list in step with
        // `line_samples`.
        pc.line_first.push_back(static_cast<std::int64_t>(pc.segment_axis.size()));
        for (int a = 0; a < n; ++a) {
            if (!has_range(pc, a)) continue;
            // Multiplying by 99 gives bins 0 .. 99, the last for the maximum itself; the middle of
            // the range, 0.5, falls in bin 49.
            const auto bin = static_cast<int>(std::clamp(unit(pc, a, v[static_cast<std::size_t>(a)]) * 99, 0.0, 99.0));
            ++pc.hist[static_cast<std::size_t>(a) * pcoords_hist_bins + static_cast<std::size_t>(bin)];
        }
    }
    // The vertex count of the segments, two for each.
    pc.mode = static_cast<std::int32_t>(2 * pc.segment_axis.size());
    for (int a = 0; a < n; ++a) {
        const auto from = pc.hist.begin() + a * pcoords_hist_bins;
        // Kept so that the bars drawn later can be scaled to the fullest bin of their own axis.
        pc.hist_peak[static_cast<std::size_t>(a)] = *std::max_element(from, from + pcoords_hist_bins);
    }
    if (!pc.vertices.empty()) parallel_coordinates_intensity_adjust(pc, brushes);
    return pc;
}

// Works for samples that the step left without a line. Heights go through the same
// single-precision rounding as the stored lines, so a value on a brush's edge gets the same answer
// in both places. The marked-event filter is not tested here.
bool pcoords_passes(const ParallelCoords& pc, const ParallelCoordsInput& in, std::span<const PcoordsBrush> brushes,
                    std::int64_t sample) {
    if (!in.value) return false;
    for (int a = 0; a < pc.axes; ++a) {
        // Axes without a range never reject a sample; if no axis has one, every sample passes.
        if (!has_range(pc, a)) continue;
        if (!passes_brush(brushes, a, line_y_of(pc, a, in.value(a, sample)))) return false;
    }
    return true;
}

// Works from the stored heights and never reads the samples again. Colours, depths, `highlighted`
// and `hist_b` are all rewritten, so nothing of an earlier brush remains.
void parallel_coordinates_intensity_adjust(ParallelCoords& pc, std::span<const PcoordsBrush> brushes) {
    std::fill(pc.hist_b.begin(), pc.hist_b.end(), 0);
    const std::size_t lines = pc.line_samples.size();
    pc.highlighted.assign(lines, 0);
    const auto n = static_cast<std::size_t>(pc.axes);
    auto hist_b_add = [&](int a, float y) {
        // Brings a height of -1 .. 1 back to 0 .. 1 and bins it as the full histogram does, so the
        // two can be compared bin by bin.
        const auto bin = static_cast<int>(std::clamp((y + 1.0) * 0.5 * 99, 0.0, 99.0));
        ++pc.hist_b[static_cast<std::size_t>(a) * pcoords_hist_bins + static_cast<std::size_t>(bin)];
    };
    for (std::size_t k = 0; k < lines; ++k) {
        const float* y = pc.line_y.data() + k * n;
        bool in_all = true;
        // Stops at the first brush that rejects the line, since one is enough.
        for (int a = 0; a < pc.axes && in_all; ++a)
            if (has_range(pc, a)) in_all = passes_brush(brushes, a, y[a]);
        pc.highlighted[k] = in_all ? 1 : 0;
        const auto s0 = static_cast<std::size_t>(pc.line_first[k]), s1 = static_cast<std::size_t>(pc.line_first[k + 1]);
        for (std::size_t s = s0; s < s1; ++s) {
            for (std::size_t e = 0; e < 2; ++e) {
                float* p = &pc.vertices[(2 * s + e) * 3];
                float* c = &pc.colours[(2 * s + e) * 4];
                if (in_all) {
                    // The same ramp as at creation, written in heights: y = 0 gives red 0.75 and
                    // green 0.25.
                    c[0] = static_cast<float>((p[1] + 1.0) * 0.25 + 0.5);
                    c[1] = 1 - c[0];
                    c[3] = pc.opacity;
                    // Lifts passing lines in front of the dimmed ones, which stay at z = 0.
                    p[2] = 0.5f;
                } else {
                    c[0] = c[1] = 0.1f;
                    c[3] = pc.opacity * 0.5f;
                    p[2] = 0;
                }
            }
            // Each segment counts only its left end, so an inner axis shared by two segments is
            // not counted twice.
            if (in_all) hist_b_add(pc.segment_axis[s], pc.vertices[2 * s * 3 + 1]);
        }
        // The last axis counts the end of the line's last segment when that segment reaches it.
        if (in_all && s1 > s0 && pc.segment_axis[s1 - 1] + 1 == pc.axes - 1) hist_b_add(pc.axes - 1, pc.vertices[(2 * (s1 - 1) + 1) * 3 + 1]);
    }
}

// Writes `value` where the test passes and gives back the earlier mark where it no longer does.
// `m` remembers this per sample between calls and has to stay with the same marks. The result
// tells whether a mark really changed. `passes` is called from several threads.
bool pcoords_write_marks(std::span<std::int32_t> marks, PcoordsMarks& m, std::int64_t start, std::int64_t end,
                         const std::function<bool(std::int64_t)>& passes, std::int32_t value) {
    const std::size_t n = marks.size();
    // A changed length means the memory no longer matches the marks, so it starts empty and
    // earlier writes can no longer be given back.
    if (m.before.size() != n || m.written.size() != n || m.wrote.size() != n) {
        m.before.assign(n, 0);
        m.written.assign(n, 0);
        m.wrote.assign(n, 0);
    }
    start = std::max<std::int64_t>(start, 0);
    end = std::min<std::int64_t>(end, static_cast<std::int64_t>(n));
    if (end <= start) return false;
    // Each sample is its own: blocks of samples on all cores.
    std::atomic<bool> changed = false;
    parallel_blocks(end - start, limits_block, [&](std::int64_t b0, std::int64_t b1) {
        bool c = false;
        for (std::int64_t i = start + b0; i < start + b1; ++i) {
            const auto k = static_cast<std::size_t>(i);
            std::int32_t& mark = marks[k];
            // A mark of 3 overwritten with 7 returns to 3 once the sample stops passing. If it was
            // set to 5 in between, the 5 stays.
            if (passes(i)) {
                // A mark set by someone else since the last write is the one to give back later.
                if (!m.written[k] || mark != m.wrote[k]) m.before[k] = mark;
                // Must follow the line that saves `before`, which needs the old `written` and
                // `wrote` to recognise this function's own earlier write.
                m.written[k] = 1;
                m.wrote[k] = value;
                c |= mark != value;
                mark = value;
            } else if (m.written[k]) {
                m.written[k] = 0;
                if (mark == m.wrote[k]) {
                    c |= mark != m.before[k];
                    mark = m.before[k];
                }
            }
        }
        // Each block collects its changes locally and touches the shared flag at most once.
        if (c) changed = true;
    });
    return changed;
}

// Leaves the marks alone and puts the proposal in the temporary array, which is 0 wherever nothing
// is proposed. Only samples that carry `filter` are put to the test, and `passes` runs on several
// threads here too.
void pcoords_propose_marks(std::span<const std::int32_t> marks, PcoordsMarks& m, std::int64_t start, std::int64_t end,
                           const std::function<bool(std::int64_t)>& passes, std::int32_t filter, std::int32_t value) {
    auto& t = m.parallel_coordinates_temp_marked_events;
    t.assign(marks.size(), 0);
    start = std::max<std::int64_t>(start, 0);
    end = std::min<std::int64_t>(end, static_cast<std::int64_t>(marks.size()));
    if (end <= start) return;
    parallel_blocks(end - start, limits_block, [&](std::int64_t b0, std::int64_t b1) {
        for (std::int64_t i = start + b0; i < start + b1; ++i)
            if (marks[static_cast<std::size_t>(i)] == filter && passes(i)) t[static_cast<std::size_t>(i)] = value;
    });
}

// Squeezes the axes into -1 .. 1: with four axes the first moves from -1.5 to -0.75. Colours and
// depths are copied as they stand, so a brush change shows only when this runs after the intensity
// adjustment.
void pcoords_scene_lines(PcoordsScene& s) {
    const ParallelCoords& pc = s.pc;
    const double k = pc.axes > 0 ? 2.0 / pc.axes : 1.0;
    s.ends.resize(pc.vertices.size());
    for (std::size_t i = 0; i + 2 < pc.vertices.size(); i += 3) {
        s.ends[i] = pc.vertices[i] * k;
        s.ends[i + 1] = pc.vertices[i + 1];
        s.ends[i + 2] = pc.vertices[i + 2];
    }
    s.colours = pc.colours;
}

// Rebuilds the axes, brush marks and bars from nothing on each call, apart from the data lines.
void pcoords_scene_frame(PcoordsScene& s, std::span<const PcoordsBrush> brushes, bool histograms) {
    s.frame_ends.clear();
    s.frame_colours.clear();
    const ParallelCoords& pc = s.pc;
    const int n = pc.axes;
    if (n <= 0) return;
    const double gap = 2.0 / n;
    // In front of the lines, the highlighted ones included (z = 0.5).
    constexpr double z = 0.6;
    const auto line = [&s](double x0, double y0, double x1, double y1, const float* c) {
        s.frame_ends.insert(s.frame_ends.end(), {x0, y0, z, x1, y1, z});
        s.frame_colours.insert(s.frame_colours.end(), {c[0], c[1], c[2], c[3], c[0], c[1], c[2], c[3]});
    };
    for (int a = 0; a < n; ++a) {
        // Gives the same places as the scaled lines, -0.75 for the first of four axes; the two
        // formulas have to change together.
        const double x = (a - n / 2 + (n % 2 == 0 ? 0.5 : 0.0)) * gap;
        line(x, -1, x, 1, pcoords_axis_colour);
        if (static_cast<std::size_t>(a) < brushes.size()) {
            const PcoordsBrush& b = brushes[static_cast<std::size_t>(a)];
            // A brush that covers the whole axis selects nothing in particular and is not drawn.
            if (b.upper < 1 || b.lower > -1)
                for (double dx : {-0.01, 0.01}) line(x + dx, b.lower, x + dx, b.upper, pcoords_brush_colour);
        }
        if (!histograms || static_cast<std::size_t>(a) >= pc.hist_peak.size()) continue;
        const int peak = pc.hist_peak[static_cast<std::size_t>(a)];
        // An axis without a range has an empty histogram, and its peak of 0 must not reach the
        // division below.
        if (peak <= 0) continue;
        for (int bin = 0; bin < pcoords_hist_bins; ++bin) {
            const int c = pc.hist[static_cast<std::size_t>(a) * pcoords_hist_bins + static_cast<std::size_t>(bin)];
            if (c <= 0) continue;
            const double y = -1 + (bin + 0.5) * 2.0 / pcoords_hist_bins;
            // The fullest bin reaches 0.4 of the way to the next axis and a half-full one 0.2, so
            // bars stay clear of their neighbour.
            line(x, y, x + 0.4 * gap * c / peak, y, pcoords_hist_colour);
        }
    }
}

}  // namespace vekt
