#pragma once
// Links to peers: the marked event under the animated left white line streamed to a TCP
// listener on 127.0.0.1. A link is made only when the user switches it on while a file is
// analysed, never by a load or by restored settings, and it closes with the file.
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
