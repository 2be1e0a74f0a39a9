// Any text handed to the network file reader either gives a network or raises
// NetworkFileError; nothing else may escape, crash or read past a buffer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "files/network_file.h"

using namespace velmira;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        const NetworkDescription n = ParseNetwork(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json");
        volatile int32_t sink = n.connectivity[9][9];
        (void)sink;
    } catch (const NetworkFileError&) {
    }
    return 0;
}
