// Controls of the "Wireless" page: the buffer, the port, listening and capturing, the smoothing
// and correction boxes, the value boxes and the received line. The port list, "Set buffer" and
// "Listen" rows stand earlier in the table; their actions are attached here.
#include <stdexcept>

#include "app/common/control_areas.h"
#include "app/common/pipeline_hooks.h"
#include "app/common/workbench.h"
#include "app/instruments/link_actions.h"
#include "app/instruments/serial_actions.h"
#include "app/instruments/speech_actions.h"
#include "controls/control_names.h"
#include "controls/control_table.h"

namespace vekt {
namespace {

constexpr const char* kPage = "Wireless";

ControlDef off(ControlDef d) {
    d.initial.enabled = false;
    return d;
}

ControlDef& existing(ControlTable& t, ControlId name) {
    ControlDef* d = t.find(name);
    if (d == nullptr) throw std::logic_error(std::string("undeclared control: ") + std::string(name));
    return *d;
}

}  // namespace

void add_serial_controls(ControlTable& t) {
    existing(t, ctl::realtime_set_events_buffer).on_click = realtime_set_events_buffer_Click;
    existing(t, ctl::serial_listen_realtime).on_change = serial_listen_realtime_CheckedChanged;
    existing(t, ctl::serial_listen_realtime).initial.enabled = false;
    t.add(text_box(ctl::realtime_set_events_buffer_tb, "Set buffer", kPage, "1000"));
    t.add(off(button(ctl::serial_init_button_realtime, "Init comms", kPage))).on_click = serial_init_button_realtime_Click;
    t.add(off(button(ctl::serial_close_button_realtime, "Close port", kPage))).on_click = serial_close_button_realtime_Click;
    t.add(off(button(ctl::serial_live_capture_data, "Capture data", kPage))).on_click = serial_live_capture_data_Click;
    t.add(off(button(ctl::serial_live_clear_captured_data, "Clear data", kPage)));
    t.add(text_box(ctl::realtime_graphs_update_tb, "Graphs update:", kPage, "1"));
    t.add(text_box(ctl::realtime_smoothing_tb, "Smoothing", kPage, "3"));
    t.add(text_box(ctl::realtime_median_filter_tb, "Median window", kPage, "5"));
    t.add(off(button(ctl::realtime_run_median_all_channels, "Run median filter", kPage))).on_click =
        realtime_run_median_all_channels_Click;
    t.add(off(button(ctl::realtime_run_smooth_acc_only, "Run smooth filter", kPage))).on_click =
        realtime_run_smooth_acc_only_Click;
    t.add(check_box(ctl::realtime_wireless_slide_cb, "Slide when full?", kPage, true));
    t.add(check_box(ctl::wireless_update_visuals_cb, "Update these visuals", kPage, true));
    t.add(check_box(ctl::lock_rhs_white_line_cb, "Lock RHS white line", kPage, true));
    t.add(check_box(ctl::wireless_velostrum_cb, "Velostrum", kPage, false));
    t.add(text_box(ctl::serial_received_realtime, "Received data string", kPage, "001FFFA500D0B50005FFBDFF"));
    const std::pair<ControlId, const char*> values[] = {
        {ctl::serial_live_accx_tb, "Acc X"}, {ctl::serial_live_accy_tb, "Acc Y"}, {ctl::serial_live_accz_tb, "Acc Z"},
        {ctl::serial_live_magx_tb, "Mag X"}, {ctl::serial_live_magy_tb, "Mag Y"}, {ctl::serial_live_magz_tb, "Mag Z"}};
    for (const auto& [name, caption] : values) t.add(off(text_box(name, caption, kPage, "0")));
    // The indicator lines: acceleration about x = 122, the magnetometer less its offsets about
    // x = 319, 31 pixels per g (or per unit of field).
    const std::pair<ControlId, const char*> lines[] = {
        {ctl::realtime_line_accx, "Acc X"}, {ctl::realtime_line_accy, "Acc Y"}, {ctl::realtime_line_accz, "Acc Z"},
        {ctl::realtime_line_magx, "Mag X"}, {ctl::realtime_line_magy, "Mag Y"}, {ctl::realtime_line_magz, "Mag Z"}};
    for (int k = 0; k < 6; ++k) {
        const int centre = k < 3 ? 122 : 319;
        t.add(indicator(lines[k].first, lines[k].second, kPage, centre - 31, centre + 31, centre));
    }
    t.add(button(ctl::wireless_mag_correct_button, "Correct mag", kPage)).on_click = [](Workbench& wb) {
        run_step(wb.loop.hooks.determine_mag_centroid, wb);
    };
    const std::pair<ControlId, const char*> corrections[] = {
        {ctl::serial_live_acccorx_tb, "Acc correction X"}, {ctl::serial_live_acccory_tb, "Acc correction Y"},
        {ctl::serial_live_acccorz_tb, "Acc correction Z"}, {ctl::serial_live_magcorx_tb, "Mag offset X"},
        {ctl::serial_live_magcory_tb, "Mag offset Y"}, {ctl::serial_live_magcorz_tb, "Mag offset Z"}};
    for (const auto& [name, caption] : corrections) t.add(text_box(name, caption, kPage, "0"));
    t.add(progress_bar(ctl::realtime_capture_calibration_rect, "Capture progress", kPage));
    t.add(button(ctl::heading_test_button, "View Q'mar", kPage)).on_click = heading_test_button_Click;
    // The marked-events stream starts only when the user ticks it while a file is analysed.
    t.add(check_box(ctl::start_network_marked_events_cb, "Stream marked events (127.0.0.1:5555)", "Network in/out", false))
        .on_change = start_network_marked_events_cb_CheckedChanged;
    // The links between running copies are made only by these switches while a file is analysed;
    // a settings file that names them asks before it ticks one, and they end with the file.
    t.add(check_box(ctl::vekt_primary_server, "VEKT Server", "Network in/out", false)).on_change =
        vekt_primary_server_CheckedChanged;
    t.add(check_box(ctl::vekt_client, "VEKT Client #", "Network in/out", false)).on_change = vekt_client_CheckedChanged;
    t.add(text_box(ctl::textBox19, "Client number (1-4)", "Network in/out", "1"));
    t.add(button(ctl::transmit_data_button, "Transmit data", "Network in/out")).on_click = transmit_data_button_Click;
    t.add(check_box(ctl::transmit_live_cb, "Live", "Network in/out", false)).on_change = transmit_live_cb_CheckedChanged;
    // Spoken commands listen from the moment the box is ticked until it is unticked.
    t.add(check_box(ctl::speech_enable_cb, "Spoken commands", "Input/Output", false)).on_change =
        speech_enable_cb_CheckedChanged;
}

}  // namespace vekt
