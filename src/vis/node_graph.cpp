/*
 * Reads the marks of a range as a walk between nodes and turns the result into triangles, labels
 * and table lines. build_node_graph counts the samples per mark, settles the start node, cuts the
 * walk into sequences and then groups equal sequences and counts the transitions between
 * neighbours. build_node_graph_mesh works from that finished graph and a style alone, so a changed
 * style needs no new walk. The sample counts set the disc sizes there, and the transition counts
 * set the band widths. Nothing is kept between calls apart from what the caller holds.
 */
#include "vis/node_graph.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace vekt {

// The clamp runs in 64 bits before the cast, so a huge value ends at the upper bound instead of
// wrapping into some small number.
int clamp_start_node(std::int64_t n) { return static_cast<int>(std::clamp<std::int64_t>(n, 1, node_values)); }
int clamp_max_nodes(std::int64_t n) { return static_cast<int>(std::clamp<std::int64_t>(n, node_max_path_min, node_max_path_max)); }

namespace {

// A visit being followed: its node, its samples and the sums for the variances of X, Y and Z.
struct Visit {
    std::int32_t node = 0;
    // Counted with or without accelerations, as the sequences need the length of each visit either
    // way.
    std::int32_t samples = 0;
    std::array<double, 3> sum{}, sum2{};
};

// `acc` must be true only when all three spans reach sample `s`; it is the sole guard for the
// reads below.
void add_sample(Visit& v, const NodeGraphInputs& in, std::size_t s, bool acc) {
    ++v.samples;
    if (!acc) return;
    const double a[3] = {in.ax[s] / node_acc_scale, in.ay[s] / node_acc_scale, in.az[s] / node_acc_scale};
    for (int k = 0; k < 3; ++k) {
        v.sum[static_cast<std::size_t>(k)] += a[k];
        v.sum2[static_cast<std::size_t>(k)] += a[k] * a[k];
    }
}

// Uses the mean of the squares less the square of the mean, so no second pass over the samples is
// needed. X values 1 and 3 g with steady Y and Z give 10 / 2 - 2 * 2 = 1 for X, and 1 / 3 after
// averaging the axes.
float variability(const Visit& v, bool acc) {
    if (!acc || v.samples <= 0) return 0.f;
    const double n = v.samples;
    double mean_var = 0;
    for (std::size_t k = 0; k < 3; ++k) {
        const double m = v.sum[k] / n;
        // Rounding can leave the difference for a steady axis slightly below zero, hence the floor
        // at 0.
        mean_var += std::max(v.sum2[k] / n - m * m, 0.0);
    }
    return static_cast<float>(mean_var / 3.0);
}

// Other mark values, 0 among them, can still be visited by a walk; they are just not counted as
// node samples or given a disc.
bool is_node(std::int32_t m) { return m >= 1 && m <= node_values; }

}  // namespace

NodeGraph build_node_graph(const NodeGraphInputs& in) {
    NodeGraph g;
    const std::size_t n = in.marks.size();
    // All or nothing: one span shorter than the marks turns variability off for the whole graph.
    const bool acc = in.ax.size() >= n && in.ay.size() >= n && in.az.size() >= n;
    const int max_nodes = clamp_max_nodes(in.max_nodes);
    for (std::size_t s = 0; s < n; ++s)
        if (is_node(in.marks[s])) ++g.node_samples[static_cast<std::size_t>(in.marks[s])];
    g.start_node = clamp_start_node(in.start_node);
    // The loop climbs from 1, so its first hit is the smallest node present. With no node in the
    // range the start stays 1.
    if (!in.start_chosen) {
        g.start_node = 1;
        for (int v = 1; v <= node_values; ++v)
            if (g.node_samples[static_cast<std::size_t>(v)] > 0) {
                g.start_node = v;
                break;
            }
    }
    const std::int32_t S = g.start_node;

    std::size_t i = 0;
    while (i < n) {
        if (in.marks[i] != S) {
            ++i;
            continue;
        }
        NodeSequence q;
        Visit v;
        v.node = S;
        add_sample(v, in, i, acc);
        // Holds `v` by reference and stores the visit as it stands, so it has to run before `v` is
        // reset for the next node.
        const auto close = [&] {
            q.nodes.push_back(v.node);
            q.samples.push_back(v.samples);
            q.variability.push_back(variability(v, acc));
        };
        std::size_t j = i + 1;
        bool closed = false;
        // With start 1 and a limit of 5, the marks 1 1 2 3 3 1 2 give nodes 1, 2, 3, 1 with
        // samples 2, 1, 2, 0. The search then resumes at the last mark, so the closing 1 does not
        // open a sequence of its own.
        while (j < n) {
            const std::int32_t m = in.marks[j];
            if (m == v.node) {
                add_sample(v, in, j, acc);
                ++j;
                continue;
            }
            close();
            // The limit counts visits that hold samples; the closing node comes on top, so a limit
            // of 2 can give three nodes.
            if (m == S || static_cast<int>(q.nodes.size()) >= max_nodes) {
                // Where the walk went on to: a final visit of no samples, and the sequence ends.
                q.nodes.push_back(m);
                q.samples.push_back(0);
                q.variability.push_back(0.f);
                closed = true;
                break;
            }
            // `j` stays put: the next turn of the loop finds the mark equal to the new node and
            // counts this sample there.
            v = Visit{};
            v.node = m;
        }
        // The range ended during a visit, which keeps its samples and gets no closing node.
        if (!closed) close();
        // A single node is left only when the range ends before the walk leaves the start node;
        // such a sequence has no transition and is dropped.
        if (q.nodes.size() > 1) g.sequences.push_back(std::move(q));
        // The next sequence opens no earlier than the sample after the one this one ended on.
        i = closed ? j + 1 : n;
    }

    // This placeholder keeps real entries at index 1 and up. No key can equal it, since a key
    // holds a length and at least two nodes.
    g.distinct.push_back({1});
    g.distinct_count.push_back(0);
    for (const NodeSequence& q : g.sequences) {
        std::vector<std::int32_t> key;
        key.reserve(q.nodes.size() + 1);
        // The walk 1 > 2 > 1 becomes the key 3, 1, 2, 1.
        key.push_back(static_cast<std::int32_t>(q.nodes.size()));
        key.insert(key.end(), q.nodes.begin(), q.nodes.end());
        std::size_t d = 1;
        while (d < g.distinct.size() && g.distinct[d] != key) ++d;
        if (d == g.distinct.size()) {
            g.distinct.push_back(std::move(key));
            g.distinct_count.push_back(0);
        }
        ++g.distinct_count[d];
        g.sequence_distinct.push_back(static_cast<std::int32_t>(d));
        for (std::size_t k = 1; k < q.nodes.size(); ++k) {
            const std::int32_t a = q.nodes[k - 1], b = q.nodes[k];
            // Marks can hold values outside the table, and those pairs are skipped to stay inside
            // the array. A step from 2 to 3 lands at 2 * 21 + 3 = 45.
            if (a >= 0 && a <= node_values && b >= 0 && b <= node_values)
                ++g.transitions[static_cast<std::size_t>(a * (node_values + 1) + b)];
        }
    }

    // The tests below run from the broadest cause to the narrowest, so their order decides which
    // message is given.
    std::int64_t marked = 0;
    for (int v = 1; v <= node_values; ++v) marked += g.node_samples[static_cast<std::size_t>(v)];
    if (n == 0)
        g.status = "The range holds no samples: no node sequences";
    else if (marked == 0)
        g.status = "No marked events 1 to 20 in the range: no node sequences";
    else if (g.node_samples[static_cast<std::size_t>(S)] == 0)
        g.status = "No sample of the range carries the start node " + std::to_string(S) + ": no node sequences";
    else if (g.sequences.empty())
        g.status = "No walk from the start node " + std::to_string(S) + " reaches another node in the range";
    return g;
}

namespace {

constexpr double two_pi = 2.0 * std::numbers::pi;

// The whole part of `h` picks one of six hue sectors and `x` is the channel that ramps within it.
// Node 1 gives h = 2.29, so sector 2 with x = 0.29, a green with a little blue.
std::array<double, 4> node_colour(int node) {
    // Spread the twenty nodes round the hue circle.
    const double h = std::fmod(node * 0.381966, 1.0) * 6.0;
    const double x = 1.0 - std::fabs(std::fmod(h, 2.0) - 1.0);
    std::array<double, 3> c{};
    switch (static_cast<int>(h)) {
        case 0: c = {1, x, 0}; break;
        case 1: c = {x, 1, 0}; break;
        case 2: c = {0, 1, x}; break;
        case 3: c = {0, x, 1}; break;
        case 4: c = {x, 0, 1}; break;
        default: c = {1, 0, x}; break;
    }
    // Lifts each colour channel into 0.2 .. 1, so no disc has a channel at zero.
    return {0.2 + 0.8 * c[0], 0.2 + 0.8 * c[1], 0.2 + 0.8 * c[2], 0.95};
}

}  // namespace

// `out` is emptied first and can be reused from call to call. The table is filled before the early
// return, so it does not depend on there being a node to draw.
void build_node_graph_mesh(const NodeGraph& g, NodeGraphMesh& out, const NodeGraphStyle& style) {
    out.vertices.clear();
    out.colours.clear();
    out.labels.clear();
    out.table.clear();
    out.table_spacing = style.table_wide ? 0.105 : 0.07;
    if (style.table) {
        std::vector<std::size_t> order;
        // Starts at 1 to pass over the placeholder entry.
        for (std::size_t k = 1; k < g.distinct.size() && k < g.distinct_count.size(); ++k) order.push_back(k);
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return g.distinct_count[a] > g.distinct_count[b]; });
        for (std::size_t r = static_cast<std::size_t>(std::max(style.table_first, 0)); r < order.size(); ++r) {
            const std::vector<std::int32_t>& d = g.distinct[order[r]];
            std::string line = std::to_string(g.distinct_count[order[r]]) + ":";
            // The first number of a key is its length and is not printed: the key 3, 1, 2, 1 seen
            // four times reads "4: 1 > 2 > 1".
            for (std::size_t k = 1; k < d.size(); ++k) line += (k == 1 ? " " : " > ") + std::to_string(d[k]);
            out.table.push_back(std::move(line));
        }
    }
    // These factors are 1 at the style's default values, and negative settings count as 0.
    const double disc_scale = std::max(style.persistence, 0.0) / 50.0;
    const double band_scale = std::max(style.extend + style.extend_fine, 0.0) / 5.025;
    const double rim = std::max(style.disc_thickness, 0.0) / 50.0 * 0.02;
    const double stretch = std::max(style.vertical_stretch, 0.0) / 0.5;
    // Taken from the sequences, not from the sample counts: a node that occurs only outside them
    // gets no disc and does not affect the size scale.
    std::array<bool, node_values + 1> used{};
    std::int64_t most = 0;
    for (const NodeSequence& q : g.sequences)
        for (std::int32_t m : q.nodes)
            if (is_node(m)) used[static_cast<std::size_t>(m)] = true;
    std::vector<int> nodes;
    for (int v = 1; v <= node_values; ++v)
        if (used[static_cast<std::size_t>(v)]) {
            nodes.push_back(v);
            most = std::max(most, g.node_samples[static_cast<std::size_t>(v)]);
        }
    if (nodes.empty()) return;
    // The start node first, at the top; the others clockwise in value order.
    std::rotate(nodes.begin(), std::find(nodes.begin(), nodes.end(), g.start_node) == nodes.end()
                                   ? nodes.begin()
                                   : std::find(nodes.begin(), nodes.end(), g.start_node),
                nodes.end());
    std::array<double, node_values + 1> px{}, py{};
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        // Sine for x and cosine for y put index 0 at the top and run clockwise; with four nodes,
        // index 1 sits at the right, at (0.7, 0).
        const double a = two_pi * static_cast<double>(k) / static_cast<double>(nodes.size());
        const auto v = static_cast<std::size_t>(nodes[k]);
        px[v] = nodes.size() == 1 ? 0.0 : 0.7 * std::sin(a);
        py[v] = nodes.size() == 1 ? 0.0 : 0.7 * std::cos(a) * stretch;
        out.labels.push_back({nodes[k], px[v], py[v]});
    }
    const auto vertex = [&](double x, double y, double z, const std::array<double, 4>& c) {
        out.vertices.insert(out.vertices.end(), {x, y, z});
        out.colours.insert(out.colours.end(), c.begin(), c.end());
    };
    // Taken over the whole table, including steps to or from mark 0, which get no band.
    std::int32_t busiest = 0;
    for (std::int32_t t : g.transitions) busiest = std::max(busiest, t);
    for (int a : nodes)
        for (int b : nodes) {
            const std::int32_t t = g.transitions[static_cast<std::size_t>(a * (node_values + 1) + b)];
            if (a == b || t <= 0) continue;
            const auto ia = static_cast<std::size_t>(a), ib = static_cast<std::size_t>(b);
            const double dx = px[ib] - px[ia], dy = py[ib] - py[ia], len = std::hypot(dx, dy);
            // With a vertical stretch of 0 two nodes can share a place, and the division by `len`
            // needs a real distance.
            if (len <= 0) continue;
            // A band that narrows towards its target, so the direction shows.
            const double w = (0.006 + 0.04 * t / std::max(busiest, 1)) * band_scale, nx = -dy / len, ny = dx / len;
            const std::array<double, 4> c{0.85, 0.85, 0.9, 0.8};
            vertex(px[ia] + nx * w, py[ia] + ny * w, 0.0, c);
            vertex(px[ia] - nx * w, py[ia] - ny * w, 0.0, c);
            vertex(px[ib], py[ib], 0.0, c);
        }
    for (int v : nodes) {
        const auto iv = static_cast<std::size_t>(v);
        // The square root makes the variable part of the radius follow area: a quarter of the
        // largest count gives 0.05 + 0.05 = 0.1 against 0.15.
        const double share = most > 0 ? static_cast<double>(g.node_samples[iv]) / static_cast<double>(most) : 0.0;
        const double rad = (0.05 + 0.1 * std::sqrt(share)) * disc_scale;
        const std::array<double, 4> c = node_colour(v);
        const std::array<double, 4> side{c[0] * 0.6, c[1] * 0.6, c[2] * 0.6, c[3]};
        constexpr int steps = 24;
        for (int k = 0; k < steps; ++k) {
            const double a0 = two_pi * k / steps, a1 = two_pi * (k + 1) / steps;
            const double x0 = px[iv] + rad * std::sin(a0), y0 = py[iv] + rad * std::cos(a0);
            const double x1 = px[iv] + rad * std::sin(a1), y1 = py[iv] + rad * std::cos(a1);
            // The faces lie at z = 0.01, in front of the bands at 0, so the band ends are hidden
            // under the discs.
            vertex(px[iv], py[iv], 0.01, c);
            vertex(x0, y0, 0.01, c);
            vertex(x1, y1, 0.01, c);
            // The disc's rim, `rim` deep behind its face.
            if (rim > 0) {
                vertex(x0, y0, 0.01, side), vertex(x1, y1, 0.01, side), vertex(x1, y1, 0.01 - rim, side);
                vertex(x0, y0, 0.01, side), vertex(x1, y1, 0.01 - rim, side), vertex(x0, y0, 0.01 - rim, side);
            }
        }
    }
}

}  // namespace vekt
