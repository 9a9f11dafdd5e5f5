#pragma once
// The header pass of the chosen file.
#include <cstdint>
#include <functional>
#include <memory>

namespace vekt {

struct Workbench;
struct HeaderPassJob;

// Reads the path in `textBox2`; results in the layout flags, `textBox4` (sample count), the
// time planes, the start/stop boxes, `freq_det_val`, `hours_est`, `xfiles`, the GPS fixes and the
// other file kinds' headers. Runs at once.
void analyse_textfile(Workbench& wb);

// Files from this size on are analysed off the window thread when a loop driver runs one (it
// sets `LoopState::header_pass_on_worker`); smaller ones take a few milliseconds at most.
inline constexpr std::int64_t header_pass_worker_bytes = std::int64_t{32} << 20;

// What the file selection does once the pass has ended: `cancelled` when the user stopped it.
using AfterHeaderPass = std::function<void(Workbench&, bool cancelled)>;

// The header pass of the file in `textBox2`, then `after`. A large file's pass is handed to the
// loop driver's worker (`LoopState::header_pass`) and `after` runs on the window thread once it
// has ended; otherwise both run before this returns.
void analyse_textfile_then(Workbench& wb, AfterHeaderPass after);

// The loop driver's side of a pass on the worker.
// The pass itself. It touches only the input facts, the store's whole-file arrays and the split
// counters; its questions and console lines wait for `serve_header_pass` on the window thread.
void run_header_pass(HeaderPassJob& job);
// Window thread, while the worker runs: asks the question the pass waits on (if any), writes its
// console lines and the count box, and shows `percent` in the bars (a negative one leaves them:
// the bars take each percent the pass reports, in the order it reached them, and a look at where
// the pass stands now would skip the reports still on their way).
void serve_header_pass(Workbench& wb, HeaderPassJob& job, int percent = -1);
// Window thread, once the worker has ended: shows what the pass found and runs what follows it.
void complete_header_pass(Workbench& wb);
// Asks the pass to stop; a question it waits on is answered No. Any thread.
void cancel_header_pass(HeaderPassJob& job);
// How the worker tells the window thread that the pass has passed another percent of the file
// (`poke(percent)`) or that a question or a console line waits (`poke(-1)`). Called on the
// worker, `poke` must only post to the window thread.
void set_header_pass_poke(HeaderPassJob& job, std::function<void(int)> poke);

// "Cancel" on the start page: stops the header pass or the split load that runs.
void cancel_long_step_button_Click(Workbench& wb);

}  // namespace vekt
