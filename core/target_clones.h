// A function built for several instruction sets, the program choosing one
// when it loads: VELMIRA_TARGET_CLONES("avx2", "default") before it. Under
// the thread sanitizer it is built once, for the plain target: the loader
// runs the chooser before the sanitizer's runtime is up, and the chooser's
// instrumented code crashes there.
#pragma once

#if defined(__SANITIZE_THREAD__)
#define VELMIRA_TARGET_CLONES(...)
#else
#define VELMIRA_TARGET_CLONES(...) __attribute__((target_clones(__VA_ARGS__)))
#endif
