#include "chart/network_view.h"

#include <algorithm>
#include <cmath>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "chart/chart_export.h"
#include "chart/chart_size.h"
#include "files/igraph_layout.h"

namespace velmira {

namespace {

constexpr double kMargin = 24.0;        // pixels around the fitted network
constexpr double kPickRadius = 8.0;     // how near a click must come to a node
constexpr int32_t kMostLabels = 150;    // labels are drawn while no more nodes are in view
constexpr double kPi = 3.14159265358979323846;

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
        const double up = network.coordinates == Coordinates::Geographic ? -1.0 : 1.0;
        for (const GeneralNode& node : network.nodes) places.push_back({*node.x, up * *node.y});
        return places;
    }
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
    start_ = end_ = -1;
    Fit();
}

void NetworkView::SetPair(int32_t start, int32_t end)
{
    start_ = start;
    end_ = end;
    Changed();
}

void NetworkView::Fit()
{
    const double span_x = std::max(high_x_ - low_x_, 1e-12), span_y = std::max(high_y_ - low_y_, 1e-12);
    const double room_x = std::max(width() - 2 * kMargin, 1.0), room_y = std::max(height() - 2 * kMargin, 1.0);
    fit_scale_ = scale_ = std::min(room_x / span_x, room_y / span_y);
    offset_ = QPointF(width() / 2.0 - scale_ * (low_x_ + high_x_) / 2.0, height() / 2.0 - scale_ * (low_y_ + high_y_) / 2.0);
    Changed();
}

QPointF NetworkView::OnScreen(int32_t node) const
{
    const ViewPoint& p = places_[static_cast<size_t>(node)];
    return offset_ + QPointF(scale_ * p.x, scale_ * p.y);
}

int32_t NetworkView::NodeAt(QPointF at) const
{
    int32_t best = -1;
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
    const double zoom = std::clamp(scale_ * factor / fit_scale_, 0.05, 1e6);
    const double next = fit_scale_ * zoom;
    offset_ = at - (at - offset_) * (next / scale_);
    scale_ = next;
    Changed();
}

void NetworkView::Render()
{
    const qreal ratio = devicePixelRatioF();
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
    painter.setRenderHint(QPainter::Antialiasing, network_->links.size() < 20000);
    const QRectF shown = QRectF(rect()).adjusted(-kPickRadius, -kPickRadius, kPickRadius, kPickRadius);

    QVector<QLineF> lines;
    lines.reserve(static_cast<int>(std::min<size_t>(network_->links.size(), 1u << 20)));
    for (const GeneralLink& link : network_->links) {
        const QPointF a = OnScreen(link.from), b = OnScreen(link.to);
        if (!shown.intersects(QRectF(a, b).normalized().adjusted(-1, -1, 1, 1))) continue;
        lines.push_back(QLineF(a, b));
    }
    painter.setPen(QPen(QColor(120, 130, 140), 1.0));
    painter.drawLines(lines);

    std::vector<int32_t> in_view;
    for (size_t k = 0; k < places_.size(); ++k)
        if (shown.contains(OnScreen(static_cast<int32_t>(k)))) in_view.push_back(static_cast<int32_t>(k));
    const double radius = in_view.size() > 5000 ? 1.5 : 3.5;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 70, 120));
    for (int32_t k : in_view) painter.drawEllipse(OnScreen(k), radius, radius);

    if (in_view.size() <= size_t(kMostLabels)) {
        painter.setPen(QColor(30, 30, 30));
        for (int32_t k : in_view)
            if (k != start_ && k != end_) DrawLabel(painter, OnScreen(k), radius, NodeText(network_->nodes[size_t(k)]), width());
    }
    // The pair above everything else, with its name whatever the zoom.
    for (const auto& [node, colour] : {std::pair{start_, QColor(0, 150, 60)}, std::pair{end_, QColor(200, 40, 40)}}) {
        if (node < 0 || static_cast<size_t>(node) >= places_.size()) continue;
        painter.setPen(QPen(colour.darker(140), 2.0));
        painter.setBrush(colour);
        painter.drawEllipse(OnScreen(node), 7.0, 7.0);
        painter.setPen(colour.darker(160));
        DrawLabel(painter, OnScreen(node), 7.0, NodeText(network_->nodes[size_t(node)]), width());
    }
}

void NetworkView::paintEvent(QPaintEvent*)
{
    if (stale_ || picture_.size() != size() * devicePixelRatioF()) Render();
    QPainter painter(this);
    painter.drawPixmap(dragged_by_, picture_);
}

void NetworkView::resizeEvent(QResizeEvent*) { Fit(); }

void NetworkView::wheelEvent(QWheelEvent* event)
{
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
    if (!dragging_ && std::hypot(moved.x(), moved.y()) < 4.0) return;
    dragging_ = true;
    dragged_by_ = moved;  // the kept picture moves; it is drawn again once the drag ends
    update();
}

void NetworkView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    if (dragging_) {
        offset_ += event->position() - pressed_at_;
        dragged_by_ = QPointF();
        dragging_ = false;
        Changed();
        return;
    }
    const int32_t node = NodeAt(event->position());
    if (node >= 0) emit NodeClicked(node);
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
        default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

}  // namespace velmira
