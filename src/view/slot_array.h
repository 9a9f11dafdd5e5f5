#pragma once
// Zero-filled heap tables for the visualisation slots. Memory comes from calloc, so a large table
// that a slot never writes costs address space only (the kernel maps zero pages on first touch).
// Copies are deep; moves hand the memory over.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

namespace vekt {

template <class T>
class ZeroBuffer {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    ZeroBuffer() = default;
    explicit ZeroBuffer(std::size_t n) { resize_zeroed(n); }
    ZeroBuffer(const ZeroBuffer& o) { copy_from(o); }
    ZeroBuffer& operator=(const ZeroBuffer& o) {
        if (this != &o) copy_from(o);
        return *this;
    }
    ZeroBuffer(ZeroBuffer&&) noexcept = default;
    ZeroBuffer& operator=(ZeroBuffer&&) noexcept = default;

    // Drops the old contents and provides n zeroed elements.
    void resize_zeroed(std::size_t n) {
        if (n != 0 && n == size_) {  // same size: keep the memory, only clear it
            std::memset(static_cast<void*>(data_.get()), 0, n * sizeof(T));
            return;
        }
        data_.reset();
        size_ = 0;
        if (n == 0) return;
        void* p = std::calloc(n, sizeof(T));
        if (!p) throw std::bad_alloc();
        data_.reset(static_cast<T*>(p));
        size_ = n;
    }
    void release() {
        data_.reset();
        size_ = 0;
    }
    void fill_zero() {
        if (size_) std::memset(static_cast<void*>(data_.get()), 0, size_ * sizeof(T));
    }
    bool all_zero() const {
        for (std::size_t i = 0; i < size_; ++i)
            if (data_[i] != T{}) return false;
        return true;
    }

    T* data() { return data_.get(); }
    const T* data() const { return data_.get(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::size_t bytes() const { return size_ * sizeof(T); }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    T* begin() { return data_.get(); }
    T* end() { return data_.get() + size_; }
    const T* begin() const { return data_.get(); }
    const T* end() const { return data_.get() + size_; }

private:
    struct Free {
        void operator()(T* p) const { std::free(p); }
    };
    void copy_from(const ZeroBuffer& o) {
        if (o.size_ == 0) {
            release();
            return;
        }
        if (size_ != o.size_) resize_zeroed(o.size_);
        std::memcpy(static_cast<void*>(data_.get()), o.data_.get(), size_ * sizeof(T));
    }
    std::unique_ptr<T[], Free> data_;
    std::size_t size_ = 0;
};

// A table of N elements inside a visualisation record, allocated by allocate().
template <class T, std::size_t N>
class SlotArray : public ZeroBuffer<T> {
public:
    static constexpr std::size_t capacity = N;
    void allocate() { this->resize_zeroed(N); }
};

}  // namespace vekt
