/*
 * Draws a fixed network of kNodeCount nodes as a widget. LayoutNetwork gives each node a place in
 * the unit square, DrawingArea keeps the widget minus its margins and the legend strip, and NodeAt
 * turns a node into pixels for both drawing and hit testing. SetNetwork replaces the network, its
 * two ends and the layout; SetElements replaces the run's elements and rebuilds the colour scale
 * from their finite values. Render paints the layers in order and serves both paintEvent and
 * Export, so the screen and the file match. A mouse press goes through ElementAt to Select and
 * then the ElementClicked signal.
 */
#include "chart/network_picture.h"

#include <algorithm>
#include <cmath>

#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "chart/chart_export.h"
#include "chart/chart_size.h"
#include "chart/fonts.h"
#include "chart/measure_colour.h"
#include "core/exception.h"
#include "text/number_text.h"

namespace velmira {

namespace {

// Used both as the drawn radius of every node and as the click distance that picks a node element
// in ElementAt.
constexpr double kNodeRadius = 13.0;
// Pixels kept free at the right for the legend; DrawingArea takes them off the layout area, and
// DrawLegend and the title are placed against them.
constexpr double kLegendWidth = 70.0;
constexpr double kMargin = 24.0;
const QColor kPaper(255, 255, 255);
const QColor kFaint(205, 205, 205);
const QColor kOutline(0, 0, 0);
const QColor kSelection(0, 120, 255);
const QColor kEnds(0, 90, 200);

// Projects p onto the line through a and b and clamps t to [0, 1], so points past an end measure
// to that end; a zero-length segment gives t = 0, the distance to a. Example: a=(0,0), b=(10,0),
// p=(15,3) gives t=1.5, clamped to 1, so nearest is (10,0) and the result is hypot(5,3) ≈ 5.83.
double DistanceToSegment(QPointF p, QPointF a, QPointF b)
{
    const QPointF ab = b - a;
    const double length = QPointF::dotProduct(ab, ab);
    const double t = length > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / length, 0.0, 1.0) : 0.0;
    const QPointF nearest = a + t * ab;
    return std::hypot(p.x() - nearest.x(), p.y() - nearest.y());
}

}  // namespace

std::vector<PictureElement> PictureElementsOf(const ImportanceFindings& findings,
                                              const std::function<double(size_t)>& value)
{
    // An element is marked only when the first entry of a first-order cut set names its index;
    // that index must lie within findings.elements.
    std::vector<bool> single(findings.elements.size(), false);
    if (!findings.cut_sets.by_order.empty())
        for (const CutSet& set : findings.cut_sets.by_order[0]) single[static_cast<size_t>(set.elements[0])] = true;
    std::vector<PictureElement> elements;
    for (size_t i = 0; i < findings.elements.size(); ++i) {
        const Element& e = findings.elements[i];
        // value is called once per element, in element order, and its result is stored as given,
        // NaN included.
        elements.push_back({e.kind, e.node_a, e.node_b, value(i), single[i]});
    }
    return elements;
}

NetworkPicture::NetworkPicture(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("NetworkPicture"));
    setMinimumSize(240, 200);
    // Lays out the default network so that layout_ holds valid places before the first paint, even
    // if SetNetwork is never called.
    layout_ = LayoutNetwork(network_);
}

void NetworkPicture::SetNetwork(const NetworkDescription& network, int32_t start, int32_t end)
{
    network_ = network;
    start_ = start;
    end_ = end;
    // Only the layout is rebuilt here; elements_ and the colour scale stay as they were, so a new
    // run also needs SetElements.
    layout_ = LayoutNetwork(network);
    update();
}

void NetworkPicture::SetElements(const std::vector<PictureElement>& elements, const QString& measure)
{
    elements_ = elements;
    measure_ = measure;
    // Starting from +inf and -inf lets the first finite value set both ends; NaN and infinite
    // values are skipped.
    low_ = std::numeric_limits<double>::infinity();
    high_ = -low_;
    for (const PictureElement& e : elements_)
        if (std::isfinite(e.value)) {
            low_ = std::min(low_, e.value);
            high_ = std::max(high_, e.value);
        }
    // With no finite value, low_ stays +inf and high_ -inf, so the test fails and both become 0.
    // Example: all values NaN gives a scale of 0 to 0.
    if (!(low_ <= high_)) low_ = high_ = 0.0;
    // An index still in range is kept, even though it may now point at a different element of the
    // new list.
    if (selected_ >= static_cast<int>(elements_.size())) selected_ = -1;
    update();
}

void NetworkPicture::Select(int index)
{
    // Any index outside the list, -1 included, clears the selection.
    selected_ = index >= 0 && index < static_cast<int>(elements_.size()) ? index : -1;
    update();
}

QRectF NetworkPicture::DrawingArea(const QRectF& rect) const
{
    // Example: a 480×400 rect gives an area from (24,24), 362 wide (480−24−24−70) and 352 high.
    return rect.adjusted(kMargin, kMargin, -kMargin - kLegendWidth, -kMargin);
}

QPointF NetworkPicture::NodeAt(int32_t node, const QRectF& area) const
{
    // The layout's 0..1 coordinates scale linearly into area; node indexes layout_, so it must be
    // below kNodeCount.
    return QPointF(area.left() + layout_[node].x * area.width(), area.top() + layout_[node].y * area.height());
}

QColor NetworkPicture::ColourOf(double value) const
{
    return MeasureColour(value, low_, high_);
}

QPointF NetworkPicture::CentreOf(int index, QSizeF size) const
{
    // Uses the given size rather than the widget's, so the centre can be asked for without a shown
    // widget.
    const QRectF area = DrawingArea(QRectF(QPointF(), size));
    const PictureElement& e = elements_.at(static_cast<size_t>(index));
    if (e.kind == ElementKind::Node) return NodeAt(e.node_a, area);
    return (NodeAt(e.node_a, area) + NodeAt(e.node_b, area)) / 2;
}

int NetworkPicture::ElementAt(QPointF point) const
{
    // Two passes: any node element within kNodeRadius wins even when a link's line is nearer.
    // Nodes that are not elements can't be picked.
    const QRectF area = DrawingArea(QRectF(rect()));
    for (int i = 0; i < static_cast<int>(elements_.size()); ++i)
        if (elements_[i].kind == ElementKind::Node &&
            std::hypot(point.x() - NodeAt(elements_[i].node_a, area).x(),
                       point.y() - NodeAt(elements_[i].node_a, area).y()) <= kNodeRadius)
            return i;
    int nearest = -1;
    double best = 6.0;  // pixels from a link's line that still pick it
    for (int i = 0; i < static_cast<int>(elements_.size()); ++i) {
        if (elements_[i].kind != ElementKind::Link) continue;
        const double d =
            DistanceToSegment(point, NodeAt(elements_[i].node_a, area), NodeAt(elements_[i].node_b, area));
        // Strict less-than, so a link exactly 6 pixels away is missed, and of equally near links
        // the first found stays.
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    return nearest;
}

void NetworkPicture::Render(QPainter& painter, const QRectF& rect, bool with_selection, const QString& title) const
{
    const int selected = with_selection ? selected_ : -1;
    // save and restore hand the caller's painter back unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect, kPaper);
    const QRectF area = DrawingArea(rect);

    // Links of the matrix that are no element of the run, faint, under everything.
    painter.setPen(QPen(kFaint, 1.5));
    // b < a visits each unordered pair once; a pair is drawn if either direction of the matrix
    // holds 1. Element links are drawn over these.
    for (int32_t a = 0; a < kNodeCount; ++a)
        for (int32_t b = 0; b < a; ++b)
            if (network_.connectivity[a][b] == 1 || network_.connectivity[b][a] == 1)
                painter.drawLine(NodeAt(a, area), NodeAt(b, area));

    // Three strokes, widest first: 11 px selection, 7 px black for a single point of failure, 4 px
    // measure colour, so each shows as a rim around the next.
    auto link_pens = [&](const PictureElement& e, int i) {
        const QPointF from = NodeAt(e.node_a, area), to = NodeAt(e.node_b, area);
        if (i == selected) {
            painter.setPen(QPen(kSelection, 11, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(from, to);
        }
        if (e.single_point_of_failure) {
            painter.setPen(QPen(kOutline, 7, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(from, to);
        }
        painter.setPen(QPen(ColourOf(e.value), 4, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(from, to);
    };
    for (int i = 0; i < static_cast<int>(elements_.size()); ++i)
        if (elements_[i].kind == ElementKind::Link) link_pens(elements_[i], i);

    // Element nodes are drawn later in colour; only the other nodes get the faint ring and number
    // here.
    bool element_node[kNodeCount] = {};
    for (int i = 0; i < static_cast<int>(elements_.size()); ++i)
        if (elements_[i].kind == ElementKind::Node) element_node[elements_[i].node_a] = true;
    painter.setFont(SansFont(11));
    for (int32_t n = 0; n < kNodeCount; ++n) {
        if (element_node[n]) continue;
        const QPointF at = NodeAt(n, area);
        painter.setPen(QPen(kFaint, 1.5));
        painter.setBrush(kPaper);
        painter.drawEllipse(at, kNodeRadius, kNodeRadius);
        painter.drawText(QRectF(at - QPointF(kNodeRadius, kNodeRadius), QSizeF(2, 2) * kNodeRadius), Qt::AlignCenter,
                         QString::number(n));
    }
    for (int i = 0; i < static_cast<int>(elements_.size()); ++i) {
        const PictureElement& e = elements_[i];
        if (e.kind != ElementKind::Node) continue;
        const QPointF at = NodeAt(e.node_a, area);
        if (i == selected) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(kSelection);
            painter.drawEllipse(at, kNodeRadius + 6, kNodeRadius + 6);
        }
        // The 4 px outline marks a single point of failure, matching the sample ring in the
        // legend.
        painter.setPen(QPen(kOutline, e.single_point_of_failure ? 4.0 : 1.0));
        painter.setBrush(ColourOf(e.value));
        painter.drawEllipse(at, kNodeRadius, kNodeRadius);
        const QColor fill = ColourOf(e.value);
        // White text on fills darker than lightness 0.45 and black on the rest, so the number
        // stays readable.
        painter.setPen(fill.lightnessF() < 0.45 ? Qt::white : Qt::black);
        painter.drawText(QRectF(at - QPointF(kNodeRadius, kNodeRadius), QSizeF(2, 2) * kNodeRadius), Qt::AlignCenter,
                         QString::number(e.node_a));
    }
    // The two ends of the connection, ringed and named.
    for (const auto& [node, name] : {std::pair{start_, QStringLiteral("начало")}, std::pair{end_, QStringLiteral("конец")}}) {
        const QPointF at = NodeAt(node, area);
        painter.setPen(QPen(kEnds, 2, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(at, kNodeRadius + 4, kNodeRadius + 4);
        painter.setPen(kEnds);
        painter.drawText(QRectF(at.x() - 40, at.y() + kNodeRadius + 4, 80, 16), Qt::AlignHCenter | Qt::AlignTop, name);
    }
    DrawLegend(painter, rect);
    if (!title.isEmpty()) {
        painter.setPen(Qt::black);
        painter.setFont(SansFont(12));
        painter.drawText(rect.adjusted(8, 4, -kLegendWidth, 0), Qt::AlignLeft | Qt::AlignTop, title);
    }
    painter.restore();
}

// A bar from the scale's most (top) to its least (bottom), with both values,
// the measure's name above it and what the outline means below.
void NetworkPicture::DrawLegend(QPainter& painter, const QRectF& rect) const
{
    // The bar's height leaves 70 px under it for the sample ring and its caption; at 400 px high
    // it is 400 − 48 − 70 = 282.
    const QRectF bar(rect.right() - kLegendWidth + 8, rect.top() + kMargin + 18, 14, rect.height() - 2 * kMargin - 70);
    QLinearGradient scale(bar.topLeft(), bar.bottomLeft());
    // High at the top, matching the high_ value printed at the bar's top.
    scale.setColorAt(0.0, kMeasureHigh);
    scale.setColorAt(1.0, kMeasureLow);
    painter.setPen(QPen(kOutline, 1));
    painter.setBrush(scale);
    painter.drawRect(bar);
    painter.setFont(SansFont(10));
    painter.setPen(Qt::black);
    painter.drawText(QRectF(bar.left() - 6, rect.top() + 4, kLegendWidth, 16), Qt::AlignLeft | Qt::AlignTop, measure_);
    const QRectF labels(bar.right() + 3, bar.top(), kLegendWidth - 25, bar.height());
    painter.drawText(labels, Qt::AlignLeft | Qt::AlignTop, FloatToStr(high_, 3));
    painter.drawText(labels, Qt::AlignLeft | Qt::AlignBottom, FloatToStr(low_, 3));
    const QPointF ring(bar.center().x(), bar.bottom() + 22);
    painter.setPen(QPen(kOutline, 4));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(ring, 6, 6);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(bar.left() - 6, ring.y() + 8, kLegendWidth, 30), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                     QStringLiteral("единств. точка отказа"));
}

void NetworkPicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Render(painter, QRectF(rect()));
}

void NetworkPicture::mousePressEvent(QMouseEvent* event)
{
    // A click away from every element gives -1, which clears the selection, and the signal is
    // still emitted with -1.
    const int index = ElementAt(event->position());
    Select(index);
    emit ElementClicked(index);
}

void NetworkPicture::Export(const QString& path, QSize size, const QString& title) const
{
    // Draws at the requested size rather than the widget's, with the selection left out.
    ExportDrawing(path, size, kPngScale,
                  [&](QPainter& painter) { Render(painter, QRectF(QPointF(0, 0), QSizeF(size)), false, title); });
}

}  // namespace velmira
