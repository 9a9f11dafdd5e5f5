#pragma once
// State of the GPS area: the fix table, its time index, the split and whole-file synchronisation
// results and the GPS window.
#include <cstdint>
#include <vector>

#include "input/gps_fixes.h"
#include "input/gps_sync.h"

namespace vekt {

struct GpsState {
    GpsTable table;
    GpsTimeIndex index;
    bool index_built = false;

    bool gps = false;                 // fixes present
    bool gps_data_preloaded = false;  // read before a logger file was loaded
    bool gps_transfer = false;
    bool gps_environ_loaded = false;
    int import_gps_type = 2;          // the dialog's entry: 1 raw, 2 comma, 3 environment
    bool new_load_gps_button = false;

    bool gps_resync_done = false;
    bool gps_full_sync_done = false;
    std::int32_t gps_coord_counter = 0;
    std::int32_t gps_ptp_loaded_start_val = 0, gps_ptp_loaded_stop_val = 0;
    std::int32_t gps_first_coord = 0, gps_last_coord = 0;
    bool gps_link_extremes = false;
    GpsFullSync full;
    std::vector<std::int32_t> gps_full_sync_gps_number_split;  // the loaded split's slice of the marks
};

}  // namespace vekt
