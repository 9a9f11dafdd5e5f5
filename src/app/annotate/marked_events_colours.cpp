// The "Marked events colours" group of the "Marked Events / Bitwise" page: twenty swatches, one
// per marked-event value, each opening the desktop's colour picker.
#include <algorithm>
#include <optional>
#include <string>

#include "app/common/control_areas.h"
#include "app/annotate/marked_events_actions.h"
#include "app/common/workbench.h"
#include "controls/control_names.h"

namespace vekt {

namespace {

constexpr const char* page = "Marked Events / Bitwise";
constexpr int swatch_count = 20;

std::string swatch_name(int k) { return "marked_events_cols_" + std::to_string(k); }

int packed(const TraceDataState& s, int k) {
    const auto c = static_cast<std::size_t>(3 * (k - 1));
    const auto& a = s.marked_events_colours_array;
    return (a[c] << 16) | (a[c + 1] << 8) | a[c + 2];
}

void show_colours(Workbench& wb, bool on) {
    wb.controls.set_visible(ctl::marked_events_colours_group, on);
    wb.controls.set_visible(ctl::marked_events_colours_close_button, on);
    for (int k = 1; k <= swatch_count; ++k) {
        wb.controls.set_visible(swatch_name(k), on);
        wb.controls.set_background(swatch_name(k), packed(wb.traces, k));
    }
}

// Swatch k: the picker starts at colour k; the chosen colour becomes colour k of the marked
// events and the swatch's background, and the bands are redrawn with it.
void choose_swatch_colour(Workbench& wb, int k) {
    const auto c = static_cast<std::size_t>(3 * (k - 1));
    auto& a = wb.traces.marked_events_colours_array;
    const Rgb start{a[c], a[c + 1], a[c + 2]};
    const std::optional<Rgb> chosen = wb.prompts().choose_colour("Marked event " + std::to_string(k), start);
    if (!chosen) return;
    for (std::size_t v = 0; v < 3; ++v) a[c + v] = static_cast<std::uint8_t>(std::clamp((*chosen)[v], 0, 255));
    wb.controls.set_background(swatch_name(k), packed(wb.traces, k));
    refresh_marked_events(wb);
}

}  // namespace

void add_marked_events_colour_controls(ControlTable& t) {
    t.add(button(ctl::expression_build_marked_events_colours_button, "Change default Marked Ev's colours", page)).on_click =
        [](Workbench& wb) { show_colours(wb, true); };
    ControlDef group = label(ctl::marked_events_colours_group, "Marked events colours", page, false);
    group.kind = ControlKind::Group;
    t.add(std::move(group));
    TraceDataState defaults;  // the start colours
    for (int k = 1; k <= swatch_count; ++k) {
        ControlDef& d = t.add(button(swatch_name(k), std::to_string(k), page, false));
        d.initial.background = packed(defaults, k);
        d.on_click = [k](Workbench& wb) { choose_swatch_colour(wb, k); };
    }
    t.add(button(ctl::marked_events_colours_close_button, "Close", page, false)).on_click = [](Workbench& wb) {
        show_colours(wb, false);
    };
}

}  // namespace vekt
