// What a caller of the model holds for its runs: a generator, the workspace and
// a chart that records what it is given.
#pragma once

#include <memory>

#include "model/modeling.h"
#include "model/random.h"
#include "tests/model/recording_chart_sink.h"

namespace velmira {

// The first value the generator yields after seed 1: a run that drew nothing
// leaves it to come next.
constexpr int32_t kFirstDrawOfSeed1 = 16838;

struct ModelRun {
    explicit ModelRun(uint32_t seed = 1) : random(seed) {}

    RunSummary operator()(ModelState& state, const NetworkDescription& network, const RunOptions& options = {})
    {
        return RunModeling(state, network, random, *workspace, sink, options);
    }

    Random random;
    std::unique_ptr<RunWorkspace> workspace = std::make_unique<RunWorkspace>();
    RecordingChartSink sink;
};

}  // namespace velmira
