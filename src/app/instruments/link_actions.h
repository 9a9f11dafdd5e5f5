#pragma once
// Links to peers: the marked event under the animated left white line streamed to a TCP
// listener on 127.0.0.1. A link is made only when the user switches it on while a file is
// analysed, never by a load or by restored settings, and it closes with the file.
#include <string>

namespace vekt {

struct Workbench;

inline constexpr int marked_events_port = 5555;

// The marked-events stream's switch ticked or unticked.
void start_network_marked_events_cb_CheckedChanged(Workbench& wb);
// Every main-loop pass: a closed peer is noticed and reported; while the left white line
// animates, its marked event is sent.
void serve_links(Workbench& wb);
// The file that made the links ends.
void close_links(Workbench& wb);

}  // namespace vekt

namespace vekt {

// Links between running copies over local sockets. Names of the sockets in the user's runtime
// folder: the samples of the visible window, and one seat per client number for the limits.
inline constexpr const char* copy_data_socket = "data";
std::string copy_limits_socket(int seat);  // seat 1..4

// "Transmit data": the samples of the visible window (or, with `white_line_only`, the one under
// the left white line) to the listener on the data socket, which is opened by the first request
// and served when a listener connects.
void transmit_data_actual(Workbench& wb, bool white_line_only);
void transmit_data_button_Click(Workbench& wb);
void transmit_live_cb_CheckedChanged(Workbench& wb);
// "VEKT Server": this copy's visible window is offered to the copies that follow it.
void vekt_primary_server_CheckedChanged(Workbench& wb);
// "VEKT Client #": this copy follows the primary copy's visible window from seat `textBox19`.
void vekt_client_CheckedChanged(Workbench& wb);

}  // namespace vekt
