/*
 * Builds the plain-text listing of minimal cut sets: a heading per order with its count, then one
 * indented line per set with element names joined by " + " and its probability. A closing line
 * says when no set up to max_order exists or when the list was cut short.
 */
#include "ui/cut_sets_text.h"

#include <QStringList>

#include "text/number_text.h"

namespace velmira {

QString CutSetsText(const CutSets& cuts, const std::function<QString(int32_t element)>& name)
{
    QString text;
    for (size_t k = 0; k < cuts.by_order.size(); ++k) {
        const auto& sets = cuts.by_order[k];
        // Orders below whole_orders get a heading even with no sets (count 0); later orders appear
        // only if non-empty. k is zero-based, so the heading shows k + 1.
        if (static_cast<int32_t>(k) >= cuts.whole_orders && sets.empty()) continue;
        text += QStringLiteral("Порядок %1: %2%3\n")
                    .arg(k + 1)
                    .arg(sets.size())
                    .arg(k == 0 && !sets.empty() ? QStringLiteral(" (единственные точки отказа)") : QString());
        for (const CutSet& set : sets) {
            QStringList names;
            for (int32_t e : set.elements) names << name(e);
            text += QStringLiteral("  ") + names.join(QStringLiteral(" + ")) + QStringLiteral("   P = ") +
                    FloatToStr(set.probability, 4) + QLatin1Char('\n');
        }
    }
    if (cuts.listed == 0 && cuts.complete) text += QStringLiteral("Сечений порядка ≤ %1 нет\n").arg(cuts.max_order);
    if (!cuts.complete)
        text += QStringLiteral("Показано %1 сечений порядка ≤ %2; есть и другие\n").arg(cuts.listed).arg(cuts.whole_orders);
    return text;
}

}  // namespace velmira
