// The resolution template "resolution.ini" of the settings folder, read at start-up into the size
// boxes: the view size always lies within the screen.
#include <array>
#include <filesystem>

#include "app/common/workbench.h"
#include "fuzz_support.h"
#include "app/shell/resolution_template.h"
#include "controls/control_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vekt;
    fuzz::write_input(resolution_template_name, data, size);
    vekt::testing::TestBench b;
    b.wb.base.window.ini_newDir = fuzz::folder().path().string();
    check_for_resolution_file(b.wb);
    const int width = parse_int_or(b.wb.controls.text("width_textbox"), 1);
    if (width < 1) __builtin_trap();
    parse_resolution_template(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
