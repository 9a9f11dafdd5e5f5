#pragma once
// The visualisation slots and the view's frame state.
namespace vekt {

struct VisState {};

}  // namespace vekt
