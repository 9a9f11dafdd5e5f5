#pragma once
// The dot-plot slots (kind 1 XY plot, kinds 2 and 12 XYZ plots) on the workbench: their build
// from the slot's channels and range into the slot's point region, and the clustering that
// follows a build of kinds 2 and 12.
#include <span>

#include "app/kinds/menu_press.h"

namespace vekt {

struct MenuWheelRow;

struct Workbench;

// Builds slot v when it is a kind 1, 2 or 12 slot; a slot whose data are missing says why and
// draws nothing.
void create_dot_plot_new_vis(Workbench& wb, int v);

// The clustering of a kind-2/12 slot: k-means (modes 0 and 1) or density clustering (mode 2)
// when clustering is on. Reruns only when the points, nodes or settings changed since the last
// run; recolours the points by cluster.
void dot_plot_cluster_check(Workbench& wb, int v);

// With realtime honing on, a (re)run of k-means shows its first pass and then one pass a frame:
// one pass of every slot still honing, its colours and nodes shown; after the last pass the
// clustering is finished (marks, flags, statistics). True while a slot still hones.
bool step_kmeans_honing(Workbench& wb);

// The k-means node statistics file of the engaged XYZ plot ("_kmeans_node_stats_data_"), written
// in the working folder on the release after its cell was pressed.
void export_3d_dotplot_cluster_stats_fn(Workbench& wb, int v);

// Gives back the marks the user had before the clusters of slot v were first written as marked
// events (over the whole file), and forgets the kept copy. False when no copy is kept.
bool restore_marks_before_clusters(Workbench& wb, int v);

// The option cells of the dot plots. Cells whose flag the histogram shares pass a histogram's
// press on to the histogram's action.
std::span<const MenuActionRow> settings_menu_dot_actions();

// Wheel rows of the dot-plot cells.
void dot_plot_rebuild_slot(Workbench& wb, int v);
double kmeans_node_count_of(Workbench& wb, int v);
void set_kmeans_node_count(Workbench& wb, int v, double x);
double kmeans_cluster_shown(Workbench& wb, int v);
void set_kmeans_cluster_shown(Workbench& wb, int v, double x);
double kmeans_selected_node_of(Workbench& wb, int v);
void set_kmeans_selected_node(Workbench& wb, int v, double x);
double kmeans_convert_value_of(Workbench& wb, int v);
void set_kmeans_convert_value(Workbench& wb, int v, double x);
bool random_nodes_clustering(Workbench& wb, int v);
bool honing_on(Workbench& wb, int v);

// The wheel rows of its menu cells (app/kinds/menu_wheel_rows.h).
std::span<const MenuWheelRow> dot_plot_wheel_rows();

}  // namespace vekt
