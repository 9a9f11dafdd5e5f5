#pragma once
// Reading ahead in a whole-file export: while one split is derived and written, the split the
// run loads next is read and decoded on a thread of its own into a store of its own. When the
// run then loads that split, its decoding only copies the decoded pages into the channel store
// instead of reading the file again.
//
// Only files decoded from their own bytes split by split are read ahead (the logger layouts
// with sector markers, once the markers are known); anything else decodes as before. A split
// read ahead is used only when the split finally asked for is the very one read (same split,
// first sample, length and file): otherwise it is dropped and the split decoded normally.

namespace vekt {

struct Workbench;
struct DecodeJob;

// On the window's thread, for the job of the split being loaded: a split read ahead that
// matches the job takes the decoder's place; the next split of the run is read ahead.
void use_and_start_read_ahead(Workbench& wb, DecodeJob& job);

// Ends any reading ahead of this workbench (its thread is waited for): the run ended.
void stop_read_ahead(const Workbench& wb);

}  // namespace vekt
