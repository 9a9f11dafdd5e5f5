#pragma once
// A working array with a logical size fixed at plan time and storage taken on first use.
//
// The per-file arrays have large logical capacities (per visualisation slot, per bookmark, per
// sample of the whole file); most of them are only touched by one feature. Planning records the
// element count and start content; storage is allocated when the array is first used, or at once
// for the arrays every load uses. Re-planning for the same size keeps the storage (and refills
// the start content); a new size releases the old storage first, so loads never accumulate arrays.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "store/channel_store.h"  // ZeroPageVector

namespace vekt {

// Bytes the working arrays may hold together; an allocation past it fails like an exhausted heap.
struct AllocationBudget {
    std::uint64_t limit_bytes = UINT64_MAX;
    std::uint64_t used_bytes = 0;
};

// The physical memory of the machine, the default budget of the working arrays.
std::uint64_t physical_memory_bytes();

class AllocationFailure : public std::runtime_error {
public:
    explicit AllocationFailure(std::string array_name)
        : std::runtime_error("allocation failed: " + array_name), name(std::move(array_name)) {}
    std::string name;
};

template <class T>
class WorkArray {
public:
    using Fill = std::function<void(std::span<T>)>;

    explicit WorkArray(const char* name) : name_(name) {}
    WorkArray(const WorkArray&) = delete;
    WorkArray& operator=(const WorkArray&) = delete;
    ~WorkArray() { release(); }

    const char* name() const { return name_; }
    // Logical element count (the array's capacity limit); 0 before the first plan.
    std::int64_t size() const { return size_; }
    bool allocated() const { return !data_.empty(); }
    std::size_t allocated_bytes() const { return data_.capacity() * sizeof(T); }
    const T* storage() const { return data_.data(); }

    // Fixes the element count and start content for this load. `fill` writes the start content;
    // without it the content is unspecified (zero when freshly allocated, else what the last
    // load left).
    void plan(std::int64_t count, AllocationBudget* budget, Fill fill = {}) {
        if (count < 0) count = 0;
        if (count != size_) release();
        size_ = count;
        budget_ = budget;
        fill_ = std::move(fill);
        zero_start_ = false;
        filled_ = false;
    }
    // As plan, with every element starting at zero. Fresh storage is zero as the kernel hands it
    // out, so only reused storage is cleared: an array nobody writes costs no resident memory.
    void plan_zeroed(std::int64_t count, AllocationBudget* budget) {
        plan(count, budget);
        zero_start_ = true;
    }

    // The array's elements, allocating and filling on first use. Throws AllocationFailure.
    std::span<T> get() {
        if (static_cast<std::int64_t>(data_.size()) != size_) {
            const std::uint64_t bytes = static_cast<std::uint64_t>(size_) * sizeof(T);
            if (budget_ != nullptr && budget_->used_bytes + bytes > budget_->limit_bytes) throw AllocationFailure(name_);
            try {
                ZeroPageVector<T> fresh;
                fresh.resize(static_cast<std::size_t>(size_));  // zero, not yet touched
                data_.swap(fresh);
                fresh_ = true;
            } catch (const std::bad_alloc&) {
                throw AllocationFailure(name_);
            } catch (const std::length_error&) {
                throw AllocationFailure(name_);
            }
            if (budget_ != nullptr) budget_->used_bytes += bytes;
            accounted_ = bytes;
        }
        if (!filled_) {
            if (zero_start_) {
                if (!fresh_ && !data_.empty()) std::memset(static_cast<void*>(data_.data()), 0, data_.size() * sizeof(T));
            } else if (fill_) {
                fill_(std::span<T>(data_));
            }
            filled_ = true;
            fresh_ = false;
        }
        return std::span<T>(data_);
    }

    void release() {
        if (budget_ != nullptr) budget_->used_bytes -= std::min(budget_->used_bytes, accounted_);
        accounted_ = 0;
        ZeroPageVector<T>().swap(data_);
        filled_ = false;
        fresh_ = false;
    }

private:
    const char* name_;
    std::int64_t size_ = 0;
    ZeroPageVector<T> data_;
    AllocationBudget* budget_ = nullptr;
    std::uint64_t accounted_ = 0;
    Fill fill_;
    bool zero_start_ = false;  // start content all zero (plan_zeroed)
    bool filled_ = false;
    bool fresh_ = false;       // storage just taken from the allocator, still all zero
};

}  // namespace vekt
