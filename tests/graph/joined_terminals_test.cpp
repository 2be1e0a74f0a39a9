/*
 * These tests check TerminalsJoinedAt against a plain search over the very lifetimes the trials
 * draw. They also check it against the per-trial times of RunTerminalTrials, check that it gives
 * equal results on one thread and on four, and check that it refuses input it cannot answer.
 * ReferenceShares rebuilds each trial's lifetimes through Lives, so any difference comes from the
 * code under test and not from the random draws.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "core/exception.h"
#include "graph/general_monte_carlo.h"
#include "graph/graph_index.h"
#include "graph/joined_terminals.h"
#include "graph/terminal_trials.h"
#include "tests/graph/graph_fixtures.h"

namespace velmira {
namespace {

// The share of trials in which a plain search over the elements living past t
// joins each terminal to the first, from the trials' own lifetimes.
std::vector<double> ReferenceShares(const GraphIndex& index, const std::vector<int32_t>& terminals, uint32_t seed,
                                    TrialRange range, double t)
{
    std::vector<double> shares(terminals.size(), 0.0);
    for (int64_t trial = range.first; trial < range.first + range.count; ++trial) {
        const std::vector<double> lives = Lives(index, seed, trial);
        // An element is kept only if it lives strictly past t, so one failing exactly at t counts
        // as gone, matching the strict > used for the survival counts below.
        const auto keep = [&](int64_t element) { return lives[size_t(element)] > t; };
        // Share 0 asks only that terminal 0 itself live, since joining it to itself needs nothing
        // more; every other share asks that terminal k be joined to terminal 0.
        for (size_t k = 0; k < terminals.size(); ++k)
            if (k == 0 ? keep(terminals[0]) : Joined(index, terminals[0], terminals[k], keep)) shares[k] += 1.0;
    }
    // range.count is positive in every caller here, so the division is a true average over the
    // trials.
    for (double& share : shares) share /= static_cast<double>(range.count);
    return shares;
}

TEST(JoinedTerminals, EachTerminalAsAPlainSearchFindsIt)
{
    std::mt19937 rng(17);
    for (int network = 0; network < 4; ++network) {
        const GeneralNetwork n = RandomGraph(rng, 24, 20);
        const GraphIndex index = GraphIndex::Of(n);
        const std::vector<int32_t> terminals{3, 0, 17, 23, 9};
        // Trials 250 through 849: the range does not start at 0, so the trials must be picked by
        // their own numbers.
        const TrialRange range{250, 600};
        // The time grows across the four networks (400, 550, 700, 850), so the shares are checked
        // at several depths of failure.
        const double t = 400.0 + 150.0 * network;
        const JoinedShares found = TerminalsJoinedAt(index, terminals, 5, range, t, Threads(2));
        EXPECT_EQ(found.trials, range.count);
        EXPECT_EQ(found.time, t);
        const std::vector<double> expected = ReferenceShares(index, terminals, 5, range, t);
        ASSERT_EQ(found.shares.size(), expected.size());
        for (size_t k = 0; k < expected.size(); ++k) EXPECT_DOUBLE_EQ(found.shares[k], expected[k]) << "terminal " << k;
        // Terminal 23, at position 3, must be cut off in some trial, so a result of all ones
        // cannot pass unnoticed.
        EXPECT_LT(found.shares[3], 1.0);  // the time is one at which terminals do split
    }
}

// With every terminal joined is with the system working: the trials' own times say so, trial by trial.
TEST(JoinedTerminals, AllJoinedIsTheTrialsSurvival)
{
    std::mt19937 rng(4);
    const GeneralNetwork n = RandomGraph(rng, 30, 25);
    const GraphIndex index = GraphIndex::Of(n);
    const std::vector<int32_t> terminals{1, 12, 29, 7};
    const TrialRange range{0, 4000};
    const TrialTimes trials = RunTerminalTrials(index, terminals, 9, range, Threads(2));
    std::vector<double> sorted = trials.times;
    std::sort(sorted.begin(), sorted.end());
    // Positions 400, 2000 and 3600 of the 4000 sorted times are roughly the 10%, 50% and 90%
    // points, so the check runs early, midway and late.
    for (const double t : {sorted[400], sorted[2000], sorted[3600]}) {
        const JoinedShares found = TerminalsJoinedAt(index, terminals, 9, range, t, Threads(2));
        const auto alive = std::count_if(trials.times.begin(), trials.times.end(), [t](double x) { return x > t; });
        EXPECT_DOUBLE_EQ(found.all, static_cast<double>(alive) / 4000.0) << "t = " << t;
        // A trial with every terminal joined has each terminal joined to the first, so no single
        // share can fall below the share for all.
        for (double share : found.shares) EXPECT_GE(share, found.all);
    }
}

TEST(JoinedTerminals, SameForAnyNumberOfThreads)
{
    std::mt19937 rng(8);
    const GeneralNetwork n = RandomGraph(rng, 40, 30);
    const GraphIndex index = GraphIndex::Of(n);
    const std::vector<int32_t> terminals{0, 39, 20};
    const JoinedShares one = TerminalsJoinedAt(index, terminals, 2, {0, 50000}, 300.0, Threads(1));
    const JoinedShares four = TerminalsJoinedAt(index, terminals, 2, {0, 50000}, 300.0, Threads(4));
    // Exact equality: the shares must not depend on how the trials are split across threads.
    EXPECT_EQ(one.shares, four.shares);
    EXPECT_EQ(one.all, four.all);
}

TEST(JoinedTerminals, RefusesWhatHasNoAnswer)
{
    std::mt19937 rng(3);
    const GraphIndex index = GraphIndex::Of(RandomGraph(rng, 6, 3));
    // The refusals, in order: a negative time, terminal 6 in a six-node network (nodes 0 to 5), a
    // single terminal, and an empty range of trials.
    EXPECT_THROW(TerminalsJoinedAt(index, {0, 5}, 1, {0, 10}, -1.0), Exception);
    EXPECT_THROW(TerminalsJoinedAt(index, {0, 6}, 1, {0, 10}, 1.0), Exception);
    EXPECT_THROW(TerminalsJoinedAt(index, {0}, 1, {0, 10}, 1.0), Exception);
    EXPECT_THROW(TerminalsJoinedAt(index, {0, 5}, 1, {0, 0}, 1.0), Exception);
    // A directed_share of 1.0 makes every extra link one-way; the ASSERT confirms the index really
    // saw one, since links with equal ends are skipped.
    const GraphIndex one_way = GraphIndex::Of(RandomGraph(rng, 6, 6, 1.0));
    ASSERT_TRUE(one_way.directed);
    try {
        TerminalsJoinedAt(one_way, {0, 5}, 1, {0, 10}, 1.0);
        FAIL() << "a network with one-way links was taken";
    } catch (const Exception& e) {
        // The message must name the one-way links as the reason.
        EXPECT_NE(std::string(e.what()).find("one way"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace velmira
