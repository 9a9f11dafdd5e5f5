#pragma once
// A long step of the program's work (a pass over the whole file, say) that a loop driver runs on
// its worker while the window stays responsive. The step is made on the window thread with the
// narrow data it works on; while it runs, only it touches that data. Its progress reaches the
// window through `show`, which runs on the window thread; whatever it has to say or ask is said
// in `finish`, also there, once it has ended. A stop is seen at the step's next report.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace vekt {

struct Workbench;

class LongStep {
public:
    virtual ~LongStep() = default;

    // The work itself: on the worker under a loop driver, otherwise on the calling thread.
    virtual void run() = 0;
    // Window thread, while it runs: shows how far it has come (bars, captions).
    virtual void show(Workbench& wb) = 0;
    // Window thread, once it has ended (run to the end or stopped): messages and what follows.
    virtual void finish(Workbench& wb) = 0;

    // Any thread: the step ends at its next report.
    void stop() { stop_ = true; }
    bool stopped() const { return stop_; }

    // How the step tells the window thread that there is progress to show. A loop driver's poke
    // only posts to the window thread.
    void set_poke(std::function<void()> poke);

protected:
    // Called by `run` whenever it has come further.
    void report();

private:
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::function<void()> poke_;
};

// Runs `step`: handed to the loop driver's worker when one runs (`LoopState::long_steps_on_worker`),
// otherwise at once, its progress shown as it reports and `finish` run before this returns.
// Until it has finished, `LoopState::long_step` holds it, so that a stop reaches it.
void start_long_step(Workbench& wb, std::shared_ptr<LongStep> step);

// Window thread, once the worker has ended the step: `finish` with the step out of the loop state.
void complete_long_step(Workbench& wb);

// Stops the running step, if any. False when none runs.
bool stop_long_step(Workbench& wb);

}  // namespace vekt
