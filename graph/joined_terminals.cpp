/*
 * Counts, over a range of trials, how often each terminal is joined to the first at time t and how
 * often all of them are. CheckJoinedQuery refuses a bad query before any work. TerminalsJoinedAt
 * hands chunks of trials to RunChunks, with a JoinedCount per work function. In each trial, a
 * JoinedCount draws lifetimes, unites the ends of each link that outlives t along with both its
 * ends, and compares each terminal's root with the first's. Each chunk's counts go to a row of its
 * own in one array, and the rows are summed and divided by the trial count.
 */
#include "graph/joined_terminals.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "core/exception.h"
#include "core/refusal_text.h"
#include "graph/lifetimes.h"
#include "graph/union_find.h"

namespace velmira {

namespace {

void CheckJoinedQuery(const GraphIndex& index, const std::vector<int32_t>& terminals, TrialRange range, double t)
{
    // The negated comparison also refuses NaN, and isfinite refuses +infinity.
    if (!(t >= 0.0) || !std::isfinite(t))
        throw Exception(TimeRefusal("The time at which the terminals are looked at", t),
                        ErrorCategory::Usage);
    if (terminals.size() < 2)
        throw Exception("Which terminals stay joined takes two terminals or more; " + std::to_string(terminals.size()) +
                            " given",
                        ErrorCategory::Usage);
    for (int32_t v : terminals)
        if (v < 0 || v >= index.node_count)
            throw Exception("The terminal node " + std::to_string(v) + " is not among the network's nodes 0 to " +
                                std::to_string(index.node_count - 1),
                            ErrorCategory::Usage);
    if (range.count <= 0)
        throw Exception("Which terminals stay joined needs trials; there are " + std::to_string(range.count) +
                            ": run the trials first",
                        ErrorCategory::Usage);
    // The union-find below treats joined as mutual, which holds only when every link goes both
    // ways.
    if (index.directed)
        throw Exception("Which terminals stay joined is worked out where every link goes both ways; this network has "
                        "links that go one way only",
                        ErrorCategory::Usage);
}

// One thread's trials: the elements living past t joined by a union-find, then
// each terminal's root against the first's.
class JoinedCount {
public:
    JoinedCount(const GraphIndex& index, const std::vector<int32_t>& terminals)
        : index_(index), terminals_(terminals), lives_(index.rates.size()),
          parent_(static_cast<size_t>(index.node_count)), joined_(terminals.size(), 0)
    {
        // Each undirected link shows twice among the arcs; keep it once, from its lower end.
        for (int32_t u = 0; u < index.node_count; ++u)
            for (int64_t a = index.first_arc[u]; a < index.first_arc[u + 1]; ++a) {
                const Arc arc = index.arcs[static_cast<size_t>(a)];
                // An undirected link is listed twice among the arcs; keeping only the copy from
                // its lower end unites its ends once per trial.
                if (u <= arc.head) links_.push_back({arc.link, u, arc.head});
            }
    }

    void Trial(uint32_t seed, int64_t trial, double t)
    {
        // lives_ follows the numbering of rates: nodes first, then link l at node_count + l.
        DrawLifetimes(seed, trial, index_.rates.data(), static_cast<int64_t>(lives_.size()), lives_.data());
        // Resets the union-find so that no union from an earlier trial carries over.
        std::fill(parent_.begin(), parent_.end(), -1);
        int32_t* parent = parent_.data();
        for (const Link& link : links_) {
            // A link joins its ends only when it and both ends outlive t, so a failed node cuts
            // every link through it.
            if (!(lives_[size_t(index_.node_count + link.index)] > t && lives_[size_t(link.a)] > t &&
                  lives_[size_t(link.b)] > t))
                continue;
            const int32_t a = FindRoot(parent, link.a), b = FindRoot(parent, link.b);
            if (a != b) UniteRoots(parent, a, b);
        }
        const int32_t first = terminals_[0];
        // When the first terminal has failed, the trial adds to no count, so it lowers every
        // share, the first's included.
        if (!(lives_[size_t(first)] > t)) return;
        const int32_t root = FindRoot(parent, first);
        bool all = true;
        // k starts at 0, so the first terminal's own count is the number of trials in which it
        // works.
        for (size_t k = 0; k < terminals_.size(); ++k) {
            const int32_t v = terminals_[k];
            const bool joined = lives_[size_t(v)] > t && FindRoot(parent, v) == root;
            joined_[k] += joined ? 1 : 0;
            all = all && joined;
        }
        all_ += all ? 1 : 0;
    }

    // A JoinedCount serves every chunk its work function gets, so the counts restart per chunk and
    // each row holds only that chunk's trials.
    void Clear()
    {
        std::fill(joined_.begin(), joined_.end(), 0);
        all_ = 0;
    }
    const std::vector<int64_t>& Joined() const { return joined_; }
    int64_t All() const { return all_; }

private:
    struct Link {
        int32_t index;
        int32_t a;
        int32_t b;
    };
    const GraphIndex& index_;
    const std::vector<int32_t>& terminals_;
    std::vector<Link> links_;
    std::vector<double> lives_;
    std::vector<int32_t> parent_;
    std::vector<int64_t> joined_;  // per terminal, the trials so far in which it is joined
    int64_t all_ = 0;
};

}  // namespace

JoinedShares TerminalsJoinedAt(const GraphIndex& index, const std::vector<int32_t>& terminals, uint32_t seed,
                               TrialRange range, double t, const MonteCarloControl& control)
{
    CheckJoinedQuery(index, terminals, range, t);
    // Per chunk, its counts: each chunk writes its own row, so no thread waits for another.
    const int64_t chunk = TrialChunkSize(index);
    const size_t row = terminals.size() + 1;  // the terminals' counts, then the trials with all joined
    // One row per chunk, rounded up: 1000 trials in chunks of 256 give 4 rows of terminals.size()
    // + 1 counts.
    std::vector<int64_t> counts(static_cast<size_t>((range.count + chunk - 1) / chunk) * row, 0);
    MonteCarloControl whole = control;
    // Without a stop signal, every trial asked for is run, so dividing by range.count below is
    // exact.
    whole.stop = nullptr;  // the shares are of every trial asked for
    RunChunks(range.count, chunk, whole, [&]() -> ChunkWork {
        auto count = std::make_shared<JoinedCount>(index, terminals);
        return [&, count](int64_t number, int64_t begin, int64_t stop) {
            count->Clear();
            // Numbering the trial range.first + i draws the same lifetimes as that trial of the
            // same seed elsewhere.
            for (int64_t i = begin; i < stop; ++i) count->Trial(seed, range.first + i, t);
            int64_t* out = counts.data() + static_cast<size_t>(number) * row;
            std::copy(count->Joined().begin(), count->Joined().end(), out);
            out[row - 1] = count->All();
        };
    });
    std::vector<int64_t> joined(row, 0);
    // i % row picks the column, so each column's counts over all rows add into joined.
    for (size_t i = 0; i < counts.size(); ++i) joined[i % row] += counts[i];
    JoinedShares result;
    result.time = t;
    result.trials = range.count;
    for (size_t k = 0; k + 1 < row; ++k)
        result.shares.push_back(static_cast<double>(joined[k]) / static_cast<double>(range.count));
    result.all = static_cast<double>(joined[row - 1]) / static_cast<double>(range.count);
    return result;
}

}  // namespace velmira
