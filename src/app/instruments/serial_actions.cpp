// The "Wireless" page's actions and its poll.
#include "app/instruments/serial_actions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "app/common/pipeline_hooks.h"
#include "app/common/view_requests.h"
#include "app/common/workbench.h"
#include "app/instruments/instruments_state.h"
#include "app/load/load_pipeline.h"
#include "controls/number_text.h"
#include "vis/trace_data.h"
#include "controls/control_access.h"
#include "controls/control_names.h"

namespace vekt {
namespace {

constexpr int gainsboro = 0xDCDCDC;
constexpr int red = 0xFF0000;

// Channels a capture writes, and those that scroll with a full buffer.
constexpr int acc_channels[3][3] = {{0, 14, 49}, {1, 15, 50}, {2, 16, 51}};
constexpr int mag_channels[3][2] = {{3, 53}, {4, 54}, {5, 55}};
// The same channels that write_capture_sample fills. A channel added there has to be added here,
// or its old values would stay put while the others scroll and the samples would no longer line
// up.
constexpr int scrolled_channels[] = {0, 1, 2, 3, 4, 5, 6, 14, 15, 16, 49, 50, 51, 53, 54, 55, 137, 143};
constexpr int cleared_channels[] = {0, 1, 2, 3, 4, 5, 14, 15, 16, 53, 54, 55};


// A number box: its value, `fallback` when unparsable; the value is written back.
double read_number_box(ControlModel& c, ControlId id, double fallback) {
    const double v = control_finite_or(c, id, fallback);
    const std::string back = number_text(v);
    // The box is rewritten only when its text differs from the number as formatted, so a poll
    // leaves a tidy entry alone.
    if (back != c.text(id)) c.set_text(id, back);
    return v;
}

// Smoothing length n of `realtime_smoothing_tb`: 3 when unparsable or above 100 (written back);
// a length below 1 smooths over one entry.
int smoothing_length(ControlModel& c) {
    // The value -1000000 stands for text that is no number. The upper limit matters beyond taste:
    // each axis has 100 entries in the rolling arrays, and a longer length would run into the next
    // axis.
    int n = parse_int_or(c.text(ctl::realtime_smoothing_tb), -1000000);
    if (n == -1000000 || n > realtime_rolling_capacity) {
        n = 3;
        c.set_text(ctl::realtime_smoothing_tb, "3");
    }
    return std::max(n, 1);
}

// Ends the capture without touching the samples or the write index, so what has been captured
// stays in the buffer.
void stop_capture_button(Workbench& wb) {
    wb.fixed.realtime_calibration_running = 0;
    wb.controls.set_text(ctl::serial_live_capture_data, "Capture data");
    wb.controls.set_background(ctl::serial_live_capture_data, gainsboro);
}

// The port is closed (by the user or because it went away): nothing is read any more.
void drop_port(Workbench& wb) {
    SerialLiveState& st = instruments(wb).serial;
    st.port.reset();  // closes on the reader thread; no handler runs afterwards
    // The port goes first, since its handlers fill the feed. They hold their own shared pointer to
    // it, so the feed cannot vanish under a handler that is still finishing.
    st.feed.reset();
    st.serial_listen_realtime_val = 0;
    auto& c = wb.controls;
    c.set_checked(ctl::serial_listen_realtime, false);
    c.set_enabled(ctl::serial_listen_realtime, false);
    // Opening a port again is offered only while a live buffer is set.
    c.set_enabled(ctl::serial_init_button_realtime, wb.input.realtime_wireless);
}

// The reader's handlers: split, decode and queue for the window. Runs on the reader thread.
SerialHandlers feed_handlers(const std::shared_ptr<SerialFeed>& feed) {
    SerialHandlers h;
    // Splitting and decoding fill local vectors, and the lock is taken only to append them, so the
    // window thread is not held up by parsing. A sample and its line are added together, which
    // keeps samples[k] and lines[k] a pair; the poll relies on that when it shows the line.
    const auto take = [](SerialFeed& f, const char* bytes, std::size_t n, bool end) {
        std::vector<SerialSample> samples;
        std::vector<std::string> lines;
        std::string last;
        std::int64_t rejected = 0;
        // Read once for each block, so the lines of one block are all decoded the same way even if
        // the box changes meanwhile.
        const bool velostrum = f.velostrum.load();
        const auto sink = [&](std::string_view line) {
            last.assign(line);
            if (auto s = decode_serial_line(line, velostrum)) {
                samples.push_back(*s);
                lines.emplace_back(line);
            } else {
                ++rejected;
            }
        };
        // The splitter keeps a running total of lines that were too long. Only the growth during
        // this call is added to the rejected count: 4 before and 6 after adds 2.
        const std::int64_t overlong_before = f.splitter.counts().overlong;
        if (end) {
            f.splitter.finish(sink);
        } else {
            f.splitter.feed(bytes, n, sink);
        }
        rejected += f.splitter.counts().overlong - overlong_before;
        std::lock_guard<std::mutex> lock(f.m);
        f.samples.insert(f.samples.end(), samples.begin(), samples.end());
        for (std::string& l : lines) f.lines.push_back(std::move(l));
        // The last line is kept even when it was rejected; a block that completes no line leaves
        // the previous one standing.
        if (!last.empty()) f.last_line = std::move(last);
        f.counts.decoded += static_cast<std::int64_t>(samples.size());
        f.counts.rejected += rejected;
    };
    h.on_bytes = [feed, take](const char* bytes, std::size_t n) { take(*feed, bytes, n, false); };
    h.on_closed = [feed, take](const std::string& reason) {
        take(*feed, nullptr, 0, true);  // the last line waiting for its end is still read
        // take has released the mutex by now; std::mutex is not recursive, so the two locks must
        // follow each other and not nest. The closed flag is set after the final samples are
        // queued, so whoever sees the flag can also collect them.
        std::lock_guard<std::mutex> lock(feed->m);
        feed->closed = true;
        feed->reason = reason;
    };
    return h;
}

// One captured sample at index i of the live buffer.
void write_capture_sample(Workbench& wb, std::int32_t i, const double acc[3], const double mag[3], int temperature,
                          const std::int32_t offsets[3]) {
    ChannelStore& s = wb.store;
    for (int a = 0; a < 3; ++a) {
        // One unit is stored as 4096, and the cast drops the fraction towards zero: 0.5 becomes
        // 2048 and 0.6 becomes 2457.
        const auto v = static_cast<std::int32_t>(acc[a] * 4096.0);
        for (int ch : acc_channels[a]) s.channel(ch)[i] = v;
        const auto m = static_cast<std::int32_t>(mag[a] * 4096.0);
        for (int ch : mag_channels[a]) s.channel(ch)[i] = m;
    }
    // Temperature is stored in hundredths: 21 becomes 2100.
    s.channel(6)[i] = temperature * 100;
    // The magnitudes are computed from the integers just stored, in double so that the squares
    // cannot overflow. Accelerations of 0.6, 0.8 and 0 are stored as 2457, 3276 and 0 and give
    // 4095 in channel 143. The offsets enter only the magnitude in channel 137; channels 3 to 5
    // keep the uncorrected readings.
    double sq = 0, msq = 0;
    for (int a = 0; a < 3; ++a) {
        const double v = s.channel(14 + a)[i];
        sq += v * v;
        const double m = static_cast<double>(s.channel(3 + a)[i]) - offsets[a];
        msq += m * m;
    }
    s.channel(143)[i] = static_cast<std::int32_t>(std::sqrt(sq));
    s.channel(137)[i] = static_cast<std::int32_t>(std::sqrt(msq));
}

void port_gone(Workbench& wb, const std::string& reason) {
    SerialLiveState& st = instruments(wb).serial;
    const std::string name = st.port_name;
    // Read before stop_capture_button clears the flag, because the message has to say whether a
    // capture was cut short.
    const bool capturing = wb.fixed.realtime_calibration_running != 0;
    drop_port(wb);
    stop_capture_button(wb);
    wb.controls.set_text(ctl::serial_received_realtime, "Port closed");
    std::string text = "The serial port " + name + " has closed";
    if (!reason.empty()) text += " (" + reason + ")";
    text += capturing ? ". The capture has stopped; the samples captured so far are kept." : ".";
    wb.prompts().message(text, "Wireless", MessageIcon::Warning);
}

}  // namespace

void realtime_set_events_buffer_Click(Workbench& wb) {
    auto& c = wb.controls;
    // The live buffer takes the place of a loaded file, so it is refused while a file is being
    // analysed and also when a load has been requested but has not begun.
    if (wb.loop.phase != LoopPhase::Waiting || wb.loop.load_requested) {
        wb.prompts().message("A file is being analysed: press \"Load new file\" before \"Set buffer\".", "Wireless",
                             MessageIcon::Warning);
        return;
    }
    // Text that is no number and lengths below 1 both become 10000, and the box is rewritten so
    // that it shows the length really used.
    int L = parse_int_or(c.text(ctl::realtime_set_events_buffer_tb), 10000);
    if (L < 1) L = 10000;
    c.set_text(ctl::realtime_set_events_buffer_tb, std::to_string(L));
    c.set_background(ctl::realtime_set_events_buffer, gainsboro);
    c.set_enabled(ctl::realtime_set_events_buffer, false);
    c.set_enabled(ctl::realtime_set_events_buffer_tb, false);
    c.set_text(ctl::eventsperfile, std::to_string(L));
    c.set_text(ctl::textBox4, std::to_string(L));
    c.set_text(ctl::xfiles, "1");
    for (ControlId id : {ctl::serial_init_button_realtime, ctl::serial_close_button_realtime, ctl::serial_live_capture_data,
                         ctl::serial_live_clear_captured_data, ctl::realtime_run_median_all_channels,
                         ctl::realtime_run_smooth_acc_only})
        c.set_enabled(id, true);
    // Listening stays locked until a port has been opened.
    c.set_enabled(ctl::serial_listen_realtime, false);
    instruments(wb).serial.realtime_set_events_buffer_tb_val = L;
    // The live buffer is a whole file of L samples that needs no input file and no decoding.
    wb.input.flags = LayoutFlags{};
    wb.input.total_samples = L;
    wb.input.realtime_wireless = true;
    // This comes last: the flags, the length and the wireless mark have to be in place before the
    // load starts.
    convertnow_Click_1(wb);
}

void serial_init_button_realtime_Click(Workbench& wb) {
    auto& c = wb.controls;
    SerialLiveState& st = instruments(wb).serial;
    // A second open would replace a port that is still in use, so it is refused until the first is
    // closed.
    if (st.port) {
        c.set_text(ctl::serial_received_realtime, "Port isn't opened");
        return;
    }
    // The chosen index can lie outside the list when there is no selection or no port; it is
    // checked before it is used to fetch the name.
    const ControlState& combo = c.state(ctl::Serial_combobox_realtime);
    if (combo.value < 0 || combo.value >= static_cast<int>(combo.items.size()) || wb.platform.serial == nullptr) {
        wb.prompts().message("No serial port to open: connect the receiver and choose its port in \"COM port\".",
                             "Wireless", MessageIcon::Warning);
        return;
    }
    const std::string name = combo.items[static_cast<std::size_t>(combo.value)];
    auto feed = std::make_shared<SerialFeed>();
    // Set before the port is opened, since the reader thread may deliver bytes at once and decodes
    // them according to this flag.
    feed->velostrum = c.checked(ctl::wireless_velostrum_cb);
    SerialOpening o = wb.platform.serial->open_port(name, serial_baud, feed_handlers(feed));
    // A refused port is only noted in the status box, while other failures are explained in a
    // message. The state is untouched in both cases, so the user can simply try again.
    if (!o.port) {
        if (o.refused) {
            c.set_text(ctl::serial_received_realtime, "UnauthorizedAccess");
        } else {
            wb.prompts().message("The serial port " + name + " cannot be opened: " + o.error, "Wireless",
                                 MessageIcon::Warning);
        }
        return;
    }
    st.port = std::move(o.port);
    st.feed = std::move(feed);
    st.port_name = name;
    st.samples_taken = 0;
    c.set_text(ctl::serial_received_realtime, "Port opened");
    c.set_enabled(ctl::serial_init_button_realtime, false);
    // Input that was already waiting is dropped before listening is offered.
    st.port->discard_input();
    c.set_enabled(ctl::serial_listen_realtime, true);
}

void serial_listen_realtime_CheckedChanged(Workbench& wb) {
    SerialLiveState& st = instruments(wb).serial;
    if (wb.controls.checked(ctl::serial_listen_realtime)) {
        st.serial_listen_realtime_val = 1;
        if (st.port) {
            // What waited before listening started is not this session's data.
            st.port->discard_input();
            // The reader may be appending at this moment, so the queue is cleared under its lock.
            // Samples and lines are cleared together to keep them paired.
            std::lock_guard<std::mutex> lock(st.feed->m);
            st.feed->samples.clear();
            st.feed->lines.clear();
        }
    } else {
        // Unticking only lowers the flag. The port stays open and the reader goes on queueing,
        // which is why ticking the box again empties the queue.
        st.serial_listen_realtime_val = 0;
    }
}

void serial_close_button_realtime_Click(Workbench& wb) {
    drop_port(wb);
    wb.controls.set_text(ctl::serial_received_realtime, "Port closed");
    wb.controls.set_enabled(ctl::serial_init_button_realtime, true);
}

void serial_live_capture_data_Click(Workbench& wb) {
    // Samples can be written only into a live buffer that is set up and running; otherwise the
    // click is ignored.
    if (!wb.input.realtime_wireless || wb.loop.phase != LoopPhase::Running) return;
    auto& c = wb.controls;
    if (wb.fixed.realtime_calibration_running == 0) {
        wb.fixed.realtime_calibration_index = 0;
        c.set_text(ctl::serial_live_capture_data, "Finish");
        c.set_background(ctl::serial_live_capture_data, red);
        wb.fixed.realtime_calibration_running = 1;
        // The listed channels are zeroed over the whole buffer, so the part not yet reached does
        // not show their values from an earlier capture.
        for (int ch : cleared_channels) std::fill_n(wb.store.channel(ch), wb.store.target_events, 0);
    } else {
        stop_capture_button(wb);
    }
}

namespace {

// The captured buffer's channels changed: the traces are summarised and drawn again.
void buffer_changed(Workbench& wb) {
    invalidate_trace_data(wb.traces);
    wb.requests.opengl_state_change = true;
}

// Guards both filters. Beyond the wireless mark it asks for a running buffer with at least one
// event, since the filters index the channels directly.
bool live_buffer(Workbench& wb) {
    if (wb.input.realtime_wireless && wb.loop.phase == LoopPhase::Running && wb.store.target_events > 0) return true;
    wb.prompts().message("The filters work on the live buffer: press \"Set buffer\" first.", "Wireless",
                         MessageIcon::Information);
    return false;
}

}  // namespace

void realtime_run_smooth_acc_only_Click(Workbench& wb) {
    if (!live_buffer(wb)) return;
    const int n = smoothing_length(wb.controls);
    // The mean covers 2h samples, so an odd length is rounded down to an even one: 10 gives h = 5
    // and ten samples, 5 gives h = 2 and four.
    const std::int64_t h = n / 2, E = wb.store.target_events;
    if (h < 1) {
        wb.prompts().message("The smooth filter needs a smoothing length of 2 or more.", "Wireless", MessageIcon::Warning);
        return;
    }
    // Channel 14 + a holds the mean of channel a over the 2h samples i - h .. i + h - 1; the h
    // samples at each end hold 0. Sums are taken in 64 bits so no sum of int32 values wraps.
    for (int a = 0; a < 3; ++a) {
        const std::int32_t* src = wb.store.channel(a);
        std::int32_t* out = wb.store.channel(14 + a);
        std::fill_n(out, E, 0);
        // A buffer shorter than one window keeps the zeros just written.
        if (E < 2 * h) continue;
        std::int64_t sum = 0;
        for (std::int64_t j = 0; j < 2 * h; ++j) sum += src[j];
        // The sum slides instead of being taken anew, so the cost does not grow with the length.
        // With h = 2, index 2 averages samples 0 to 3; index 3 adds sample 4 and drops sample 0.
        // The division truncates towards zero.
        for (std::int64_t i = h; i <= E - h - 1; ++i) {
            if (i > h) sum += src[i + h - 1] - std::int64_t{src[i - h - 1]};
            out[i] = static_cast<std::int32_t>(sum / (2 * h));
        }
    }
    buffer_changed(wb);
}

void realtime_run_median_all_channels_Click(Workbench& wb) {
    if (!live_buffer(wb)) return;
    auto& c = wb.controls;
    int w = parse_int_or(c.text(ctl::realtime_median_filter_tb), -1000000);
    if (w == -1000000) {
        w = 5;
        c.set_text(ctl::realtime_median_filter_tb, "5");
    }
    const std::int64_t E = wb.store.target_events;
    // Checked before the window is allocated and before any index is formed; zero, negative
    // lengths and windows longer than the buffer are refused and the data stays as it was.
    if (w < 1 || w > E) {
        wb.prompts().message("The median window must be 1 to " + std::to_string(E) + " samples.", "Wireless",
                             MessageIcon::Warning);
        return;
    }
    // Window i - h .. i - h + w - 1, the median its element w / 2 in ascending order. An even
    // window reaches one sample further right than left, so the last sample it can serve is
    // E - w + h, not E - h - 1.
    const std::int64_t h = (w - 1) / 2;
    // For 100 samples, a window of 5 has h = 2 and both limits are 97. A window of 4 has h = 1 and
    // the limits are 98 and 97; at 97 it covers samples 96 to 99, and one index more would read
    // past the end.
    const std::int64_t last = std::min(E - h - 1, E - w + h);
    // Source and target channels. Capture stores the same value in both of a pair, and the filter
    // writes only the second, so it can be run again with another window on the unfiltered
    // samples. Channels 0 to 2 are also what the smooth filter reads, so smoothing after the
    // median works on its result.
    constexpr int pairs[6][2] = {{49, 0}, {50, 1}, {51, 2}, {3, 53}, {4, 54}, {5, 55}};
    std::vector<std::int32_t> win(static_cast<std::size_t>(w));
    for (const auto& [from, to] : pairs) {
        const std::vector<std::int32_t> src(wb.store.channel(from), wb.store.channel(from) + E);
        std::int32_t* out = wb.store.channel(to);
        // Samples before h and after the last index keep what they held, unlike in the smooth
        // filter, which sets its ends to 0.
        for (std::int64_t i = h; i <= last; ++i) {
            std::copy_n(src.begin() + (i - h), w, win.begin());
            // Only the middle element has to be in its sorted place, so a full sort is not needed.
            // An even window yields the upper of the two middle values: 1, 2, 3, 4 gives 3.
            std::nth_element(win.begin(), win.begin() + w / 2, win.end());
            out[i] = win[static_cast<std::size_t>(w / 2)];
        }
    }
    buffer_changed(wb);
}

// One poll: the settings are read from the boxes, the reader's queue is taken over, each sample is
// smoothed and, during a capture, written to the buffer, and the view is then updated once for the
// whole batch. A closed port is dealt with at the end.
void call_serial_listen_routine(Workbench& wb) {
    Requests& r = wb.requests;
    // Keeps a poll from starting inside another one. Every way out after the flag is set has to
    // clear it, or no later poll would do anything.
    if (r.servicing_serial_port) return;
    r.servicing_serial_port = true;
    SerialLiveState& st = instruments(wb).serial;
    auto& c = wb.controls;
    auto& f = wb.fixed;
    // Length, corrections and offsets are read again at each poll, so a change typed during a
    // capture takes effect with the next batch.
    const int n = smoothing_length(c);
    double corr[3];
    std::int32_t off[3];
    constexpr ControlId corr_boxes[3] = {ctl::serial_live_acccorx_tb, ctl::serial_live_acccory_tb, ctl::serial_live_acccorz_tb};
    constexpr ControlId off_boxes[3] = {ctl::serial_live_magcorx_tb, ctl::serial_live_magcory_tb, ctl::serial_live_magcorz_tb};
    for (int a = 0; a < 3; ++a) corr[a] = read_number_box(c, corr_boxes[a], 0.0);
    for (int a = 0; a < 3; ++a) {
        off[a] = parse_int_or(c.text(off_boxes[a]), 0);
        c.set_text(off_boxes[a], std::to_string(off[a]));
    }
    if (!st.port || !st.feed) {
        c.set_text(ctl::serial_received_realtime, "Port not opened");
        r.servicing_serial_port = false;
        return;
    }
    st.feed->velostrum = c.checked(ctl::wireless_velostrum_cb);
    // Three axes of 100 entries each, axis a starting at a * 100.
    if (f.realtime_acc.size() < 300) f.realtime_acc.resize(300, 0.0);
    if (f.realtime_mag.size() < 300) f.realtime_mag.resize(300, 0.0);
    std::vector<SerialSample> samples;
    std::vector<std::string> lines;
    bool closed = false;
    std::string reason;
    {
        // The swap takes the whole queue in constant time, so the reader waits only briefly and
        // the samples are worked through without the lock. The closed flag is copied under the
        // same lock, so it fits the batch.
        std::lock_guard<std::mutex> lock(st.feed->m);
        samples.swap(st.feed->samples);
        lines.swap(st.feed->lines);
        closed = st.feed->closed;
        reason = st.feed->reason;
    }
    const bool visuals = c.checked(ctl::wireless_update_visuals_cb);
    const bool slide = c.checked(ctl::realtime_wireless_slide_cb);
    // Bounded by the store as well as by the length asked for, so no write goes beyond the
    // channels. With an empty store this is 0 and nothing is captured.
    const std::int32_t L = std::min(std::max(st.realtime_set_events_buffer_tb_val, 1), wb.store.target_events);
    int period = parse_int_or(c.text(ctl::realtime_graphs_update_tb), 5);
    bool captured = false;
    for (std::size_t k = 0; k < samples.size(); ++k) {
        const SerialSample& s = samples[k];
        std::int32_t& p = f.realtime_average_position_counter;
        // The smoothing length may have shrunk since the last poll, which would leave the position
        // outside the ring; it then restarts at 0.
        if (p < 0 || p >= n) p = 0;
        for (int a = 0; a < 3; ++a) {
            // The corrections apply only to samples marked as correctable. The magnetic values go
            // in unchanged, and their offsets are applied later.
            f.realtime_acc[static_cast<std::size_t>(a * 100 + p)] = s.acc[a] - (s.correctable ? corr[a] : 0.0);
            f.realtime_mag[static_cast<std::size_t>(a * 100 + p)] = s.mag[a];
        }
        double sm[6];
        for (int a = 0; a < 3; ++a) {
            double sa = 0, sg = 0;
            // The sum always runs over n entries and is divided by n, so the mean needs n samples
            // to settle: with n = 4, one reading of 1.0 among zeros gives 0.25.
            for (int e = 0; e < n; ++e) {
                sa += f.realtime_acc[static_cast<std::size_t>(a * 100 + e)];
                sg += f.realtime_mag[static_cast<std::size_t>(a * 100 + e)];
            }
            sm[a] = sa / n;
            sm[3 + a] = sg / n;
        }
        if (f.realtime_calibration_running != 0 && wb.input.realtime_wireless && L > 0) {
            std::int32_t& i = f.realtime_calibration_index;
            // The index is forced into the buffer before the write, whatever an earlier capture
            // left in it.
            i = std::clamp(i, 0, L - 1);
            write_capture_sample(wb, i, sm, sm + 3, s.temperature, off);
            captured = true;
            ++i;
            c.set_range(ctl::realtime_capture_calibration_rect, 0, 74);
            // Progress on a bar of 74 steps: 500 of 1000 samples stand at 37.
            c.set_value(ctl::realtime_capture_calibration_rect, static_cast<int>(static_cast<double>(i) / L * 74.0));
            // The count must exceed the period, so a period of 5 asks for a redraw at every sixth
            // captured sample.
            if (++st.realtime_2d_update_counter > period) {
                ++r.redraw_screen;
                st.realtime_2d_update_counter = 0;
            }
            if (i >= L) {
                if (visuals) {
                    c.set_text(ctl::serial_live_capture_data, "Capture data");
                    c.set_background(ctl::serial_live_capture_data, gainsboro);
                }
                // Without sliding a full buffer ends the capture. With it, the samples move down
                // one place and the index steps back: for 1000 samples, entries 1 to 999 go to 0
                // to 998 and the next sample is written at 999. The oldest sample is lost each
                // time.
                if (!slide) {
                    f.realtime_calibration_running = 0;
                } else {
                    for (int ch : scrolled_channels) {
                        std::int32_t* d = wb.store.channel(ch);
                        std::move(d + 1, d + i, d);
                    }
                    --i;
                }
            }
        }
        // Clamped after the capture, so the limit affects only the display and the buffer receives
        // the unclamped means.
        for (int a = 0; a < 6; ++a) st.smoothed[a] = std::clamp(sm[a], -1.0, 1.0);
        if (visuals) {
            constexpr ControlId boxes[6] = {ctl::serial_live_accx_tb, ctl::serial_live_accy_tb, ctl::serial_live_accz_tb,
                                            ctl::serial_live_magx_tb, ctl::serial_live_magy_tb, ctl::serial_live_magz_tb};
            constexpr ControlId indicator_lines[6] = {ctl::realtime_line_accx, ctl::realtime_line_accy, ctl::realtime_line_accz,
                                            ctl::realtime_line_magx, ctl::realtime_line_magy, ctl::realtime_line_magz};
            for (int a = 0; a < 3; ++a) {
                // The offsets are in stored units, 4096 to one, so an offset of 2048 takes 0.5 off
                // the displayed value.
                const double acc = st.smoothed[a], mag = st.smoothed[3 + a] - off[a] / 4096.0;
                // The line's position in the picture: 0 stands at 122 and the clamped range of -1
                // to 1 covers 91 to 153. A value of 0.5 gives 122 + 15 = 137.
                st.indicator_x[a] = 122 + static_cast<std::int32_t>(31.0 * acc);
                st.indicator_x[3 + a] = 319 + static_cast<std::int32_t>(31.0 * mag);
                c.set_value(indicator_lines[a], st.indicator_x[a]);
                c.set_value(indicator_lines[3 + a], st.indicator_x[3 + a]);
                c.set_text(boxes[a], number_text(acc));
                c.set_text(boxes[3 + a], number_text(mag));
            }
            c.set_text(ctl::serial_received_realtime, lines[k]);
        }
        // The position runs round the ring, 0, 1, 2, 0 for n = 3, so the newest reading replaces
        // the oldest.
        p = (p + 1) % n;
        ++st.samples_taken;
    }
    if (captured) {
        // The right end of the visible window follows the newest sample.
        const std::int32_t i = f.realtime_calibration_index;
        c.set_value(ctl::Right_extreme, std::min(i, c.state(ctl::Right_extreme).maximum));
        if (c.checked(ctl::lock_rhs_white_line_cb)) {
            // The second white line is placed at the window's right edge, counted from its left
            // edge: from 100 to 600 that is 499. A window without width gives 0.
            const int width = c.value(ctl::Right_extreme) - c.value(ctl::Left_extreme) - 1;
            c.set_range(ctl::values2_slider, 0, std::max(width, 0));
            c.set_value(ctl::values2_slider, std::max(width, 0));
        }
        request_view(wb, ViewRequest::WindowFromRightBar);
        wb.requests.opengl_state_change = true;
    }
    // Handled after the batch, so samples that arrived before the port closed are still captured.
    // It also releases the feed, which must not be used after this.
    if (closed) port_gone(wb, reason);
    r.servicing_serial_port = false;
}

void close_serial_capture(Workbench& wb) {
    if (!wb.instruments) return;
    drop_port(wb);
    stop_capture_button(wb);
    // The wireless mark is cleared after drop_port, which still finds it set and so enables the
    // open button; the last line here disables that button again, because a new buffer has to be
    // set before a port can be opened.
    wb.input.realtime_wireless = false;
    auto& c = wb.controls;
    c.set_enabled(ctl::realtime_set_events_buffer, true);
    c.set_enabled(ctl::realtime_set_events_buffer_tb, true);
    c.set_enabled(ctl::serial_init_button_realtime, false);
}

// Prepares the view for a heading test but opens no port and starts no capture. The smoothing
// length is written into its box, where the next poll picks it up.
void heading_test_button_Click(Workbench& wb) {
    wb.shell.main_page = "3 Dimensions";
    set_control_checked(wb.controls, ctl::sync_2d_3d_cb, true);
    set_control_checked(wb.controls, ctl::quilmar_3d_heading_cb, true);
    // The logger drawn in the view with its arrow.
    set_control_checked(wb.controls, ctl::orientation_scene_show_cb, true);
    set_control_checked(wb.controls, ctl::orientation_scene_show_3d_arrow_cb, true);
    // The view's presets: horizontal position, sphere transparency and pixel size as slider
    // positions, the view size slider at 250 (its value is the position / 10).
    ViewStart& view = wb.base.view;
    view.opengl_horiz_val = 50;
    view.opengl_sphere_trans_val = 25;
    view.opengl_pixel_size_val = 8;
    view.opengl_size_val = 25.0;
    set_control_text(wb.controls, ctl::realtime_smoothing_tb, "10");
    // Runs last, once the page, switches and view presets are in place.
    run_step(wb.loop.hooks.geomag_offsets, wb);
}

}  // namespace vekt
