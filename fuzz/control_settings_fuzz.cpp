// A control-settings file chosen with "Load settings": restored by name into a fresh window's
// controls or refused whole; a link is never switched on without the user's Yes (the fake
// prompts answer No).
#include <cstdint>
#include <string>

#include "app/common/workbench.h"
#include "app/shell/settings_file_actions.h"
#include "controls/control_settings_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vekt;
    const std::string path = fuzz::write_input("settings.con", data, size);
    vekt::testing::TestBench b;
    const std::string before = write_control_settings(collect_control_settings(b.wb.controls));
    const bool loaded = load_control_settings_file(b.wb, path);
    if (!loaded && write_control_settings(collect_control_settings(b.wb.controls)) != before) __builtin_trap();
    for (const std::string& link : link_switch_names())
        if (b.wb.controls.table().index_of(link) >= 0 && b.wb.controls.checked(link)) __builtin_trap();
    return 0;
}
