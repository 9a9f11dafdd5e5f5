// Colour-scheme files through "Load colour scheme": the file chosen in the chooser is read into the
// scheme; every role keeps a colour of 0..255 whatever the file holds.
#include "app/view/colour_scheme_actions.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vekt;
    const std::string path = fuzz::write_input("scheme.csv", data, size);
    vekt::testing::TestBench b;
    b.fakes.files.choices.push_back({true, path, 0});
    colour_scheme_load_Click(b.wb);
    for (const std::int32_t v : b.wb.colours2d.scheme.colourscheme_2d_array)
        if (v < 0 || v > 255) __builtin_trap();
    return 0;
}
