#pragma once
// State of the instruments: the live serial capture and the links to peers. The workbench holds
// it through a pointer created on first use, so the record stays out of the common part.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "channels/cytometry.h"
#include "app/instruments/motion_capture_state.h"
#include "export/link_exchange.h"
#include "input/serial_records.h"
#include "platform/platform.h"
#include "vis/brain_network.h"

namespace vekt {

struct Workbench;

// What the serial reader thread hands to the window: decoded samples and the lines it saw.
// The reader writes under `m`; the window's poll takes everything at once under `m`.
struct SerialFeed {
    std::mutex m;
    std::vector<SerialSample> samples;  // decoded, oldest first, not yet taken
    std::vector<std::string> lines;     // their texts, one per sample
    std::string last_line;              // the last line received, decoded or not
    SerialDecodeCounts counts;
    bool closed = false;                // the port went away
    std::string reason;
    std::atomic<bool> velostrum{false};  // 12-field layout; read by the reader per line
    // Reader thread only.
    SerialLineSplitter splitter;
};

struct SerialLiveState {
    std::shared_ptr<SerialFeed> feed;
    std::unique_ptr<SerialConnection> port;
    std::string port_name;
    std::int32_t serial_listen_realtime_val = 0;
    std::int32_t realtime_set_events_buffer_tb_val = 0;  // buffer length L
    std::int32_t realtime_2d_update_counter = 0;
    std::int64_t serial_realtime_exception_counter = 0;
    std::int64_t samples_taken = 0;  // decoded samples the poll has served since the port opened
    // The six indicator lines' x positions (acceleration X, Y, Z, magnetometer X, Y, Z).
    std::int32_t indicator_x[6] = {122, 122, 122, 319, 319, 319};
    double smoothed[6] = {0, 0, 0, 0, 0, 0};
};

// What a peer's handlers report; they run on the window's thread between passes.
struct PeerStatus {
    bool connected = false;
    bool closed = false;
    std::string reason;
};

struct PeerState {
    std::unique_ptr<PeerLink> link;
    std::shared_ptr<PeerStatus> status;
    std::int64_t messages_sent = 0;
};

// The links between running copies over local sockets: this copy's samples to a listener, the
// limits of its visible window to the copies that follow it (one seat per client number), and
// the limits of the copy this one follows.
inline constexpr int copy_link_seats = 4;

struct CopyLinkEvents {
    std::vector<std::string> closed;  // what closed, for the next pass to report
    std::optional<std::vector<std::int32_t>> limits;  // received from the followed copy
    bool client_connected = false;
};

struct CopyLinksState {
    std::shared_ptr<CopyLinkEvents> events = std::make_shared<CopyLinkEvents>();
    // The samples of the visible window ("Transmit data", "Live").
    std::unique_ptr<PeerServer> data_server;
    std::unique_ptr<PeerLink> data_peer;
    LinkSender data_sender;
    struct Pending {
        std::vector<std::uint8_t> head;
        std::int32_t count = 0;
        std::vector<std::uint8_t> body;
    };
    std::optional<Pending> data_waiting;  // made before a listener connected
    std::array<std::int64_t, 3> live_sent{-1, -1, -1};  // window and white line last sent live
    std::int64_t data_messages = 0;
    // The primary copy's seats.
    std::array<std::unique_ptr<PeerServer>, copy_link_seats> seat_servers;
    std::array<std::unique_ptr<PeerLink>, copy_link_seats> seat_peers;
    std::array<LinkSender, copy_link_seats> seat_senders;
    std::array<std::int64_t, 2> limits_sent{-1, -1};
    // This copy following another.
    std::unique_ptr<PeerLink> client;
    LimitsReceiver receiver;
    std::int64_t limits_applied = 0;
};

// The FFT tools of the sweep and scrape pages.
struct FftToolsState {
    // Scrape: the range and width chosen with the white lines (split samples, both ends included)
    // and the spectrum rows "Generate" made from them.
    std::int64_t fft_scrape_range_start_val = 0;
    std::int64_t fft_scrape_range_stop_val = -1;  // below the start: no range yet
    std::int64_t fft_scrape_width_val = 0;
    std::vector<double> fft_scrape_array;  // rows of fft_scrape_width_val magnitudes
    std::int64_t fft_scrape_width_of_array = 0;  // the width the rows above were made with
    std::vector<double> fft_integral;      // band integral, one per row
    // Histogram of the sweep channel and its picture (0xRRGGBB, row 0 on top).
    double hist_min_val = 0, hist_max_val = 0;
    int fft_hist_width = 300, fft_hist_height = 150;
    std::vector<std::uint32_t> fft_filtered_hist;
    std::vector<std::int32_t> fft_hist_counts;  // the bins the picture shows
    std::int64_t histograms_drawn = 0;
    std::int64_t fft_hist_revision = 0;  // rises with every change of the picture or its labels
    // The pointer in the picture (a column, -1 before the first click) and what is written there:
    // the frequency and period of the column and the count of its bin.
    int fft_hist_pointer_x = -1;
    std::string fft_hist_frequency_label, fft_hist_value_label;
};

// The cytometry pages: the cell counter's table, the reference curves and their features, the
// measured cells of the chosen light channel and their match, the cross-correlation window.
struct CytometryState {
    CellMarkers cell_marker;  // sized to the split when the cells are counted
    std::int64_t cell_count_value = 0;
    std::array<std::int32_t, 4> cyto_offset_val{0, 0, 0, 0};  // "Cyto" page boxes of channels 125-128
    std::vector<double> cyto_models_data;  // 217 curves x 31 values
    ModelFeatures features;
    std::vector<double> cyto_models_data_3d;  // 217 x 31, kept for the 3D display
    bool cyto_models_loaded = false;
    MeasuredCells measured;
    CellMatch match;
    bool cyto_match_made = false;
    // Cross-correlation window (split samples) and the snippets: start/stop pairs and channels.
    std::int64_t xcorr_window_start = 0, xcorr_window_stop = 0;
    std::vector<std::int64_t> xcorr_pairs;
    std::vector<int> xcorr_pair_channel;
    std::vector<std::int32_t> snippet_series;  // the samples "Series1" shows
};

// The float working lists of the second fly-wire layout (three floats a sample, in g): the
// 20-sample means of the decoded lists, those of the marked samples of the visible window, and
// both offset and scaled by the twelve boxes of the view.
struct FlyWireListsState {
    std::vector<float> flywire1_copy, flywire2_copy;
    std::vector<float> flywire1_copy_filtered, flywire2_copy_filtered;
    std::vector<float> flywire1_copy_filtered_adjusted, flywire2_copy_filtered_adjusted;
    std::vector<float> flywire1_copy_save, flywire2_copy_save;
};

// Spoken commands: the listening and whether a missing voice was already reported.
struct SpeechState {
    std::unique_ptr<SpeechInput> input;
    bool voice_missing_reported = false;
    std::int64_t heard = 0;  // utterances handled, recognised or not
};

struct InstrumentsState {
    FftToolsState fft;
    CytometryState cyto;
    BrainNetwork brain_network;
    bool brain = false;  // a network exists
    int goose_zero_vedba_seconds = 3;  // "Zero geese VeDBA", 1 .. 100
    SerialLiveState serial;
    PeerState marked_events;  // the TCP stream of the marked event under the left white line
    CopyLinksState copies;
    MotionCapturePageState mocap;
    FlyWireListsState fly_wire;
    SpeechState speech;
};

// The instruments of `wb`, created on first use.
InstrumentsState& instruments(Workbench& wb);

}  // namespace vekt
