#pragma once
// Controls that come as a numbered row, in their order: the nine marked-event label boxes and the
// sixteen analogue (bitwise) label boxes.
#include <array>

#include "controls/control_names.h"

namespace vekt {

inline constexpr std::array<ControlId, 9> marked_event_label_boxes = {
    ctl::marked_event_label_tb1, ctl::marked_event_label_tb2, ctl::marked_event_label_tb3,
    ctl::marked_event_label_tb4, ctl::marked_event_label_tb5, ctl::marked_event_label_tb6,
    ctl::marked_event_label_tb7, ctl::marked_event_label_tb8, ctl::marked_event_label_tb9};

inline constexpr std::array<ControlId, 16> combined_analogue_label_boxes = {
    ctl::combined_analogue_label1_tb,  ctl::combined_analogue_label2_tb,  ctl::combined_analogue_label3_tb,
    ctl::combined_analogue_label4_tb,  ctl::combined_analogue_label5_tb,  ctl::combined_analogue_label6_tb,
    ctl::combined_analogue_label7_tb,  ctl::combined_analogue_label8_tb,  ctl::combined_analogue_label9_tb,
    ctl::combined_analogue_label10_tb, ctl::combined_analogue_label11_tb, ctl::combined_analogue_label12_tb,
    ctl::combined_analogue_label13_tb, ctl::combined_analogue_label14_tb, ctl::combined_analogue_label15_tb,
    ctl::combined_analogue_label16_tb};

}  // namespace vekt
