#pragma once
// Settings mirrors of the load, split, main-loop, time-base and multisession controls, and the
// settings that resync derives from other controls.
#include <cstdint>

namespace vekt {

struct StoreMirrors {
    int display_2d_traces_cb_val = 0;
    int overlay_separate_val = 0;
    int apply_accel_median_filter_val = 0;
    int clean_mag_y_data_val = 0;
    int diff_amp_val = 1;
    int diff_amp_mag_val = 1;
    int time_offset_at_whiteline_cb_val = 1;
    int load_goose_ECG_data_val = 0;
    int multisession_header_file_only_cb_val = 0;
    int multi_header_cb_val = 0;
    int multi_header_desc_val = 0;

    // The white lines, as sample offsets from `Left_extreme_value`.
    std::int32_t values_slider_value = 0;
    std::int32_t values2_slider_value = 0;
};

}  // namespace vekt
