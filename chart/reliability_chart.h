// The chart of a run: labelled bars (series 0, Series1) and a line (series 1,
// Series2) over a time axis from 0 to the maximum the run sets, against a
// probability axis from 0 to 1. It is the ChartSink the window hands to every
// run; what it was given shows when it is next replotted. On request it also
// shows a comparison with the exact engine: the exact curve, the trials' own
// survival curve, a legend and a text; without it the chart is the plain one.
#pragma once

#include <QList>
#include <vector>

#include <qcustomplot.h>

#include "model/chart_series.h"
#include "model/comparison.h"

namespace velmira {

class ReliabilityChart : public QCustomPlot, public ChartSink {
    Q_OBJECT

public:
    explicit ReliabilityChart(QWidget* parent = nullptr);

    // The colour always stands for the series' own colour.
    void ClearSeries(Series series) override;
    // A maximum the axis cannot span from 0 (0 before the first run) leaves the
    // axis with the smallest span QCustomPlot allows, so that it shows no value.
    void SetBottomMaximum(double maximum) override;
    void AddPoint(Series series, const SeriesPoint& point, uint32_t colour) override;

    QCPBars* Series1;   // "BarChart"
    QCPGraph* Series2;  // "Graph"
    // The marks of the bars, one per bar point in the order of the points.
    // Where not all fit, as many as fit show, evenly spread, the first and
    // the last always among them: no two shown marks overlap, and none
    // reaches past either end of the plot. Every bar tells its mark and its
    // time range in a tool tip (BarToolTip).
    const QList<QCPItemText*>& BarMarks() const { return marks_; }
    // "" where pixel lies over no bar.
    QString BarToolTip(QPointF pixel) const;

    // The x values of the line, where a comparison stands.
    std::vector<double> LineKeys() const;
    // Shows the exact curve (black, over the others) and the trials' survival
    // (orange, as steps) of comparison, a legend naming the three lines in
    // the corner of the plot where it covers the least, and text in a band of
    // its own above the plot (on two lines where one is too wide). Shows the
    // survival alone when comparison has no exact part. With repair, the
    // legend says that the exact curve is the network's without repair.
    void ShowComparison(const Comparison& comparison, const QString& text, bool repair = false);
    // Back to the plain chart.
    void HideComparison();
    bool ComparisonShown() const { return exact_ && exact_->visible(); }
    // Null until a comparison was first shown.
    QCPGraph* ExactSeries() const { return exact_; }
    QCPGraph* SurvivalSeries() const { return survival_; }
    QCPTextElement* ComparisonText() const { return comparison_text_; }

protected:
    void updateLayout() override;
    bool event(QEvent* event) override;

private:
    void SetUpAxes();
    void SetUpSeries();
    void AddBarMark(double x, double y, const QString& text);
    void FitBarWidth();
    bool PlaceAxisEnds();
    int TopGap(int height) const;
    void ShowMarksThatFit();
    bool FitTimeTicks();
    QRectF MarkBox(int index) const;

    void SetUpComparison();
    void ShowTextBand(bool shown);
    double Covered(const QRectF& rect) const;
    void PlaceLegend();
    bool FitComparisonText();

    QList<QCPItemText*> marks_;
    QList<QCPItemLine*> connectors_;
    // The comparison's parts, made when first shown so that the plain chart
    // holds nothing more than it ever did.
    QCPGraph* exact_ = nullptr;
    QCPGraph* survival_ = nullptr;
    QCPTextElement* comparison_text_ = nullptr;
    QString comparison_line_;  // the text on one line
};

}  // namespace velmira
