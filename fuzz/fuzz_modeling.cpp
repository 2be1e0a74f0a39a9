// A whole modeling run on an arbitrary matrix, rates and parameters: the run is
// either refused with an Exception before it touches the chart, or it finishes
// and leaves the state a finished run promises. Sanitizers catch any read or
// write past an array.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <fuzzer/FuzzedDataProvider.h>

#include "core/exception.h"
#include "model/modeling.h"
#include "model/paths.h"
#include "model/random.h"

using namespace velmira;

namespace {

class CheckingSink : public ChartSink {
public:
    void ClearSeries(Series) override { ++clears; }
    void SetBottomMaximum(double) override { Require(clears == 2); }
    void AddPoint(Series series, const SeriesPoint& p, uint32_t) override
    {
        Require(std::memchr(p.label, 0, sizeof p.label) != nullptr);
        ++points[static_cast<int>(series)];
    }
    int clears = 0;
    int points[2] = {0, 0};

    static void Require(bool ok)
    {
        if (!ok) std::abort();
    }
};

double Rate(FuzzedDataProvider& in)
{
    switch (in.ConsumeIntegralInRange<int>(0, 7)) {
        case 0: return in.ConsumeFloatingPoint<double>();  // anything, NaN and infinities included
        case 1: return 0.0;
        case 2: return -1e-5;
        case 3: return 1e-300;
        case 4: return 1e300;
        default: return 1e-6 * (1 + in.ConsumeIntegralInRange<int>(0, 999));
    }
}

int32_t Entry(FuzzedDataProvider& in, int density)
{
    const int roll = in.ConsumeIntegralInRange<int>(0, 99);
    if (roll < density) return 1;
    if (roll < 95) return 0;
    return in.ConsumeIntegral<int32_t>();
}

int32_t Count(FuzzedDataProvider& in, int32_t usual_max)
{
    return in.ConsumeBool() ? in.ConsumeIntegralInRange<int32_t>(1, usual_max) : in.ConsumeIntegral<int32_t>();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    ModelState state;
    state.jstart = in.ConsumeBool() ? in.ConsumeIntegralInRange<int32_t>(0, 9) : in.ConsumeIntegral<int32_t>();
    state.jend = in.ConsumeBool() ? in.ConsumeIntegralInRange<int32_t>(0, 9) : in.ConsumeIntegral<int32_t>();
    state.ntests = Count(in, 200);
    state.nbars = Count(in, 499);
    state.recovery = in.ConsumeBool() ? 1 : 0;
    state.repair_speed = in.ConsumeBool() ? ClampRepairSpeed(Rate(in)) : Rate(in);
    NetworkDescription network;
    const int density = in.ConsumeIntegralInRange<int>(0, 60);
    for (auto& row : network.connectivity)
        for (int32_t& entry : row) entry = Entry(in, density);
    for (double& rate : network.jfr) rate = Rate(in);
    network.frtie = Rate(in);
    Random random(in.ConsumeIntegral<uint32_t>());
    static RunWorkspace workspace;  // too large for the stack; reused as the window reuses its own

    CheckingSink sink;
    const ModelState before = state;
    try {
        RunModeling(state, network, random, workspace, sink);
    } catch (const Exception& e) {
        CheckingSink::Require(e.what()[0] != '\0');
        // A refused or failed run changes neither the model nor the chart.
        CheckingSink::Require(std::memcmp(&state, &before, sizeof state) == 0);
        CheckingSink::Require(sink.clears == 0);
        return 0;
    }
    CheckingSink::Require(std::memcmp(state.work_connectivity, network.connectivity, sizeof(Matrix)) == 0);
    CheckingSink::Require(std::memcmp(&state.path_table, &state.path_backup, sizeof(PathTable)) == 0);
    CheckingSink::Require(PathCount(state.path_backup) >= 1 && PathCount(state.path_backup) <= kMaxPaths);
    CheckingSink::Require(sink.clears == 2);
    CheckingSink::Require(std::isnan(state.Tmax) || state.Tmin <= state.Tmax);
    if (std::isfinite(state.Tmax) && state.Tmax > 0) {
        CheckingSink::Require(sink.points[static_cast<int>(Series::Bars)] == state.nbars);
        CheckingSink::Require(sink.points[static_cast<int>(Series::Line)] <= 5 * state.nbars + 5);
    }
    return 0;
}
