#include "store/pipeline_hooks.h"

#include "app/reset.h"
#include "channels/derived_channels.h"
#include "export/export_by_days.h"
#include "store/file_decode_step.h"
#include "store/logger_decode_step.h"
#include "app/shell.h"
#include "export/batch_export.h"
#include "export/multisession_tables.h"
#include "vis/frame_request.h"
#include "vis/view_after_load.h"

namespace vekt {

// Steps left empty run built-in defaults where the pipeline has one (the split geometry, the
// working arrays). Each area installs its steps here as it is built (decoders, derived channels, views, links,
// speech); a step left empty is skipped by the pipeline, so a load works with what exists.
PipelineHooks default_pipeline_hooks() {
    PipelineHooks h;
    // The reset ends a batch run as well.
    h.reset_base_variables = [](Workbench& wb) {
        reset_base_variables(wb);
        clear_batch_run_flags(wb);
    };
    h.prepare_split_geometry = by_days_or_default_split_geometry;
    h.position_input = prepare_file_decoding;
    h.decode_split = decode_file_split;
    h.clock_source = clock_source_of_layout;
    // Sensor clean-up of a fresh split: saturated magnetometer Y, slow-sensor step holds.
    h.mag_y_cleanup = mag_y_cleanup_step;
    h.interpolate_slow_sensors = interpolate_slow_sensors_step;
    // Derived channels: every channel of the area for a fresh split (it applies the acceleration
    // scale boxes itself), and the area's reactions in the change pass.
    h.derive_channels = derive_all_after_load;
    h.area_reactions = [](Workbench& wb) { channel_change_pass(wb); };
    // Window and view: the analysis pages replace the start pages, the view opens after the
    // first load. Frames are asked for by the window after each pass (drawn only when something
    // changed).
    h.select_analysis_pages = return_to_main_app;
    h.open_view_first_time = go_3d_function;
    h.rebuild_visualisations = refresh_view_after_load;
    // Batch runs over the splits of a file (split list, event range, by days).
    h.batch_step = load_and_save_all_data_function;
    // Title lines of the multisession tables.
    h.multisession_header_titles = multisession_header_titles;
    h.multisession_master_titles = multisession_master_titles;
    return h;
}

}  // namespace vekt
