// The node-to-node graph on known walks of marked events: the sequences cut at the start node,
// the samples spent at each node, the distinct sequences with their counts and the transitions,
// all worked out by hand from the walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "vis/node_graph.h"

namespace vekt {
namespace {

using Ints = std::vector<std::int32_t>;

// 0 2 | 1 1 3 3 3 2 | 1 | 1 2 0 0 | 1 | 4 4 | 1 3 2 | 1 | 1 5
const Ints walk = {0, 2, 1, 1, 3, 3, 3, 2, 1, 1, 2, 0, 0, 1, 4, 4, 1, 3, 2, 1, 1, 5};

TEST(NodeGraph, SequencesOfAKnownWalk) {
    NodeGraphInputs in;
    in.marks = walk;
    const NodeGraph g = build_node_graph(in);
    // The start node is the smallest value with samples.
    EXPECT_EQ(g.start_node, 1);
    EXPECT_EQ(g.node_samples[1], 8);
    EXPECT_EQ(g.node_samples[2], 4);
    EXPECT_EQ(g.node_samples[3], 4);
    EXPECT_EQ(g.node_samples[4], 2);
    EXPECT_EQ(g.node_samples[5], 1);
    ASSERT_EQ(g.sequences.size(), 4u);
    // A walk back to the start node ends there with a visit of no samples; the next sequence opens
    // at the next sample carrying the start node after it.
    EXPECT_EQ(g.sequences[0].nodes, (Ints{1, 3, 2, 1}));
    EXPECT_EQ(g.sequences[0].samples, (Ints{2, 3, 1, 0}));
    EXPECT_EQ(g.sequences[1].nodes, (Ints{1, 2, 0, 1}));
    EXPECT_EQ(g.sequences[1].samples, (Ints{1, 1, 2, 0}));
    EXPECT_EQ(g.sequences[2].nodes, (Ints{1, 3, 2, 1}));
    EXPECT_EQ(g.sequences[2].samples, (Ints{1, 1, 1, 0}));
    // At the end of the range the sequence ends without a final visit.
    EXPECT_EQ(g.sequences[3].nodes, (Ints{1, 5}));
    EXPECT_EQ(g.sequences[3].samples, (Ints{1, 1}));

    ASSERT_EQ(g.distinct.size(), 4u);
    EXPECT_EQ(g.distinct[0], (Ints{1}));
    EXPECT_EQ(g.distinct[1], (Ints{4, 1, 3, 2, 1}));
    EXPECT_EQ(g.distinct[2], (Ints{4, 1, 2, 0, 1}));
    EXPECT_EQ(g.distinct[3], (Ints{2, 1, 5}));
    EXPECT_EQ(g.distinct_count, (Ints{0, 2, 1, 1}));
    EXPECT_EQ(g.sequence_distinct, (Ints{1, 2, 1, 3}));

    const auto t = [&](int a, int b) { return g.transitions[static_cast<std::size_t>(a * 21 + b)]; };
    EXPECT_EQ(t(1, 3), 2);
    EXPECT_EQ(t(3, 2), 2);
    EXPECT_EQ(t(2, 1), 2);
    EXPECT_EQ(t(1, 2), 1);
    EXPECT_EQ(t(2, 0), 1);
    EXPECT_EQ(t(0, 1), 1);
    EXPECT_EQ(t(1, 5), 1);
    std::int32_t all = 0;
    for (auto x : g.transitions) all += x;
    EXPECT_EQ(all, 10);
    EXPECT_TRUE(g.status.empty());
}

struct Case {
    const char* name;
    Ints marks;
    bool chosen;
    int start, max_nodes;
    std::vector<Ints> nodes;
};

class NodeGraphCases : public ::testing::TestWithParam<Case> {};

TEST_P(NodeGraphCases, Sequences) {
    const Case& c = GetParam();
    NodeGraphInputs in;
    in.marks = c.marks;
    in.start_chosen = c.chosen;
    in.start_node = c.start;
    in.max_nodes = c.max_nodes;
    const NodeGraph g = build_node_graph(in);
    std::vector<Ints> got;
    for (const NodeSequence& q : g.sequences) got.push_back(q.nodes);
    EXPECT_EQ(got, c.nodes);
}

INSTANTIATE_TEST_SUITE_P(
    Walks, NodeGraphCases,
    ::testing::Values(
        // The longest path closes the sequence with the node it went on to.
        Case{"MaxNodes", {1, 2, 3, 4, 1}, false, 1, 2, {{1, 2, 3}}},
        Case{"MaxNodesFive", {1, 2, 3, 4, 5, 6, 7, 1}, false, 1, 5, {{1, 2, 3, 4, 5, 6}}},
        // A chosen start node is kept even when a smaller node has samples.
        Case{"ChosenStart", {1, 2, 2, 1, 2, 3}, true, 2, 5, {{2, 1, 2}}},
        // A start node run that reaches the end of the range is a single visit: not stored.
        Case{"OnlyStart", {0, 1, 1, 1}, false, 1, 5, {}},
        // No sample at the start node: no sequences.
        Case{"StartAbsent", {2, 3, 2, 3}, true, 7, 5, {}},
        // Back to back: the start node sample that closes one sequence does not open the next.
        Case{"BackToBack", {1, 2, 1, 1, 2, 1}, false, 1, 5, {{1, 2, 1}, {1, 2, 1}}}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// A visit's variability is the mean of the population variances of acceleration X, Y and Z (g)
// over its samples.
TEST(NodeGraph, VariabilityIsTheMeanOfTheThreeVariances) {
    const Ints marks = {1, 1, 2, 2, 2, 1};
    const Ints ax = {0, 4096, 4096, 8192, 0, 0}, ay = {4096, 4096, 0, 0, 0, 0}, az = {0, 0, 2048, 2048, 2048, 0};
    NodeGraphInputs in;
    in.marks = marks;
    in.ax = ax;
    in.ay = ay;
    in.az = az;
    const NodeGraph g = build_node_graph(in);
    ASSERT_EQ(g.sequences.size(), 1u);
    const NodeSequence& q = g.sequences[0];
    ASSERT_EQ(q.nodes, (Ints{1, 2, 1}));
    // Visit 1: X {0, 1} var 0.25, Y {1, 1} var 0, Z {0, 0} var 0 -> 0.25 / 3.
    EXPECT_FLOAT_EQ(q.variability[0], static_cast<float>(0.25 / 3));
    // Visit 2: X {1, 2, 0} var 2/3, Y 0, Z {.5, .5, .5} 0 -> 2/9.
    EXPECT_FLOAT_EQ(q.variability[1], static_cast<float>(2.0 / 9.0));
    EXPECT_FLOAT_EQ(q.variability[2], 0.f);
}

// A graph without events, or without its start node, says what is missing.
TEST(NodeGraph, MissingEventsAreNamed) {
    NodeGraphInputs in;
    EXPECT_EQ(build_node_graph(in).status, "The range holds no samples: no node sequences");
    const Ints none = {0, 0, 0, 25};
    in.marks = none;
    NodeGraph g = build_node_graph(in);
    EXPECT_EQ(g.status, "No marked events 1 to 20 in the range: no node sequences");
    EXPECT_TRUE(g.sequences.empty());
    EXPECT_EQ(g.start_node, 1);
    const Ints some = {2, 3, 2};
    in.marks = some;
    in.start_chosen = true;
    in.start_node = 4;
    EXPECT_EQ(build_node_graph(in).status, "No sample of the range carries the start node 4: no node sequences");
    in.start_node = 99;
    EXPECT_EQ(build_node_graph(in).start_node, 20);
    NodeGraphMesh m;
    build_node_graph_mesh(g, m);
    EXPECT_TRUE(m.vertices.empty());
}

TEST(NodeGraph, MeshDrawsEveryNodeAndTransition) {
    NodeGraphInputs in;
    in.marks = walk;
    const NodeGraph g = build_node_graph(in);
    NodeGraphMesh m;
    build_node_graph_mesh(g, m);
    // Nodes 1, 2, 3, 5 (0 is no node), the start node at the top.
    ASSERT_EQ(m.labels.size(), 4u);
    EXPECT_EQ(m.labels[0].node, 1);
    EXPECT_NEAR(m.labels[0].x, 0.0, 1e-12);
    EXPECT_GT(m.labels[0].y, 0.5);
    // Transitions between drawn nodes: 1-3, 3-2, 2-1, 1-2, 1-5; a disc of 24 triangles per node.
    EXPECT_EQ(m.vertices.size(), (5u + 4u * 24u) * 9u);
    EXPECT_EQ(m.colours.size() / 4, m.vertices.size() / 3);
}

// The drawing's scales and table: the persistence scale sizes every disc, the disc thickness adds
// a rim that deep, and the table lists the distinct sequences, most frequent first.
TEST(NodeGraph, MeshScalesAndTable) {
    NodeGraphInputs in;
    in.marks = walk;
    const NodeGraph g = build_node_graph(in);
    NodeGraphMesh flat, big;
    build_node_graph_mesh(g, flat);
    EXPECT_TRUE(flat.table.empty());
    NodeGraphStyle st;
    st.persistence = 100;
    st.disc_thickness = 25;
    st.table = true;
    build_node_graph_mesh(g, big, st);
    // Each node's disc: the farthest face point from the node, twice as far with the scale doubled.
    const auto radius = [](const NodeGraphMesh& m, const NodeLabel& l) {
        double r = 0;
        for (std::size_t i = 0; i + 2 < m.vertices.size(); i += 3)
            if (m.vertices[i + 2] == 0.01 && std::hypot(m.vertices[i] - l.x, m.vertices[i + 1] - l.y) < 0.35)
                r = std::max(r, std::hypot(m.vertices[i] - l.x, m.vertices[i + 1] - l.y));
        return r;
    };
    ASSERT_EQ(big.labels.size(), flat.labels.size());
    for (std::size_t k = 0; k < flat.labels.size(); ++k)
        EXPECT_NEAR(radius(big, big.labels[k]), 2 * radius(flat, flat.labels[k]), 1e-12) << "node " << flat.labels[k].node;
    double deepest = 1;
    for (std::size_t i = 2; i < big.vertices.size(); i += 3) deepest = std::min(deepest, big.vertices[i]);
    EXPECT_NEAR(deepest, 0.01 - 0.01, 1e-12);  // 25 / 50 x 0.02
    // 24 rim quads (two triangles each) beside each disc's 24 triangles.
    EXPECT_EQ(big.vertices.size(), (5u + 4u * 24u * 3u) * 9u);
    EXPECT_EQ(big.table, (std::vector<std::string>{"2: 1 > 3 > 2 > 1", "1: 1 > 2 > 0 > 1", "1: 1 > 5"}));
    st.table_first = 1;
    build_node_graph_mesh(g, big, st);
    EXPECT_EQ(big.table, (std::vector<std::string>{"1: 1 > 2 > 0 > 1", "1: 1 > 5"}));
}

}  // namespace
}  // namespace vekt
