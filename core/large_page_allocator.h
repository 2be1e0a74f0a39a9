// An allocator for the few arrays of hundreds of MB that are written once,
// whole, just after they are allocated: on Linux it asks for 2 MB pages, so
// that the first write takes one page fault per 2 MB instead of one per 4 kB
// (in a virtual machine the faults, not the writes, were most of the cost).
// Elsewhere, or for a small array, it is the ordinary allocator.
#pragma once

#include <cstddef>

namespace velmira {

void* AllocateLargePages(size_t bytes);
void FreeLargePages(void* memory, size_t bytes);

template <typename T>
struct LargePageAllocator {
    using value_type = T;

    LargePageAllocator() = default;
    template <typename U>
    LargePageAllocator(const LargePageAllocator<U>&) noexcept
    {
    }

    T* allocate(size_t n) { return static_cast<T*>(AllocateLargePages(n * sizeof(T))); }
    void deallocate(T* memory, size_t n) noexcept { FreeLargePages(memory, n * sizeof(T)); }

    template <typename U>
    bool operator==(const LargePageAllocator<U>&) const noexcept
    {
        return true;
    }
    template <typename U>
    bool operator!=(const LargePageAllocator<U>&) const noexcept
    {
        return false;
    }
};

}  // namespace velmira
