#include "ui/sort_order_arrows.h"

#include <QApplication>
#include <QHeaderView>
#include <QProxyStyle>
#include <QStyleOptionHeader>

namespace velmira {

namespace {

// The application's style, but for the header's arrow: the plain arrow of the
// style pointing down or up. QHeaderView marks a descending column SortUp
// and an ascending one SortDown.
class SortOrderArrowStyle : public QProxyStyle {
public:
    explicit SortOrderArrowStyle(QObject* owner) : QProxyStyle(QApplication::style()->name()) { setParent(owner); }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option);
        if (element != PE_IndicatorHeaderArrow || !header || header->sortIndicator == QStyleOptionHeader::None) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        const bool descending = header->sortIndicator == QStyleOptionHeader::SortUp;
        QStyleOption arrow = *option;
        QProxyStyle::drawPrimitive(descending ? PE_IndicatorArrowDown : PE_IndicatorArrowUp, &arrow, painter, widget);
    }
};

}  // namespace

void ShowSortOrderArrows(QHeaderView* header) { header->setStyle(new SortOrderArrowStyle(header)); }

}  // namespace velmira
