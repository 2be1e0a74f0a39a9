// The lifetimes of a trial from the elements' 32-bit words (DrawWords) where
// the elements' rates are few: whether a lifetime lies above a time is a
// comparison of its word with one word per rate, so that a search takes the
// logarithm of only the elements it needs. Every answer is the one the whole
// lifetimes give, bit for bit. Allocates only in the constructor.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "graph/lifetimes.h"

namespace velmira {

class LifetimeWords {
public:
    // rates: per element, kept by reference (it must outlive this). Few()
    // tells whether there are few enough of them.
    explicit LifetimeWords(const std::vector<double>& rates);

    bool Few() const { return !rate_class_.empty(); }

    // Takes time as the level that Above compares with. Only where Few().
    void SetLevel(double time);
    // Whether element e's lifetime lies above the level.
    bool Above(const uint32_t* words, int32_t e) const { return words[e] < first_not_above_[rate_class_[size_t(e)]]; }

    // The least lifetime of link element link and of its ends a and b: the
    // worth a union-find pass gives the link.
    double Worth(const uint32_t* words, int32_t link, int32_t a, int32_t b) const
    {
        // For one rate the lifetime falls as the word grows: where both ends
        // have the same rate, their shorter lifetime is that of the larger word.
        const double* rates = rates_.data();
        const double own = LifetimeOf(words[link], rates[link]);
        if (rate_class_[size_t(a)] == rate_class_[size_t(b)])
            return std::min(own, LifetimeOf(std::max(words[a], words[b]), rates[a]));
        return std::min({own, LifetimeOf(words[a], rates[a]), LifetimeOf(words[b], rates[b])});
    }

private:
    const std::vector<double>& rates_;
    std::vector<double> class_rates_;        // the elements' rates, when few
    std::vector<uint8_t> rate_class_;        // per element, its rate's place there; empty when many
    std::vector<uint64_t> first_not_above_;  // per rate, the first word whose lifetime is not above the level
};

}  // namespace velmira
