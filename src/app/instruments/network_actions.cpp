// The network demonstration as the window runs it: the display box, the sliders that regenerate
// it, "Set" and the result boxes.
#include "app/instruments/network_actions.h"

#include <charconv>
#include <chrono>
#include <string>
#include <tuple>
#include <utility>

#include "app/common/control_areas.h"
#include "app/common/trace.h"
#include "app/common/workbench.h"
#include "app/instruments/instruments_state.h"
#include "controls/control_access.h"
#include "controls/control_names.h"
#include "controls/number_text.h"
#include "vis/brain_network.h"

namespace vekt {

namespace {

constexpr const char* kPage = "NW";


// The controls that are usable only while the display box is ticked. They start disabled in
// add_network_controls, so a control added to that group has to be listed here too or it can never
// be enabled.
const ControlId kSliders[] = {ctl::opengl_brain_neurons, ctl::opengl_brain_links, ctl::opengl_brain_interdist,
                              ctl::opengl_brain_min, ctl::opengl_brain_max, ctl::opengl_brain_links_cb};

// Slider positions are thousandths: 100 is shown as 0.1. network_draw divides by the same 1000, so
// the boxes show the limits that the drawing uses.
void show_limits(Workbench& wb) {
    ControlModel& c = wb.controls;
    set_control_text(c, ctl::opengl_brain_min_tb, number_text(c.value(ctl::opengl_brain_min) / 1000.0));
    set_control_text(c, ctl::opengl_brain_max_tb, number_text(c.value(ctl::opengl_brain_max) / 1000.0));
}

// A moved slider regenerates a network that exists; the drawing follows.
void settings_moved(Workbench& wb) {
    // Before the first network there is nothing to regenerate, and only the redraw is requested.
    if (instruments(wb).brain) generate_brain(wb);
    wb.requests.redraw_screen = 1;
}

// Ticking builds a fresh network even if one exists. Unticking keeps the network in the state, but
// network_draw stops offering it and the sliders are locked.
void display_switched(Workbench& wb) {
    const bool on = control_checked(wb.controls, ctl::opengl_brain_cb);
    for (ControlId s : kSliders) set_control_enabled(wb.controls, s, on);
    if (on) generate_brain(wb);
    wb.requests.redraw_screen = 1;
}

}  // namespace

// Reads the state without changing it. A missing instruments state, a network not yet generated or
// an unticked box all give the default, undrawn result.
NetworkDraw network_draw(const Workbench& wb) {
    NetworkDraw d;
    const InstrumentsState* in = wb.instruments.get();
    if (in == nullptr || !in->brain || !wb.controls.checked(ctl::opengl_brain_cb)) return d;
    const BrainNetwork& n = in->brain_network;
    d.shown = true;
    d.links = wb.controls.checked(ctl::opengl_brain_links_cb);
    d.min_weight = wb.controls.value(ctl::opengl_brain_min) / 1000.0;
    d.max_weight = wb.controls.value(ctl::opengl_brain_max) / 1000.0;
    // The link count comes from the generated network, not from the slider, so it matches the
    // connections and weights passed beside it.
    d.links_per_point = n.links;
    d.xyz = n.xyz;
    d.connections = n.connections;
    d.amount = n.amount;
    d.weights = n.weights;
    return d;
}

// Reads the page's settings, hands them to the two-argument generator with a source of random
// numbers, stores the result and then fills the result boxes from it.
void generate_brain(Workbench& wb) {
    trace(wb, "generate_brain");
    ControlModel& c = wb.controls;
    BrainSettings s;
    s.neurons = c.value(ctl::opengl_brain_neurons);
    s.links = c.value(ctl::opengl_brain_links);
    s.interdist = c.value(ctl::opengl_brain_interdist);
    // An unparsable entry counts as 25, although the box itself starts at 100.
    s.allowed_fails = control_int_or(c, ctl::opengl_brain_allowed_fails_tb, 25);
    const auto started = std::chrono::steady_clock::now();
    RandomSource* random = wb.platform.random;
    InstrumentsState& st = instruments(wb);
    // Each draw lies in 0 to 32767. Without a random source each draw is 0, so the generator must
    // cope with a constant sequence. The pointer is captured by value, so the lambda does not
    // depend on the workbench.
    st.brain_network = generate_brain(s, [random] { return random != nullptr ? static_cast<int>(random->next() % 32768u) : 0; });
    // Set only after the network is stored, because settings_moved and network_draw take this flag
    // as proof that there is one.
    st.brain = true;
    const BrainNetwork& b = st.brain_network;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const std::int64_t tried = b.failures + b.successes;
    // Failures as a share of all attempts: 3 failures and 9 successes give 3 / 12 = 0.25. With no
    // attempts the ratio is shown as 0 instead of dividing by zero.
    set_control_text(c, ctl::opengl_brain_percent_fail,
                     number_text(tried > 0 ? static_cast<double>(b.failures) / static_cast<double>(tried) : 0.0));
    set_control_text(c, ctl::opengl_brain_links_tb, std::to_string(b.links));
    show_limits(wb);
    set_control_text(c, ctl::opengl_brain_neurons_tb, std::to_string(b.neurons));
    // The distance is shown from the setting, in thousandths, so 500 appears as 0.5; the link and
    // neuron counts are those of the network actually built.
    set_control_text(c, ctl::opengl_brain_interdist_tb, number_text(s.interdist / 1000.0));
    set_control_text(c, ctl::opengl_brain_create_cycles_tb, std::to_string(b.cycles) + " " + std::to_string(b.draws));
    set_control_text(c, ctl::opengl_brain_create_timer_tb, number_text(seconds));
}

void add_network_controls(ControlTable& t) {
    t.add(check_box(ctl::opengl_brain_cb, "Display network", kPage, false)).on_change = display_switched;
    for (auto [name, caption, lo, hi, start] :
         {std::tuple{ctl::opengl_brain_neurons, "Neurons", 2, 100'000, 1000}, std::tuple{ctl::opengl_brain_links, "Links", 2, 100, 33},
          std::tuple{ctl::opengl_brain_interdist, "Inter-distance", 100, 500, 500}}) {
        ControlDef& d = t.add(slider(name, caption, kPage, lo, hi, start));
        d.initial.enabled = false;
        // These three settings shape the network itself, so a move rebuilds it.
        d.on_change = settings_moved;
    }
    for (auto [name, caption, start] : {std::tuple{ctl::opengl_brain_min, "Min", 0}, std::tuple{ctl::opengl_brain_max, "Max", 100}}) {
        ControlDef& d = t.add(slider(name, caption, kPage, 0, 1000, start));
        d.initial.enabled = false;
        // The limits only select which weights are drawn, so a move needs a redraw but no new
        // network.
        d.on_change = [](Workbench& wb) {
            show_limits(wb);
            wb.requests.redraw_screen = 1;
        };
    }
    ControlDef& links = t.add(check_box(ctl::opengl_brain_links_cb, "Show links", kPage, true));
    links.initial.enabled = false;
    links.on_change = [](Workbench& wb) { wb.requests.redraw_screen = 1; };
    t.add(text_box(ctl::opengl_brain_allowed_fails_tb, "Allowed fails", kPage, "100"));
    for (auto [name, caption] : {std::pair{ctl::opengl_brain_percent_fail, "Fail ratio"}, std::pair{ctl::opengl_brain_links_tb, "Links"},
                                 std::pair{ctl::opengl_brain_neurons_tb, "Neurons"}, std::pair{ctl::opengl_brain_interdist_tb, "Inter-distance"},
                                 std::pair{ctl::opengl_brain_min_tb, "Min"}, std::pair{ctl::opengl_brain_max_tb, "Max"},
                                 std::pair{ctl::opengl_brain_create_cycles_tb, "Cycles"}, std::pair{ctl::opengl_brain_create_timer_tb, "Seconds"}})
        t.add(text_box(name, caption, kPage, "")).initial.enabled = false;
    // Generates even while the display box is unticked; the network then stays hidden until the
    // box is ticked, which builds another. This button also applies a new number of allowed fails,
    // whose box has no handler of its own.
    t.add(button(ctl::button19, "Set", kPage)).on_click = [](Workbench& wb) {
        generate_brain(wb);
        wb.requests.redraw_screen = 1;
    };
    t.add(check_box(ctl::enable_network_cb, "NW en?", kPage, false, false));
}

}  // namespace vekt
