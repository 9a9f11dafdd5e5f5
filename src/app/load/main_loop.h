#pragma once
// The polling main loop, one pass at a time. The pass compares every watched control of the
// control table with its settings mirror and the pending-request flags; only when something
// differs does it run the reactions, resync and the refresh of the visible window.
namespace vekt {

struct Workbench;

enum class PassResult {
    Left,     // an exit condition held: the split switch or the end of the pipeline ran
    Idle,     // nothing differed
    Changed,  // a change pass ran
};

PassResult main_loop_pass(Workbench& wb);

// The change test on its own (no side effects).
bool change_test(const Workbench& wb);

// True when a pass would have work to do soon: a change pending, an animation running or a
// request raised. A key queued while the pointer is outside the view does not count: it waits
// for the pointer to enter the view, which wakes the loop.
bool loop_has_pending_work(const Workbench& wb);

// "Load new file", program end or a close confirmation is waiting.
bool exit_requested(const Workbench& wb);

}  // namespace vekt
