/*
 * Runs the ten-node model and caches what follows from the last run. Run snapshots the network,
 * start and end, and drops every cached result. SharedExact builds the exact diagram once per run,
 * or rethrows the failure it stored. The comparison and importance methods build on those caches.
 * ForwardingSink lets one run fill both the kept series and the caller's chart, while NoChart
 * discards the calls for callers that draw nothing.
 */
#include "document/ten_node_document.h"

#include "core/exception.h"
#include "model/chart_series_filler.h"

namespace velmira {

namespace {

// Hands every call to the document's own value first and then to the caller's
// sink, so that the caller sees the run's calls exactly as the run made them.
class ForwardingSink : public ChartSink {
public:
    ForwardingSink(ChartSink& kept, ChartSink& shown) : kept_(kept), shown_(shown) {}

    void ClearSeries(Series series) override
    {
        kept_.ClearSeries(series);
        shown_.ClearSeries(series);
    }
    void SetBottomMaximum(double maximum) override
    {
        kept_.SetBottomMaximum(maximum);
        shown_.SetBottomMaximum(maximum);
    }
    void AddPoint(Series series, const SeriesPoint& point, uint32_t colour) override
    {
        kept_.AddPoint(series, point, colour);
        shown_.AddPoint(series, point, colour);
    }

private:
    ChartSink& kept_;
    ChartSink& shown_;
};

class NoChart : public ChartSink {
public:
    void ClearSeries(Series) override {}
    void SetBottomMaximum(double) override {}
    void AddPoint(Series, const SeriesPoint&, uint32_t) override {}
};

}  // namespace

TenNodeDocument::TenNodeDocument(uint32_t seed)
    : network_(DefaultNetwork()), random_(seed), workspace_(std::make_unique<RunWorkspace>()),
      run_network_(network_)
{
}

const RunSummary& TenNodeDocument::Run(ChartSink& sink)
{
    ChartSeriesFiller filler(series_);
    // The filler comes first, so the kept series already hold each call before the caller's sink
    // sees it.
    ForwardingSink both(filler, sink);
    summary_ = RunModeling(state_, network_, random_, *workspace_, both, options_);
    has_run_ = true;
    // These assignments run only after RunModeling returns; a throw skips them, leaving the
    // previous system and its caches in place.
    run_network_ = network_;
    run_start_ = state_.jstart;
    run_end_ = state_.jend;
    // Results of the earlier run no longer describe this system, so they are dropped and rebuilt
    // on demand.
    exact_.reset();
    exact_refusal_ = nullptr;
    comparison_.reset();
    return summary_;
}

const RunSummary& TenNodeDocument::Run()
{
    NoChart none;
    return Run(none);
}

const ExactReliability& TenNodeDocument::Exact() { return *SharedExact(); }

std::shared_ptr<const ExactReliability> TenNodeDocument::SharedExact()
{
    if (!has_run_) throw Exception("there is no run yet whose system the exact engine could compile");
    if (exact_) return exact_;
    // A stored refusal is rethrown as it was, so a refused system is not compiled again until the
    // next run.
    if (exact_refusal_) std::rethrow_exception(exact_refusal_);
    try {
        exact_ = std::make_shared<const ExactReliability>(run_network_, run_start_, run_end_);
    } catch (const Exception&) {
        exact_refusal_ = std::current_exception();
        throw;
    }
    return exact_;
}

const Comparison& TenNodeDocument::TrialComparison()
{
    if (!has_run_) throw Exception("there is no run yet whose trials could be compared");
    if (comparison_) return *comparison_;
    double x[kMaxLinePoints];
    int32_t count = 0;
    // Only the first kMaxLinePoints x values of the line fit the fixed array; any later ones are
    // left out.
    for (const ChartPoint& point : series_.line)
        if (count < kMaxLinePoints) x[count++] = point.x;
    comparison_ = std::make_unique<Comparison>();
    CompareTrials(state_, workspace_->trials, x, count, *comparison_);
    return *comparison_;
}

const Comparison& TenNodeDocument::CompareWithExact()
{
    const ExactReliability& exact = Exact();
    // Fills comparison_ if this run has none yet; has_exact then keeps the exact values from being
    // added twice.
    TrialComparison();
    if (!comparison_->has_exact) AddExact(exact, *comparison_);
    return *comparison_;
}

ImportanceFindings TenNodeDocument::Importance(std::optional<double> t, int32_t cut_order)
{
    const ExactReliability& exact = Exact();
    // With no time given, the measures are taken at the system's exact MTTF.
    return FindImportance(exact, t.value_or(exact.Mttf()), cut_order);
}

}  // namespace velmira
