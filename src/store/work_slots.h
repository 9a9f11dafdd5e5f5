#pragma once
// Work spaces kept from one call to the next for tasks that run side by side.
//
// Task i of a call takes slot i, so what the slots hold follows the data alone and not which
// threads happened to run the tasks (a work space kept per thread is allocated again on every
// thread that ever runs the task, at whatever moment the pool first hands it one). A call made at
// the same time on another thread (another store's work) finds the slot taken and works in a space
// of its own for that task, given back when the task ends.
#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <utility>

namespace vekt {

template <class T, std::size_t N>
class WorkSlots {
public:
    class Lease {
    public:
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease() {
            if (busy_ != nullptr) busy_->store(false, std::memory_order_release);
        }
        T& operator*() const { return *space_; }

    private:
        friend class WorkSlots;
        Lease(T* space, std::atomic<bool>* busy) : space_(space), busy_(busy) {}
        explicit Lease(std::unique_ptr<T> own) : own_(std::move(own)), space_(own_.get()) {}
        std::unique_ptr<T> own_;
        T* space_ = nullptr;
        std::atomic<bool>* busy_ = nullptr;
    };

    // The work space of task `i` (one of its own when slot i is in use or there is none).
    Lease take(std::size_t i) {
        if (i < N && !busy_[i].exchange(true, std::memory_order_acquire)) return Lease(&slots_[i], &busy_[i]);
        return Lease(std::make_unique<T>());
    }

private:
    std::array<T, N> slots_{};
    std::array<std::atomic<bool>, N> busy_{};
};

}  // namespace vekt
