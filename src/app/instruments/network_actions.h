#pragma once
// The "NW" page: the network demonstration's settings, its generation and its result boxes.
namespace vekt {

struct Workbench;

// A network from the page's settings; the result boxes show how it went.
void generate_brain(Workbench& wb);

}  // namespace vekt
