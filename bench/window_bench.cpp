// The whole window run offscreen: a click of "Моделирование" with the default
// fields, from the fields into the model, the run, the chart refilled and
// replotted, the results written back.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>

#include "ui/mfUnit.h"
#include "model/random.h"
#include "chart/reliability_chart.h"

using namespace velmira;

namespace {

void WindowRun(benchmark::State& bench)
{
    TForm1 window;
    window.show();
    QApplication::processEvents();
    const QLabel* statistic = window.findChild<QLabel*>(QStringLiteral("text_Tc"));
    for (auto _ : bench) {
        window.Generator() = Random(1);
        window.btnModelingClick();
        QApplication::processEvents();  // the repaint that shows the new chart
        benchmark::DoNotOptimize(statistic->text());
    }
}

}  // namespace

void RegisterWindowBenchmark()
{
    benchmark::RegisterBenchmark("window_default_run_click_to_replot", WindowRun)->Unit(benchmark::kMillisecond);
}

int RunBenchmarksInApplication(int argc, char** argv, int (*run)())
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return run();
}
