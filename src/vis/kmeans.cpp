/*
 * Groups 3D points in two independent ways. For k-means, start sizes a run from the inputs,
 * assign_and_move does one pass of assigning points and moving nodes, and colour_points turns the
 * last assignment into colours and grey flags. kmeans_start with kmeans_pass steps through the
 * run, while run_kmeans loops to the end in one call, and both share these helpers and the
 * KmeansRun state. density_clusters instead sorts points into a grid, builds short neighbour lists
 * from nearby cells, and joins the lists into numbered groups.
 */
#include "vis/kmeans.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <unordered_map>

namespace vekt {

// The table is built once and handed out by reference. It has kmeans_max_nodes entries and start
// caps the node count at the same limit, so a node index always finds a colour. Some colours
// repeat (entries 2 and 22 are both pure blue), so a cluster must be read from
// KmeansResult::cluster and not from the colour.
const std::array<std::array<float, 3>, kmeans_max_nodes>& kmeans_node_palette() {
    static const std::array<std::array<float, 3>, kmeans_max_nodes> p{{
        {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {0.5f, 0, 1}, {0.5f, 0.5f, 1}, {0, 0.5f, 1},
        {0, 0.8f, 0.5f}, {0.2f, 0.8f, 0.5f}, {0.2f, 0.5f, 0.2f}, {0.8f, 0.2f, 0.3f}, {0.8f, 0.5f, 0.2f}, {0.3f, 0.2f, 1},
        {0.1f, 0.7f, 0.1f}, {0.3f, 0.9f, 0.7f}, {0.6f, 0.2f, 0.4f}, {0.7f, 0.1f, 0.6f},
        {0.5f, 0.3f, 0}, {0.8f, 0.2f, 0.5f}, {0, 0, 1}, {1, 4, 0}, {1, 0, 3}, {1, 1, 1}, {0, 3, 4}, {0.5f, 0, 1}, {0.2f, 0.5f, 3},
        {0, 0.5f, 1},
        {0, 0.4f, 0.5f}, {0.2f, 0.8f, 0.5f}, {0.2f, 0.9f, 0.2f}, {0.5f, 0.2f, 0.3f}, {0.5f, 0.5f, 0.2f}, {0.3f, 0.4f, 0.5f},
        {0.1f, 0.5f, 0.4f}, {0.3f, 0.2f, 0.7f}, {0.6f, 0.4f, 0.9f}, {0.7f, 0.2f, 0.2f},
        {0, 0.7f, 0.1f}, {0.2f, 0.2f, 0.5f}, {0.2f, 0.3f, 0.2f}, {0.3f, 0.2f, 0.5f}, {0.5f, 0.3f, 0.4f}, {0.6f, 0.4f, 0.2f},
        {0.1f, 0.7f, 0.1f}, {0.4f, 0.2f, 0.6f}, {0.6f, 0.6f, 0.7f}, {0.5f, 0.2f, 0.4f},
    }};
    return p;
}

std::vector<double> kmeans_random_nodes(int k, unsigned seed) {
    std::mt19937 g(seed);
    std::vector<double> n(static_cast<std::size_t>(std::clamp(k, 0, kmeans_max_nodes)) * 3);
    // The remainder runs from 0 to 199, so coordinates lie between -1.00 and 0.99 in steps of
    // 0.01; a draw of 250 gives 50, then -0.5. The same seed gives the same nodes.
    for (double& v : n) v = (static_cast<int>(g() % 200) - 100) / 100.0;
    return n;
}

namespace {

// The colours of the run's last assignment: the node colour shaded by the distance within the
// node's spread; a node whose members all lie at one distance takes its full colour.
void colour_points(KmeansRun& run) {
    KmeansResult& r = run.r;
    const KmeansInputs& in = run.in;
    const std::size_t N = run.inside.size();
    const auto& pal = kmeans_node_palette();
    for (std::size_t p = 0; p < N; ++p) {
        float* o = &r.rgba[p * 4];
        // Points start out grey, and only the path that reaches the end of the loop body clears
        // the flag, so each early continue leaves cluster at 0.
        r.grey[p] = 1;
        r.cluster[p] = 0;
        // Must come before the node lookup: points inside the sphere keep node -1, which would
        // become a huge index after the cast.
        if (run.inside[p]) {
            o[0] = o[1] = o[2] = 0.3f, o[3] = 0.5f;
            continue;
        }
        const auto j = static_cast<std::size_t>(r.node[p]);
        if (in.honing && r.node[p] != in.honing_cluster - 1) {
            const float g = in.sphere_on ? 0.3f : 0.2f;
            o[0] = o[1] = o[2] = g, o[3] = 1.f;
            continue;
        }
        // The limit is half of node_radius: with 0.1, a point 0.06 from its node turns grey. It
        // loses its cluster number but keeps its entry in node.
        if (in.node_radius_on && r.distance[p] > in.node_radius * 0.5) {
            o[0] = o[1] = o[2] = 0.3f, o[3] = 0.5f;
            continue;
        }
        const float span = r.max_distance[j] - r.min_distance[j];
        // Brightness falls from 1 at the nearest member to 0.4 at the farthest. With distances
        // from 0.1 to 0.5, a point at 0.2 gets 0.3 * 0.6 / 0.4 + 0.4 = 0.85. The span test avoids
        // dividing by zero when nearest and farthest coincide.
        const float f = span > 0.f ? (r.max_distance[j] - r.distance[p]) * 0.6f / span + 0.4f : 1.f;
        for (std::size_t c = 0; c < 3; ++c) o[c] = f * pal[j][c];
        o[3] = 1.f;
        r.grey[p] = 0;
        r.cluster[p] = r.node[p] + 1;
    }
}

// One pass without the colours.
void assign_and_move(KmeansRun& run, std::span<const double> pts) {
    KmeansResult& r = run.r;
    const std::size_t N = run.inside.size();
    const int k = static_cast<int>(r.nodes.size() / 3);
    std::int64_t changes = 0;
    for (std::size_t p = 0; p < N; ++p) {
        if (run.inside[p]) continue;
        const double* q = &pts[p * 3];
        int best = 0;
        double bd = 0;
        for (int j = 0; j < k; ++j) {
            const double* c = &r.nodes[static_cast<std::size_t>(j) * 3];
            const double dx = q[0] - c[0], dy = q[1] - c[1], dz = q[2] - c[2];
            const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
            // The strict comparison gives a tie to the lowest node index, which keeps the
            // assignment repeatable.
            if (j == 0 || d < bd) best = j, bd = d;
        }
        r.node[p] = best;
        r.distance[p] = static_cast<float>(bd);
        // prev starts at 0 for each point, so in the first pass only points that land on a node
        // other than the first count as changed.
        if (best != run.prev[p]) {
            ++changes;
            run.prev[p] = best;
        }
    }
    // The extremes, sums and member counts belong to one pass and are reset before they are
    // gathered again. A node without members keeps the starting 0 and 100000, which colour_points
    // does not read because it looks up only nodes that own a point.
    std::fill(r.max_distance.begin(), r.max_distance.end(), 0.f);
    std::fill(r.min_distance.begin(), r.min_distance.end(), 100000.f);
    std::fill(run.sums.begin(), run.sums.end(), 0.0);
    std::fill(r.members.begin(), r.members.end(), 0);
    for (std::size_t p = 0; p < N; ++p) {
        if (run.inside[p]) continue;
        const auto j = static_cast<std::size_t>(r.node[p]);
        r.max_distance[j] = std::max(r.max_distance[j], r.distance[p]);
        r.min_distance[j] = std::min(r.min_distance[j], r.distance[p]);
        for (std::size_t a = 0; a < 3; ++a) run.sums[j * 3 + a] += pts[p * 3 + a];
        ++r.members[j];
    }
    r.nodes_with_members = r.nodes_without_members = 0;
    for (std::size_t j = 0; j < static_cast<std::size_t>(k); ++j) {
        // An empty node stays where it is, which avoids a division by zero and lets it win points
        // in a later pass.
        if (r.members[j] == 0) {
            ++r.nodes_without_members;
            continue;
        }
        ++r.nodes_with_members;
        for (std::size_t a = 0; a < 3; ++a) r.nodes[j * 3 + a] = run.sums[j * 3 + a] / r.members[j];
    }
    ++r.passes;
    // At least one pass runs even if max_passes is 0 or less. The share is taken over all points,
    // those in the sphere included: with 5000 points and 0.001, 4 changes stop the run and 6 do
    // not. A share of 0 is never undercut, so the pass limit alone ends the run.
    if (r.passes >= std::clamp(run.in.max_passes, 1, kmeans_max_passes) ||
        static_cast<double>(changes) / static_cast<double>(N) < run.in.stop_share)
        run.done = true;
}

// The run before its first pass; `keep` copies the points into it.
KmeansRun start(const KmeansInputs& in, bool keep) {
    KmeansRun run;
    run.in = in;
    // The copied inputs would otherwise keep a view of memory the caller owns, which may be gone
    // by a later pass.
    run.in.points = {};
    if (keep) run.points.assign(in.points.begin(), in.points.end());
    KmeansResult& r = run.r;
    const std::size_t N = in.points.size() / 3;
    // Incomplete trailing coordinates are dropped by the division, and nodes past the limit are
    // ignored.
    const int k = static_cast<int>(std::min<std::size_t>(in.nodes.size() / 3, kmeans_max_nodes));
    r.node.assign(N, -1);
    r.distance.assign(N, 0.f);
    r.rgba.assign(N * 4, 0.f);
    r.grey.assign(N, 1);
    r.cluster.assign(N, 0);
    r.nodes.assign(in.nodes.begin(), in.nodes.begin() + k * 3);
    // Set before the early return, so that a run without nodes or points is already finished:
    // kmeans_pass then does nothing, and the per-point arrays keep their grey defaults.
    run.done = true;
    if (k <= 0 || N == 0) return run;
    r.ran = true;
    run.done = false;
    const double half = in.sphere_diameter * 0.5;
    run.inside.assign(N, 0);
    if (in.sphere_on)
        for (std::size_t p = 0; p < N; ++p) {
            const double* q = &in.points[p * 3];
            const double dx = q[0] - in.sphere_centre[0], dy = q[1] - in.sphere_centre[1], dz = q[2] - in.sphere_centre[2];
            // A point exactly on the sphere's surface counts as inside.
            run.inside[p] = std::sqrt(dx * dx + dy * dy + dz * dz) <= half;
        }
    run.prev.assign(N, 0);
    run.sums.assign(static_cast<std::size_t>(k) * 3, 0.0);
    r.members.assign(static_cast<std::size_t>(k), 0);
    r.max_distance.assign(static_cast<std::size_t>(k), 0.f);
    r.min_distance.assign(static_cast<std::size_t>(k), 0.f);
    return run;
}

}  // namespace

KmeansRun kmeans_start(const KmeansInputs& in) { return start(in, true); }

void kmeans_pass(KmeansRun& run) {
    if (run.done) return;
    assign_and_move(run, run.points);
    colour_points(run);
}

// Reads the caller's points directly, which is enough because they are needed only during this
// call. Colours are computed once at the end, since no pass reads them.
KmeansResult run_kmeans(const KmeansInputs& in) {
    KmeansRun run = start(in, false);
    if (run.done) return std::move(run.r);
    while (!run.done) assign_and_move(run, in.points);
    colour_points(run);
    return std::move(run.r);
}

namespace {

// Packs three cell numbers into 21 bits each. Clamping and shifting maps each to 1..2097151 (cell
// 0 becomes 1048576), so the fields cannot overlap and the key stays positive. Cells beyond the
// limit share the edge key, which costs extra comparisons but loses no neighbour.
std::int64_t cell_key(std::int64_t cx, std::int64_t cy, std::int64_t cz) {
    static constexpr std::int64_t lim = (1 << 20) - 1;
    const auto c = [](std::int64_t v) { return std::clamp<std::int64_t>(v, -lim, lim) + lim + 1; };
    return (c(cx) << 42) | (c(cy) << 21) | c(cz);
}

// Floor keeps cells equally wide across zero: -0.2 with size 0.5 falls in cell -1. Values too
// large for the integer cast, and NaN through the negated test, go to an edge cell.
std::int64_t cell_of(double v, double size) {
    const double c = std::floor(v / size);
    if (!(c > -1e9)) return -(1 << 20);
    if (c > 1e9) return 1 << 20;
    return static_cast<std::int64_t>(c);
}

// Follows parents to the group's representative and shortens the path on the way by pointing
// entries at their grandparent.
std::int32_t root(std::vector<std::int32_t>& up, std::int32_t a) {
    while (up[static_cast<std::size_t>(a)] != a) {
        up[static_cast<std::size_t>(a)] = up[static_cast<std::size_t>(up[static_cast<std::size_t>(a)])];
        a = up[static_cast<std::size_t>(a)];
    }
    return a;
}

}  // namespace

DensityResult density_clusters(std::span<const double> points, double epsilon) {
    DensityResult r;
    const std::size_t N = points.size() / 3;
    r.list_count.assign(N, 0);
    r.lists.assign(N, {-1, -1, -1, -1});
    r.cluster.assign(N, 0);
    if (N == 0) return r;
    // A radius of 0 still needs a usable cell size; the distance test then accepts only coinciding
    // points.
    const double size = epsilon > 0 ? epsilon : 1.0;
    const double eps2 = epsilon * epsilon;
    std::unordered_map<std::int64_t, std::vector<std::int32_t>> cells;
    std::vector<std::array<std::int64_t, 3>> cell(N);
    for (std::size_t p = 0; p < N; ++p) {
        for (std::size_t a = 0; a < 3; ++a) cell[p][a] = cell_of(points[p * 3 + a], size);
        cells[cell_key(cell[p][0], cell[p][1], cell[p][2])].push_back(static_cast<std::int32_t>(p));
    }
    const auto holds = [&](std::size_t p, std::int32_t q) {
        for (int s = 0; s < r.list_count[p]; ++s)
            if (r.lists[p][static_cast<std::size_t>(s)] == q) return true;
        return false;
    };
    std::vector<const std::vector<std::int32_t>*> near;
    std::vector<std::size_t> head;
    for (std::size_t p = 0; p < N; ++p) {
        if (r.list_count[p] >= dbc_list_max) continue;
        near.clear();
        // A cell is as wide as the radius, so a neighbour within it lies at most one cell away on
        // each axis and 27 cells suffice.
        for (std::int64_t dx = -1; dx <= 1; ++dx)
            for (std::int64_t dy = -1; dy <= 1; ++dy)
                for (std::int64_t dz = -1; dz <= 1; ++dz) {
                    const auto it = cells.find(cell_key(cell[p][0] + dx, cell[p][1] + dy, cell[p][2] + dz));
                    // Clamped keys can lead to the same bucket more than once, and its points must
                    // not be offered twice.
                    if (it != cells.end() && std::find(near.begin(), near.end(), &it->second) == near.end()) near.push_back(&it->second);
                }
        head.assign(near.size(), 0);
        // Candidates in increasing point order, as the quadratic rule meets them.
        while (r.list_count[p] < dbc_list_max) {
            std::size_t pick = near.size();
            std::int32_t q = 0;
            // Each bucket is already in increasing order because points were added by index, so
            // taking the smallest head merges them without sorting.
            for (std::size_t c = 0; c < near.size(); ++c)
                if (head[c] < near[c]->size() && (pick == near.size() || (*near[c])[head[c]] < q)) pick = c, q = (*near[c])[head[c]];
            if (pick == near.size()) break;
            ++head[pick];
            const double* a = &points[p * 3];
            const double* b = &points[static_cast<std::size_t>(q) * 3];
            const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
            if (dx * dx + dy * dy + dz * dz > eps2) continue;
            r.lists[p][static_cast<std::size_t>(r.list_count[p]++)] = q;
            const auto o = static_cast<std::size_t>(q);
            // When the point meets itself, the entry just written makes holds return true, so it
            // is not entered a second time.
            if (r.list_count[o] < dbc_list_max && !holds(o, static_cast<std::int32_t>(p)))
                r.lists[o][static_cast<std::size_t>(r.list_count[o]++)] = static_cast<std::int32_t>(p);
        }
    }
    std::vector<std::int32_t> up(N);
    std::iota(up.begin(), up.end(), 0);
    for (std::size_t p = 0; p < N; ++p)
        for (int s = 0; s < r.list_count[p]; ++s) {
            const std::int32_t a = root(up, static_cast<std::int32_t>(p)), b = root(up, r.lists[p][static_cast<std::size_t>(s)]);
            // The smaller root becomes the parent, so a group's root is its lowest point index.
            if (a != b) up[static_cast<std::size_t>(std::max(a, b))] = std::min(a, b);
        }
    std::vector<std::int32_t> label(N, 0);
    for (std::size_t p = 0; p < N; ++p) {
        const auto g = static_cast<std::size_t>(root(up, static_cast<std::int32_t>(p)));
        // A label of 0 means the group has not been met yet. Groups {0, 3} and {1, 2, 4} give the
        // points 1, 2, 2, 1, 2. A point without neighbours still gets a cluster of its own.
        if (label[g] == 0) label[g] = ++r.clusters;
        r.cluster[p] = label[g];
    }
    return r;
}

}  // namespace vekt
