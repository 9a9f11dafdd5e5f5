#pragma once
// Shared by the targets of typed boxes: a converted file is loaded as a user loads it, the input's
// lines go into a column of boxes, and the first byte picks which of the buttons are pressed, in
// order, each only when the user would find it enabled.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "fixtures/file_kind_writers.h"
#include "fuzz_support.h"
#include "app/load/load_pipeline.h"
#include "app/load/main_loop.h"

namespace vekt::fuzz {

inline void load_converted_file(vekt::testing::TestBench& b, const std::string& path) {
    Workbench& wb = b.wb;
    if (!vekt::testing::choose_file_kind(b, path, vekt::testing::entry_raw)) __builtin_trap();
    wb.controls.table().at("convertnow").on_click(wb);
    run_pipeline(wb);
    if (wb.loop.phase != LoopPhase::Running) __builtin_trap();
}

// `data` holds the buttons byte, then the boxes' lines.
inline void type_and_press(Workbench& wb, const std::uint8_t* data, std::size_t size, std::span<const char* const> boxes,
                           std::span<const char* const> buttons) {
    const unsigned pressed = data[0];
    const auto lines = typed_lines(data + 1, size - 1, boxes.size());
    for (std::size_t k = 0; k < boxes.size(); ++k) wb.controls.set_text(boxes[k], lines[k]);
    for (std::size_t k = 0; k < buttons.size(); ++k) {
        if ((pressed >> k & 1u) == 0) continue;
        const ControlDef& button = wb.controls.table().at(buttons[k]);
        if (!wb.controls.enabled(buttons[k]) || !button.on_click) continue;
        button.on_click(wb);
        run_pipeline(wb);
    }
}

}  // namespace vekt::fuzz
