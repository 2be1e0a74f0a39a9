#include "core/large_page_allocator.h"

#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace velmira {

namespace {

constexpr size_t kLargePage = size_t(2) << 20;
// Below this an array's faults cost little; it takes ordinary pages.
constexpr size_t kLargeArray = size_t(8) << 20;

bool Large(size_t bytes)
{
#if defined(__linux__)
    return bytes >= kLargeArray;
#else
    (void)bytes;
    return false;
#endif
}

}  // namespace

void* AllocateLargePages(size_t bytes)
{
    if (!Large(bytes)) return ::operator new(bytes);
#if defined(__linux__)
    const size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    void* memory = std::aligned_alloc(kLargePage, rounded);
    if (memory == nullptr) throw std::bad_alloc();
    // Advice only: where the kernel keeps 4 kB pages, the array still works.
    madvise(memory, rounded, MADV_HUGEPAGE);
    return memory;
#else
    return nullptr;
#endif
}

void FreeLargePages(void* memory, size_t bytes)
{
    if (!Large(bytes)) {
        ::operator delete(memory);
        return;
    }
    std::free(memory);
}

}  // namespace velmira
