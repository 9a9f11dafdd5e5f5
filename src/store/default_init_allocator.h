#pragma once
// An allocator whose vectors leave new elements uninitialised, for arrays that are written in full
// right after they are sized: zeroing them first is wasted work, and fresh large blocks stay
// untouched pages until they are written.
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace vekt {

template <class T>
struct DefaultInitAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = DefaultInitAllocator<U>;
    };
    DefaultInitAllocator() = default;
    template <class U>
    DefaultInitAllocator(const DefaultInitAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// A vector of such elements: the working arrays written in full each time they are sized.
template <class T>
using UninitVector = std::vector<T, DefaultInitAllocator<T>>;

}  // namespace vekt
