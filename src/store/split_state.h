#pragma once
// Split bookkeeping of the loaded file: split size, counts, the loaded split.
namespace vekt {

struct SplitState {};

}  // namespace vekt
