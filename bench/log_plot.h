// The log-scale plots of the scale benchmarks, drawn offscreen with the
// chart's library into a PNG: one line per series, points marked.
#pragma once

#include <string>
#include <vector>

#include <QApplication>
#include <qcustomplot.h>

namespace velmira {

struct PlotSeries {
    std::string name;
    QColor colour;
    bool dashed;
    std::vector<double> x;
    std::vector<double> y;
};

// log_x: whether the x axis is logarithmic too (the y axis always is);
// legend: the corner of the plot the lines leave free; beside: the legend to
// the right of the plot instead, where the lines leave no corner free.
inline void SaveLogPlot(const std::string& path, const std::vector<PlotSeries>& series, const char* x_label,
                        const char* y_label, bool log_x, Qt::Alignment legend = Qt::AlignTop | Qt::AlignLeft,
                        bool beside = false)
{
    int argc = 1;
    char name[] = "velmira-bench-plot";
    char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCustomPlot plot;
    plot.resize(640, 420);
    plot.legend->setVisible(true);
    plot.axisRect()->insetLayout()->setInsetAlignment(0, legend);
    const QSharedPointer<QCPAxisTickerLog> ticker(new QCPAxisTickerLog);
    for (QCPAxis* axis : {plot.xAxis, plot.yAxis}) {
        if (axis == plot.xAxis && !log_x) continue;
        axis->setScaleType(QCPAxis::stLogarithmic);
        axis->setTicker(ticker);
        axis->setNumberFormat("eb");
        axis->setNumberPrecision(0);
    }
    plot.xAxis->setLabel(x_label);
    plot.yAxis->setLabel(y_label);
    for (const PlotSeries& s : series) {
        QCPGraph* g = plot.addGraph();
        g->setName(QString::fromStdString(s.name));
        g->setPen(QPen(s.colour, 2, s.dashed ? Qt::DashLine : Qt::SolidLine));
        g->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, 6));
        for (size_t i = 0; i < s.x.size(); ++i) g->addData(s.x[i], s.y[i]);
    }
    plot.rescaleAxes();
    plot.xAxis->scaleRange(log_x ? 1.3 : 1.1);
    plot.yAxis->scaleRange(1.5);
    const int width = beside ? 920 : 640;
    if (beside) {
        // The legend at the top of a column of its own, the rest of it empty.
        plot.axisRect()->insetLayout()->take(plot.legend);
        QCPLayoutGrid* column = new QCPLayoutGrid;
        plot.plotLayout()->addElement(0, 1, column);
        plot.plotLayout()->setColumnStretchFactor(1, 0.001);
        column->addElement(0, 0, plot.legend);
        column->addElement(1, 0, new QCPLayoutElement(&plot));
        column->setRowStretchFactor(0, 0.001);
        plot.resize(width, 420);
    }
    plot.savePng(QString::fromStdString(path), width, 420, 2.0);
}

}  // namespace velmira
