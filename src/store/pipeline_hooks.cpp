#include "store/pipeline_hooks.h"

#include "app/reset.h"

namespace vekt {

// Steps left empty run built-in defaults where the pipeline has one (the split geometry, the
// working arrays). Each area installs its steps here as it is built (decoders, derived channels, views, links,
// speech); a step left empty is skipped by the pipeline, so a load works with what exists.
PipelineHooks default_pipeline_hooks() {
    PipelineHooks h;
    h.reset_base_variables = reset_base_variables;
    return h;
}

}  // namespace vekt
