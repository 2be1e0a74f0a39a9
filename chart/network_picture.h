// The picture of a network: its ten nodes where the layout puts them and its
// links, the start and end node marked, the elements of a run coloured by a
// measure on a scale with its legend, single points of failure outlined, and
// what is not an element of the run faint. A click picks an element; a picked
// element is drawn highlighted. Also drawn into a picture file (PNG, SVG, PDF),
// replaced as every file Velmira writes is.
#pragma once

#include <functional>
#include <vector>

#include <QString>
#include <QWidget>

#include "chart/network_layout.h"
#include "model/elements.h"
#include "model/importance_findings.h"
#include "model/network.h"

namespace velmira {

struct PictureElement {
    ElementKind kind;
    int32_t node_a;  // the node; a link's higher end
    int32_t node_b;  // a link's lower end
    double value;    // of the measure shown; NaN where it has none
    bool single_point_of_failure;
};

// The elements of findings valued by value(i) of element i, those that are a
// cut set of order 1 marked single points of failure.
std::vector<PictureElement> PictureElementsOf(const ImportanceFindings& findings,
                                              const std::function<double(size_t)>& value);

// The picture's size in pixels on screen where nothing else sets it.
constexpr int kNetworkPictureWidth = 480;
constexpr int kNetworkPictureHeight = 400;

class NetworkPicture : public QWidget {
    Q_OBJECT

public:
    explicit NetworkPicture(QWidget* parent = nullptr);

    void SetNetwork(const NetworkDescription& network, int32_t start, int32_t end);
    // The run's elements and what the colour scale stands for.
    void SetElements(const std::vector<PictureElement>& elements, const QString& measure);
    void Select(int index);  // -1: none
    int Selected() const { return selected_; }
    const std::vector<PictureElement>& Elements() const { return elements_; }
    const QString& Measure() const { return measure_; }

    // The element drawn at point (in this widget), or -1.
    int ElementAt(QPointF point) const;
    // The middle of element index as drawn at size, for tests and tool tips.
    QPointF CentreOf(int index, QSizeF size) const;

    // Draws the picture into rect of painter's device.
    // The picked element is ringed unless with_selection is false; a title,
    // when given, heads the picture.
    void Render(QPainter& painter, const QRectF& rect, bool with_selection = true, const QString& title = {}) const;
    // Writes it to path at size; throws Exception naming the file and the reason.
    // The file shows the network and its colours, not the element picked on
    // screen, headed by title where one is given.
    void Export(const QString& path, QSize size, const QString& title = {}) const;

    QSize sizeHint() const override { return QSize(kNetworkPictureWidth, kNetworkPictureHeight); }

signals:
    void ElementClicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPointF NodeAt(int32_t node, const QRectF& area) const;
    QRectF DrawingArea(const QRectF& rect) const;
    QColor ColourOf(double value) const;
    void DrawLegend(QPainter& painter, const QRectF& rect) const;

    NetworkDescription network_{};
    NetworkLayout layout_{};
    int32_t start_ = 0;
    int32_t end_ = 0;
    std::vector<PictureElement> elements_;
    QString measure_;
    double low_ = 0.0;
    double high_ = 1.0;
    int selected_ = -1;
};

}  // namespace velmira
