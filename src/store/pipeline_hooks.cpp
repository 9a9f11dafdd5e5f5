#include "store/pipeline_hooks.h"

#include "app/reset.h"
#include "channels/derived_channels.h"
#include "store/logger_decode_step.h"

namespace vekt {

// Steps left empty run built-in defaults where the pipeline has one (the split geometry, the
// working arrays). Each area installs its steps here as it is built (decoders, derived channels, views, links,
// speech); a step left empty is skipped by the pipeline, so a load works with what exists.
PipelineHooks default_pipeline_hooks() {
    PipelineHooks h;
    h.reset_base_variables = reset_base_variables;
    h.position_input = prepare_logger_decoding;
    h.decode_split = decode_logger_file_split;
    h.clock_source = clock_source_of_layout;
    // Derived channels: every channel of the area for a fresh split (it applies the acceleration
    // scale boxes itself), and the area's reactions in the change pass.
    h.derive_channels = derive_all_after_load;
    h.area_reactions = [](Workbench& wb) { channel_change_pass(wb); };
    return h;
}

}  // namespace vekt
