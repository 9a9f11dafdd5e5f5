#pragma once
// The marks, flags and cascade nodes of the loaded split belong to the whole file: before the
// split makes way for another (or a whole-file tool reads them), channels 87, 161 and 169 go
// back into their whole-file arrays from the split's first sample on. The split switch does this
// first; tools that work on the whole-file arrays call it before they read them.
namespace vekt {

struct Workbench;

void write_back_split_annotations(Workbench& wb);

}  // namespace vekt
