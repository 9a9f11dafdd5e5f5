#pragma once
// Work state of the derived channels.
namespace vekt {

struct DerivedState {};

}  // namespace vekt
