// Any text handed to the network file reader either gives a network or raises
// NetworkFileError, its message shown safely (fuzz/shown_safely.h); nothing
// else may escape, crash or read past a buffer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "files/network_file.h"
#include "fuzz/shown_safely.h"

using namespace velmira;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        const NetworkDescription n = ParseNetwork(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json");
        volatile int32_t sink = n.connectivity[9][9];
        (void)sink;
    } catch (const NetworkFileError& e) {
        if (!ShownSafely(e.what())) __builtin_trap();
    }
    return 0;
}
