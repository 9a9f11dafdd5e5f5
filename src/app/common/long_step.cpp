/*
 * Carries a step from start to finish: start_long_step parks it in the loop state and either wakes
 * the driver or runs it at once; complete_long_step takes it out, shows it a last time and
 * finishes it.
 */
#include "app/common/long_step.h"

#include <utility>

#include "app/common/workbench.h"

namespace vekt {

void LongStep::set_poke(std::function<void()> poke) {
    const std::lock_guard<std::mutex> lock(mutex_);
    poke_ = std::move(poke);
}

void LongStep::report() {
    // Copied under the lock but called outside it, so a poke that calls set_poke cannot deadlock.
    std::function<void()> poke;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        poke = poke_;
    }
    if (poke) poke();
}

void start_long_step(Workbench& wb, std::shared_ptr<LongStep> step) {
    wb.loop.long_step = step;
    if (wb.loop.long_steps_on_worker) {
        if (wb.loop.wake) wb.loop.wake();
        return;
    }
    // No worker: the step runs here, and its reports are shown as they come.
    step->set_poke([&wb, s = step.get()] { s->show(wb); });
    step->run();
    step->set_poke(nullptr);
    complete_long_step(wb);
}

void complete_long_step(Workbench& wb) {
    std::shared_ptr<LongStep> step = std::move(wb.loop.long_step);
    wb.loop.long_step.reset();
    if (!step) return;
    step->show(wb);
    step->finish(wb);
    if (wb.loop.after_long_step) {
        // Moved out and cleared before the call, so the action can set a follow-up of its own.
        const auto then = std::move(wb.loop.after_long_step);
        wb.loop.after_long_step = nullptr;
        then(wb);
    }
}

bool stop_long_step(Workbench& wb) {
    if (!wb.loop.long_step) return false;
    wb.loop.long_step->stop();
    return true;
}

}  // namespace vekt
