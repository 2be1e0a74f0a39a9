#include "graph/lifetime_words.h"

#include <algorithm>
#include <cmath>

#include "graph/lifetimes.h"

namespace velmira {

namespace {

// The first word whose lifetime at rate is not above time (2^32 when none).
// The lifetime falls with the word for one rate, so a bisection finds it; the
// word whose uniform is exp(-rate * time) lies next to it, so a bracket of a
// few words around that, when its ends check out, spares most of the steps.
uint64_t FirstWordNotAbove(double rate, double time)
{
    constexpr uint64_t kWords = uint64_t{1} << 32;
    const auto above = [rate, time](uint64_t word) {
        return word < kWords && LifetimeOf(static_cast<uint32_t>(word), rate) > time;
    };
    uint64_t low = 0, high = kWords;  // the word sought lies in [low, high]
    const double guess = std::exp(-rate * time) * 4294967296.0 - 0.5;
    if (guess > 4.0 && guess < 4294967290.0) {  // false for NaN too
        const uint64_t near = static_cast<uint64_t>(guess);
        if (above(near - 2)) low = near - 1;
        if (!above(near + 2)) high = near + 2;
    }
    while (low < high) {
        const uint64_t middle = low + (high - low) / 2;
        if (above(middle))
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

}  // namespace

LifetimeWords::LifetimeWords(const std::vector<double>& rates) : rates_(rates)
{
    // A byte per element names its rate; more rates than this cost more in
    // levels than the logarithms they spare.
    constexpr size_t kMostRates = 64;
    std::vector<double> classes;
    std::vector<uint8_t> rate_class(rates.size());
    for (size_t e = 0; e < rates.size() && classes.size() <= kMostRates; ++e) {
        const size_t c = static_cast<size_t>(std::find(classes.begin(), classes.end(), rates[e]) - classes.begin());
        if (c == classes.size()) classes.push_back(rates[e]);
        rate_class[e] = static_cast<uint8_t>(c);
    }
    if (classes.size() > kMostRates) return;
    class_rates_ = classes;
    rate_class_ = std::move(rate_class);
    first_not_above_.resize(classes.size());
}

void LifetimeWords::SetLevel(double time)
{
    for (size_t c = 0; c < class_rates_.size(); ++c) first_not_above_[c] = FirstWordNotAbove(class_rates_[c], time);
}

}  // namespace velmira
