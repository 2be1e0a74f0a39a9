// Any bytes handed to a general network reader either give a network or raise
// Exception; nothing else may escape, crash, read past a buffer or print, and
// every note and message is shown safely (fuzz/shown_safely.h). Built once per
// format, which VELMIRA_FUZZ_FORMAT names.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/general_network_file.h"
#include "fuzz/shown_safely.h"

using namespace velmira;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        const GeneralNetwork n = ParseGeneralNetwork(std::string_view(reinterpret_cast<const char*>(data), size),
                                                     GeneralFormat::VELMIRA_FUZZ_FORMAT, GeneralReadOptions{}, "fuzz");
        // Every link must name nodes the network has.
        for (const GeneralLink& link : n.links)
            if (link.from < 0 || link.to < 0 || size_t(link.from) >= n.nodes.size() ||
                size_t(link.to) >= n.nodes.size() || link.from == link.to || link.directed)
                __builtin_trap();
        for (const std::string& note : n.notes)
            if (!ShownSafely(note)) __builtin_trap();
    } catch (const Exception& e) {
        if (!ShownSafely(e.what())) __builtin_trap();
    }
    return 0;
}
