#pragma once
// Containers created empty when the program starts and kept for the whole run, and the fixed
// buffers the main window allocates once. Neither is touched by the reset.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vekt {

// Icosahedron with unit circumradius: X and Z are the two coordinates of its vertices
// (X = 1 / sqrt(1 + phi^2), Z = phi * X, phi the golden ratio).
inline constexpr float icosahedron_X = 0.525731f;
inline constexpr float icosahedron_Z = 0.850651f;

struct ProcessContainers {
    std::array<std::int32_t, 2> extremes_limits{};
    std::array<std::int32_t, 2> num_points{};
    std::array<std::int32_t, 1> local_acl{};
    std::vector<float> QM_data;
    std::vector<bool> _2d_trace_flags;
    std::vector<bool> _3d_2d_overlay_display_select_list_selected_integer;
    std::vector<std::vector<std::string>> _3d_2d_overlay_display_select_list_sub;
    std::vector<float> bh_ring_structure_colour;
    // The sphere mesh the load subdivides: 12 vertices (x, y, z) and 20 triangles.
    std::vector<float> icosohedron_verts = {
        -icosahedron_X, 0, icosahedron_Z,  icosahedron_X, 0, icosahedron_Z,  -icosahedron_X, 0, -icosahedron_Z,
        icosahedron_X, 0, -icosahedron_Z,  0, icosahedron_Z, icosahedron_X,  0, icosahedron_Z, -icosahedron_X,
        0, -icosahedron_Z, icosahedron_X,  0, -icosahedron_Z, -icosahedron_X, icosahedron_Z, icosahedron_X, 0,
        -icosahedron_Z, icosahedron_X, 0,  icosahedron_Z, -icosahedron_X, 0,  -icosahedron_Z, -icosahedron_X, 0};
    std::vector<std::uint32_t> icosohedron_inds = {
        0, 4, 1, 0, 9, 4,  9, 5, 4,  4, 5, 8,  4, 8, 1,  8, 10, 1, 8, 3, 10, 5, 3, 8,  5, 2, 3, 2, 7, 3,
        7, 10, 3, 7, 6, 10, 7, 11, 6, 11, 0, 6, 0, 1, 6, 6, 1, 10, 9, 0, 11, 9, 11, 2, 9, 2, 5, 7, 2, 11};
    std::vector<float> icosohedron_verts_temp;
    std::vector<float> icosohedron_inds_temp;
    std::vector<std::int32_t> all_mag_loaded_select_short_list_by_event;
    std::vector<float> all_mag_loaded_select_short_list_which_3d_mag_synth_x;
    std::vector<float> all_mag_loaded_select_short_list_which_3d_mag_synth_y;
    std::vector<float> all_mag_loaded_select_short_list_which_3d_mag_synth_z;
    std::vector<std::int32_t> pie_start;
    std::vector<std::int32_t> piet_start;
    std::vector<std::string> audio_files_filename;
    std::vector<std::string> centripetal_track_track_times;
};

// Buffers of fixed size that the main window allocates once and never resizes.
struct FixedBuffers {
    std::vector<std::int32_t> fft_hist_array;          // 100,000
    std::vector<std::uint8_t> memblock;                // 512: one logger sector
    std::vector<std::uint8_t> command_line;            // 113
    std::vector<double> realtime_acc, realtime_spdacc, realtime_mag, realtime_spdmag, realtime_acc_median,
        realtime_mag_median;                           // 300 each
    std::vector<double> realtime_calibration;          // 120,000
    std::vector<double> realtime_calibration_colour;   // 160,000, all 1.0
    std::int32_t realtime_average_position_counter = 0;
    std::int32_t realtime_calibration_running = 0;
    std::int32_t realtime_calibration_index = 0;
    bool allocated = false;
};

}  // namespace vekt
