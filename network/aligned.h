// Storage that starts on a 64-byte boundary, the size of a cache line: a
// vector of doubles whose first element is so placed has no 32-byte load of
// an aligned offset across two lines. A plain std::vector of a big net gets
// memory at 16 mod 64 from the heap, which splits half of the quad lanes'
// loads and stores in two.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

constexpr std::size_t CACHE_LINE = 64;

// The allocator of AlignedVector: operator new with the line's alignment.
template <class T>
struct LineAllocator {
    using value_type = T;
    LineAllocator() = default;
    template <class U>
    LineAllocator(const LineAllocator<U>& /*other*/) {}  // not explicit: the containers convert allocators
    T* allocate(std::size_t n) {
        return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t{CACHE_LINE}));
    }
    void deallocate(T* p, std::size_t /*n*/) { ::operator delete(p, std::align_val_t{CACHE_LINE}); }
};
template <class T, class U>
bool operator==(const LineAllocator<T>& /*a*/, const LineAllocator<U>& /*b*/) {
    return true;
}
template <class T, class U>
bool operator!=(const LineAllocator<T>& /*a*/, const LineAllocator<U>& /*b*/) {
    return false;
}

template <class T>
using AlignedVector = std::vector<T, LineAllocator<T>>;
