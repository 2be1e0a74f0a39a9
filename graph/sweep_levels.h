// The downward pass of a frontier sweep, shared by the stored diagram's
// builder and the forward sweep: the states of each level, one level per
// variable, equal canonical states merged in the level's table, a state
// passed on over the variables it does not depend on. A caller expands the
// levels in order and is told, per state, where each of its two children went.
#pragma once

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "core/exception.h"
#include "graph/frontier_budget.h"
#include "graph/frontier_states.h"
#include "graph/frontier_sweep.h"
#include "graph/state_table.h"

namespace velmira {

// A child of a state: a state by its name in its level, or the system decided.
constexpr int32_t kChildFailed = -1;
constexpr int32_t kChildWorks = -2;

struct Placed {
    int32_t name;   // in the table of level, or kChildFailed / kChildWorks
    int32_t level;  // the variable the child is decided at next (a decided child: where it was decided)
};

// A copy of the tables open from a level on, each by its distance from that
// level: what the states to come depend on, besides the sweep's steps.
struct WindowTable {
    int32_t offset;
    std::unique_ptr<StateTable> table;
};
using LevelWindow = std::vector<WindowTable>;

template <typename State>
class SweepLevels {
public:
    // How many variables a state is passed on over at most: the builder keeps
    // a skip in a byte. Past it the state is kept, both of its children one.
    static constexpr int32_t kMaxSkip = 255;

    // With threads above 1, the children of a large level are made on that
    // many threads, a range of the table's places each, and go into their
    // tables on this one in the order one thread makes them: the names are
    // those of one thread.
    SweepLevels(const FrontierSweep& sweep, BudgetMeter& meter, const std::string& between, int32_t threads = 1)
        : sweep_(sweep), meter_(meter), between_(between), variables_(static_cast<int32_t>(sweep.rates.size())),
          words_(StateTable::Words(State::Bytes(sweep.width))), threads_(threads), batch_(kBatch * words_),
          pool_(meter), tables_(static_cast<size_t>(variables_))
    {
    }

    int32_t Variables() const { return variables_; }
    BudgetMeter& Meter() { return meter_; }

    // The state before any variable, in its level's table when open.
    Placed Root()
    {
        State state;
        state.Load(nullptr, 0);
        Placed root = Place(state, Advance(state, 0, Begin(0), true), 0);
        if (root.name == kOpen) {
            Queue(state, root.level, 0, false);
            root.name = Insert(pending_[0]);
            pending_.clear();
        }
        return root;
    }

    // The states of level d so far (all of them once the levels above are expanded).
    int32_t Size(int32_t d) const
    {
        const std::unique_ptr<StateTable>& table = tables_[static_cast<size_t>(d)];
        return table == nullptr ? 0 : table->Size();
    }
    // The states the table of level ahead holds so far, 0 past the last variable.
    int32_t SizeAhead(int32_t level) const { return level < variables_ ? Size(level) : 0; }

    // Calls child(parent, works, placed) for both children of every state of
    // level d, whose parents must all be expanded, then frees the level's
    // table. A child's name is final when child is called; children are
    // told in batches, not in the order of their parents.
    template <typename Child>
    void Expand(int32_t d, Child child)
    {
        std::unique_ptr<StateTable>& table = tables_[static_cast<size_t>(d)];
        if (table == nullptr) return;
        if (threads_ > 1 && table->Size() >= kThreadedStates) {
            ExpandOnThreads(d, *table, child);
            table.reset();
            return;
        }
        State state;
        table->ForEach([&](int32_t name, const uint8_t* stored) {
            for (bool works : {false, true}) {
                state.Load(stored, sweep_.widths[static_cast<size_t>(d)]);
                const Placed placed = Place(state, Advance(state, Begin(d), Begin(d + 1), works), d + 1);
                if (placed.name == kOpen)
                    Queue(state, placed.level, name, works);
                else
                    child(name, works, placed);
            }
            if (pending_.size() + 2 > kBatch) Flush(child);
        });
        Flush(child);
        table.reset();
    }

    // Copies of the tables open before level d is expanded, from d on, their
    // memory from pool.
    LevelWindow Capture(int32_t d, WordPool& pool) const
    {
        LevelWindow window;
        for (int32_t level = d; level < WindowEnd(d); ++level)
            if (const StateTable* table = tables_[static_cast<size_t>(level)].get())
                window.push_back({level - d, std::make_unique<StateTable>(*table, pool)});
        return window;
    }

    // Whether the tables open from d on are those of window, alike.
    bool Holds(const LevelWindow& window, int32_t d) const
    {
        size_t k = 0;
        for (int32_t level = d; level < WindowEnd(d); ++level) {
            const StateTable* table = tables_[static_cast<size_t>(level)].get();
            if (table == nullptr) continue;
            if (k == window.size() || window[k].offset != level - d || !window[k].table->SameAs(*table)) return false;
            ++k;
        }
        return k == window.size();
    }

    // The tables of levels from d on go (their states are accounted for
    // elsewhere), or come as copies of window's.
    void Drop(int32_t d)
    {
        for (int32_t level = d; level < WindowEnd(d); ++level) tables_[static_cast<size_t>(level)].reset();
    }
    void Install(const LevelWindow& window, int32_t d)
    {
        Drop(d);
        for (const WindowTable& w : window)
            tables_[static_cast<size_t>(d + w.offset)] = std::make_unique<StateTable>(*w.table, pool_);
    }

private:
    // Before level d is expanded, every open table lies within a skip of it.
    int32_t WindowEnd(int32_t d) const { return std::min(variables_, d + kMaxSkip + 2); }

    // A level of fewer states is expanded on one thread: starting the others costs more.
    static constexpr int32_t kThreadedStates = 4096;
    // The places of the table one thread takes at a time, at most: fewer
    // rounds wait for the slowest thread less often.
    static constexpr size_t kThreadPlaces = size_t{1} << 16;

    // A child made on a thread: decided, or open with its state in the
    // thread's words at word, to go into the table of level.
    struct Made {
        int32_t parent;
        int32_t name;  // kOpen or decided
        int32_t level;
        uint32_t hash;
        size_t word;
        bool works;
    };
    struct Making {
        std::vector<Made> made;
        std::vector<uint64_t> words;
        std::exception_ptr fault;
    };

    // The children of the states in places [from, to), in the order they are met.
    void Make(int32_t d, const StateTable& table, size_t from, size_t to, Making& out) const
    {
        out.made.clear();
        out.words.clear();
        State state;
        table.ForEachIn(from, to, [&](int32_t name, const uint8_t* stored) {
            for (bool works : {false, true}) {
                state.Load(stored, sweep_.widths[static_cast<size_t>(d)]);
                const Placed placed = Place(state, Advance(state, Begin(d), Begin(d + 1), works), d + 1);
                Made m{name, placed.name, placed.level, 0, out.words.size(), works};
                if (placed.name == kOpen) {
                    const size_t stride = StateTable::Words(State::Bytes(sweep_.widths[size_t(placed.level)]));
                    out.words.resize(m.word + std::max(stride, words_));
                    uint64_t* words = &out.words[m.word];
                    words[stride - 1] = 0;
                    state.Store(words);
                    m.hash = StateTable::Hash(words, stride);
                }
                out.made.push_back(m);
            }
        });
    }

    template <typename Child>
    void ExpandOnThreads(int32_t d, const StateTable& table, Child& child)
    {
        std::vector<Making>& making = making_;  // kept from level to level: no fresh pages each time
        making.resize(static_cast<size_t>(threads_));
        const size_t places = table.Places();
        const size_t threads = static_cast<size_t>(threads_);
        const size_t span = std::min(kThreadPlaces, (places + threads - 1) / threads);
        for (size_t base = 0; base < places; base += span * threads) {
#pragma omp parallel for num_threads(threads_) schedule(static, 1)
            for (int32_t t = 0; t < threads_; ++t) {
                const size_t from = std::min(places, base + span * static_cast<size_t>(t));
                Making& m = making[static_cast<size_t>(t)];
                m.fault = nullptr;
                try {
                    Make(d, table, from, std::min(places, from + span), m);
                } catch (...) {
                    m.fault = std::current_exception();
                }
            }
            for (Making& m : making) {
                if (m.fault) std::rethrow_exception(m.fault);
                Take(m, child);
            }
        }
    }

    // The children one thread made, into their tables in its order; the
    // places of a few ahead fetched while one goes in.
    template <typename Child>
    void Take(const Making& m, Child& child)
    {
        constexpr size_t kAhead = 16;
        const auto table_of = [&](const Made& made) -> StateTable& {
            std::unique_ptr<StateTable>& table = tables_[static_cast<size_t>(made.level)];
            if (table == nullptr)
                table = std::make_unique<StateTable>(State::Bytes(sweep_.widths[size_t(made.level)]), pool_);
            return *table;
        };
        for (size_t k = 0; k < m.made.size(); ++k) {
            if (k + kAhead < m.made.size() && m.made[k + kAhead].name == kOpen)
                table_of(m.made[k + kAhead]).Prefetch(m.made[k + kAhead].hash);
            const Made& made = m.made[k];
            if (made.name != kOpen) {
                child(made.parent, made.works, Placed{made.name, made.level});
                continue;
            }
            const int32_t name = table_of(made).Insert(&m.words[made.word], made.hash);
            child(made.parent, made.works, Placed{name, made.level});
        }
    }

    // Children go into their levels' tables a batch at a time, their places
    // fetched from memory together rather than one after the other: on a
    // large level a place is a cache miss.
    static constexpr size_t kBatch = 32;
    static constexpr int32_t kOpen = -3;  // a placed state still to be inserted
    struct Pending {
        int32_t level;
        uint32_t hash;
        int32_t parent;
        bool works;
    };

    // Where variable d's step is; past the last variable, the end of the sweep.
    size_t Begin(int32_t d) const
    {
        if (d >= variables_) return sweep_.steps.size();
        return static_cast<size_t>(sweep_.decision_steps[static_cast<size_t>(d)]);
    }

    // The decision at step from, then the steps up to to, which decide nothing.
    StepOutcome Advance(State& state, size_t from, size_t to, bool works) const
    {
        if (from == to) return StepOutcome::Open;
        StepOutcome outcome = state.Apply(sweep_.steps[from], works);
        for (size_t s = from + 1; s < to && outcome == StepOutcome::Open; ++s)
            outcome = state.Apply(sweep_.steps[s], true);
        return outcome;
    }

    // The state as it comes to variable level: kept in the first level whose
    // variable can change it (kOpen, settled, to be inserted there), or
    // decided on the way there.
    Placed Place(State& state, StepOutcome outcome, int32_t level) const
    {
        const int32_t first = level;
        while (outcome == StepOutcome::Open) {
            // Once every node has left, the start's block has left with it.
            if (level == variables_)
                throw Exception("The diagram " + between_ +
                                " ended its sweep undecided; this is a fault of the program");
            outcome = state.Settle(sweep_, level);
            if (outcome != StepOutcome::Open) break;
            if (level - first == kMaxSkip || state.Matters(sweep_.steps[Begin(level)])) return {kOpen, level};
            outcome = Advance(state, Begin(level), Begin(level + 1), true);
            ++level;
        }
        return {outcome == StepOutcome::Works ? kChildWorks : kChildFailed, level};
    }

    void Queue(State& state, int32_t level, int32_t parent, bool works)
    {
        std::unique_ptr<StateTable>& table = tables_[static_cast<size_t>(level)];
        if (table == nullptr)
            table = std::make_unique<StateTable>(State::Bytes(sweep_.widths[static_cast<size_t>(level)]), pool_);
        uint64_t* words = &batch_[pending_.size() * words_];
        words[table->Stride() - 1] = 0;  // a state of no bytes is one word of 0
        state.Store(words);
        const uint32_t hash = table->Hash(words);
        table->Prefetch(hash);
        pending_.push_back({level, hash, parent, works});
    }

    int32_t Insert(const Pending& p)
    {
        const size_t k = static_cast<size_t>(&p - pending_.data());
        return tables_[static_cast<size_t>(p.level)]->Insert(&batch_[k * words_], p.hash);
    }

    template <typename Child>
    void Flush(Child& child)
    {
        for (const Pending& p : pending_) child(p.parent, p.works, Placed{Insert(p), p.level});
        pending_.clear();
    }

    const FrontierSweep& sweep_;
    BudgetMeter& meter_;
    const std::string& between_;
    const int32_t variables_;
    const size_t words_;           // of the longest state
    const int32_t threads_;
    std::vector<uint64_t> batch_;  // the pending children's states, words_ apart
    std::vector<Pending> pending_;
    WordPool pool_;  // before the tables, which give their memory back to it
    std::vector<std::unique_ptr<StateTable>> tables_;  // per level, from its first state until it is expanded
    std::vector<Making> making_;                       // per thread, its children of a level
};

}  // namespace velmira
