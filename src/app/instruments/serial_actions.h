#pragma once
// The "Wireless" page: a live buffer loaded in place of a file, the serial port opened at
// 19200 baud and read on the reader thread, and the window's poll (`timer2`, 10 ms) that takes
// the decoded samples, smooths them, moves the indicators and, while "Capture data" runs, writes
// them into the channels.
namespace vekt {

struct Workbench;

inline constexpr int serial_baud = 19200;
inline constexpr int realtime_rolling_capacity = 100;  // entries per axis of the rolling buffers

// "Set buffer": live mode, the load pipeline on an empty buffer of the box's length.
void realtime_set_events_buffer_Click(Workbench& wb);
// "Init comms": opens the port chosen in "COM port".
void serial_init_button_realtime_Click(Workbench& wb);
// "Listen" ticked or unticked.
void serial_listen_realtime_CheckedChanged(Workbench& wb);
// "Close port".
void serial_close_button_realtime_Click(Workbench& wb);
// "Capture data" / "Finish".
void serial_live_capture_data_Click(Workbench& wb);
// "Run smooth filter": channels 14-16 the running mean of the captured acceleration.
void realtime_run_smooth_acc_only_Click(Workbench& wb);
// "Run median filter": the captured acceleration and magnetometer channels median-filtered.
void realtime_run_median_all_channels_Click(Workbench& wb);
// The poll (`timer2`): takes what the reader decoded since the last poll. Never waits for data.
void call_serial_listen_routine(Workbench& wb);
// The file that made the live buffer ends: the port closes and the capture stops.
void close_serial_capture(Workbench& wb);
// "View Q'mar": the 3D page in front with the presets for watching the logger's heading live,
// and the magnetometer offsets of the boxes applied.
void heading_test_button_Click(Workbench& wb);

}  // namespace vekt
