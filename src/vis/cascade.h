#pragma once
// The behavioural cascade: a tree of sample groups built by hand. Root i has the address 2^i; a
// sub-node of the node with address O (highest set bit b) takes O + 2^k for the smallest k > b not
// yet used within the root, so a node's address keeps its ancestors' bits as its low bits. Every
// sample carries the address of its node: channel 169 holds it while it fits in 32 signed bits;
// wider addresses are kept exactly in a 64-bit array beside the channel (the channel then holds 0,
// which no node has, so the 32-bit filters of the plots never take such a sample for another node).
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "frame/vis_kind.h"

namespace vekt {

struct Visualisation;

inline constexpr int cascade_max_records = 1000;   // sub-node records kept
inline constexpr int cascade_max_nodes_k = 100;     // k-means nodes a record holds
inline constexpr int cascade_max_roots = 63;        // root i has address 2^i, a positive int64
inline constexpr int cascade_cells = 90000;         // histogram cells a record holds
inline constexpr int cascade_bins = 300;            // 1D bins a record holds

// The settings of the visualisation a sub-node was made from, so that the tree can be replayed.
struct CascadeRecord {
    VisKind kind = VisKind::General;  // DotPlot3d or Histogram
    std::int64_t address = 0;   // the sub-node's address
    std::int64_t origin = 0;    // the address it was made from
    std::int32_t origin_low = 0;  // the same, low 32 bits
    std::int32_t k = 0;
    std::int32_t kmeans_mode = 0;
    std::array<float, cascade_max_nodes_k> node_x{}, node_y{}, node_z{};
    std::array<std::int32_t, 3> axes{};
    std::int32_t scale_mode = 0;
    std::int32_t selected_cluster = 0;
    std::array<float, 6> auto_limits{}, user_limits{};
    bool clustering_on = false;
    std::int32_t hand_count = 0;
    std::int32_t island_level = 0;
    bool two_d = false;
    std::int32_t bins_x = 0, bins_y = 0;
    std::array<float, 4> hist_auto_limits{}, hist_user_limits{};
    bool ranges_locked = false;
    std::int32_t selection_kind = 0;
    std::array<std::int32_t, 2> hist_axes{};
    std::int32_t islands = 0;
    std::int32_t chosen_island = 0;
    // 0/1 per histogram cell; empty means every cell 0 (a dot-plot record needs none).
    std::vector<std::int32_t> selected_cells;
    std::array<bool, cascade_bins> selected_bins{};
    bool data_selection = false;
    bool island_detection = false;
    bool push_island = false;

    bool operator==(const CascadeRecord&) const = default;
};

// The process-wide tree: the roots and, per opened root, its cells stored breadth first.
struct CascadeTree {
    std::vector<std::int32_t> behavioural_cascade_roots;  // root numbers 1 .. R
    std::vector<std::uint8_t> behav_cascade_first_layer;  // per root: opened
    std::vector<std::vector<std::int32_t>> bc_rung_layer;        // per cell: layer number (1 = root)
    std::vector<std::vector<std::int32_t>> bc_rung_stack;        // per root: {1}
    std::vector<std::vector<std::int32_t>> bc_rung_spheres;      // per cell: number of children
    std::vector<std::vector<std::int32_t>> bc_spheres_per_rung;  // per layer: number of cells
    std::vector<std::vector<std::int64_t>> behaviour_cascade_addresses;  // per cell
    std::vector<CascadeRecord> cherry_struct;  // the records in use, at most cascade_max_records

    bool operator==(const CascadeTree&) const = default;
};

// The per-sample addresses of the loaded split: channel 169 and, for addresses wider than 32
// signed bits, the exact value beside it (empty until one is needed).
struct CascadeSamples {
    std::span<std::int32_t> channel;
    std::vector<std::int64_t>* wide = nullptr;

    std::int64_t size() const { return static_cast<std::int64_t>(channel.size()); }
    std::int64_t address(std::int64_t i) const;
    void set(std::int64_t i, std::int64_t address);
};

// The tree, the wide per-sample addresses and the rings the view draws, one set for the program.
struct CascadeState {
    CascadeTree tree;
    std::vector<std::int64_t> wide;   // per sample of the split; 0 where channel 169 holds the address
    std::vector<std::int64_t> cascade_rings;  // every sample's address, refreshed after each change
};

// What a cascade slot draws: the tree's cells (a ring of cells per layer, each joined to its
// parent) and, when shown, the address rings; two ends (x, y, z) and two RGBA colours per line.
struct CascadeScene {
    std::vector<double> ends, ring_ends;
    std::vector<float> colours, ring_colours;
    std::string status;  // why nothing is drawn, empty when something is
};
// Lines of the tree of every opened root.
void cascade_tree_lines(const CascadeTree& t, CascadeScene& s);
// For each sample of [first, end) of `rings`, a short radial line at its angle around the circle,
// nearer the centre the larger its address; at most `most` lines (a long range is thinned).
void cascade_ring_lines(std::span<const std::int64_t> rings, std::int64_t first, std::int64_t end,
                        std::span<const float> colour, std::int64_t most, CascadeScene& s);

// Highest set bit of an address, 0 for 0.
int cascade_highest_bit(std::int64_t address);
// The address of root index i (0-based): 2^i.
std::int64_t cascade_root_address(int root_index);
// The first free sub-node address of origin O among `taken`, or 0 when every O + 2^k (k above O's
// highest bit) that a positive int64 can hold is taken.
std::int64_t cascade_next_address(std::span<const std::int64_t> taken, std::int64_t origin);
// True when sample address v belongs to node `address` or one of its descendants.
bool cascade_in_node(std::int64_t v, std::int64_t address);

// "Create new root": adds a root when there is none or the last one is opened; returns R.
int cascade_root_check(CascadeTree& t);

enum class SubNodeResult { NoRoot, Opened, Added, Full, RecordsFull };
// The tree side of a sub-node of origin O under root index L: opens an unopened root, else picks
// the new address (returned in `address`) and files the new cell. `record` is appended when a cell
// is added. Samples are not moved here.
SubNodeResult cascade_add_sub_node(CascadeTree& t, int root_index, std::int64_t origin, const CascadeRecord& record,
                                   std::int64_t& address);
// Moves every sample i of `samples` with pick(i) true and address O to address A; returns how many moved.
template <class Pick>
std::int64_t cascade_move_samples(CascadeSamples& s, std::int64_t first, std::int64_t end, std::int64_t origin,
                                  std::int64_t address, Pick pick) {
    std::int64_t n = 0;
    for (std::int64_t i = first; i < end; ++i) {
        if (s.address(i) != origin || !pick(i)) continue;
        s.set(i, address);
        ++n;
    }
    return n;
}
// The address of the cell (layer, cell) of a root; the root index itself when the root has no cells.
std::int64_t cascade_pointer_address(const CascadeTree& t, int root_index, int layer, int cell);
// Every sample's address, the rings the view draws.
void cascade_refresh_rings(const CascadeSamples& s, std::vector<std::int64_t>& rings);

// The structure file: text, one record per line (see cascade.cpp for the layout).
std::string cascade_structure_text(const CascadeTree& t);
// Reads a structure file's text. False (the tree untouched) with `error` set when the text is not
// a whole structure file or names more roots, nodes or records than the tables hold.
bool cascade_structure_read(std::string_view text, CascadeTree& t, std::string& error);

// The settings of an XYZ plot and of a 1D/2D histogram, as a sub-node made from the slot records
// them.
CascadeRecord cascade_record_of_dot_plot(const Visualisation& z);
CascadeRecord cascade_record_of_histogram(const Visualisation& z);

}  // namespace vekt
