/*
 * Gathers the cells of the rose plot, the node-to-node graph and one clustering cell of the XYZ
 * plot in a single constant table, returned as a span. Each row names one kind, so the three
 * groups never mix in a menu. The rose rows carry no condition, while the others test the options
 * page and, for some, the state of the slot.
 */
#include "frame/settings_menu_cells_rose.h"

namespace vekt {

namespace {

constexpr double h = 0.03;  // half size of a grid cell
constexpr KindSet rose = kinds_of({VisKind::Rose}), node_graph = kinds_of({VisKind::NodeToNode}), xyz = kinds_of({VisKind::DotPlot3d});

bool options(const MenuContext& c) { return c.options_page; }
// A null slot counts as not tracking, so the cells that need a running slot stay hidden and the
// plain options cells remain.
bool options_tracking(const MenuContext& c) { return options(c) && c.slot != nullptr && c.slot->tracking; }
// Tracking is not required here, unlike the loop-axis cells of the dot table, so the graph can be
// asked for while clustering is on even if the slot does not track.
bool clustering_options(const MenuContext& c) { return options(c) && c.slot != nullptr && c.slot->clustering_on; }

// The XYZ cell at (3, 2) sits directly above the clustering cells of the dot table, which start at
// (3, 3) for that kind.
constexpr MenuCell rose_node_cells[] = {
    // Rose plot.
    {"which_3d_roseplot_interrogate_ready", 0, 1, h, h, rose, nullptr, "In",
     "Interrogate the rose (not with the every-event filter; wheel: option)"},
    {"which_3d_roseplot_line_thickness_ready", 0, 2, h, h, rose, nullptr, "Lt",
     "Compass points split (wheel: line thickness; Ctrl: bins; Shift: outline thickness)"},
    {"which_3d_roseplot_export_histogram_ready", 0, 3, h, h, rose, nullptr, "Ex", "Export the rose's histogram"},
    {"which_3d_roseplot_heading_smoothed_ready", 0, 4, h, h, rose, nullptr, "Hs", "Heading smoothed or as measured"},
    {"which_3d_roseplot_heading_mean_show_ready", 0, 5, h, h, rose, nullptr, "Mn", "Show the mean headings"},
    // Node-to-node graph.
    {"which_3d_node_to_node_select_start_node", 2, 0, h, h, node_graph, options, "SN", "Start node (wheel)"},
    {"which_3d_node_to_node_max_path_length", 2, 1, h, h, node_graph, options, "PL", "Longest path, nodes (wheel)"},
    {"which_3d_node_to_node_persistence_scale", 2, 2, h, h, node_graph, options_tracking, "PS",
     "Disc size, persistence scale (wheel; Shift: fine)"},
    {"which_3d_node_to_node_extend_scale", 2, 3, h, h, node_graph, options, "ES",
     "Band width, extend scale (wheel; Ctrl: fine)"},
    {"which_3d_node_to_node_disc_thickness", 2, 4, h, h, node_graph, options, "DT",
     "Disc thickness (wheel; Shift: fine; Ctrl: vertical stretch)"},
    {"which_3d_node_to_node_tabulate", 2, 5, h, h, node_graph, options_tracking, "Tb",
     "Table of the distinct sequences (wheel: Ctrl + Shift first row, Shift spacing)"},
    {"which_3d_node_to_node_export_pattern", 2, 6, h, h, node_graph, options_tracking, "Ex",
     "Export the sequences of the graph"},
    // An XYZ plot with its clustering on: a node-to-node graph of the clusters it marked.
    {"which_3d_generate_node_to_node_vis", 3, 2, h, h, xyz, clustering_options, "NN",
     "Make a node-to-node graph from this plot's marked clusters"},
};

}  // namespace

std::span<const MenuCell> settings_menu_rose_node_cells() { return rose_node_cells; }

}  // namespace vekt
