#include "app/common/workbench.h"

#include "vis/interaction_state.h"

namespace vekt {

Workbench::Workbench(Platform p, const ControlTable& table)
    : platform(p), controls(table), interaction_state(std::make_unique<InteractionState>()) {}

Workbench::~Workbench() = default;

}  // namespace vekt
