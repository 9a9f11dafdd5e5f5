// The marked-events stream to a TCP listener on the loopback address.
#include "app/instruments/link_actions.h"

#include <algorithm>
#include <mutex>

#include "app/common/workbench.h"
#include "app/instruments/instruments_state.h"
#include "controls/control_access.h"
#include "controls/control_names.h"
#include "export/link_messages.h"

namespace vekt {
namespace {

void console(Workbench& wb, const std::string& line) {
    if (wb.platform.console != nullptr) wb.platform.console->write_line(line);
}

void end_stream(Workbench& wb, bool untick) {
    PeerState& p = instruments(wb).marked_events;
    p.link.reset();
    p.status.reset();
    if (untick) wb.controls.set_checked(ctl::start_network_marked_events_cb, false);
}

}  // namespace

void start_network_marked_events_cb_CheckedChanged(Workbench& wb) {
    PeerState& p = instruments(wb).marked_events;
    const bool on = wb.controls.checked(ctl::start_network_marked_events_cb);
    if (!on) {
        end_stream(wb, false);
        return;
    }
    if (p.link) return;
    if (wb.loop.phase != LoopPhase::Running || wb.platform.network == nullptr) {
        wb.prompts().message("The marked-events stream starts while a file is analysed: load a file first.", "Network",
                             MessageIcon::Information);
        wb.controls.set_checked(ctl::start_network_marked_events_cb, false);
        return;
    }
    console(wb, "Start network");
    auto status = std::make_shared<PeerStatus>();
    PeerHandlers h;
    auto wake = wb.loop.wake;
    h.on_connected = [status] { status->connected = true; };
    h.on_closed = [status, wake](const std::string& reason) {
        status->closed = true;
        status->reason = reason;
        if (wake) wake();  // the next pass reports it
    };
    p.status = status;
    p.link = wb.platform.network->connect_loopback(marked_events_port, std::move(h));
}

void serve_links(Workbench& wb) {
    if (!wb.instruments) return;
    PeerState& p = instruments(wb).marked_events;
    if (!p.link || !p.status) return;
    if (p.status->closed) {
        const bool was_connected = p.status->connected;
        const std::string reason = p.status->reason;
        end_stream(wb, true);
        if (!was_connected) {
            console(wb, "Network failed to start");
            wb.prompts().message("Network failed to start: no listener on 127.0.0.1 port " +
                                     std::to_string(marked_events_port) + " (" + reason + ").",
                                 "Network", MessageIcon::Warning);
        } else {
            console(wb, "Unable to write Marked Events to Netwrk Stream 127.0.0.1");
            wb.prompts().message("The marked-events link to 127.0.0.1 port " + std::to_string(marked_events_port) +
                                     " has closed (" + reason + ").",
                                 "Network", MessageIcon::Warning);
        }
        return;
    }
    if (!wb.requests.animate_left_white_line || !p.link->connected()) return;
    const std::int64_t n = wb.store.target_events;
    if (n <= 0) return;
    const std::int64_t at = std::clamp<std::int64_t>(
        wb.traces.window.Left_extreme_value + wb.traces.window.values_slider_value, 0, n - 1);
    const auto bytes = marked_event_bytes(wb.store.channel(87)[at]);
    p.link->send(bytes.data(), bytes.size());
    ++p.messages_sent;
}

void close_links(Workbench& wb) {
    if (!wb.instruments) return;
    end_stream(wb, true);
}

}  // namespace vekt
