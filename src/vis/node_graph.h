#pragma once
// The node-to-node graph of a slot (kind 50) on plain values: the marked events of a range read as
// a walk between behaviour nodes (marked-event values 1 .. 20), cut into sequences that open at a
// start node, and the distinct node sequences with how often each occurs.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vekt {

inline constexpr int node_values = 20;  // nodes are the marked-event values 1 .. 20
inline constexpr int node_max_path_default = 5;
inline constexpr int node_max_path_min = 2;
inline constexpr int node_max_path_max = 20;
// Accelerations are stored as g x 4096.
inline constexpr double node_acc_scale = 4096.0;

struct NodeGraphInputs {
    std::span<const std::int32_t> marks;       // marked-event value per sample of the range
    std::span<const std::int32_t> ax, ay, az;  // acceleration X, Y, Z per sample (empty: variability 0)
    bool start_chosen = false;                 // keep `start_node`; else the smallest node with samples
    int start_node = 1;
    int max_nodes = node_max_path_default;
};

// One sequence: the nodes it visits in order, the samples spent at each (the last, where the
// walk went on to, 0 when the sequence was closed there) and each visit's variability, the mean
// of the population variances of acceleration X, Y and Z over the visit (g^2).
struct NodeSequence {
    std::vector<std::int32_t> nodes;
    std::vector<std::int32_t> samples;
    std::vector<float> variability;
};

struct NodeGraph {
    int start_node = 1;                                 // the start node in use (1 .. 20)
    std::array<std::int64_t, node_values + 1> node_samples{};  // samples per marked-event value; [0] unused
    std::vector<NodeSequence> sequences;                // in the order they occur
    // The distinct sequences: entry 0 holds the single value 1, each further entry the length
    // followed by the node values.
    std::vector<std::vector<std::int32_t>> distinct;
    std::vector<std::int32_t> sequence_distinct;  // index into `distinct` of each sequence
    std::vector<std::int32_t> distinct_count;     // sequences per distinct entry ([0] = 0)
    // Transitions between consecutive nodes over all sequences: from x 21 + to.
    std::array<std::int32_t, (node_values + 1) * (node_values + 1)> transitions{};
    std::string status;  // what is missing when there are no sequences, empty otherwise
};

int clamp_start_node(std::int64_t n);
int clamp_max_nodes(std::int64_t n);

NodeGraph build_node_graph(const NodeGraphInputs& in);

// The drawing in the slot's -1 .. 1 square: the nodes that occur on a circle (the start node at
// the top), each a disc whose area follows its samples, and one band per transition between two
// nodes whose width follows its count. Triangles, vertices (x, y, z) with one RGBA per vertex;
// `labels` gets the place of each node drawn.
struct NodeLabel {
    std::int32_t node = 0;
    double x = 0, y = 0;
};
struct NodeGraphMesh {
    std::vector<double> vertices;
    std::vector<double> colours;
    std::vector<NodeLabel> labels;
    // The table of the distinct sequences when it is shown: one line each, "count: a > b > c",
    // most frequent first (ties in the order they first occur), from the style's first row.
    std::vector<std::string> table;
    double table_spacing = 0.07;  // between the table's lines, slot units
};
// How the graph is drawn, from the slot's wheel values: the disc radius scale (persistence
// scale / 50), the band width scale ((extend scale + its fine part) / 5.025), the discs' thickness
// (disc thickness / 50 x 0.02 slot units, drawn as a rim under the disc), the vertical stretch
// (/ 0.5) and the table.
struct NodeGraphStyle {
    double persistence = 50.0;
    double extend = 5.0, extend_fine = 0.025;
    double disc_thickness = 0.0;  // 0: flat discs
    double vertical_stretch = 0.5;
    bool table = false;
    bool table_wide = true;  // 1.5 line spacing, else 1
    int table_first = 0;     // first distinct sequence listed (0 .. )
};
void build_node_graph_mesh(const NodeGraph& g, NodeGraphMesh& out, const NodeGraphStyle& style = {});

struct NodeGraphScene {
    NodeGraph graph;
    NodeGraphMesh mesh;
    std::string status;
};

}  // namespace vekt
