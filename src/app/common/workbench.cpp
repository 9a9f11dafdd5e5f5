/*
 * Builds and destroys the workbench here, where InteractionState is a complete type, as its
 * unique_ptr needs for deletion.
 */
#include "app/common/workbench.h"

#include <utility>

#include "vis/interaction_state.h"

namespace vekt {

Workbench::Workbench(Platform p, const ControlTable& table, PipelineHooks hooks)
    : platform(p), controls(table), interaction_state(std::make_unique<InteractionState>()) {
    loop.hooks = std::move(hooks);
}

Workbench::~Workbench() = default;

}  // namespace vekt
