// K-means and density clustering of dot-plot points, against a Lloyd's algorithm and a quadratic
// neighbour rule written here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "vis/kmeans.h"

namespace vekt {
namespace {

// Returns flat x, y, z triples, one point per centre in turn, so neighbours in the sequence come
// from different blobs and the first point of blob j has index j.
std::vector<double> blobs(std::size_t per, const std::vector<std::array<double, 3>>& centres, double sd, unsigned seed) {
    std::mt19937 g(seed);
    std::normal_distribution<double> d(0.0, sd);
    std::vector<double> p;
    for (std::size_t i = 0; i < per; ++i)
        for (const auto& c : centres)
            for (double v : c) p.push_back(v + d(g));
    return p;
}

// Lloyd's passes: assign each point to its nearest node (ties to the lower), then move every node
// with members to their mean; stop after 50 passes or when fewer than N / 1000 points changed
// node, counting from a start where every point is at node 0.
struct Lloyd {
    std::vector<int> assign;
    std::vector<double> nodes;
    int passes = 0;
};
// The nodes come in by value and are moved in this copy, so the caller's start can be handed to
// run_kmeans as well.
Lloyd lloyd(const std::vector<double>& pts, std::vector<double> nodes) {
    const std::size_t n = pts.size() / 3, k = nodes.size() / 3;
    Lloyd L;
    // Points whose nearest node is node 0 do not count as changed in the first pass, which affects
    // when the run stops.
    L.assign.assign(n, 0);
    for (int pass = 1; pass <= 50; ++pass) {
        std::size_t changed = 0;
        for (std::size_t i = 0; i < n; ++i) {
            std::size_t best = 0;
            double bd = 1e300;
            for (std::size_t j = 0; j < k; ++j) {
                double s = 0;
                for (std::size_t a = 0; a < 3; ++a) s += (pts[i * 3 + a] - nodes[j * 3 + a]) * (pts[i * 3 + a] - nodes[j * 3 + a]);
                // The strict comparison leaves a tie with the lower node.
                if (std::sqrt(s) < bd) bd = std::sqrt(s), best = j;
            }
            // Compared before the assignment is overwritten in the next line.
            if (static_cast<int>(best) != L.assign[i]) ++changed;
            L.assign[i] = static_cast<int>(best);
        }
        std::vector<double> sum(k * 3, 0.0);
        std::vector<std::size_t> cnt(k, 0);
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t a = 0; a < 3; ++a) sum[static_cast<std::size_t>(L.assign[i]) * 3 + a] += pts[i * 3 + a];
            ++cnt[static_cast<std::size_t>(L.assign[i])];
        }
        // The means are taken after all points are assigned. A node without members is skipped,
        // which avoids 0 / 0 and leaves it where it was.
        for (std::size_t j = 0; j < k; ++j)
            if (cnt[j] > 0)
                for (std::size_t a = 0; a < 3; ++a) nodes[j * 3 + a] = sum[j * 3 + a] / static_cast<double>(cnt[j]);
        L.passes = pass;
        // Whole-number form of changed < n / 1000, without the rounding of a division. With 2000
        // points the run stops at one change or none, with 100 points only at none. The nodes have
        // been moved by then, so the last pass counts in full.
        if (changed * 1000 < n) break;
    }
    L.nodes = nodes;
    return L;
}

TEST(Kmeans, EqualsLloydOnGeneratedBlobs) {
    const std::vector<std::array<double, 3>> centres{{-0.3, -0.2, 0.1}, {0.25, 0.3, -0.1}, {0.0, -0.3, 0.35}, {0.3, -0.25, -0.3}};
    struct Case {
        unsigned seed;
        double sd;
        std::vector<double> start;
    };
    const std::vector<Case> cases{
        {1, 0.05, {0, 0, 0, 0.1, 0.1, 0.1, -0.1, 0, 0, 0, -0.1, 0}},
        {2, 0.15, kmeans_random_nodes(4, 7)},
        // A node far away keeps no member and stays where it is.
        {3, 0.1, {-0.3, -0.2, 0.1, 0.25, 0.3, -0.1, 0.0, -0.3, 0.35, 5, 5, 5}},
        {4, 0.2, kmeans_random_nodes(10, 11)},
    };
    for (const Case& c : cases) {
        const auto pts = blobs(500, centres, c.sd, c.seed);
        KmeansInputs in;
        in.points = pts;
        in.nodes = c.start;
        const KmeansResult r = run_kmeans(in);
        const Lloyd want = lloyd(pts, c.start);
        ASSERT_TRUE(r.ran);
        EXPECT_EQ(r.passes, want.passes) << "seed " << c.seed;
        ASSERT_EQ(r.node.size(), want.assign.size());
        std::size_t diff = 0;
        // Differences are summed first, so a failure prints one number and not a line for each of
        // the 2000 points.
        for (std::size_t i = 0; i < want.assign.size(); ++i) diff += r.node[i] != want.assign[i];
        EXPECT_EQ(diff, 0u) << "seed " << c.seed;
        ASSERT_EQ(r.nodes.size(), want.nodes.size());
        // The nodes are compared with a tolerance because sums taken in another order may differ
        // in the last digits; assignments and passes have to agree exactly.
        for (std::size_t j = 0; j < want.nodes.size(); ++j) EXPECT_NEAR(r.nodes[j], want.nodes[j], 1e-9) << "seed " << c.seed;
        // Clusters are numbered from 1, which leaves 0 for points without one.
        for (std::size_t i = 0; i < want.assign.size(); ++i) EXPECT_EQ(r.cluster[i], want.assign[i] + 1);
    }
}

TEST(Kmeans, OneNodeEndsAfterTheFirstPassAndEmptyNodesStay) {
    const auto pts = blobs(100, {{0.1, 0.2, 0.3}}, 0.05, 5);
    KmeansInputs in;
    in.points = pts;
    in.nodes = {0, 0, 0};
    KmeansResult r = run_kmeans(in);
    // With one node nobody can leave node 0, so the first pass sees no change and is the last.
    EXPECT_EQ(r.passes, 1);
    EXPECT_EQ(r.nodes_with_members, 1);
    in.nodes = {0, 0, 0, 9, 9, 9};
    r = run_kmeans(in);
    EXPECT_EQ(r.nodes_without_members, 1);
    // Index 3 is the x of the second node, which has no members and must keep its starting place.
    EXPECT_DOUBLE_EQ(r.nodes[3], 9.0);
    in.nodes.clear();
    r = run_kmeans(in);
    // Without nodes there is nothing to assign: the result says it did not run and no point has a
    // cluster.
    EXPECT_FALSE(r.ran);
    EXPECT_TRUE(std::all_of(r.cluster.begin(), r.cluster.end(), [](std::int32_t c) { return c == 0; }));
}

// Taken one pass at a time (honing shown frame by frame), the run passes through Lloyd's passes
// and ends with what the whole run gives, with the sphere, the node radius and one cluster shown.
TEST(Kmeans, PassByPassEndsWhereTheWholeRunEnds) {
    const std::vector<std::array<double, 3>> centres{{-0.3, -0.2, 0.1}, {0.25, 0.3, -0.1}, {0.0, -0.3, 0.35}};
    const auto pts = blobs(300, centres, 0.12, 21);
    struct Case {
        bool sphere, radius, honing;
    };
    for (const Case c : {Case{false, false, false}, Case{true, false, false}, Case{false, true, true}, Case{true, true, true}}) {
        SCOPED_TRACE(::testing::Message() << c.sphere << c.radius << c.honing);
        KmeansInputs in;
        in.points = pts;
        in.nodes = kmeans_random_nodes(5, 4);
        in.sphere_on = c.sphere;
        in.sphere_centre = {0.25, 0.3, -0.1};
        // The sphere sits on the second blob's centre, so it takes in real points and not an empty
        // region.
        in.sphere_diameter = 0.2;
        in.node_radius_on = c.radius;
        in.node_radius = 0.3;
        in.honing = c.honing;
        in.honing_cluster = 2;
        const KmeansResult whole = run_kmeans(in);
        KmeansRun run = kmeans_start(in);
        ASSERT_FALSE(run.done);
        int passes = 0;
        while (!run.done) {
            kmeans_pass(run);
            ++passes;
            // Each call must advance the run by exactly one pass.
            ASSERT_EQ(run.r.passes, passes);
            // Also keeps the loop from going on without end if done were never set.
            ASSERT_LE(passes, kmeans_max_passes);
        }
        EXPECT_EQ(passes, whole.passes);
        // Compared exactly, not with a tolerance: stepping and the whole run have to do the same
        // arithmetic in the same order.
        EXPECT_EQ(run.r.nodes, whole.nodes);
        EXPECT_EQ(run.r.cluster, whole.cluster);
        EXPECT_EQ(run.r.grey, whole.grey);
        EXPECT_EQ(run.r.rgba, whole.rgba);
        if (!c.sphere) {  // the stop rule counts the sphere's points among all points
            const Lloyd L = lloyd(pts, in.nodes);
            EXPECT_EQ(L.passes, whole.passes);
            for (std::size_t j = 0; j < L.nodes.size(); ++j) EXPECT_NEAR(whole.nodes[j], L.nodes[j], 1e-9) << j;
        }
        kmeans_pass(run);  // a finished run stays as it is
        EXPECT_EQ(run.r.passes, passes);
    }
}

TEST(Kmeans, DarkNodeColoursAreClustersAndGreyIsAFlag) {
    // Node 42's colour (0.2, 0.2, 0.5) shaded by 0.4 lies below 0.3 in every component; its
    // points are still a cluster. Points inside the sphere are grey and have none.
    std::vector<double> nodes(42 * 3, 50.0);
    // Node 42 has index 41, so its coordinates start at 41 * 3. The other nodes wait at 50, far
    // from every point.
    nodes[41 * 3] = nodes[41 * 3 + 1] = nodes[41 * 3 + 2] = 0.5;
    // The first three points lie 0, 0.1 and 0.3 from node 42 and become its members; the fourth,
    // at the origin, is the one expected inside the sphere.
    const std::vector<double> pts{0.5, 0.5, 0.5, 0.6, 0.5, 0.5, 0.8, 0.5, 0.5, 0.0, 0.0, 0.0};
    KmeansInputs in;
    in.points = pts;
    in.nodes = nodes;
    in.sphere_on = true;
    in.sphere_diameter = 0.2;
    const KmeansResult r = run_kmeans(in);
    EXPECT_EQ(r.cluster[0], 42);
    EXPECT_EQ(r.cluster[1], 42);
    EXPECT_EQ(r.cluster[2], 42);
    EXPECT_EQ(r.cluster[3], 0);
    EXPECT_EQ(r.grey[3], 1);
    // Colours are four values per point, so this is the red of the fourth point, the grey one.
    EXPECT_FLOAT_EQ(r.rgba[3 * 4], 0.3f);
    // The farthest member takes 0.4 of the colour.
    EXPECT_LT(r.rgba[2 * 4 + 2], 0.3001f);
}

// All three points lie 0.1 from the starting node, so the nearest and farthest members are equally
// far away. Shading by the spread between them would divide 0 by 0, hence the check for finite
// values.
TEST(Kmeans, MembersAtOneDistanceTakeTheFullNodeColour) {
    const std::vector<double> pts{0.1, 0, 0, -0.1, 0, 0, 0, 0.1, 0};
    KmeansInputs in;
    in.points = pts;
    in.nodes = {0, 0, 0};
    const KmeansResult r = run_kmeans(in);
    for (std::size_t p = 0; p < 3; ++p) {
        EXPECT_TRUE(std::isfinite(r.rgba[p * 4]));
        EXPECT_FLOAT_EQ(r.rgba[p * 4], 1.f);  // node 1 red (1, 0, 0)
        EXPECT_EQ(r.cluster[p], 1);
    }
}

// The quadratic rule, written out.
DensityResult quadratic_rule(const std::vector<double>& pts, double eps) {
    const std::size_t n = pts.size() / 3;
    DensityResult r;
    r.list_count.assign(n, 0);
    // Each point has room for four neighbours; unused places hold -1.
    r.lists.assign(n, {-1, -1, -1, -1});
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) {
            // Checked for every j, because points handled earlier may already have put entries
            // into this list.
            if (r.list_count[i] >= 4) break;
            double s = 0;
            for (std::size_t a = 0; a < 3; ++a) s += (pts[i * 3 + a] - pts[j * 3 + a]) * (pts[i * 3 + a] - pts[j * 3 + a]);
            // A distance of exactly eps counts as near, and j = i is not skipped, so a point can
            // list itself.
            if (s > eps * eps) continue;
            // The point's own list is extended without looking for duplicates. For two near points
            // 0 and 1, point 0 gets 0, 1 and also enters itself at point 1, whose own turn then
            // adds 0 again and 1, giving 0, 0, 1.
            r.lists[i][static_cast<std::size_t>(r.list_count[i]++)] = static_cast<std::int32_t>(j);
            bool there = false;
            for (int q = 0; q < r.list_count[j]; ++q) there |= r.lists[j][static_cast<std::size_t>(q)] == static_cast<std::int32_t>(i);
            // The entry in the other direction is made only if it is not there yet and the list
            // has room.
            if (!there && r.list_count[j] < 4) r.lists[j][static_cast<std::size_t>(r.list_count[j]++)] = static_cast<std::int32_t>(i);
        }
    // Groups joined by the lists, numbered by their first point (a flood fill).
    r.cluster.assign(n, 0);
    // Links go both ways here, because a full list may lack the point that lists it; the groups
    // must join the two all the same.
    std::vector<std::vector<std::size_t>> adj(n);
    for (std::size_t i = 0; i < n; ++i)
        for (int q = 0; q < r.list_count[i]; ++q) {
            adj[i].push_back(static_cast<std::size_t>(r.lists[i][static_cast<std::size_t>(q)]));
            adj[static_cast<std::size_t>(r.lists[i][static_cast<std::size_t>(q)])].push_back(i);
        }
    for (std::size_t i = 0; i < n; ++i) {
        if (r.cluster[i] != 0) continue;
        // Clusters are numbered from 1 in the order of their first point, and a point near no
        // other forms a cluster of its own.
        r.cluster[i] = ++r.clusters;
        std::vector<std::size_t> stack{i};
        while (!stack.empty()) {
            const std::size_t p = stack.back();
            stack.pop_back();
            // Points are marked when pushed, so none enters the stack twice.
            for (std::size_t q : adj[p])
                if (r.cluster[q] == 0) r.cluster[q] = r.clusters, stack.push_back(q);
        }
    }
    return r;
}

TEST(DensityClusters, GridEqualsTheQuadraticRule) {
    // With eps 0 only points in the same place are neighbours. With 1.5, more than the distance
    // between the centres, the lists soon fill up and the limit of four decides what they hold.
    for (const auto& [seed, eps] : std::vector<std::pair<unsigned, double>>{{1, 0.05}, {2, 0.2}, {3, 0.02}, {4, 0.0}, {5, 1.5}}) {
        auto pts = blobs(80, {{-0.3, -0.2, 0.1}, {0.25, 0.3, -0.1}, {0.6, -0.3, 0.35}}, 0.06, seed);
        pts.insert(pts.end(), {0.25, 0.3, -0.1, 0.25, 0.3, -0.1});  // a repeated point
        const DensityResult got = density_clusters(pts, eps);
        const DensityResult want = quadratic_rule(pts, eps);
        EXPECT_EQ(got.list_count, want.list_count) << "eps " << eps;
        // The lists are compared with their order, so the tested function must arrive at
        // neighbours in the same sequence as the double loop, duplicates included.
        EXPECT_EQ(got.lists, want.lists) << "eps " << eps;
        EXPECT_EQ(got.cluster, want.cluster) << "eps " << eps;
        EXPECT_EQ(got.clusters, want.clusters) << "eps " << eps;
    }
}

}  // namespace
}  // namespace vekt
