#pragma once
// A block of trivially copyable elements taken from the system as zero pages. Taking memory
// never writes it: large blocks are mapped straight from the kernel as fresh pages, which read as
// zero and only become resident when written (calloc would do so only while the allocator maps
// them itself; with a raised mmap threshold it clears reused heap memory instead, writing every
// page). Small blocks come from calloc. Unlike a std::vector there is no loop over the
// elements when the size changes (an empty per-element loop still costs a pass over hundreds of
// millions of elements in instrumented builds), so the owner decides what to clear.
// Copies are deep and as long as the source's size; moves hand the memory over.
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <sys/mman.h>
#include <type_traits>

namespace vekt {

template <class T>
class ZeroPageBlock {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    ZeroPageBlock() = default;
    ZeroPageBlock(const ZeroPageBlock& o) { copy_from(o); }
    ZeroPageBlock& operator=(const ZeroPageBlock& o) {
        if (this != &o) copy_from(o);
        return *this;
    }
    ZeroPageBlock(ZeroPageBlock&& o) noexcept { swap(o); }
    ZeroPageBlock& operator=(ZeroPageBlock&& o) noexcept {
        ZeroPageBlock moved(std::move(o));
        swap(moved);
        return *this;
    }

    // Drops the old memory and takes n elements of fresh zero pages.
    void take_fresh(std::size_t n) {
        release();
        if (n == 0) return;
        if (n > max_elements) throw std::bad_alloc();
        const std::size_t bytes = n * sizeof(T);
        void* p = nullptr;
        if (bytes >= mapped_from) {
            p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED) throw std::bad_alloc();
        } else {
            p = std::calloc(n, sizeof(T));
            if (p == nullptr) throw std::bad_alloc();
        }
        data_ = std::unique_ptr<T[], Free>(static_cast<T*>(p), Free{bytes >= mapped_from ? bytes : 0, false});
        size_ = capacity_ = n;
    }
    // Elements owned by another block, seen through this one until it lets go (it neither clears
    // nor frees them); the owner must outlive it.
    void borrow(T* p, std::size_t n) {
        release();
        data_ = std::unique_ptr<T[], Free>(p, Free{0, true});
        size_ = capacity_ = n;
    }
    // Changes the size within the capacity without touching the memory: elements coming back
    // into use keep what they held. Asking for more than the capacity takes fresh memory.
    void resize_within(std::size_t n) {
        if (n > capacity_) {
            take_fresh(n);
            return;
        }
        size_ = n;
    }
    // n elements of `value` (fresh zero pages when the value is zero and the memory is too small).
    void assign(std::size_t n, const T& value) {
        if (n > capacity_) {
            take_fresh(n);
            if (value == T{}) return;
        }
        size_ = n;
        std::fill_n(data_.get(), n, value);
    }
    // No elements; the memory is kept (and keeps what it holds).
    void clear() { size_ = 0; }
    void release() {
        data_.reset();
        size_ = capacity_ = 0;
    }
    void swap(ZeroPageBlock& o) noexcept {
        std::swap(data_, o.data_);
        std::swap(size_, o.size_);
        std::swap(capacity_, o.capacity_);
    }

    T* data() { return data_.get(); }
    const T* data() const { return data_.get(); }
    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    T* begin() { return data_.get(); }
    T* end() { return data_.get() + size_; }
    const T* begin() const { return data_.get(); }
    const T* end() const { return data_.get() + size_; }

    friend bool operator==(const ZeroPageBlock& a, const ZeroPageBlock& b) {
        return a.size_ == b.size_ && std::equal(a.begin(), a.end(), b.begin());
    }

private:
    // Blocks of at least this many bytes are mapped; smaller ones share the heap.
    static constexpr std::size_t mapped_from = std::size_t{256} * 1024;
    static constexpr std::size_t max_elements = static_cast<std::size_t>(-1) / sizeof(T);
    // Frees a calloc'd block, or unmaps a mapped one of `mapped_bytes`; a borrowed one stays.
    struct Free {
        std::size_t mapped_bytes = 0;
        bool borrowed = false;
        void operator()(T* p) const {
            if (borrowed) return;
            if (mapped_bytes != 0) ::munmap(p, mapped_bytes);
            else std::free(p);
        }
    };
    void copy_from(const ZeroPageBlock& o) {
        if (o.size_ > capacity_) take_fresh(o.size_);
        size_ = o.size_;
        if (size_ != 0) std::memcpy(static_cast<void*>(data_.get()), o.data_.get(), size_ * sizeof(T));
    }
    std::unique_ptr<T[], Free> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace vekt
