#pragma once
// The visualisation slots and the view's frame state.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "channels/centripetal.h"
#include "channels/quaternion.h"
#include "frame/stroke_font.h"
#include "vis/dr_scene_layers.h"
#include "vis/gps_display.h"
#include "vis/device_meshes.h"
#include "vis/full_mag.h"
#include "vis/dot_plot.h"
#include "vis/hist_1d2d.h"
#include "vis/hist_3d.h"
#include "vis/sphere_family.h"
#include "vis/mag_scene.h"
#include "vis/node_graph.h"
#include "vis/parallel_coords.h"
#include "vis/cascade.h"
#include "vis/rose_plot.h"
#include "vis/colour_maps.h"
#include "frame/trace_planes.h"
#include "frame/trace_view_state.h"
#include "frame/slot_array.h"
#include "frame/visualisation.h"

namespace vekt {

inline constexpr int max_vis_slots = 18;          // the record array; the slot limit never exceeds it
inline constexpr int sky_sphere_planes = 13;
inline constexpr int sky_sphere_patches = 55000;
inline constexpr int hist3d_cells = 1000000;

// The correction of a rotation-correction slot (kind 12): the orientation a Ctrl drag turns with
// the second trackball, its copy at the press, and how it differs from the slot's own
// orientation (the turn from the slot's orientation to the correction, as a matrix and as roll,
// pitch and yaw in degrees).
struct RotationCorrection {
    Mat4 correction = identity_mat4;
    Mat4 correction_at_press = identity_mat4;
    Mat4 difference = identity_mat4;
    float roll = 0.f, pitch = 0.f, yaw = 0.f;
};

// The per-slot blocks of the companion arrays (point data, 3D-histogram cells, sky spheres).
// Sized when the slot is created: per point by `events_per_file`, per GPS fix by `GPS_coords`.
struct VisSlotBlocks {
    ZeroBuffer<double> new_3d_data_array;                     // x, y, z per point
    ZeroBuffer<float> new_3d_data_colour_array;               // RGBA per point
    ZeroBuffer<float> new_3d_temp_data_array;                 // transition target, x, y, z per point
    ZeroBuffer<float> new_3d_temp_data_array_origin;          // transition start
    ZeroBuffer<double> new_3d_data_array_dr_height_map;       // 4 per point
    ZeroBuffer<float> new_3d_data_array_dr_height_map_colour; // 6 per point
    ZeroBuffer<double> new_3d_data_array_dr_stack;            // 6 per point
    ZeroBuffer<float> new_3d_data_array_dr_stack_colour;      // 8 per point
    ZeroBuffer<double> new_3d_data_array_gps;                 // 3 per fix
    ZeroBuffer<double> new_3d_data_array_shadow_gps;          // 3 per fix
    ZeroBuffer<float> new_3d_data_array_gps_colour;           // 4 per fix
    ZeroBuffer<std::int32_t> opengl_3d_graph_array_new_vis;   // 3D-histogram cells
    ZeroBuffer<float> opengl_3d_graph_array_new_vis_temp;     // transition target of the cells
    ZeroBuffer<float> opengl_3d_graph_array_new_vis_temp_origin;
    ZeroBuffer<float> sky_sphere_new_vis;                     // 13 planes x 55,000 patches
    ZeroBuffer<float> sky_sphere_log_new_vis;
    ZeroBuffer<std::uint8_t> sky_sphere_selected_new_vis;
    ZeroBuffer<std::uint8_t> sky_sphere_log_bool_new_vis;
    // The records of the GPS scene (kind 9) and the centripetal track (kind 17): kept with the
    // blocks so that they move with their slot.
    GpsSceneSlot gps_scene;
    CentripetalTrack centripetal;
    // The last build of a 1D/2D histogram (kind 4): its cells, islands and drawing.
    Hist1d2dScene hist;
    // The last build of a dot plot (kinds 1, 2, 12) and its clustering.
    DotPlotScene dots;
    // The last build of a 3D histogram (kind 8) and of a sphere-family slot (kinds 3, 5, 6).
    Hist3dScene hist3d;
    SphereScene sphere;
    RotationCorrection rotation_correction;
    // The dead-reckoned track's curtain and profile counts, its graphs and correction hairs.
    DrSceneLayers dr_layers;
    // The magnetometer sphere drawn over a dot plot of the magnetometer axes.
    MagSlotScene mag;
    // The last build of a rose plot (kind 7) and of a node-to-node graph (kind 50).
    RoseScene rose;
    NodeGraphScene node_graph;
    // The last build of parallel coordinates (kind 16): its lines in the slot's scene units.
    PcoordsScene pcoords;
    // What a behavioural-cascade slot (kind 14) draws.
    CascadeScene cascade;
    // The drawing of a device-orientation slot (kind 13): the turned board and the animal.
    DeviceOrientationScene devori;
    // What a full-magnetometry slot (kind 15) draws.
    FullMagScene full_mag;

    void allocate(std::int64_t events_per_file, std::int64_t gps_coords);
    std::size_t allocated_bytes() const;
};

// A running board arrangement or growth animation of one slot, advanced one step per frame tick.
struct SlotAnimation {
    int grow_steps_left = 0;  // growth after creation: size rises by 0.05 per step
    int board_steps_left = 0; // board clearing: 25 steps
    double board_dx = 0, board_dy = 0;  // per-step increments of desk_x, desk_y
    float board_dsize = 0;              // per-step increment of size
    double board_target_x = 0, board_target_y = 0;
    float board_target_size = 0;
    bool board_move_x = false, board_move_y = false, board_move_size = false;
};

// Exports the track scenes' menu cells request with a press; the release writes them (the
// engaged slot's) and clears the request.
struct MenuRequests {
    bool export_dr_kml_data_new_vis_go = false;
    bool export_dr_track_go = false;  // the dead-reckoned track's comma file
    bool export_dr_gps_correction_bearing_and_range_go = false;
    bool export_turning_point_summaries_from_dr_go = false;
    bool which_3d_centripetal_export_ready_go = false;
    bool export_bh_structure_go = false;  // the behavioural cascade's structure file
    bool import_bh_structure_go = false;
    bool which_3d_mouse_export_3d_point_ready_go = false;  // the XYZ plot's points
    bool which_3d_roseplot_export_histogram_ready_go = false;
    bool export_node_to_node_pattern_go = false;
    // The 1D/2D histogram's files: the grid, the 1D histogram with its cumulative frequency, the
    // hull's level table.
    bool which_3d_1d2d_hist_export_ready_go = false;
    bool which_3d_export_1d2d_export_1d_graph_and_cumu_freq_go = false;
    bool which_3d_1d2d_find_convex_hull_ready_export_go = false;
    bool export_3d_hist_data_new_vis_go = false;  // the 3D histogram's file
    bool which_3d_1d_cut_export_ready_go = false;  // the 1D cut of the 2D histogram
    bool export_3d_dotplot_cluster_stats_go = false;  // the XYZ plot's k-means node statistics
};

// The dead-reckoning scene's in-view panels: open, the number box chosen (0 none) and where the
// panel stands, in scene units.
struct DrPanels {
    std::int32_t which_3d_view_dr_threshold_coeff_box = 0;
    double which_3d_dr_threshold_coeff_panel_x = 0, which_3d_dr_threshold_coeff_panel_y = 0;
    bool which_3d_dr_define_long_lat_alt = false;
    std::int32_t which_3d_dr_define_long_lat_alt_box = 0;
    double which_3d_dr_define_long_lat_alt_panel_x = 0, which_3d_dr_define_long_lat_alt_panel_y = 0;
};

// The 1D/2D histogram's limits panel: open, the number box chosen (0 none) and where the panel
// stands, in scene units.
struct HistLimitsPanel {
    bool which_3d_view_1d2d_hist_limits = false;
    std::int32_t which_3d_view_1d2d_hist_limits_box = 0;
    double which_3d_1d2d_hist_limits_panel_x = 0, which_3d_1d2d_hist_limits_panel_y = 0;
};

struct VisState {
    std::array<Visualisation, max_vis_slots> myViz{};
    std::array<VisSlotBlocks, max_vis_slots> slot_blocks{};
    std::array<SlotAnimation, max_vis_slots> slot_animation{};
    std::int32_t myVizCreated = 0;
    // The marks the parallel-coordinates brushes wrote or propose (one such slot at most).
    PcoordsMarks pcoords_marks;
    // The behavioural cascade's tree and per-sample addresses (one for the program).
    CascadeState cascade;
    std::int32_t maxNumberOfVisualisations = max_vis_slots;
    std::int32_t which_3d_engaged = 0;        // 1-based; 0 = none
    std::array<std::string, 15> visualisation_names{};
    std::int32_t number_of_visualisation_types = 17;

    // In-view state that creation and deletion touch.
    bool which_3d_main_menu = false;
    bool which_3d_main_menu_ready = false;
    std::int32_t which_3d_main_menu_x = 0;  // pixel where the selector was opened
    std::int32_t which_3d_main_menu_y = 0;
    bool new_selector_menu = false;         // the new selector ring is in use
    bool lidar = false;
    bool settings_menus_on = false;         // the `controls` flag toggled by F3
    bool _2d_graphs_controllable = true;
    bool opengl_window_enter = true;
    bool which_3d_tracking_enabled = false;
    bool which_3d_delete_ready = false;
    bool which_3d_selected_reset_ready1_hold = false;
    bool which_3d_view_dr_threshold_coeff = false;
    bool which_3d_dubai_plot_processing = false;
    bool which_3d_warn_user_delete_linked_roseplot_first_before_delete_dr_vis_go = false;
    MenuRequests menu_requests;
    DrPanels dr_panels;
    HistLimitsPanel hist_limits_panel;
    bool white_lines_adjust_height = false;  // the three band-height modes (switched off at creation)
    bool bookmarks_adjust_height = false;
    bool marked_events_adjust_height = false;
    // One-shot creation requests for sphere axes.
    bool magnetometry_sphere_request = false;
    bool magnetometry_sphere_request_ctrl = false;
    bool acceleration_sphere_request_ctrl = false;
    // The magnetometer sphere tools (fit, captured points, reference and synthetic spheres).
    MagSphereTools mag_tools;
    // The urchins of the "3D controls" pages: the searched acceleration magnitude is in the trace
    // feeds; the two ranges' spherical histograms and their difference here.
    Urchins urchins;
    bool urchin_magnitude_searched = false;
    // The sky sphere of the "3D controls" pages and the patches its filter keeps.
    SkySphere sky;
    // The whole file's magnetometer as full-magnetometry slots show it, and the sub-spheres chosen.
    FullMagData full_mag;

    // Frame request and view state.
    bool render3d = false;
    bool big_loop = false;
    bool mouse_move = false;
    bool _3d_menu_anim = false;
    std::int32_t update_counter = 0;
    std::int32_t first_render_pass = 0;
    bool opengl_started = false;
    std::int32_t opengl_3d_width_val = 1111;
    std::int32_t opengl_3d_height_val = 500;
    bool full_opengl = false;
    bool GLpersp = false;
    double perspective_near = 0.1;
    double perspective_far = 100.0;
    bool opengl_new_system_enable = false;
    std::int32_t ortho_marker_x = 277;
    std::int32_t ortho_marker_y = 125;
    bool read_pixels = false;
    bool read_pixels_check = false;
    bool opengl_captured = false;
    bool which_3d_enable_screen_capture = false;
    bool opengl_auto_stretch_x = false;
    std::int32_t opengl_initial_rotate_val = 0;
    bool first_3d_show = false;
    bool timer1_enabled = false;
    std::int32_t timer1_interval = 30;      // ms
    std::int32_t sampling_frequency = 800;  // whole part of `freq_det_val`, handed to the renderer
    std::string split_start_text;           // "Start: ..." of the navigator's selected split
    std::int32_t autospin_frame_limit = 10000;
    bool view_recreate_requested = false;   // the view host builds a new surface (size or projection changed)
    // A frame was found due and not yet drawn: the view host paints it at its next chance, even
    // when the request came from inside a main-loop pass whose flags are cleared before the view
    // looks at them.
    bool frame_pending = false;
    std::int32_t window_width = 1150;       // main window size the view asks for
    std::int32_t window_height = 248;
    std::vector<std::uint8_t> pixels;       // the last frame read back: RGB, bottom row first
    std::vector<std::uint8_t> ptr22;        // the captured image: BGR, top row first

    // What the view draws besides the slots.
    TraceViewState trace_view;
    TracePlanes trace_planes;
    StrokeFont font;
    ColourMapState colour_maps;
    // The dot-plot axis names in selection order, for readers other than the label stores.
    std::vector<std::string> _3d_dot_plot_labels_x, _3d_dot_plot_labels_y, _3d_dot_plot_labels_z;  // the bank, its band records and names, the designer's current map
};

}  // namespace vekt
