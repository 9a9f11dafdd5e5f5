#pragma once
// Reading ahead in a whole-file export: while one split is derived and written, the split the
// run loads next is read and decoded on a thread of its own into a store of its own. When the
// run then loads that split, its decoding takes it over instead of reading the file again.
//
// Only files decoded from their own bytes split by split are read ahead (the logger layouts
// with sector markers, once the markers are known); anything else decodes as before. A split
// read ahead is used only when the split finally asked for is the very one read (same split,
// first sample, length and file): otherwise it is dropped and the split decoded normally.
//
// Layouts whose splits decode in pieces on all cores are not read ahead: each split is decoded in
// place, in a fraction of the time its derived channels take, and the run holds one store. A
// second store would take its pages fresh from the system, which on some machines costs more
// than all the decoding it hides, and doubles the run's memory.
//
// In a run of many splits the split read ahead is handed over whole: its memory becomes the
// channel store, and the store's former memory is cleared on the reading thread and takes the
// split after next, so that from then on no page is taken from the system, cleared on the
// window's thread or copied. Otherwise a split read ahead into fresh memory has its decoded pages
// copied into the cleared store, and the memory read into goes on to the next split read ahead:
// fresh pages for every derived channel would cost more than the few copies.

namespace vekt {

struct Workbench;
struct DecodeJob;

// On the window's thread, for the job of the split being loaded: a split read ahead that
// matches the job takes the decoder's place; the next split of the run is read ahead.
void use_and_start_read_ahead(Workbench& wb, DecodeJob& job);

// On the window's thread, when a run leaves its split for split `split` (1-based): true when
// that split is being read ahead, so that the store's clearing is left to the hand-over (the
// store's memory goes to the reading thread, which clears it there). The store then holds the
// split just left until the next decoding, which clears it first when it cannot take over the
// split read ahead.
bool leave_store_clearing_to_read_ahead(const Workbench& wb, int split);

// Ends any reading ahead of this workbench (its thread is waited for): the run ended.
void stop_read_ahead(const Workbench& wb);

}  // namespace vekt
