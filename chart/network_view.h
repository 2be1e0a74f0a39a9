// A general network drawn for a window: its nodes where the file places them
// (longitude/latitude or x/y) or, where it gives no places, where a stable
// layout puts them; zoom (wheel, +/-), pan (drag), fit (F or Home); labels
// where they fit; the start and end marked, and the terminals of a run of more,
// each with the share of trials in which it is still joined to the first where
// a run gives them. A click near a node reports it, a shift-click apart.
// The drawing is kept as a picture until the view or the network changes, so
// an idle repaint costs nothing in the size of the network.
#pragma once

#include <cstdint>
#include <vector>

#include <QPixmap>
#include <QPointF>
#include <QString>
#include <QWidget>

#include "core/element_kind.h"
#include "graph/general_network.h"

namespace velmira {

struct ViewPoint {
    double x;
    double y;  // downwards, as on the screen
};

// Where each node stands: the file's places when every node has one
// (latitude drawn upwards), else a Kamada-Kawai layout for up to
// kMaxLaidOutNodes nodes, else a circle. The same network gives the same places.
constexpr int32_t kMaxLaidOutNodes = 2000;
std::vector<ViewPoint> PlaceNodes(const GeneralNetwork& network);

class NetworkView : public QWidget {
    Q_OBJECT

public:
    explicit NetworkView(QWidget* parent = nullptr);

    // Shows network (kept by reference: it must outlive the view or the next call) fitted to the view.
    void SetNetwork(const GeneralNetwork* network);
    void SetPair(int32_t start, int32_t end);  // -1: none
    // The terminals of a run that joins more than the pair (the start and
    // the end among them or not), each ringed in a colour of its own; empty:
    // the pair alone. Takes the joined shares off.
    void SetTerminals(std::vector<int32_t> terminals);
    const std::vector<int32_t>& Terminals() const { return terminals_; }
    // Per terminal of SetTerminals (or, without them, the start and the end),
    // the share of trials in which it is still joined to the first: each
    // filled from red (0) to green (1), the share beside its name, caption in
    // a box below. Empty shares take them off.
    void SetJoined(std::vector<double> shares, const QString& caption);
    const std::vector<double>& Joined() const { return joined_; }
    const QString& JoinedCaption() const { return joined_caption_; }
    // Colours every node and link by a measure (node_values per node,
    // link_values per link, NaN where an element has none) on the scale of
    // chart/measure_colour.h, with a legend headed measure; empty values
    // take the colours off.
    void SetMeasure(std::vector<double> node_values, std::vector<double> link_values, const QString& measure);
    const QString& Measure() const { return measure_; }
    // Rings a node or draws a link thicker (index -1: none).
    void Highlight(ElementKind kind, int32_t index);
    void Fit();
    double Zoom() const { return scale_ / fit_scale_; }  // 1 when fitted
    // The node nearest to a point of the widget within a few pixels, or -1.
    int32_t NodeAt(QPointF at) const;
    QPointF OnScreen(int32_t node) const;
    // The picture as it is in view, into a PNG (twice the pixels each way),
    // SVG or PDF; throws ExportError naming the file.
    void Export(const QString& path) const;

signals:
    void NodeClicked(int node);
    void NodeShiftClicked(int node);  // a click with the shift key held

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ZoomAround(QPointF at, double factor);
    void Render();
    void Draw(QPainter& painter) const;
    void DrawLinks(QPainter& painter, const QRectF& shown) const;
    void DrawLegend(QPainter& painter) const;
    void DrawTerminals(QPainter& painter, bool coloured) const;
    void DrawJoinedCaption(QPainter& painter) const;
    bool IsTerminal(int32_t node) const;
    std::vector<int32_t> MarkedTerminals() const;  // the nodes the joined shares are of, in their order
    void Changed();

    const GeneralNetwork* network_ = nullptr;
    std::vector<ViewPoint> places_;
    double low_x_ = 0, low_y_ = 0, high_x_ = 1, high_y_ = 1;
    double scale_ = 1.0, fit_scale_ = 1.0;
    QPointF offset_;  // where the place (0, 0) is on the widget
    int32_t start_ = -1, end_ = -1;
    std::vector<int32_t> terminals_;
    std::vector<double> joined_;
    QString joined_caption_;
    std::vector<double> node_values_, link_values_;
    double low_ = 0.0, high_ = 0.0;  // of the values shown
    QString measure_;
    ElementKind highlight_kind_ = ElementKind::Node;
    int32_t highlight_ = -1;
    QPixmap picture_;
    bool stale_ = true;
    QPointF pressed_at_, dragged_by_;
    bool dragging_ = false;
};

}  // namespace velmira
