#pragma once
// State of the load pipeline and the main loop.
namespace vekt {

struct LoopState {};

}  // namespace vekt
