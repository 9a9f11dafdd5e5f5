#include "store/pipeline_hooks.h"

namespace vekt {

// Each area installs its steps here as it is built (decoders, derived channels, views, links,
// speech); a step left empty is skipped by the pipeline, so a load works with what exists.
PipelineHooks default_pipeline_hooks() {
    PipelineHooks h;
    return h;
}

}  // namespace vekt
