// Colour-map files through "Import colour maps": the file chosen in the chooser is read into the
// map lists and the bank. Whatever the file holds, the lists keep the bank's names, at most 50,
// and every colour of the bank stays a number from 0 to 1.
#include <cmath>

#include "app/view/colour_map_actions.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vekt;
    const std::string path = fuzz::write_input("colourmap.csv", data, size);
    vekt::testing::TestBench b;
    b.fakes.files.choices.push_back({true, path, 0});
    opengl_colourmap_import_actual(b.wb);
    const ColourMapState& s = b.wb.vis.colour_maps;
    if (s.colourmap_names.size() > 50 || s.colourmap_names.size() < 3) __builtin_trap();
    if (b.wb.controls.state("opengl_colourmap_combo").items != s.colourmap_names) __builtin_trap();
    for (const double v : s.colourmap_bank_array)
        if (!(v >= 0.0 && v <= 1.0)) __builtin_trap();
    return 0;
}
