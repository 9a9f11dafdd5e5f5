// The marked-events stream to a TCP listener on the loopback address.
#include "app/instruments/link_actions.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string_view>
#include <mutex>

#include "app/common/view_requests.h"
#include "app/common/workbench.h"
#include "app/instruments/instruments_state.h"
#include "controls/control_access.h"
#include "controls/control_names.h"
#include "channels/dead_reckoning.h"
#include "export/link_messages.h"

namespace vekt {

// Declared ahead of their definitions because serve_links and close_links call them higher up in
// the file.
void serve_copy_links(Workbench& wb);
void close_copy_links(Workbench& wb);

namespace {

// A platform without a console drops the line, so callers can report without checking for one.
void console(Workbench& wb, const std::string& line) {
    if (wb.platform.console != nullptr) wb.platform.console->write_line(line);
}

// Drops the link and its status record together, so a null link means no stream. `untick` is false
// when the user has just cleared the box and true when the stream ends for another reason and the
// box must follow.
void end_stream(Workbench& wb, bool untick) {
    PeerState& p = instruments(wb).marked_events;
    p.link.reset();
    p.status.reset();
    if (untick) wb.controls.set_checked(ctl::start_network_marked_events_cb, false);
}

}  // namespace

// Ticking only begins the connection. Whether it succeeded is known later through the PeerStatus
// record, which serve_links reads on each pass. A tick while a link exists changes nothing, and a
// tick with no file running or no network is taken back after a message.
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
    // The handlers hold the status by shared pointer, so one that runs after end_stream still
    // writes into a live record that nobody reads any more.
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

// One pass over all links: the copy links first, then the marked-events stream, where a closing is
// reported before any sending is considered. A workbench without an instruments record has no
// links, and returning early avoids creating the record here.
void serve_links(Workbench& wb) {
    if (!wb.instruments) return;
    serve_copy_links(wb);
    PeerState& p = instruments(wb).marked_events;
    if (!p.link || !p.status) return;
    if (p.status->closed) {
        // Both values are copied out because end_stream releases the status record they live in.
        // Whether a connection was ever made chooses between the "failed to start" and the "has
        // closed" message.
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
    // One value goes out per pass in which the white line is being animated, and none while the
    // connection is still pending.
    if (!wb.requests.animate_left_white_line || !p.link->connected()) return;
    const std::int64_t n = wb.store.target_events;
    if (n <= 0) return;
    // The slider value counts from the left edge of the window, so the two are added and held
    // inside the data. With the left edge at 1000, the slider at 250 and 1200 samples, 1250
    // becomes 1199, the last sample.
    const std::int64_t at = std::clamp<std::int64_t>(
        wb.traces.window.Left_extreme_value + wb.traces.window.values_slider_value, 0, n - 1);
    const auto bytes = marked_event_bytes(wb.store.channel(87)[at]);
    p.link->send(bytes.data(), bytes.size());
    ++p.messages_sent;
}

// Ends both the stream and the links between copies and clears their boxes. A workbench without an
// instruments record is left as it is.
void close_links(Workbench& wb) {
    if (!wb.instruments) return;
    end_stream(wb, true);
    close_copy_links(wb);
}


// ---- Links between running copies ----

std::string copy_limits_socket(int seat) { return "limits-" + std::to_string(seat); }

namespace {

CopyLinksState& copies(Workbench& wb) { return instruments(wb).copies; }

// The senders and the receiver return the bytes to put on the wire next, and an empty result means
// there is nothing to send. The null test covers a link already dropped while its bytes were still
// being handled.
void send_to(PeerLink* link, const std::vector<std::uint8_t>& bytes) {
    if (link != nullptr && !bytes.empty()) link->send(bytes.data(), bytes.size());
}

// Handlers of a link whose closing is reported by the next pass under `what`; bytes go to `feed`.
PeerHandlers copy_handlers(Workbench& wb, std::string what, std::function<void(const std::uint8_t*, std::size_t)> feed) {
    // The handlers keep only a weak pointer to the event record. When close_copy_links replaces
    // that record the pointer expires, and a late closing of an old link is dropped instead of
    // being reported.
    PeerHandlers h;
    std::weak_ptr<CopyLinkEvents> events = copies(wb).events;
    auto wake = wb.loop.wake;
    h.on_bytes = std::move(feed);
    h.on_closed = [events, what, wake](const std::string& reason) {
        // The text is also the key by which serve_copy_links finds the link to drop: it looks at
        // how the text begins or for "seat N " inside it. Rewording a `what` therefore needs the
        // same change there.
        if (auto e = events.lock()) e->closed.push_back(what + " (" + reason + ")");
        if (wake) wake();
    };
    return h;
}

// Tells the user why nothing starts and returns false; clearing the box that asked for it is left
// to the caller.
bool running_with_network(Workbench& wb, const char* what) {
    if (wb.loop.phase == LoopPhase::Running && wb.platform.network != nullptr) return true;
    wb.prompts().message(std::string(what) + " starts while a file is analysed: load a file first.", "Network",
                         MessageIcon::Information);
    return false;
}

// The data socket, opened on the first request; false (said once) when it cannot be.
bool open_data_server(Workbench& wb) {
    // An open server is kept and reused, so this can be called before every transmission. The
    // handlers hold a plain pointer to the workbench, which must outlive the server and its peers.
    CopyLinksState& c = copies(wb);
    if (c.data_server) return true;
    if (wb.platform.network == nullptr) return false;
    PeerServerHandlers h;
    Workbench* w = &wb;
    h.handlers_for_peer = [w] {
        // Bytes from the listener drive the sender: each piece is fed to it, and whatever it
        // answers goes back over the same link.
        return copy_handlers(*w, "The listener of this copy's samples has gone", [w](const std::uint8_t* b, std::size_t n) {
            CopyLinksState& c = copies(*w);
            send_to(c.data_peer.get(), c.data_sender.feed({b, n}));
        });
    };
    h.on_peer = [w](std::unique_ptr<PeerLink> peer) {
        CopyLinksState& c = copies(*w);
        // One listener at a time: a newer one takes the place of the one before.
        c.data_peer = std::move(peer);
        // The exchange with the former listener must be forgotten before a message is started for
        // the new one.
        c.data_sender.reset();
        if (c.data_waiting) {
            // The waiting message is moved out and the slot cleared before sending, so it reaches
            // one listener once and is not repeated to the next.
            CopyLinksState::Pending m = std::move(*c.data_waiting);
            c.data_waiting.reset();
            send_to(c.data_peer.get(), c.data_sender.start(std::move(m.head), m.count, std::move(m.body)));
        }
    };
    std::string error;
    c.data_server = wb.platform.network->listen_local(copy_data_socket, std::move(h), error);
    if (!c.data_server) {
        wb.prompts().message("The samples cannot be offered to a listener: " + error + ".", "Network", MessageIcon::Warning);
        return false;
    }
    console(wb, "Data link open at " + wb.platform.network->local_path(copy_data_socket));
    return true;
}

// The per-sample positions of the first dead-reckoning slot with a track, or none.
std::vector<double> dead_reckoned_positions(Workbench& wb) {
    // The array holds four values per sample, of which the first three are the position. A first
    // value of 999.0 is taken as "no position here". The result is empty when no slot has a track
    // or no sample has a position, and record_at then fills in placeholders.
    const std::int64_t T = wb.store.target_events;
    for (int v = 0; v < wb.vis.myVizCreated; ++v) {
        const Visualisation& z = wb.vis.myViz[static_cast<std::size_t>(v)];
        if (z.kind != VisKind::DeadReckoning || z.dr_track.sample.empty()) continue;
        std::vector<double> a(static_cast<std::size_t>(4 * T));
        dr_track_to_samples(z.dr_track, a, T);
        // Samples before the first point take its position.
        std::int64_t first = 0;
        while (first < T && a[static_cast<std::size_t>(4 * first)] == 999.0) ++first;
        if (first >= T) return {};
        if (first > 0) {
            console(wb, "Correct start...");
            // With the first position at sample 3, samples 0 to 2 receive the values at 12, 13 and
            // 14. The fourth value of each sample is left as it was.
            for (std::int64_t i = 0; i < first; ++i)
                for (int k = 0; k < 3; ++k) a[static_cast<std::size_t>(4 * i + k)] = a[static_cast<std::size_t>(4 * first + k)];
        }
        return a;
    }
    return {};
}

// Builds the ten values sent for sample i, which the caller must keep within the data. Without
// positions the first three become 999, 999 and 0. Channels are divided down to their units, so a
// raw 2048 in channel 69 is sent as 0.5.
LinkRecord record_at(const Workbench& wb, std::int64_t i, const std::vector<double>& positions) {
    const ChannelStore& st = wb.store;
    LinkRecord r{};
    if (!positions.empty()) {
        for (int k = 0; k < 3; ++k) r[static_cast<std::size_t>(k)] = positions[static_cast<std::size_t>(4 * i + k)];
    } else {
        r[0] = r[1] = 999.0;
        r[2] = 0.0;
    }
    r[3] = st.at(67, i) / 500.0;
    r[4] = st.at(68, i) / 500.0;
    r[5] = st.at(69, i) / 4096.0;
    r[6] = st.at(9, i) / 4096.0;
    r[7] = st.at(6, i) / 10000.0;
    r[8] = st.at(7, i) / 1000000.0;
    const DifferentialState& d = wb.differentials;
    // The last value comes from the second differential when one is selected, computed and long
    // enough to contain i; otherwise channel 87 takes its place.
    if (d.selected.size() > 1 && d.rows.size() > 1 && i < static_cast<std::int64_t>(d.rows[1].size()))
        r[9] = d.rows[1][static_cast<std::size_t>(i)];
    else
        r[9] = st.at(87, i);
    return r;
}

// Received limits may come in either order and may exceed this copy's data, so they are sorted and
// clamped to leave at least two samples. For limits 900 and 200 with 500 samples, L is 200 and R
// is 499. Fewer than two limits or two samples change nothing.
void apply_limits(Workbench& wb, const std::vector<std::int32_t>& limits) {
    const std::int64_t T = wb.store.target_events;
    if (limits.size() < 2 || T < 2) return;
    TraceWindow& w = wb.traces.window;
    const std::int64_t L = std::clamp<std::int64_t>(std::min(limits[0], limits[1]), 0, T - 2);
    const std::int64_t R = std::clamp<std::int64_t>(std::max(limits[0], limits[1]), L + 1, T - 1);
    // Limits equal to the present window stop here, so a repeated message causes no redraw and is
    // not counted.
    if (L == w.Left_extreme_value && R == w.Right_extreme_value) return;
    w.Left_extreme_value = L;
    w.Right_extreme_value = R;
    set_control_value(wb.controls, ctl::Left_extreme, static_cast<int>(L));
    set_control_value(wb.controls, ctl::Right_extreme, static_cast<int>(R));
    request_view(wb, ViewRequest::WindowFromLeftBar);
    ++copies(wb).limits_applied;
    wb.requests.frame_due = true;
}

// Sends the window to every connected seat, but only when it differs from the one last sent.
// Setting limits_sent to -1, -1 elsewhere is how a fresh sending is forced, for example after a
// new follower joins.
void offer_limits(Workbench& wb) {
    CopyLinksState& c = copies(wb);
    const TraceWindow& w = wb.traces.window;
    const std::array<std::int64_t, 2> now{w.Left_extreme_value, w.Right_extreme_value};
    if (now == c.limits_sent) return;
    bool any = false;
    for (int s = 0; s < copy_link_seats; ++s) {
        PeerLink* p = c.seat_peers[static_cast<std::size_t>(s)].get();
        if (p == nullptr || !p->connected()) continue;
        any = true;
        const std::array<std::int32_t, 2> limits{static_cast<std::int32_t>(now[0]), static_cast<std::int32_t>(now[1])};
        std::vector<std::uint8_t> head;
        // The head carries the number of values, 2, and the body the left limit followed by the
        // right one.
        put_int32(head, 2);
        std::vector<std::uint8_t> body;
        for (std::int32_t v : limits) put_int32(body, v);
        send_to(p, c.seat_senders[static_cast<std::size_t>(s)].start(std::move(head), 2, std::move(body)));
    }
    // With no seat connected the window stays marked as unsent, so it is tried again on later
    // passes.
    if (any) c.limits_sent = now;
}

// Besides dropping the link, this clears client_connected, which on_closed uses to tell a lost
// connection from one that never came about. The receiver is renewed so that half a message from
// the old link cannot run into the next.
void end_copy_link(Workbench& wb, std::string_view which) {
    CopyLinksState& c = copies(wb);
    if (which == "client") {
        c.client.reset();
        c.receiver = LimitsReceiver{};
        c.events->client_connected = false;
        wb.controls.set_checked(ctl::vekt_client, false);
    }
}

}  // namespace

// Closings are handled first, so that dead links are gone before anything is sent, then the limits
// received, then this copy's own sendings. The first two happen in any phase; sending needs a
// running file.
void serve_copy_links(Workbench& wb) {
    CopyLinksState& c = copies(wb);
    CopyLinkEvents& e = *c.events;
    if (!e.closed.empty()) {
        // The list is swapped out before the loop, because a handler adding a closing to it
        // meanwhile would invalidate the iteration. Such an entry waits for the next pass.
        std::vector<std::string> closed;
        closed.swap(e.closed);
        for (const std::string& what : closed) {
            // The beginning of the text tells which link closed: the sample listener, the followed
            // copy, or otherwise one of the seats.
            if (what.rfind("The listener", 0) == 0) {
                c.data_peer.reset();
                c.data_sender.reset();
            } else if (what.rfind("The copy followed", 0) == 0 || what.rfind("Error linking", 0) == 0) {
                end_copy_link(wb, "client");
                if (what.rfind("Error linking", 0) == 0) console(wb, "Error linking to server");
            } else {
                // The space after the number makes the match exact: "The copy at seat 2 has gone"
                // matches only the search for "seat 2 ", which is index 1.
                for (int s = 0; s < copy_link_seats; ++s)
                    if (what.find("seat " + std::to_string(s + 1) + " ") != std::string::npos) {
                        c.seat_peers[static_cast<std::size_t>(s)].reset();
                        c.seat_senders[static_cast<std::size_t>(s)].reset();
                    }
                c.limits_sent = {-1, -1};
            }
            console(wb, what);
            wb.prompts().message(what + ".", "Network", MessageIcon::Warning);
        }
    }
    if (auto limits = std::move(e.limits)) {
        // A moved-from optional still counts as holding a value, so without the reset every later
        // pass would find limits again.
        e.limits.reset();
        apply_limits(wb, *limits);
    }
    if (wb.loop.phase != LoopPhase::Running) return;
    if (wb.controls.checked(ctl::vekt_primary_server) && c.seat_servers[0]) offer_limits(wb);
    if (wb.controls.checked(ctl::transmit_live_cb) && c.data_server) {
        const TraceWindow& w = wb.traces.window;
        const std::array<std::int64_t, 3> now{w.Left_extreme_value, w.Right_extreme_value, w.values_slider_value};
        if (now != c.live_sent) {
            // If only the slider moved, a single record is enough. From 100, 500, 20 to 100, 500,
            // 35 the window is unchanged and just the line is sent. After a reset to -1 a window
            // starting at 0 or later differs, so it goes out whole.
            const bool only_line = now[0] == c.live_sent[0] && now[1] == c.live_sent[1];
            console(wb, "Extremes change - transmit!");
            console(wb, "Left_extreme_value --> " + std::to_string(now[0]));
            console(wb, "Right_extreme_value --> " + std::to_string(now[1]));
            c.live_sent = now;
            transmit_data_actual(wb, only_line);
        }
    }
}

// Drops every peer, server and half-finished exchange, returns the last-sent marks to -1 so that a
// later start sends everything anew, and clears the three boxes.
void close_copy_links(Workbench& wb) {
    CopyLinksState& c = copies(wb);
    c.data_peer.reset();
    c.data_server.reset();
    c.data_sender.reset();
    c.data_waiting.reset();
    c.live_sent = {-1, -1, -1};
    for (int s = 0; s < copy_link_seats; ++s) {
        c.seat_peers[static_cast<std::size_t>(s)].reset();
        c.seat_servers[static_cast<std::size_t>(s)].reset();
        c.seat_senders[static_cast<std::size_t>(s)].reset();
    }
    c.limits_sent = {-1, -1};
    c.client.reset();
    c.receiver = LimitsReceiver{};
    // Handlers of links already gone report into a fresh record.
    c.events = std::make_shared<CopyLinkEvents>();
    wb.controls.set_checked(ctl::vekt_primary_server, false);
    wb.controls.set_checked(ctl::vekt_client, false);
    wb.controls.set_checked(ctl::transmit_live_cb, false);
}

// Packs the visible window, or just the sample under the white line, and hands it to the listener.
// It returns silently when no file runs, the socket cannot be opened or the window is not longer
// than link_min_window.
void transmit_data_actual(Workbench& wb, bool white_line_only) {
    if (wb.loop.phase != LoopPhase::Running || !open_data_server(wb)) return;
    CopyLinksState& c = copies(wb);
    const TraceWindow& w = wb.traces.window;
    const std::int64_t T = wb.store.target_events;
    const std::int64_t L = std::clamp<std::int64_t>(w.Left_extreme_value, 0, std::max<std::int64_t>(T - 1, 0));
    const std::int64_t R = std::clamp<std::int64_t>(w.Right_extreme_value, L, std::max<std::int64_t>(T - 1, 0));
    const std::int64_t n = R - L + 1;
    if (T <= 0 || n <= link_min_window) return;
    const std::vector<double> positions = dead_reckoned_positions(wb);
    LinkHeader h;
    // The count is that of the whole window even when a single record follows: for L 100 and R 500
    // it is 401 either way, and white_line_only tells the two cases apart. The white line offset
    // counts from the left edge.
    h.count = static_cast<std::int32_t>(n);
    h.white_line_offset = static_cast<std::int32_t>(w.values_slider_value);
    h.has_differentials = wb.differentials.selected.empty() ? 0 : 1;
    h.white_line_only = white_line_only ? 1 : 0;
    std::vector<LinkRecord> records;
    if (white_line_only) {
        records.push_back(record_at(wb, std::clamp<std::int64_t>(L + w.values_slider_value, 0, T - 1), positions));
    } else {
        records.reserve(static_cast<std::size_t>(n));
        for (std::int64_t i = L; i <= R; ++i) records.push_back(record_at(wb, i, positions));
    }
    std::vector<std::uint8_t> body;
    pack_link_records(body, records);
    ++c.data_messages;
    // With nobody connected the message is kept for on_peer to send when a listener arrives. There
    // is one slot, so a newer message replaces an older one. It counts in data_messages in both
    // cases.
    if (!c.data_peer || !c.data_peer->connected()) {
        c.data_waiting = CopyLinksState::Pending{pack_link_header(h), h.count, std::move(body)};
        return;
    }
    send_to(c.data_peer.get(), c.data_sender.start(pack_link_header(h), h.count, std::move(body)));
}

// Sends the whole window once, whatever was sent before, and leaves the marks of the live sending
// alone.
void transmit_data_button_Click(Workbench& wb) {
    if (!running_with_network(wb, "Sending the samples")) return;
    transmit_data_actual(wb, false);
}

void transmit_live_cb_CheckedChanged(Workbench& wb) {
    CopyLinksState& c = copies(wb);
    // Forgetting what was last sent makes the next pass of serve_copy_links see a change and send
    // the whole window. This method only prepares the socket; the sending is done there.
    c.live_sent = {-1, -1, -1};
    if (!wb.controls.checked(ctl::transmit_live_cb)) return;
    if (!running_with_network(wb, "Sending the samples live") || !open_data_server(wb))
        wb.controls.set_checked(ctl::transmit_live_cb, false);
}

// Opens one socket per seat, so each follower has its own link and sender, or drops them all when
// the box is cleared. The limits themselves are sent by offer_limits during later passes.
void vekt_primary_server_CheckedChanged(Workbench& wb) {
    CopyLinksState& c = copies(wb);
    if (!wb.controls.checked(ctl::vekt_primary_server)) {
        for (int s = 0; s < copy_link_seats; ++s) {
            c.seat_peers[static_cast<std::size_t>(s)].reset();
            c.seat_servers[static_cast<std::size_t>(s)].reset();
            c.seat_senders[static_cast<std::size_t>(s)].reset();
        }
        return;
    }
    if (!running_with_network(wb, "The primary server")) {
        wb.controls.set_checked(ctl::vekt_primary_server, false);
        return;
    }
    Workbench* w = &wb;
    std::string errors;
    for (int s = 0; s < copy_link_seats; ++s) {
        PeerServerHandlers h;
        // The seat index is captured by value because the loop variable is gone when a peer
        // connects. Indexes run from 0 and the seat numbers in texts and socket names from 1, so
        // index 0 listens at "limits-1".
        h.handlers_for_peer = [w, s] {
            return copy_handlers(*w, "The copy at seat " + std::to_string(s + 1) + " has gone",
                                 [w, s](const std::uint8_t* b, std::size_t n) {
                                     CopyLinksState& c = copies(*w);
                                     send_to(c.seat_peers[static_cast<std::size_t>(s)].get(),
                                             c.seat_senders[static_cast<std::size_t>(s)].feed({b, n}));
                                 });
        };
        h.on_peer = [w, s](std::unique_ptr<PeerLink> peer) {
            CopyLinksState& c = copies(*w);
            // A newer follower at the same seat takes the place of the one before, and the sender
            // starts afresh with it.
            c.seat_peers[static_cast<std::size_t>(s)] = std::move(peer);
            c.seat_senders[static_cast<std::size_t>(s)].reset();
            // The new follower gets the window now.
            c.limits_sent = {-1, -1};
            // Wakes the window so that the next pass sends the limits without waiting for some
            // other event.
            if (w->loop.wake) w->loop.wake();
        };
        std::string error;
        c.seat_servers[static_cast<std::size_t>(s)] = wb.platform.network->listen_local(copy_limits_socket(s + 1), std::move(h), error);
        if (!c.seat_servers[static_cast<std::size_t>(s)]) errors += "seat " + std::to_string(s + 1) + ": " + error + "; ";
    }
    // The first seat decides whether the server counts as started, and serve_copy_links tests the
    // same seat before offering limits. If it failed, seats that did open are closed again.
    if (!c.seat_servers[0]) {
        for (auto& server : c.seat_servers) server.reset();
        wb.controls.set_checked(ctl::vekt_primary_server, false);
        wb.prompts().message("The primary server cannot start: " + errors, "Network", MessageIcon::Warning);
        return;
    }
    c.limits_sent = {-1, -1};
    console(wb, "Primary server created");
}

// Follows the copy whose seat number is in the text box. A successful call only begins the
// connection: success, failure and later loss all arrive through the handlers. Clearing the box
// drops the link and any partly received message.
void vekt_client_CheckedChanged(Workbench& wb) {
    CopyLinksState& c = copies(wb);
    if (!wb.controls.checked(ctl::vekt_client)) {
        c.client.reset();
        c.receiver = LimitsReceiver{};
        return;
    }
    if (c.client) return;
    if (!running_with_network(wb, "Following another copy")) {
        wb.controls.set_checked(ctl::vekt_client, false);
        return;
    }
    const std::string text = control_text(wb.controls, ctl::textBox19);
    char* end = nullptr;
    const long seat = std::strtol(text.c_str(), &end, 10);
    // The whole text must be a number from 1 to 4: "3" passes, while "3a" stops at the letter and
    // "5" is out of range. Empty text needs its own test because strtol would leave `end` at the
    // terminator.
    if (text.empty() || end == nullptr || *end != '\0' || seat < 1 || seat > copy_link_seats) {
        wb.prompts().message("The client number must be 1 to " + std::to_string(copy_link_seats) + ".", "Network",
                             MessageIcon::Warning);
        wb.controls.set_checked(ctl::vekt_client, false);
        return;
    }
    Workbench* w = &wb;
    std::weak_ptr<CopyLinkEvents> events = c.events;
    PeerHandlers h = copy_handlers(wb, "", [w](const std::uint8_t* b, std::size_t n) {
        // The receiver's answer is sent back at once, but complete limits are only stored and the
        // window woken. serve_copy_links applies them on its next pass, and if several arrive
        // before that, the last one counts.
        CopyLinksState& c = copies(*w);
        send_to(c.client.get(), c.receiver.feed({b, n}));
        if (auto limits = c.receiver.take()) {
            c.events->limits = std::move(limits);
            if (w->loop.wake) w->loop.wake();
        }
    });
    auto wake = wb.loop.wake;
    h.on_connected = [events, w] {
        if (auto e = events.lock()) e->client_connected = true;
        console(*w, "Client online. Connected with server");
    };
    // Replaces the closing handler set by copy_handlers, which is why `what` was left empty above:
    // the wording depends on whether the link had connected by the time it closed.
    h.on_closed = [events, wake](const std::string& reason) {
        if (auto e = events.lock())
            e->closed.push_back((e->client_connected ? "The copy followed has gone" : "Error linking to server") +
                                std::string(" (") + reason + ")");
        if (wake) wake();
    };
    c.client = wb.platform.network->connect_local(copy_limits_socket(static_cast<int>(seat)), std::move(h));
    // A null link means the attempt could not even begin. No handler is relied on to report that,
    // so the box is cleared here.
    if (!c.client) {
        console(wb, "Error linking to server");
        wb.controls.set_checked(ctl::vekt_client, false);
    }
}

}  // namespace vekt
