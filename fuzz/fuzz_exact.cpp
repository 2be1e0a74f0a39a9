// A network file and two nodes, as the file menu and the node fields give
// them, through the exact engine: the file is read or refused with a
// NetworkFileError, and the engine either refuses with an Exception that says
// why or gives R(t) within [0, 1], 1 at t = 0 and falling with t, and a finite
// mean time to failure above 0. Nothing may crash, hang or escape otherwise;
// the diagram's budget keeps every build short.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <fuzzer/FuzzedDataProvider.h>

#include "core/exception.h"
#include "files/network_file.h"
#include "model/exact_reliability.h"

using namespace velmira;

namespace {

void Require(bool ok)
{
    if (!ok) std::abort();
}

// Mostly a node; a few bytes give the numbers a field can hold that are none.
int32_t Node(uint8_t byte)
{
    const int32_t odd[] = {-1, 10, 11, -2147483647 - 1, 2147483647, -100};
    return byte < 250 ? byte % 10 : odd[byte - 250];
}

void CheckCurve(const ExactReliability& exact)
{
    constexpr double kSlack = 1e-12;  // rounding in a sum of products
    const double mttf = exact.Mttf();
    Require(std::isfinite(mttf) && mttf > 0.0);
    Require(exact.Reliability(0.0) == 1.0);
    double previous = 1.0;
    for (double share : {1e-3, 0.1, 0.5, 1.0, 3.0, 30.0, 1e300}) {
        const double r = exact.Reliability(share * mttf);
        Require(r >= 0.0 && r <= previous + kSlack);
        previous = r;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    // From the last two bytes, so that a seed is a network file and two bytes.
    const int32_t jstart = Node(in.ConsumeIntegral<uint8_t>());
    const int32_t jend = Node(in.ConsumeIntegral<uint8_t>());
    NetworkDescription network;
    try {
        network = ParseNetwork(in.ConsumeRemainingBytesAsString(), "fuzz.json");
    } catch (const NetworkFileError& e) {
        Require(e.what()[0] != '\0');
        return 0;
    }
    try {
        const ExactReliability exact(network, jstart, jend);
        CheckCurve(exact);
    } catch (const Exception& e) {
        Require(e.what()[0] != '\0');
    }
    return 0;
}
