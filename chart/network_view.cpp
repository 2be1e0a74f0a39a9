/*
 * Shows a general network of any size in a widget that can be panned and zoomed. PlaceNodes gives
 * each node a place in network coordinates, and SetNetwork keeps those places and their bounding
 * box. Fit turns the box into scale_ and offset_, which OnScreen applies to every point drawn or
 * picked. Setters call Changed to mark the kept pixmap stale, and paintEvent rebuilds it through
 * Render and Draw only when stale or resized. A drag moves only the kept pixmap until release
 * shifts offset_. Draw is shared by Export, and network_ is held by pointer, so the network must
 * stay alive while set.
 */
#include "chart/network_view.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "chart/chart_export.h"
#include "chart/chart_size.h"
#include "chart/fonts.h"
#include "chart/measure_colour.h"
#include "files/igraph_layout.h"
#include "text/number_text.h"

namespace velmira {

namespace {

// Also widens the area counted as in view, so nodes just past the edge are still drawn.
constexpr double kMargin = 24.0;        // pixels around the fitted network
constexpr double kPickRadius = 8.0;     // how near a click must come to a node
constexpr int32_t kMostLabels = 150;    // labels are drawn while no more nodes are in view
constexpr double kPi = 3.14159265358979323846;
// Coloured links are grouped into this many bands plus one for missing values, each band drawn
// with one call.
constexpr int kColourBands = 16;        // links of a coloured picture are drawn in this many colours
const QColor kHighlight(0, 120, 255);
const QColor kStart(0, 150, 60);
const QColor kEnd(200, 40, 40);
const QColor kTerminal(120, 60, 170);

// A share of trials from red (0) through yellow to green (1).
QColor JoinedColour(double share)
{
    // Hue runs from 0 to 1/3, red to green; shares outside 0..1 are clamped. Example: 0.5 gives
    // hue 1/6, yellow.
    return QColor::fromHsvF(std::clamp(share, 0.0, 1.0) / 3.0, 0.85, 0.85);
}

// Given places are used only when every node has both x and y; an empty network counts as having
// none.
bool HasPlaces(const GeneralNetwork& network)
{
    if (network.nodes.empty()) return false;
    for (const GeneralNode& node : network.nodes)
        if (!node.x || !node.y) return false;
    return true;
}

std::vector<ViewPoint> Circle(size_t count)
{
    std::vector<ViewPoint> places(count);
    for (size_t k = 0; k < count; ++k) {
        // Places are spaced evenly on the unit circle; the max with 1 only guards the division,
        // since a count of 0 makes no places.
        const double angle = 2.0 * kPi * static_cast<double>(k) / static_cast<double>(std::max<size_t>(count, 1));
        places[k] = {std::cos(angle), std::sin(angle)};
    }
    return places;
}

std::vector<ViewPoint> Spring(const GeneralNetwork& network)
{
    std::vector<std::pair<int64_t, int64_t>> edges;
    edges.reserve(network.links.size());
    for (const GeneralLink& link : network.links) edges.emplace_back(link.from, link.to);
    KamadaKawaiOptions options;
    const auto count = static_cast<int64_t>(network.nodes.size());
    // 50 iterations per node, capped at 20000. Example: 100 nodes give 5000 and 500 nodes give
    // 20000.
    options.iterations = std::min<int64_t>(50 * count, 20000);
    options.spring_constant = static_cast<double>(count);
    std::vector<ViewPoint> places;
    for (const LayoutPoint& p : KamadaKawaiLayout(count, edges, options)) places.push_back({p.x, p.y});
    return places;
}

QString NodeText(const GeneralNode& node) { return QString::fromStdString(node.label.empty() ? node.id : node.label); }

// Right of the node and above it, or left of it where the right edge would cut it.
void DrawLabel(QPainter& painter, QPointF at, double radius, const QString& text, double room)
{
    // Example: a node at x=300, radius 3.5, text 40 wide, room 320: the right side would end at
    // 345.5 > 320, so x = 300 − 5.5 − 40 = 254.5.
    const double width = painter.fontMetrics().horizontalAdvance(text);
    const double right = at.x() + radius + 2;
    const double x = right + width > room ? at.x() - radius - 2 - width : right;
    painter.drawText(QPointF(x, at.y() - radius - 2), text);
}

}  // namespace

std::vector<ViewPoint> PlaceNodes(const GeneralNetwork& network)
{
    if (HasPlaces(network)) {
        std::vector<ViewPoint> places;
        places.reserve(network.nodes.size());
        // Screen y grows downward, so geographic y is negated to draw larger y values higher.
        const double up = network.coordinates == Coordinates::Geographic ? -1.0 : 1.0;
        for (const GeneralNode& node : network.nodes) places.push_back({*node.x, up * *node.y});
        return places;
    }
    // Networks above kMaxLaidOutNodes, and those whose layout fails, fall back to the circle.
    if (network.nodes.size() <= size_t(kMaxLaidOutNodes)) {
        try {
            return Spring(network);
        } catch (const IgraphLayoutError&) {
            // The circle below still shows every node and link.
        }
    }
    return Circle(network.nodes.size());
}

NetworkView::NetworkView(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(200, 160);
    setMouseTracking(false);
}

void NetworkView::SetNetwork(const GeneralNetwork* network)
{
    network_ = network;
    places_ = network ? PlaceNodes(*network) : std::vector<ViewPoint>{};
    // An empty network keeps a 0..1 box, so Fit still has a span.
    low_x_ = low_y_ = 0.0;
    high_x_ = high_y_ = 1.0;
    if (!places_.empty()) {
        low_x_ = high_x_ = places_[0].x;
        low_y_ = high_y_ = places_[0].y;
        for (const ViewPoint& p : places_) {
            low_x_ = std::min(low_x_, p.x);
            high_x_ = std::max(high_x_, p.x);
            low_y_ = std::min(low_y_, p.y);
            high_y_ = std::max(high_y_, p.y);
        }
    }
    // Marks, measures and highlight are indices into the old network, so all are dropped.
    start_ = end_ = -1;
    terminals_.clear();
    joined_.clear();
    joined_caption_.clear();
    node_values_.clear();
    link_values_.clear();
    measure_.clear();
    highlight_ = -1;
    Fit();
}

void NetworkView::SetMeasure(std::vector<double> node_values, std::vector<double> link_values, const QString& measure)
{
    node_values_ = std::move(node_values);
    link_values_ = std::move(link_values);
    // The name is kept only with values, and Draw shows the legend only when the name is
    // non-empty.
    measure_ = node_values_.empty() && link_values_.empty() ? QString() : measure;
    low_ = std::numeric_limits<double>::infinity();
    high_ = -low_;
    // Node and link values share one low and high, so both are coloured on the same scale.
    for (const std::vector<double>* values : {&node_values_, &link_values_})
        for (double v : *values)
            if (std::isfinite(v)) {
                low_ = std::min(low_, v);
                high_ = std::max(high_, v);
            }
    if (!(low_ <= high_)) low_ = high_ = 0.0;
    Changed();
}

void NetworkView::Highlight(ElementKind kind, int32_t index)
{
    highlight_kind_ = kind;
    highlight_ = index;
    Changed();
}

void NetworkView::SetPair(int32_t start, int32_t end)
{
    start_ = start;
    end_ = end;
    Changed();
}

void NetworkView::SetTerminals(std::vector<int32_t> terminals)
{
    terminals_ = std::move(terminals);
    // Shares are matched to terminals by position, so new terminals drop the old shares.
    joined_.clear();
    joined_caption_.clear();
    Changed();
}

void NetworkView::SetJoined(std::vector<double> shares, const QString& caption)
{
    joined_ = std::move(shares);
    joined_caption_ = joined_.empty() ? QString() : caption;
    Changed();
}

std::vector<int32_t> NetworkView::MarkedTerminals() const
{
    // With no terminal list, the pair stands in, and joined_ shares are read in this order.
    return terminals_.empty() ? std::vector<int32_t>{start_, end_} : terminals_;
}

bool NetworkView::IsTerminal(int32_t node) const
{
    // IsTerminal nodes are skipped by the plain labels because DrawTerminals labels them.
    return node == start_ || node == end_ || std::find(terminals_.begin(), terminals_.end(), node) != terminals_.end();
}

void NetworkView::Fit()
{
    // Floors avoid division by zero for a single node or a tiny widget. Example: box 0..10 by 0..5
    // in a 448×248 widget gives room 400×200, so the scale is min(40, 40) = 40, and offset.x is
    // 224 − 40·5 = 24.
    const double span_x = std::max(high_x_ - low_x_, 1e-12), span_y = std::max(high_y_ - low_y_, 1e-12);
    const double room_x = std::max(width() - 2 * kMargin, 1.0), room_y = std::max(height() - 2 * kMargin, 1.0);
    // fit_scale_ is the base that ZoomAround measures its limits against.
    fit_scale_ = scale_ = std::min(room_x / span_x, room_y / span_y);
    offset_ = QPointF(width() / 2.0 - scale_ * (low_x_ + high_x_) / 2.0, height() / 2.0 - scale_ * (low_y_ + high_y_) / 2.0);
    Changed();
}

QPointF NetworkView::OnScreen(int32_t node) const
{
    // node must index places_; nothing here checks it.
    const ViewPoint& p = places_[static_cast<size_t>(node)];
    return offset_ + QPointF(scale_ * p.x, scale_ * p.y);
}

int32_t NetworkView::NodeAt(QPointF at) const
{
    int32_t best = -1;
    // Starts at the pick radius squared; with <=, a later node at equal distance replaces an
    // earlier one.
    double nearest = kPickRadius * kPickRadius;
    for (size_t k = 0; k < places_.size(); ++k) {
        const QPointF d = OnScreen(static_cast<int32_t>(k)) - at;
        const double squared = d.x() * d.x() + d.y() * d.y();
        if (squared <= nearest) {
            nearest = squared;
            best = static_cast<int32_t>(k);
        }
    }
    return best;
}

void NetworkView::Changed()
{
    stale_ = true;
    update();
}

void NetworkView::ZoomAround(QPointF at, double factor)
{
    // Zoom stays between 0.05 and 1e6 times the fitted scale.
    const double zoom = std::clamp(scale_ * factor / fit_scale_, 0.05, 1e6);
    const double next = fit_scale_ * zoom;
    // Keeps the point under at fixed. Example: at=(100,0), offset 0, scale 1 going to 2 gives
    // offset −100, and a point at x=100 lands again at −100 + 200 = 100.
    offset_ = at - (at - offset_) * (next / scale_);
    scale_ = next;
    Changed();
}

void NetworkView::Render()
{
    const qreal ratio = devicePixelRatioF();
    // The pixmap is in device pixels with its ratio set, so Draw works in logical pixels. The max
    // with 1 avoids a null pixmap at size zero.
    picture_ = QPixmap(QSize(std::max(width(), 1), std::max(height(), 1)) * ratio);
    picture_.setDevicePixelRatio(ratio);
    stale_ = false;
    QPainter painter(&picture_);
    Draw(painter);
}

void NetworkView::Export(const QString& path) const
{
    ExportDrawing(path, size(), kPngScale, [this](QPainter& painter) { Draw(painter); });
}

void NetworkView::Draw(QPainter& painter) const
{
    painter.fillRect(rect(), QColor(250, 250, 247));
    if (!network_) return;
    // Antialiasing is turned off at 20000 links or more.
    painter.setRenderHint(QPainter::Antialiasing, network_->links.size() < 20000);
    const QRectF shown = QRectF(rect()).adjusted(-kPickRadius, -kPickRadius, kPickRadius, kPickRadius);

    DrawLinks(painter, shown);

    std::vector<int32_t> in_view;
    for (size_t k = 0; k < places_.size(); ++k)
        if (shown.contains(OnScreen(static_cast<int32_t>(k)))) in_view.push_back(static_cast<int32_t>(k));
    // Dots shrink once more than 5000 nodes are in view.
    const double radius = in_view.size() > 5000 ? 1.5 : 3.5;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 70, 120));
    // Nodes are coloured only when there is one value per node.
    const bool coloured = node_values_.size() == places_.size();
    for (int32_t k : in_view) {
        if (coloured) painter.setBrush(MeasureColour(node_values_[size_t(k)], low_, high_));
        painter.drawEllipse(OnScreen(k), coloured ? radius + 1.5 : radius, coloured ? radius + 1.5 : radius);
    }

    // Labels are drawn only while at most kMostLabels nodes are in view.
    if (in_view.size() <= size_t(kMostLabels)) {
        painter.setPen(QColor(30, 30, 30));
        for (int32_t k : in_view)
            if (!IsTerminal(k)) DrawLabel(painter, OnScreen(k), radius, NodeText(network_->nodes[size_t(k)]), width());
    }
    DrawTerminals(painter, coloured);
    if (highlight_ >= 0 && highlight_kind_ == ElementKind::Node && size_t(highlight_) < places_.size()) {
        painter.setPen(QPen(kHighlight, 3.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(OnScreen(highlight_), 10.0, 10.0);
    }
    if (!measure_.isEmpty()) DrawLegend(painter);
    if (!joined_caption_.isEmpty()) DrawJoinedCaption(painter);
}

// The terminals above everything else, with their names whatever the zoom:
// those beyond the pair first, so that the pair's marks lie on top. Coloured
// by a measure, a terminal keeps its measure's colour inside its ring; with
// the joined shares, it is filled by its share.
void NetworkView::DrawTerminals(QPainter& painter, bool coloured) const
{
    const std::vector<int32_t> marked = MarkedTerminals();
    // Shares apply only when their count equals the marked terminals'.
    const bool joined = !joined_.empty() && joined_.size() == marked.size();
    std::vector<std::pair<int32_t, QColor>> marks;
    for (int32_t v : terminals_)
        if (v != start_ && v != end_) marks.emplace_back(v, kTerminal);
    marks.emplace_back(start_, kStart);
    marks.emplace_back(end_, kEnd);
    for (const auto& [node, colour] : marks) {
        // Skips an unset pair (-1) and any index outside the network.
        if (node < 0 || static_cast<size_t>(node) >= places_.size()) continue;
        // A terminal's share is found by its position in marked. Example: terminals {4,9,2} with
        // shares {0.2,0.9,0.5} give node 9 a share of 0.9.
        const auto at = std::find(marked.begin(), marked.end(), node);
        const bool share = joined && at != marked.end();
        const bool filled = coloured || share;
        // Filled marks get the full colour at 3 px; plain ones get a darker 2 px ring around the
        // mark's colour.
        painter.setPen(QPen(filled ? colour : colour.darker(140), filled ? 3.0 : 2.0));
        painter.setBrush(share      ? JoinedColour(joined_[size_t(at - marked.begin())])
                         : coloured ? MeasureColour(node_values_[size_t(node)], low_, high_)
                                    : colour);
        painter.drawEllipse(OnScreen(node), 7.0, 7.0);
        painter.setPen(colour.darker(160));
        QString text = NodeText(network_->nodes[size_t(node)]);
        if (share) text += QLatin1Char(' ') + FloatToStr(joined_[size_t(at - marked.begin())], 3);
        DrawLabel(painter, OnScreen(node), 7.0, text, width());
    }
}

// What the terminals' fill means, in the bottom left corner: the caption over
// the scale from 0 (red) to 1 (green).
void NetworkView::DrawJoinedCaption(QPainter& painter) const
{
    painter.setFont(SansFont(9));
    const QFontMetricsF metrics(painter.font());
    // At least 80 px wide, so the 60 px bar and its 0 and 1 fit.
    const double text = std::max(metrics.horizontalAdvance(joined_caption_), 80.0);
    const QRectF box(8, height() - 48, text + 8, 40);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 220));
    painter.drawRect(box);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(box.left() + 4, box.top() + 2, text, 16), Qt::AlignLeft | Qt::AlignTop, joined_caption_);
    const QRectF bar(box.left() + 16, box.top() + 24, 60, 10);
    QLinearGradient scale(bar.topLeft(), bar.topRight());
    for (const double share : {0.0, 0.5, 1.0}) scale.setColorAt(share, JoinedColour(share));
    painter.setBrush(scale);
    painter.drawRect(bar);
    painter.drawText(QRectF(box.left() + 4, bar.top() - 3, 10, 16), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("0"));
    painter.drawText(QRectF(bar.right() + 3, bar.top() - 3, 10, 16), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("1"));
}

// Links in view as one batch per colour band, so that a coloured picture of
// a large network costs a few draw calls, not one per link.
void NetworkView::DrawLinks(QPainter& painter, const QRectF& shown) const
{
    // Links are coloured only when there is one value per link.
    const bool coloured = link_values_.size() == network_->links.size();
    const int bands = coloured ? kColourBands + 1 : 1;  // the last band: no value
    std::vector<QVector<QLineF>> lines(static_cast<size_t>(bands));
    for (size_t l = 0; l < network_->links.size(); ++l) {
        const GeneralLink& link = network_->links[l];
        const QPointF a = OnScreen(link.from), b = OnScreen(link.to);
        // The box grows by 1 px so that level or upright links, whose box has no width or height,
        // can still meet shown.
        if (!shown.intersects(QRectF(a, b).normalized().adjusted(-1, -1, 1, 1))) continue;
        int band = 0;
        if (coloured) {
            const double v = link_values_[l];
            // Example: low 0, high 1, v 0.53 gives int(8.48) = band 8; v = high gives 16, clamped
            // to 15. Equal low and high put every finite value in band 15.
            band = !std::isfinite(v) ? kColourBands
                   : high_ > low_    ? std::min(kColourBands - 1, int((v - low_) / (high_ - low_) * kColourBands))
                                     : kColourBands - 1;
        }
        lines[size_t(band)].push_back(QLineF(a, b));
    }
    // A grey edge under the coloured links, so that the palest stand out from the paper.
    if (coloured) {
        // Every band, the no-value band included, gets the 4 px grey underlay.
        painter.setPen(QPen(QColor(150, 150, 150), 4.0));
        for (const QVector<QLineF>& band : lines) painter.drawLines(band);
    }
    for (int band = 0; band < bands; ++band) {
        if (!coloured) {
            painter.setPen(QPen(QColor(120, 130, 140), 1.0));
        } else if (band == kColourBands) {
            painter.setPen(QPen(QColor(190, 195, 200), 1.0));
        } else {
            // Each band is drawn in the colour of its middle value; band 8 uses low + (high −
            // low)·8.5/16.
            const double v = low_ + (high_ - low_) * (band + 0.5) / kColourBands;
            painter.setPen(QPen(MeasureColour(v, low_, high_), 2.5));
        }
        painter.drawLines(lines[size_t(band)]);
    }
    // The highlighted link goes over all bands; the nodes drawn afterward in Draw lie on top of
    // it.
    if (highlight_ >= 0 && highlight_kind_ == ElementKind::Link && size_t(highlight_) < network_->links.size()) {
        const GeneralLink& link = network_->links[size_t(highlight_)];
        painter.setPen(QPen(kHighlight, 5.0, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(OnScreen(link.from), OnScreen(link.to));
    }
}

// The scale in the top right corner: the measure's name, the bar from its
// most (top) to its least, both values.
void NetworkView::DrawLegend(QPainter& painter) const
{
    painter.setFont(SansFont(9));
    const QFontMetricsF metrics(painter.font());
    const QString high = FloatToStr(high_, 3), low = FloatToStr(low_, 3);
    // Wide enough for the name, or for either value plus 20 px for the bar.
    const double text = std::max({metrics.horizontalAdvance(measure_), metrics.horizontalAdvance(high) + 20,
                                  metrics.horizontalAdvance(low) + 20});
    const QRectF box(width() - text - 16, 8, text + 8, 110);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 220));
    painter.drawRect(box);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(box.left() + 4, box.top() + 2, text, 16), Qt::AlignLeft | Qt::AlignTop, measure_);
    const QRectF bar(box.left() + 4, box.top() + 20, 10, box.height() - 26);
    QLinearGradient scale(bar.topLeft(), bar.bottomLeft());
    scale.setColorAt(0.0, kMeasureHigh);
    scale.setColorAt(1.0, kMeasureLow);
    painter.setBrush(scale);
    painter.drawRect(bar);
    const QRectF labels(bar.right() + 4, bar.top() - 2, text - 14, bar.height() + 4);
    painter.drawText(labels, Qt::AlignLeft | Qt::AlignTop, high);
    painter.drawText(labels, Qt::AlignLeft | Qt::AlignBottom, low);
}

void NetworkView::paintEvent(QPaintEvent*)
{
    // The pixmap is rebuilt only when stale or when the device size has changed.
    if (stale_ || picture_.size() != size() * devicePixelRatioF()) Render();
    QPainter painter(this);
    // dragged_by_ is zero except during a drag.
    painter.drawPixmap(dragged_by_, picture_);
}

// A resize refits, so zoom and pan are lost.
void NetworkView::resizeEvent(QResizeEvent*) { Fit(); }

void NetworkView::wheelEvent(QWheelEvent* event)
{
    // One wheel notch of 120 zooms by 1.25 and back by 0.8; partial deltas give fractional powers.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0.0) ZoomAround(event->position(), std::pow(1.25, steps));
    event->accept();
}

void NetworkView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    pressed_at_ = event->position();
    dragging_ = false;
}

void NetworkView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) return;
    const QPointF moved = event->position() - pressed_at_;
    // Under 4 px of movement still counts as a click, not a drag.
    if (!dragging_ && std::hypot(moved.x(), moved.y()) < 4.0) return;
    dragging_ = true;
    dragged_by_ = moved;  // the kept picture moves; it is drawn again once the drag ends
    update();
}

void NetworkView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    if (dragging_) {
        // The full drag becomes a pan, and the pixmap is rebuilt at the new offset.
        offset_ += event->position() - pressed_at_;
        dragged_by_ = QPointF();
        dragging_ = false;
        Changed();
        return;
    }
    // A click near no node emits nothing.
    const int32_t node = NodeAt(event->position());
    if (node < 0) return;
    if (event->modifiers() & Qt::ShiftModifier)
        emit NodeShiftClicked(node);
    else
        emit NodeClicked(node);
}

void NetworkView::keyPressEvent(QKeyEvent* event)
{
    const QPointF centre(width() / 2.0, height() / 2.0);
    switch (event->key()) {
        case Qt::Key_Plus:
        case Qt::Key_Equal: ZoomAround(centre, 1.25); break;
        case Qt::Key_Minus: ZoomAround(centre, 0.8); break;
        case Qt::Key_F:
        case Qt::Key_Home: Fit(); break;
        // Other keys go to QWidget and are not accepted here.
        default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

}  // namespace velmira
