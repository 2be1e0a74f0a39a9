// Built only with ThreadSanitizer (VELMIRA_SANITIZE_THREAD). GCC's OpenMP
// runtime, libgomp, is not instrumented: ThreadSanitizer sees neither that
// the threads of a parallel region start their part after the thread that
// opened the region wrote what they read, nor that this thread goes on only
// after all of them have ended, so every shared variable of the region would
// be reported as a race. The compiler calls GOMP_parallel for every
// "#pragma omp parallel"; this one, linked before libgomp, tells
// ThreadSanitizer exactly those two orderings and hands the region to
// libgomp's. Nothing orders the threads' parts among themselves: a race
// between two threads of one region is still reported. (A region that passed
// data from one of its threads to another across a barrier would need that
// barrier told as well; general_monte_carlo.cpp's does not.)
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

extern "C" {
void __tsan_acquire(void* address);
void __tsan_release(void* address);
void GOMP_parallel(void (*body)(void*), void* data, unsigned threads, unsigned flags);
}

namespace {

using Parallel = void (*)(void (*)(void*), void*, unsigned, unsigned);

// One region: its body and data, and an address for each ordering.
struct Region {
    void (*body)(void*);
    void* data;
    char start;
    char end;
};

void RunPart(void* region)
{
    auto* r = static_cast<Region*>(region);
    __tsan_acquire(&r->start);
    r->body(r->data);
    __tsan_release(&r->end);
}

Parallel Libgomp()
{
    static const auto parallel = reinterpret_cast<Parallel>(dlsym(RTLD_NEXT, "GOMP_parallel"));
    if (!parallel) {
        std::fputs("tsan_openmp: libgomp's GOMP_parallel is not loaded\n", stderr);
        std::abort();
    }
    return parallel;
}

}  // namespace

extern "C" void GOMP_parallel(void (*body)(void*), void* data, unsigned threads, unsigned flags)
{
    Region region{body, data, 0, 0};
    __tsan_release(&region.start);
    Libgomp()(RunPart, &region, threads, flags);
    __tsan_acquire(&region.end);
}
