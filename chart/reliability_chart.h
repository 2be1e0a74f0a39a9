// The chart of a run: labelled bars (series 0, Series1) and a line (series 1,
// Series2) over a time axis from 0 to the maximum the run sets, against a
// probability axis from 0 to 1. It is the ChartSink the window hands to every
// run; what it was given shows when it is next replotted.
#pragma once

#include <QList>

#include <qcustomplot.h>

#include "model/chart_series.h"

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
    const QList<QCPItemText*>& BarMarks() const { return marks_; }

protected:
    void updateLayout() override;

private:
    void SetUpAxes();
    void SetUpSeries();
    void AddBarMark(double x, double y, const QString& text);
    void FitBarWidth();
    bool PlaceAxisEnds();
    int TopGap(int height) const;

    QList<QCPItemText*> marks_;
    QList<QCPItemLine*> connectors_;
};

}  // namespace velmira
