#include "chart/reliability_chart.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <QHelpEvent>
#include <QToolTip>

#include "text/number_text.h"
#include "chart/picture_ticker.h"
#include "chart/fonts.h"

namespace velmira {

namespace {

const QColor kBackground(128, 128, 192);
const QColor kAxisLabels(0, 255, 0);
const QColor kBars(0, 255, 255);
const QColor kLine(255, 255, 0);
const QColor kMarkBackground(255, 255, 0);
const QColor kMarkText(0, 128, 128);
// Black stands out on the aqua bars and on the background alike, and is none
// of the other lines' colours.
const QColor kExact(0, 0, 0);
const QColor kSurvival(255, 128, 0);
// Where the trials agree with the exact curve the steps show on either side of it.
constexpr double kSurvivalWidth = 3.0;
constexpr double kExactWidth = 1.5;
// Darker than the background, so that white text reads on it, and nearly
// opaque, so that no grid line or bar runs through that text.
const QColor kLegendBackground(48, 48, 104, 230);
// Behind the exact curve's sample in the legend, whose black would not show on its background.
const QColor kSampleBackground(235, 235, 235);
constexpr int kBorder = 3;
constexpr int kConnectorLength = 10;
constexpr int kAxisLabelPixels = 11;
constexpr int kMarkPixels = 8;
constexpr double kMarkGap = 1.0;  // pixels of air each side of a mark, so that marks never touch
// The time axis ends at 95 % of the plot's width, the probability axis starts
// 5 % below its top, or lower where the marks of the tallest bars need more
// room (ReliabilityChart::TopGap).
constexpr double kAxisEndGap = 0.05;
constexpr double kProbabilityStep = 0.2;
const char* const kLineName = "Graph";
const char* const kIndependentPathsName = "Пути независимы";
const char* const kTimePicture = "######";
// Between the parts of the comparison's text on one line.
const QString kTextGap = QStringLiteral("   ");
constexpr int kMostTimeTicks = 5;  // QCPAxisTicker's own default
// A value-less mark shows its bar's height this way.
const char* const kMarkPicture = "###,###.##";

void StyleAxis(QCPAxis* axis, const QString& title)
{
    axis->setBasePen(QPen(Qt::white, 1));
    axis->setTickLabelColor(kAxisLabels);
    axis->setTickLabelFont(SansFont(kAxisLabelPixels));
    axis->setLabelFont(SansFont(kAxisLabelPixels));
    axis->setLabel(title);
}

// A legend entry whose sample stands on a light patch.
class LightIconItem : public QCPPlottableLegendItem {
public:
    using QCPPlottableLegendItem::QCPPlottableLegendItem;

protected:
    void draw(QCPPainter* painter) override
    {
        painter->fillRect(QRect(mRect.topLeft(), mParentLegend->iconSize()), kSampleBackground);
        QCPPlottableLegendItem::draw(painter);
    }
};

}  // namespace

ReliabilityChart::ReliabilityChart(QWidget* parent) : QCustomPlot(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setInteractions(QCP::Interactions());
    setBackground(QBrush(kBackground));
    axisRect()->setBackground(Qt::NoBrush);
    plotLayout()->setMargins(QMargins(kBorder, kBorder, kBorder, kBorder));
    legend->setVisible(false);
    SetUpSeries();
    SetUpAxes();
}

void ReliabilityChart::SetUpAxes()
{
    xAxis2->setVisible(false);
    yAxis2->setVisible(false);
    axisRect()->setAutoMargins(QCP::msLeft | QCP::msBottom);
    axisRect()->setMargins(QMargins());

    StyleAxis(xAxis, QStringLiteral("t"));
    xAxis->setTicker(QSharedPointer<QCPAxisTicker>(new PictureTicker<QCPAxisTicker>(QString::fromLatin1(kTimePicture))));
    SetBottomMaximum(0.0);

    StyleAxis(yAxis, QStringLiteral("P"));
    auto* probability = new PictureTicker<QCPAxisTickerFixed>(QStringLiteral("#0.#"));
    probability->setTickStep(kProbabilityStep);
    probability->setScaleStrategy(QCPAxisTickerFixed::ssNone);
    yAxis->setTicker(QSharedPointer<QCPAxisTicker>(probability));
    yAxis->setRange(0.0, 1.0);
}

void ReliabilityChart::SetUpSeries()
{
    Series1 = new QCPBars(xAxis, yAxis);
    Series1->setObjectName(QStringLiteral("Series1"));
    Series1->setName(QStringLiteral("BarChart"));
    Series1->setPen(QPen(kBars));
    Series1->setBrush(kBars);
    Series1->setWidthType(QCPBars::wtPlotCoords);

    Series2 = addGraph(xAxis, yAxis);
    Series2->setObjectName(QStringLiteral("Series2"));
    Series2->setName(QString::fromUtf8(kLineName));
    Series2->setPen(QPen(kLine, 2));
    Series2->setLineStyle(QCPGraph::lsLine);
    Series2->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssNone));
}

void ReliabilityChart::ClearSeries(Series series)
{
    if (series == Series::Line) {
        Series2->data()->clear();
        return;
    }
    Series1->data()->clear();
    for (QCPItemText* mark : marks_) removeItem(mark);
    for (QCPItemLine* connector : connectors_) removeItem(connector);
    marks_.clear();
    connectors_.clear();
}

void ReliabilityChart::SetBottomMaximum(double maximum)
{
    if (QCPRange::validRange(0.0, maximum))
        xAxis->setRange(0.0, maximum);
    else
        xAxis->setRange(0.0, 2 * QCPRange::minRange);
    FitBarWidth();
}

void ReliabilityChart::AddPoint(Series series, const SeriesPoint& point, uint32_t)
{
    if (series == Series::Line) {
        Series2->addData(point.x, point.y);
        return;
    }
    Series1->addData(point.x, point.y);
    const QString label = QString::fromUtf8(point.label);
    AddBarMark(point.x, point.y, label.isEmpty() ? FormatFloat(QString::fromLatin1(kMarkPicture), point.y) : label);
    FitBarWidth();
}

// A mark sits centred above its bar at the end of a short connector; marks are
// not clipped, so that those of the tallest bars show above the axis.
void ReliabilityChart::AddBarMark(double x, double y, const QString& text)
{
    auto* connector = new QCPItemLine(this);
    connector->setClipToAxisRect(false);
    connector->setPen(QPen(Qt::white));
    connector->start->setCoords(x, y);
    connector->end->setType(QCPItemPosition::ptAbsolute);
    connector->end->setParentAnchor(connector->start);
    connector->end->setCoords(0, -kConnectorLength);

    auto* mark = new QCPItemText(this);
    mark->setClipToAxisRect(false);
    mark->position->setType(QCPItemPosition::ptAbsolute);
    mark->position->setParentAnchor(connector->end);
    mark->position->setCoords(0, 0);
    mark->setPositionAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    mark->setText(text);
    mark->setFont(SerifFont(kMarkPixels));
    mark->setColor(kMarkText);
    mark->setBrush(kMarkBackground);
    mark->setPen(Qt::NoPen);
    mark->setPadding(QMargins(2, 1, 2, 1));

    connectors_.append(connector);
    marks_.append(mark);
}

// Bars share the time axis equally among the points, all of it, so that
// neighbours touch.
void ReliabilityChart::FitBarWidth()
{
    const int count = Series1->data()->size();
    if (count > 0) Series1->setWidth(xAxis->range().size() / count);
}

void ReliabilityChart::updateLayout()
{
    QCustomPlot::updateLayout();
    const bool ends_moved = PlaceAxisEnds();
    if (FitTimeTicks() || ends_moved) QCustomPlot::updateLayout();
    ShowMarksThatFit();
    const Qt::Alignment legend_at = axisRect()->insetLayout()->insetAlignment(0);
    PlaceLegend();
    const bool text_folded = FitComparisonText();
    if (axisRect()->insetLayout()->insetAlignment(0) != legend_at || text_folded) QCustomPlot::updateLayout();
}

// The comparison's text goes on two lines, the exact value above Tc, where the
// chart is too narrow for one. Returns whether it changed.
bool ReliabilityChart::FitComparisonText()
{
    if (!comparison_text_ || !comparison_text_->visible()) return false;
    const QMargins margins = comparison_text_->margins();
    const int room = comparison_text_->outerRect().width() - margins.left() - margins.right();
    const QFontMetrics metrics(comparison_text_->font());
    bool fits = true;
    for (const QString& line : comparison_line_.split(QLatin1Char('\n'))) fits = fits && metrics.horizontalAdvance(line) <= room;
    const QString text = fits ? comparison_line_ : QString(comparison_line_).replace(kTextGap, QStringLiteral("\n"));
    if (text == comparison_text_->text()) return false;
    comparison_text_->setText(text);
    return true;
}

// The time axis takes fewer ticks where its labels would touch: room for each
// label and half as much air. Never more than the ticker's own default, so a
// chart of the usual size reads as it always did. Returns whether it changed.
bool ReliabilityChart::FitTimeTicks()
{
    const QString widest = FormatFloat(QString::fromLatin1(kTimePicture), xAxis->range().upper) +
                           QStringLiteral("0");  // a tick label may round up a digit
    const int label = QFontMetrics(xAxis->tickLabelFont()).horizontalAdvance(widest);
    const int count = std::clamp(axisRect()->width() * 2 / std::max(1, 3 * label), 2, kMostTimeTicks);
    if (xAxis->ticker()->tickCount() == count) return false;
    xAxis->ticker()->setTickCount(count);
    return true;
}

// Where mark index stands, in pixels, centred over its bar but moved inward
// where it would reach past an end of the plot.
QRectF ReliabilityChart::MarkBox(int index) const
{
    const QCPItemText* mark = marks_[index];
    const QCPItemPosition* foot = connectors_[index]->start;
    const QRect text = QFontMetrics(mark->font()).boundingRect(0, 0, 0, 0, Qt::TextDontClip | mark->textAlignment(),
                                                               mark->text());
    const QMargins padding = mark->padding();
    const double width = text.width() + padding.left() + padding.right();
    const double height = text.height() + padding.top() + padding.bottom();
    const QRect plot = axisRect()->rect();
    const double centre = xAxis->coordToPixel(foot->coords().x());
    const double left = std::clamp(centre - width / 2, double(plot.left()), std::max(double(plot.left()),
                                                                                      plot.right() + 1 - width));
    const double bottom = yAxis->coordToPixel(foot->coords().y()) - kConnectorLength;
    return QRectF(left, bottom - height, width, height);
}

// Tries ever fewer marks, evenly spread from the first to the last, until no
// two of them overlap; marks are few enough (at most 499) to try them all.
void ReliabilityChart::ShowMarksThatFit()
{
    const int count = marks_.size();
    if (count == 0) return;
    // With air on either side, which leaves each box's centre where it was.
    std::vector<QRectF> boxes(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) boxes[static_cast<size_t>(i)] = MarkBox(i).adjusted(-kMarkGap, 0, kMarkGap, 0);
    std::vector<int> shown;
    for (int fit = count; fit >= 1; --fit) {
        shown.clear();
        for (int j = 0; j < fit; ++j)
            shown.push_back(fit == 1 ? 0 : static_cast<int>(std::lround(double(j) * (count - 1) / (fit - 1))));
        bool apart = true;
        for (size_t a = 0; a < shown.size() && apart; ++a)
            for (size_t b = a + 1; b < shown.size() && boxes[shown[b]].left() < boxes[shown[a]].right(); ++b)
                if (boxes[shown[a]].intersects(boxes[shown[b]])) apart = false;
        if (apart) break;
    }
    std::vector<bool> visible(static_cast<size_t>(count), false);
    for (int i : shown) visible[static_cast<size_t>(i)] = true;
    for (int i = 0; i < count; ++i) {
        const double centre = xAxis->coordToPixel(connectors_[i]->start->coords().x());
        marks_[i]->position->setCoords(boxes[static_cast<size_t>(i)].center().x() - centre, 0);
        marks_[i]->setVisible(visible[static_cast<size_t>(i)]);
        connectors_[i]->setVisible(visible[static_cast<size_t>(i)]);
    }
}

QString ReliabilityChart::BarToolTip(QPointF pixel) const
{
    if (!axisRect()->rect().contains(pixel.toPoint()) || marks_.isEmpty()) return QString();
    const double t = xAxis->pixelToCoord(pixel.x());
    const double width = Series1->width();
    int index = 0;
    for (const QCPBarsData& bar : *Series1->data()) {
        if (std::abs(t - bar.key) <= width / 2)
            return QStringLiteral("%1\nt = %2 … %3")
                .arg(marks_[index]->text(), FloatToStr(bar.key - width / 2, 6), FloatToStr(bar.key + width / 2, 6));
        ++index;
    }
    return QString();
}

bool ReliabilityChart::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip) return QCustomPlot::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString tip = BarToolTip(help->pos());
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), tip, this);
    return true;
}

// The gaps are fractions of the plot area beside the axis labels, which are
// known only once the layout has measured them. Returns whether they changed.
bool ReliabilityChart::PlaceAxisEnds()
{
    QCPAxisRect* rect = axisRect();
    const QRect outer = rect->outerRect();
    const QMargins margins = rect->margins();
    const int right = static_cast<int>(std::lround(kAxisEndGap * (outer.width() - margins.left())));
    const int top = TopGap(outer.height() - margins.bottom());
    if (right == margins.right() && top == margins.top()) return false;
    rect->setMargins(QMargins(margins.left(), top, right, margins.bottom()));
    return true;
}

// A mark on a bar of full height stands above the plot, its connector and its
// text together; the gap above the plot leaves it that room inside the chart.
int ReliabilityChart::TopGap(int height) const
{
    const int gap = static_cast<int>(std::lround(kAxisEndGap * height));
    if (marks_.isEmpty()) return gap;
    const QCPItemText* mark = marks_.first();
    const int text = QFontMetrics(mark->font()).height() + mark->padding().top() + mark->padding().bottom();
    return std::max(gap, kConnectorLength + text + 2);  // and a pixel of air
}

std::vector<double> ReliabilityChart::LineKeys() const
{
    std::vector<double> keys;
    keys.reserve(static_cast<size_t>(Series2->data()->size()));
    for (const QCPGraphData& point : *Series2->data()) keys.push_back(point.key);
    return keys;
}

void ReliabilityChart::SetUpComparison()
{
    // The steps first, so that the exact curve is drawn over them.
    survival_ = addGraph(xAxis, yAxis);
    survival_->setObjectName(QStringLiteral("SurvivalSeries"));
    survival_->setName(QStringLiteral("Испытания"));
    survival_->setPen(QPen(kSurvival, kSurvivalWidth));
    survival_->setLineStyle(QCPGraph::lsStepLeft);
    exact_ = addGraph(xAxis, yAxis);
    exact_->setObjectName(QStringLiteral("ExactSeries"));
    exact_->setName(QStringLiteral("Точно"));
    exact_->setPen(QPen(kExact, kExactWidth));

    legend->setFont(SansFont(kAxisLabelPixels));
    legend->setTextColor(Qt::white);
    legend->setBrush(kLegendBackground);
    legend->setBorderPen(QPen(Qt::white));
    axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignRight | Qt::AlignTop);

    comparison_text_ = new QCPTextElement(this);
    comparison_text_->setObjectName(QStringLiteral("ComparisonText"));
    comparison_text_->setFont(SansFont(kAxisLabelPixels));
    comparison_text_->setTextColor(Qt::white);
    comparison_text_->setTextFlags(Qt::AlignRight | Qt::AlignVCenter);
    comparison_text_->setMargins(QMargins(4, 2, 4, 0));
    comparison_text_->setVisible(false);
}

// The text has a row of its own above the plot, which nothing else draws
// into; the plain chart has no such row.
void ReliabilityChart::ShowTextBand(bool shown)
{
    const bool in_layout = plotLayout()->hasElement(0, 0) && plotLayout()->element(0, 0) == comparison_text_;
    if (shown == in_layout) return;
    if (shown) {
        plotLayout()->insertRow(0);
        plotLayout()->addElement(0, 0, comparison_text_);
    } else {
        plotLayout()->take(comparison_text_);
        plotLayout()->simplify();
    }
    comparison_text_->setVisible(shown);
}

void ReliabilityChart::ShowComparison(const Comparison& comparison, const QString& text, bool repair)
{
    if (!exact_) SetUpComparison();
    exact_->data()->clear();
    survival_->data()->clear();
    for (int32_t i = 0; i < comparison.count; ++i) {
        if (comparison.has_exact) exact_->addData(comparison.x[i], comparison.exact[i]);
        survival_->addData(comparison.x[i], comparison.survival[i]);
    }
    exact_->setVisible(true);
    survival_->setVisible(true);
    Series2->setName(QString::fromUtf8(kIndependentPathsName));
    legend->clearItems();
    Series2->addToLegend();
    exact_->setName(repair ? QStringLiteral("Точно (без восст.)") : QStringLiteral("Точно"));
    if (comparison.has_exact) legend->addItem(new LightIconItem(legend, exact_));
    survival_->addToLegend();
    legend->setVisible(true);
    comparison_line_ = text;
    comparison_text_->setText(text);
    ShowTextBand(true);
}

void ReliabilityChart::HideComparison()
{
    if (!exact_) return;
    exact_->setVisible(false);
    survival_->setVisible(false);
    ShowTextBand(false);
    legend->setVisible(false);
    Series2->setName(QString::fromUtf8(kLineName));
}

// How much of what the chart shows a legend at rect would cover: the area of
// bars and marks under it, and every point of a curve in it, each counted as a
// mark's worth of area, since a curve hidden at one point reads wrong.
double ReliabilityChart::Covered(const QRectF& rect) const
{
    double covered = 0.0;
    const double width = Series1->width();
    for (const QCPBarsData& bar : *Series1->data()) {
        const QRectF drawn(QPointF(xAxis->coordToPixel(bar.key - width / 2), yAxis->coordToPixel(bar.value)),
                           QPointF(xAxis->coordToPixel(bar.key + width / 2), yAxis->coordToPixel(0.0)));
        const QRectF under = drawn.normalized().intersected(rect);
        covered += under.width() * under.height();
    }
    for (int i = 0; i < marks_.size(); ++i) {
        if (!marks_[i]->visible()) continue;
        const QRectF under = MarkBox(i).intersected(rect);
        covered += under.width() * under.height();
    }
    const double point = QFontMetrics(SerifFont(kMarkPixels)).height() * 20.0;
    for (const QCPGraph* graph : {Series2, exact_, survival_}) {
        if (!graph || !graph->visible()) continue;
        for (const QCPGraphData& p : *graph->data())
            if (rect.contains(QPointF(xAxis->coordToPixel(p.key), yAxis->coordToPixel(p.value)))) covered += point;
    }
    return covered;
}

// The legend goes to the corner of the plot where it covers the least; the
// top right, where a falling curve leaves room, wins a tie.
void ReliabilityChart::PlaceLegend()
{
    if (!legend->visible()) return;
    const QRect plot = axisRect()->rect();
    const QSize size = legend->minimumOuterSizeHint();
    const QMargins margins = axisRect()->insetLayout()->margins();
    const Qt::Alignment corners[] = {Qt::AlignRight | Qt::AlignTop, Qt::AlignLeft | Qt::AlignTop,
                                     Qt::AlignRight | Qt::AlignBottom, Qt::AlignLeft | Qt::AlignBottom};
    Qt::Alignment best = corners[0];
    double least = std::numeric_limits<double>::infinity();
    for (Qt::Alignment corner : corners) {
        const double left = corner & Qt::AlignLeft ? plot.left() + margins.left()
                                                   : plot.right() + 1 - margins.right() - size.width();
        const double top = corner & Qt::AlignTop ? plot.top() + margins.top()
                                                 : plot.bottom() + 1 - margins.bottom() - size.height();
        const double covered = Covered(QRectF(left, top, size.width(), size.height()));
        if (covered < least) {
            least = covered;
            best = corner;
        }
    }
    axisRect()->insetLayout()->setInsetAlignment(0, best);
}

}  // namespace velmira
