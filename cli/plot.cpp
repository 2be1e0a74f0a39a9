#include "cli/plot.h"

#include <clocale>
#include <cstdio>
#include <memory>
#include <vector>

#include <QApplication>
#include <QFile>

#include "chart/chart_export.h"
#include "chart/chart_size.h"
#include "chart/comparison_text.h"
#include "chart/network_picture.h"
#include "chart/reliability_chart.h"
#include "chart/survival_chart.h"

namespace velmira {

namespace {

// Qt's notes about a desktop session the offscreen platform does not have
// would only clutter the tool's standard error.
void QuietSessionNotes(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && (message.startsWith(QLatin1String("QStandardPaths:")) ||
                                 message.contains(QLatin1String("propagateSizeHints"))))
        return;
    std::fputs(qPrintable(qFormatLogMessage(type, context, message) + QLatin1Char('\n')), stderr);
}

// The one application object a drawing needs, made on first use.
void StartQt()
{
    if (QCoreApplication::instance()) return;
    qInstallMessageHandler(QuietSessionNotes);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "velmira-cli";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
    // Qt takes the user's locale into the C library; the tool's own output
    // keeps the "." of its number format.
    std::setlocale(LC_ALL, "C");
}

void AddPoints(Series series, const std::vector<ChartPoint>& points, ChartSink& chart)
{
    for (const ChartPoint& p : points) {
        SeriesPoint point{p.x, p.y, {}};
        p.Label().copy(point.label, kLabelSize - 1);
        chart.AddPoint(series, point, p.colour);
    }
}

// Hands the series to the chart in the order BuildChartSeries makes its calls,
// so that the picture is the one the window draws after the same run.
void Replay(const ChartSeriesValue& series, ChartSink& chart)
{
    chart.ClearSeries(Series::Bars);
    chart.ClearSeries(Series::Line);
    chart.SetBottomMaximum(series.bottom_maximum);
    AddPoints(Series::Line, series.line, chart);
    AddPoints(Series::Bars, series.bars, chart);
}

}  // namespace

void PlotRun(const std::string& path, PlotSize size, const ChartSeriesValue& chart, const Comparison* comparison,
             const ModelState& state)
{
    StartQt();
    ReliabilityChart plot;
    plot.resize(size.width, size.height);
    Replay(chart, plot);
    if (comparison)
        plot.ShowComparison(*comparison, ComparisonText(*comparison, state.Tc, state.recovery != 0), state.recovery != 0);
    plot.replot();
    ExportChart(plot, QFile::decodeName(path.c_str()), QSize(size.width, size.height), kPngScale);
}

void PlotNetwork(const std::string& path, const NetworkDescription& network, int32_t start, int32_t end,
                 const ImportanceFindings& findings)
{
    StartQt();
    NetworkPicture picture;
    picture.SetNetwork(network, start, end);
    picture.SetElements(PictureElementsOf(findings, [&findings](size_t i) { return findings.at.elements[i].birnbaum; }),
                        QStringLiteral("I_B"));
    picture.Export(QFile::decodeName(path.c_str()), QSize(kNetworkPictureWidth, kNetworkPictureHeight));
}

void PlotSurvival(const std::string& path, PlotSize size, const TrialSummary& summary, const std::string& title)
{
    StartQt();
    SurvivalChart plot;
    plot.resize(size.width, size.height);
    plot.Show(summary, QString::fromStdString(title));
    ExportChart(plot, QFile::decodeName(path.c_str()), QSize(size.width, size.height), kPngScale);
}

}  // namespace velmira
