#pragma once
// Zero-filled heap tables for the visualisation slots. Memory comes from calloc, so a large table
// that a slot never writes costs address space only (the kernel maps zero pages on first touch).
// Copies are deep; moves hand the memory over.
#include <cstddef>
#include <cstring>

#include "store/zero_page_block.h"

namespace vekt {

// A zero-page block whose size is always its memory's: a copy takes exactly the source's size (an
// empty source frees the memory) and resizing clears.
template <class T>
class ZeroBuffer : public ZeroPageBlock<T> {
    using Block = ZeroPageBlock<T>;

public:
    ZeroBuffer() = default;
    explicit ZeroBuffer(std::size_t n) { resize_zeroed(n); }
    ZeroBuffer(const ZeroBuffer& o) : Block() { copy_from(o); }
    ZeroBuffer& operator=(const ZeroBuffer& o) {
        if (this != &o) copy_from(o);
        return *this;
    }
    ZeroBuffer(ZeroBuffer&&) noexcept = default;
    ZeroBuffer& operator=(ZeroBuffer&&) noexcept = default;

    // Drops the old contents and provides n zeroed elements.
    void resize_zeroed(std::size_t n) {
        if (n != 0 && n == this->size()) {  // same size: keep the memory, only clear it
            fill_zero();
            return;
        }
        this->take_fresh(n);
    }
    void fill_zero() {
        if (!this->empty()) std::memset(static_cast<void*>(this->data()), 0, bytes());
    }
    bool all_zero() const {
        for (const T& v : *this)
            if (v != T{}) return false;
        return true;
    }
    std::size_t bytes() const { return this->size() * sizeof(T); }

private:
    void copy_from(const ZeroBuffer& o) {
        if (o.size() != this->size()) resize_zeroed(o.size());
        if (!this->empty()) std::memcpy(static_cast<void*>(this->data()), o.data(), bytes());
    }
};

// A table of N elements inside a visualisation record, allocated by allocate().
template <class T, std::size_t N>
class SlotArray : public ZeroBuffer<T> {
public:
    static constexpr std::size_t capacity = N;
    void allocate() { this->resize_zeroed(N); }
};

}  // namespace vekt
