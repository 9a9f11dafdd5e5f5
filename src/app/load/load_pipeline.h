#pragma once
// The load pipeline: "Load data" turns the chosen file into a live analysis. One load runs the
// set-up, decodes the first split, runs the post-load chain and enters the main loop; a split
// request leaves the loop, decodes the requested split and runs the post-load chain again.
//
// The steps are separate so that a scheduler can run decoding off the GUI thread:
//   start_load (GUI) -> decode_split (worker) -> finish_split_load (GUI) -> main_loop_pass ...
// Headless callers use run_pipeline, which does the same synchronously.
#include <cstdint>

#include "app/load/decode_job.h"

namespace vekt {

struct Workbench;
struct DecodeProgress;
struct ChannelStore;
struct MagCorrectionEntry;

// "Load data". With a scheduler running (`wb.loop.wake` set) the load is queued for it;
// without one it runs at once up to the first pass of the main loop. Refused, with
// `no_file_to_load_message`, while no chosen file has samples to load.
void convertnow_Click_1(Workbench& wb);
inline constexpr const char* no_file_to_load_message =
    "No data file to load: choose one with \"Select data file\" first.";
// "Load new file": leave the loop (or stop the split being decoded) and return to the start
// pages; nothing happens while they are shown.
void load_new_file(Workbench& wb);

// "Quick Select data file" asks for a load through the input record; this turns it into the
// pipeline's own request.
void take_quick_load_request(Workbench& wb);

// Set-up of a load. False when the input cannot be opened ("Unable to open file"): the start
// pages are back, the file buttons usable, and nothing runs.
bool start_load(Workbench& wb);
// Decodes the current split into the store. Safe on a worker thread (see PipelineHooks).
// The decoding job of the current split, built on the GUI thread before the worker starts.
DecodeJob decode_job(Workbench& wb);
void decode_split(DecodeJob& job);
// While a split decodes (GUI thread, from the scheduler's progress timer): the split and total
// progress bars, the split's load bar and "Events in memory:" from the worker's counters.
void show_decoding_progress(Workbench& wb);
// After decoding: the post-load chain, then the main loop runs. A cancelled split ends the
// pipeline instead when an exit was asked for.
void finish_split_load(Workbench& wb);
// After finish_split_load the split's first frame can be drawn while the channels no trace of it
// shows (the orientation and the post-load steps after it) are not derived yet. This derives them
// (once; nothing when they are complete). Every pass of the main loop and every control the user
// works calls it first, so nothing reads the store before the split is complete. Without a
// scheduler (`wb.loop.wake` unset) finish_split_load completes the split itself.
void complete_split_channels(Workbench& wb);
bool split_channels_complete(const Workbench& wb);
// The split switch and the end of the pipeline, reached when a pass leaves the loop.
void leave_main_loop(Workbench& wb);
// End of the pipeline: closes the input; program end or back to the start pages.
void end_pipeline(Workbench& wb);

// While a split loads, buttons whose actions touch the channel store are disabled ("Load new
// file" and "Close application" stay usable); the previous states come back afterwards.
void block_store_actions(Workbench& wb, bool block);

// Runs whatever the pipeline has pending (a queued load, a split to decode, passes) until the
// loop is idle or `max_passes` passes ran. Returns the number of passes run.
std::int64_t run_pipeline(Workbench& wb, std::int64_t max_passes = 1000);

// Post-load steps that live here.
// 7-point median of the decoded acceleration (channels 49-51) into channels 0-2 and 49-51.
void apply_acceleration_median_filter(ChannelStore& store);
// Adds the correction interpolated between consecutive entries (whole-file samples) to the
// magnetometer channels of the split starting at whole-file sample `split_start`.
void apply_global_mag_correction(ChannelStore& store, const MagCorrectionEntry* entries, std::int64_t count,
                                 std::int64_t split_start);
void compute_acceleration_vector_sums(ChannelStore& store);

}  // namespace vekt
