// The window of a general network, driven as a user drives it: opened from
// the file menu in each format, the pair typed or clicked, F5, Esc, the
// results against the network document's own run, and the event loop turning
// while the trials run on their worker thread.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <QAction>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QSpinBox>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>
#include <QImage>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include "chart/network_view.h"
#include "chart/survival_chart.h"
#include "graph/frontier_diagram.h"
#include "document/network_document.h"
#include "files/general_network_file.h"
#include "files/network_file.h"
#include "graph/general_monte_carlo.h"
#include "graph/graph_index.h"
#include "graph/network_availability.h"
#include "graph/rare_event_run.h"
#include "graph/unreliability_estimate.h"
#include "model/network.h"
#include "tests/graph/frontier_fixtures.h"
#include "tests/ui/error_box_watcher.h"
#include "tests/ui/network_window_driver.h"
#include "tests/ui/window_driver.h"
#include "text/number_text.h"
#include "ui/mfUnit.h"
#include "ui/importance_table.h"
#include "ui/network_window.h"
#include "ui/rare_event_view.h"
#include "ui/recent_files.h"
#include "ui/window_placement.h"

using namespace velmira;
using namespace velmira_test;

namespace {

const std::string kExamples = VELMIRA_EXAMPLES_DIR;

// The document's own summary of a run with these settings, as the window should show it.
TrialSummary DirectSummary(const GeneralNetwork& network, const std::string& start, const std::string& end,
                           uint32_t seed, int64_t trials, int32_t threads, const std::vector<double>& times)
{
    NetworkDocument document(network, "direct");
    document.SetPair(start, end);
    MonteCarloControl control;
    control.threads = threads;
    document.RunMonteCarlo(seed, {0, trials}, control);
    return document.Summary(times);
}

// The document's own U(t) for a run with these settings and mission time, as the window should show it.
RareEventSummary DirectRareSummary(const GeneralNetwork& network, const std::string& start, const std::string& end,
                                   uint32_t seed, int64_t trials, std::optional<double> mission)
{
    NetworkDocument document(network, "direct");
    document.SetPair(start, end);
    const TrialTimes& done = document.RunMonteCarlo(seed, {0, trials}, MonteCarloControl{});
    document.RunRareEvents(UnreliabilityTimes(done.times, mission), MonteCarloControl{}, RareOptionsFor(network));
    return document.RareSummary(Estimator::Best);
}

// The chart's U(t) is the estimates that are above 0, at their times, each
// inside its band; the band is theirs, down to the axis' foot where it reaches 0.
void ExpectPlotted(const SurvivalChart& chart, const std::vector<UnreliabilityEstimate>& estimates)
{
    const QCPGraph* u = chart.UnreliabilityGraph();
    const QCPGraph* low = chart.UnreliabilityLow();
    const QCPGraph* high = chart.UnreliabilityHigh();
    int k = 0;
    for (const UnreliabilityEstimate& e : estimates) {
        if (e.U <= 0.0) continue;
        QVERIFY2(k < u->dataCount(), qPrintable(QString("t = %1 missing").arg(e.time)));
        QCOMPARE(u->data()->at(k)->key, e.time);
        QCOMPARE(u->data()->at(k)->value, e.U);
        QCOMPARE(high->data()->at(k)->value, e.ci95.high);
        if (e.ci95.low > 0.0) QCOMPARE(low->data()->at(k)->value, e.ci95.low);
        QVERIFY(low->data()->at(k)->value <= e.U && e.U <= high->data()->at(k)->value);
        ++k;
    }
    QCOMPARE(u->dataCount(), k);
}

// The ticks of a 10 ms timer over ms milliseconds of the event loop, and the
// longest gap between two: work on the window's own thread would stop them.
struct TickGaps {
    int count = 0;
    qint64 longest = 0;
};
TickGaps MeasureTicks(int ms)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    TickGaps gaps;
    QTimer ticks;
    ticks.setInterval(10);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        gaps.longest = std::max(gaps.longest, now - last);
        last = now;
        ++gaps.count;
    });
    ticks.start();
    QTest::qWait(ms);
    ticks.stop();
    return gaps;
}

bool Logarithmic(const QCPAxis* axis)
{
    return axis->scaleType() == QCPAxis::stLogarithmic && axis->ticker().dynamicCast<QCPAxisTickerLog>();
}

}  // namespace

class NetworkWindowTest : public QObject {
    Q_OBJECT

private:
    std::string folder_;

    std::string Path(const std::string& name) const { return folder_ + name; }

    static void Copy(const std::string& from, const std::string& to)
    {
        std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
    }

private slots:
    void initTestCase() { QuietOffscreenNotes(); }

    void init()
    {
        ResetProcess();
        std::string pattern = QDir::tempPath().toStdString() + "/velmira_network_window_XXXXXX";
        QVERIFY(mkdtemp(pattern.data()));
        folder_ = pattern + "/";
    }

    void cleanup()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // "Открыть сеть…" offers every format; a ten-node file keeps its meaning
    // in the grids, any other network opens a window of its own, once.
    void openingPicksTheWindowByWhatTheFileHolds()
    {
        QSettings(QStringLiteral("Velmira"), QStringLiteral("Velmira")).clear();
        Copy(kExamples + "/network.graphml", Path("ring.graphml"));
        Copy(kExamples + "/network.gml", Path("ring.gml"));
        WriteGeneralNetworkFile(Path("ring2.json"), ReadGeneralNetworkFile(kExamples + "/network.graphml", GeneralReadOptions{}));
        NetworkDescription ten_node = DefaultNetwork();
        ten_node.jfr[3] = 7.5e-5;
        WriteNetworkFile(Path("ten.json"), ten_node);
        std::ofstream(Path("broken.gml")) << "graph [ node [ id 1 ] edge [ source 1 target 9 ] ]\n";

        TForm1 form;
        ShowActive(form);
        QString next;
        QStringList filters;
        form.Dialogs().open = [&next, &filters](const QString&, const QString& filter) {
            filters << filter;
            return next;
        };
        const auto open = [&form, &next](const std::string& path) {
            next = QString::fromStdString(path);
            QTest::keyClick(&form, Qt::Key_O, Qt::ControlModifier);
        };

        open(Path("ring.graphml"));
        QCOMPARE(filters.size(), 1);
        QVERIFY(filters[0].startsWith("Все сети (*.json *.graphml"));
        for (const char* one : {"GraphML (*.graphml *.xml)", "GML (*.gml)", "Pajek (*.net *.paj)", "CSV (*.csv *.tsv)"})
            QVERIFY2(filters[0].contains(one), one);
        QCOMPARE(form.NetworkWindows().size(), size_t(1));
        NetworkWindow* ring = form.NetworkWindows()[0];
        QCOMPARE(ring->windowTitle(), QString("ring.graphml — Velmira"));
        QCOMPARE(ring->Document().Network().nodes.size(), size_t(10));

        open(Path("ring.graphml"));
        QCOMPARE(form.NetworkWindows().size(), size_t(1));  // raised, not opened twice
        open(Path("ring.gml"));
        open(Path("ring2.json"));
        QCOMPARE(form.NetworkWindows().size(), size_t(3));
        QCOMPARE(form.NetworkWindows()[2]->windowTitle(), QString("ring2.json — Velmira"));

        open(Path("ten.json"));
        QCOMPARE(form.NetworkWindows().size(), size_t(3));
        QCOMPARE(form.Network().jfr[3], 7.5e-5);

        ErrorBoxWatcher watcher;
        open(Path("broken.gml"));
        QCOMPARE(watcher.boxes.size(), 1);
        QVERIFY2(watcher.boxes[0].text.contains(QString::fromStdString(Path("broken.gml"))),
                 qPrintable(watcher.boxes[0].text));
        QCOMPARE(form.NetworkWindows().size(), size_t(3));

        // "Недавние файлы": the files opened, newest first, the broken one not
        // among them; one picked opens again, one gone says so and leaves the list.
        form.FillRecentFiles();
        QMenu* recent = form.findChild<QMenu*>("RecentFiles");
        QVERIFY(recent);
        QStringList listed;
        for (QAction* action : recent->actions()) listed << action->data().toString();
        const auto absolute = [this](const char* name) { return QFileInfo(QString::fromStdString(Path(name))).absoluteFilePath(); };
        QCOMPARE(listed, (QStringList{absolute("ten.json"), absolute("ring2.json"), absolute("ring.gml"), absolute("ring.graphml")}));
        for (NetworkWindow* window : form.NetworkWindows()) window->close();
        QTRY_COMPARE(form.NetworkWindows().size(), size_t(0));
        recent->actions()[3]->trigger();
        QCOMPARE(form.NetworkWindows().size(), size_t(1));
        QCOMPARE(form.NetworkWindows()[0]->windowTitle(), QString("ring.graphml — Velmira"));
        QCOMPARE(RecentFiles().front(), absolute("ring.graphml"));
        std::filesystem::remove(Path("ring.gml"));
        form.FillRecentFiles();
        QCOMPARE(recent->actions()[3]->data().toString(), absolute("ring.gml"));  // the reopened one went first
        recent->actions()[3]->trigger();
        QCOMPARE(watcher.boxes.size(), 2);
        QVERIFY2(watcher.boxes[1].text.contains(QString::fromStdString(Path("ring.gml"))), qPrintable(watcher.boxes[1].text));
        QVERIFY(!RecentFiles().contains(absolute("ring.gml")));
    }

    // The pair typed with its completion, F5, and the results of the run the
    // document makes with the same numbers, in the window's decimal separator.
    void typedPairAndF5GiveTheDocumentsResults_data()
    {
        QTest::addColumn<bool>("comma");
        QTest::newRow(".") << false;
        QTest::newRow(",") << true;
    }

    void typedPairAndF5GiveTheDocumentsResults()
    {
        QFETCH(bool, comma);
        if (comma) UseCommaLocale();
        std::unique_ptr<NetworkWindow> window(NetworkWindow::Open(QString::fromStdString(kExamples + "/network.graphml")));
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        ShowActive(*window);
        QCOMPARE(QApplication::focusWidget(), Field(*window, "edit_start"));
        QTest::keyClicks(Field(*window, "edit_start"), "plant");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Field(*window, "edit_end"));
        QTest::keyClicks(Field(*window, "edit_end"), "depot");
        TypeInto(Field(*window, "edit_trials"), "3000");
        TypeInto(Field(*window, "edit_threads"), "2");
        TypeInto(Field(*window, "edit_seed"), "7");
        TypeInto(Field(*window, "edit_time"), FloatToStr(1000.5));

        QSignalSpy finished(window.get(), &NetworkWindow::RunFinished);
        QSignalSpy exact_done(window.get(), &NetworkWindow::ExactFinished);
        QSignalSpy found(window.get(), &NetworkWindow::FindingsFinished);
        QTest::keyClick(window.get(), Qt::Key_F5);
        QVERIFY(finished.count() == 1 || finished.wait(60000));
        QVERIFY(exact_done.count() == 1 || exact_done.wait(60000));

        const TrialSummary expected = DirectSummary(window->Document().Network(), "plant", "depot", 7, 3000, 2, {1000.5});
        const QString shown = Label(*window, "results")->text();
        QVERIFY2(shown.contains("Tc = " + FloatToStr(expected.Tc, 6)), qPrintable(shown));
        QVERIFY2(shown.contains("R(" + FloatToStr(1000.5, 6) + ") = " + FloatToStr(expected.at_times[0].survival, 6)),
                 qPrintable(shown));
        QCOMPARE(window->Document().Trials().times.size(), size_t(3000));

        // The exact curve over the trials' one, and the exact MTTF beside theirs;
        // the failure being rare by t, the run opened in U(t), and the exact curve is R(t)'s.
        QTest::mouseClick(Find<QRadioButton>(*window, "view_survival"), Qt::LeftButton);
        const GeneralNetwork& network = window->Document().Network();
        const FrontierDiagram diagram(network, network.FindNode("plant"), network.FindNode("depot"));
        const QString with_exact = Label(*window, "results")->text();
        QVERIFY2(with_exact.contains("Точно: Tc = " + FloatToStr(diagram.Mttf(), 6)), qPrintable(with_exact));
        auto* chart = Find<SurvivalChart>(*window, "survival_chart");
        QVERIFY(chart->ExactGraph() && chart->ExactGraph()->visible());
        QCOMPARE(chart->ExactGraph()->dataCount(), static_cast<int>(expected.survival.size()));
        const auto at = chart->ExactGraph()->data()->at(40);
        QCOMPARE(at->value, diagram.Reliability(at->key));
        QCOMPARE(chart->Note(), QString());
        // The vulnerable elements follow the exact curve; then nothing runs.
        QVERIFY(found.count() == 1 || found.wait(60000));
        QVERIFY(!Button(*window, "cancel_button")->isEnabled());
        QVERIFY(Button(*window, "run_button")->isEnabled());
    }

    // A network whose elements are repaired: after the exact curve, the
    // steady availability under the results and A(t) on the chart, as the
    // diagram gives them, in the window's decimal separator.
    void aRepairableNetworkShowsItsAvailability_data()
    {
        QTest::addColumn<bool>("comma");
        QTest::newRow(".") << false;
        QTest::newRow(",") << true;
    }

    void aRepairableNetworkShowsItsAvailability()
    {
        QFETCH(bool, comma);
        if (comma) UseCommaLocale();
        GeneralNetwork network = ReadGeneralNetworkFile(kExamples + "/network.json", {});
        for (GeneralNode& node : network.nodes) node.repair_rate = 0.1;
        for (GeneralLink& link : network.links) link.repair_rate = 0.05;
        const std::string path = Path("repaired.json");
        WriteGeneralNetworkFile(path, network);
        std::unique_ptr<NetworkWindow> window(NetworkWindow::Open(QString::fromStdString(path)));
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        ShowActive(*window);
        QTest::keyClicks(Field(*window, "edit_start"), "plant");
        QTest::keyClicks(Field(*window, "edit_end"), "depot");
        TypeInto(Field(*window, "edit_trials"), "2000");
        TypeInto(Field(*window, "edit_seed"), "3");
        TypeInto(Field(*window, "edit_time"), FloatToStr(1000));
        QSignalSpy exact_done(window.get(), &NetworkWindow::ExactFinished);
        QTest::mouseClick(Button(*window, "run_button"), Qt::LeftButton);
        QVERIFY(exact_done.count() == 1 || exact_done.wait(60000));

        const FrontierDiagram diagram(network, network.FindNode("plant"), network.FindNode("depot"));
        const NetworkAvailability steady = AvailabilityOf(network, diagram);
        const QString shown = Label(*window, "results")->text();
        QVERIFY2(shown.contains("Готовность: A = " + FloatToStr(steady.availability, 9) + ", U = " +
                                FloatToStr(steady.unavailability, 6)),
                 qPrintable(shown));
        QVERIFY2(shown.contains("MUT = " + FloatToStr(steady.mean_up_time, 6)), qPrintable(shown));
        QTest::mouseClick(Find<QRadioButton>(*window, "view_survival"), Qt::LeftButton);
        auto* chart = Find<SurvivalChart>(*window, "survival_chart");
        QVERIFY(chart->AvailabilityGraph() && chart->AvailabilityGraph()->visible());
        QCOMPARE(chart->AvailabilityGraph()->dataCount(), chart->ExactGraph()->dataCount());
        const auto at = chart->AvailabilityGraph()->data()->at(30);
        QCOMPARE(at->value, AvailabilityOf(network, diagram, {at->key}).at_times[0].availability);
        // A(t) stays above R(t): an element repaired is up at least as often.
        QVERIFY(at->value >= chart->ExactGraph()->data()->at(30)->value);
    }

    // A window opened from another goes beside it, inside the screen: to its
    // right where there is room, else to its left, else as far right as fits.
    void windowsOpenBesideTheirOwnerOnTheScreen()
    {
        const QRect screen(0, 0, 1600, 900);
        const struct {
            QRect owner;
            QSize size;
            QPoint at;
        } rows[] = {
            {{100, 100, 800, 600}, {600, 500}, {908, 100}},   // room on the right
            {{1000, 50, 500, 400}, {400, 300}, {592, 50}},    // room on the left only
            {{700, 100, 800, 600}, {900, 560}, {700, 100}},   // no room either side: inside, as far right as fits
            {{100, 600, 800, 280}, {600, 500}, {908, 400}},   // lifted to fit below
            {{100, 100, 800, 600}, {2000, 1000}, {0, 0}},     // larger than the screen: its top left corner
        };
        for (const auto& row : rows) QCOMPARE(PlaceBeside(row.owner, row.size, screen), row.at);
        const QRect offset(1600, 0, 1280, 1024);  // a second screen to the right
        QCOMPARE(PlaceBeside({1700, 100, 900, 600}, {900, 560}, offset), QPoint(1980, 100));
    }

    // A click picks the start, the next one the end.
    void clicksPickTheStartThenTheEnd()
    {
        NetworkWindow window(NetworkDocument(PlacedGrid(4, 5), "grid"), "grid.json");
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        ShowActive(window);
        auto* view = Find<NetworkView>(window, "network_view");
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, view->OnScreen(6).toPoint());
        QCOMPARE(Field(window, "edit_start")->text(), QString("n6"));
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, view->OnScreen(19).toPoint());
        QCOMPARE(Field(window, "edit_end")->text(), QString("n19"));
        QCOMPARE(view->NodeAt(view->OnScreen(13)), 13);
        QTest::keyClick(view, Qt::Key_Plus);
        QVERIFY(view->Zoom() > 1.2);
        QTest::keyClick(view, Qt::Key_F);
        QCOMPARE(view->Zoom(), 1.0);
    }

    // The picture, the chart, the curve and the network, each through the
    // one file writer; a file that cannot be written says so and no more.
    void exportsWriteEachFile()
    {
        NetworkWindow window(NetworkDocument(PlacedGrid(3, 4), "grid"), "grid.json");
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        ShowActive(window);
        QString answer;
        QStringList asked;
        window.SetAskPath([&](const QString& caption, const QString& filter) {
            asked << caption << filter;
            return answer;
        });
        const auto trigger = [&window](const char* name) { Find<QAction>(window, name)->trigger(); };
        {
            ErrorBoxWatcher watcher;
            trigger("ExportSurvivalCsv");
            QCOMPARE(watcher.boxes.size(), 1);
            QVERIFY2(watcher.boxes[0].text.contains("press F5 first"), qPrintable(watcher.boxes[0].text));
        }
        TypeInto(Field(window, "edit_start"), "n0");
        TypeInto(Field(window, "edit_end"), "n11");
        TypeInto(Field(window, "edit_trials"), "500");
        QSignalSpy finished(&window, &NetworkWindow::ExactFinished);
        QTest::keyClick(&window, Qt::Key_F5);
        QVERIFY(finished.count() == 1 || finished.wait(60000));

        answer = QString::fromStdString(Path("grid"));
        trigger("ExportNetworkPicture");
        QCOMPARE(QImage(QString::fromStdString(Path("grid.png"))).size(),
                 Find<NetworkView>(window, "network_view")->size() * 2);
        answer = QString::fromStdString(Path("chart.svg"));
        trigger("ExportSurvivalChart");
        QVERIFY(std::filesystem::file_size(Path("chart.svg")) > 1000);
        answer = QString::fromStdString(Path("curve"));
        trigger("ExportSurvivalCsv");
        std::ifstream csv(Path("curve.csv"));
        std::string header;
        std::getline(csv, header);
        QVERIFY2(header.rfind("series,", 0) == 0, header.c_str());
        answer = QString::fromStdString(Path("saved"));
        trigger("SaveNetworkJson");
        const GeneralNetwork saved = ReadGeneralNetworkFile(Path("saved.json"), GeneralReadOptions{});
        QCOMPARE(Fingerprint(saved), Fingerprint(window.Document().Network()));
        QCOMPARE(asked.size(), 8);
        QCOMPARE(asked[1], QString("PNG (*.png);;SVG (*.svg);;PDF (*.pdf)"));

        ErrorBoxWatcher watcher;
        answer = QString::fromStdString(Path("missing/folder/curve.csv"));
        trigger("ExportSurvivalCsv");
        QCOMPARE(watcher.boxes.size(), 1);
        QVERIFY2(watcher.boxes[0].text.contains(QString::fromStdString(Path("missing/folder/curve.csv"))),
                 qPrintable(watcher.boxes[0].text));
    }

    // After a run, why the connection fails: the table holds every element
    // with the document's own measures, the most important first, the
    // picture is coloured by the measure picked, the cut sets are the
    // document's; a new mission time or order works them out again, and both
    // tables are written in the order shown.
    void theVulnerableElementsOfARunAreTheDocumentsOwn()
    {
        for (const bool comma : {false, true}) {
            if (comma) UseCommaLocale();
            const GeneralNetwork grid = PlacedGrid(3, 3);
            NetworkWindow window(NetworkDocument(grid, "grid"), "grid.json");
            window.setAttribute(Qt::WA_DeleteOnClose, false);
            ShowActive(window);
            window.SetAskPath([&](const QString&, const QString&) { return QString::fromStdString(Path("table")); });
            TypeInto(Field(window, "edit_start"), "n0");
            TypeInto(Field(window, "edit_end"), "n8");
            TypeInto(Field(window, "edit_trials"), "200");
            QSignalSpy found(&window, &NetworkWindow::FindingsFinished);
            QTest::keyClick(&window, Qt::Key_F5);
            QVERIFY(found.wait(60000));
            QVERIFY(window.Findings());

            NetworkDocument direct(grid, "direct");
            direct.SetPair("n0", "n8");
            const NetworkFindings expected = direct.FindingsAt(direct.ExactMttf(), 3);
            const NetworkFindings& shown = *window.Findings();
            QCOMPARE(shown.at.time, expected.at.time);
            auto* table = Find<ImportanceTable>(window, "ImportanceTable");
            QCOMPARE(table->rowCount(), int(expected.elements.size()));
            size_t most = 0;
            for (size_t i = 0; i < expected.elements.size(); ++i)
                if (expected.at.elements[i].birnbaum > expected.at.elements[most].birnbaum) most = i;
            QCOMPARE(table->item(0, 3)->data(Qt::UserRole).toDouble(), expected.at.elements[most].birnbaum);
            QCOMPARE(table->item(0, 0)->text(), QString::fromStdString(expected.names[table->Order()[0]]));
            for (size_t i = 0; i < expected.elements.size(); ++i)
                QCOMPARE(shown.mttf_effects[i].dmttf_drate, expected.mttf_effects[i].dmttf_drate);
            QCOMPARE(Find<NetworkView>(window, "network_view")->Measure(), QString("I_B"));
            const QString cuts = Find<QPlainTextEdit>(window, "CutSets")->toPlainText();
            for (size_t k = 0; k < 3; ++k)
                QVERIFY2(cuts.contains(QStringLiteral("Порядок %1: %2").arg(k + 1).arg(expected.cut_sets.by_order[k].size())),
                         qPrintable(cuts));
            QVERIFY2(cuts.contains(QString::fromStdString(expected.names[size_t(expected.cut_sets.by_order[1][0].elements[0])])),
                     qPrintable(cuts));

            // The last measure colours by the MTTF each rate costs.
            auto* measure = Find<QComboBox>(window, "Measure");
            measure->setFocus();
            QTest::keyClick(measure, Qt::Key_End);
            QCOMPARE(Find<NetworkView>(window, "network_view")->Measure(), QString("−∂MTTF/∂λ"));

            // A mission time typed and Enter, then an order: the findings again.
            TypeInto(Field(window, "edit_time"), FloatToStr(2500.0, 6));
            QTest::keyClick(Field(window, "edit_time"), Qt::Key_Return);
            QVERIFY(found.wait(60000));
            QCOMPARE(window.Findings()->at.time, 2500.0);
            auto* order = Find<QSpinBox>(window, "CutOrder");
            order->setFocus();
            order->selectAll();
            QTest::keyClicks(order, "1");
            QVERIFY(found.wait(60000));
            QCOMPARE(window.Findings()->cut_sets.max_order, 1);
            QVERIFY(!Find<QPlainTextEdit>(window, "CutSets")->toPlainText().contains(QStringLiteral("Порядок 2")));

            Find<QAction>(window, "ExportImportanceCsv")->trigger();
            std::ifstream csv(Path("table.csv"));
            std::string header, first;
            std::getline(csv, header);
            std::getline(csv, first);
            QCOMPARE(QString::fromStdString(header), QString("element,kind,rate,time,birnbaum,criticality,raw,rrw,mttf_if_perfect,dmttf_drate"));
            QVERIFY2(first.rfind(expected.names[table->Order()[0]] + ",", 0) == 0, first.c_str());
            window.SetAskPath([&](const QString&, const QString&) { return QString::fromStdString(Path("cuts")); });
            Find<QAction>(window, "ExportCutSetsCsv")->trigger();
            std::ifstream cut_csv(Path("cuts.csv"));
            std::getline(cut_csv, header);
            QCOMPARE(QString::fromStdString(header), QString("order,elements,probability,time"));
        }
    }

    // A bad number or node stops nothing but says why, and no run starts.
    void badFieldsAreRefusedWithTheirReason()
    {
        NetworkWindow window(NetworkDocument(PlacedGrid(3, 3), "grid"), "grid.json");
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        ShowActive(window);
        TypeInto(Field(window, "edit_start"), "n0");
        TypeInto(Field(window, "edit_end"), "n8");
        const struct {
            const char* field;
            const char* text;
            const char* says;
        } rows[] = {
            {"edit_trials", "0", "'0' is not a number of trials"},
            {"edit_threads", "many", "'many' is not a number of threads"},
            {"edit_end", "nowhere", "nowhere"},
            {"edit_time", "abc", "'abc' is not a valid floating point value"},
        };
        for (const auto& row : rows) {
            // After a box, the window is active again, as a window manager makes it.
            ShowActive(window);
            const QString before = Field(window, row.field)->text();
            TypeInto(Field(window, row.field), row.text);
            ErrorBoxWatcher watcher;
            QTest::keyClick(&window, Qt::Key_F5);
            QTRY_COMPARE(watcher.boxes.size(), 1);
            QVERIFY2(watcher.boxes[0].text.contains(row.says), qPrintable(watcher.boxes[0].text));
            QVERIFY(!window.Running());
            TypeInto(Field(window, row.field), before);
        }
    }

    // A mission time by which the failure is rare: after F5 the window shows
    // U(t) on logarithmic axes, the document's own estimates at four decades
    // of times up to t, each inside its band, the estimators named; R(t) and
    // back with a click. Without a mission time a run opens in R(t), and U(t)
    // goes as far as one trial in ten has failed.
    void aRareFailureOpensInUnreliabilityOnLogarithmicAxes_data()
    {
        QTest::addColumn<bool>("comma");
        QTest::newRow(".") << false;
        QTest::newRow(",") << true;
    }

    void aRareFailureOpensInUnreliabilityOnLogarithmicAxes()
    {
        QFETCH(bool, comma);
        if (comma) UseCommaLocale();
        std::unique_ptr<NetworkWindow> window(NetworkWindow::Open(QString::fromStdString(kExamples + "/network.graphml")));
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        ShowActive(*window);
        auto* chart = Find<SurvivalChart>(*window, "survival_chart");
        auto* survival = Find<QRadioButton>(*window, "view_survival");
        auto* unreliability = Find<QRadioButton>(*window, "view_unreliability");
        QVERIFY(survival->isChecked());
        QVERIFY(!unreliability->isEnabled());  // nothing to show before a run
        TypeInto(Field(*window, "edit_start"), "plant");
        TypeInto(Field(*window, "edit_end"), "depot");
        TypeInto(Field(*window, "edit_trials"), "1500");
        TypeInto(Field(*window, "edit_threads"), "2");
        TypeInto(Field(*window, "edit_seed"), "5");
        TypeInto(Field(*window, "edit_time"), FloatToStr(1000.0));
        QSignalSpy finished(window.get(), &NetworkWindow::RunFinished);
        QSignalSpy exact_done(window.get(), &NetworkWindow::ExactFinished);
        QTest::keyClick(window.get(), Qt::Key_F5);
        QVERIFY(finished.wait(60000));

        const GeneralNetwork& network = window->Document().Network();
        const RareEventSummary expected = DirectRareSummary(network, "plant", "depot", 5, 1500, 1000.0);
        QCOMPARE(expected.chosen.size(), size_t(41));
        QCOMPARE(expected.chosen.front().time, 0.1);  // four decades below t
        QCOMPARE(expected.chosen.back().time, 1000.0);
        QCOMPARE(expected.all[0].size(), size_t(3));  // 24 elements: the turnip is among them
        QVERIFY(unreliability->isEnabled() && unreliability->isChecked());
        QCOMPARE(chart->View(), ChartView::Unreliability);
        QVERIFY(Logarithmic(chart->yAxis) && Logarithmic(chart->xAxis));
        ExpectPlotted(*chart, expected.chosen);
        QVERIFY(!chart->ExactGraph() || !chart->ExactGraph()->visible());
        QCOMPARE(chart->Footnote(), QString());  // no estimate is 0 or as vague as that here
        QVERIFY2(chart->UnreliabilityGraph()->name().contains(EstimatorCaption(expected.chosen.front().estimator, true)),
                 qPrintable(chart->UnreliabilityGraph()->name()));
        const QString results = Label(*window, "results")->text();
        QVERIFY2(results.contains("U(" + FloatToStr(1000.0, 6) + ") = " + FloatToStr(expected.chosen.back().U, 6)),
                 qPrintable(results));
        // The times read in the window's notation: a tenth with its decimal separator.
        chart->replot();
        QVERIFY2(chart->xAxis->tickVectorLabels().contains(FloatToStr(0.1)),
                 qPrintable(QStringList(chart->xAxis->tickVectorLabels().toList()).join(" ")));

        QTest::mouseClick(survival, Qt::LeftButton);
        QCOMPARE(chart->View(), ChartView::Survival);
        QCOMPARE(chart->yAxis->scaleType(), QCPAxis::stLinear);
        QCOMPARE(chart->yAxis->range(), QCPRange(0.0, 1.0));
        QVERIFY(chart->graph(2)->visible() && !chart->UnreliabilityGraph()->visible());
        QVERIFY(exact_done.count() == 1 || exact_done.wait(60000));
        QVERIFY(chart->ExactGraph()->visible());
        QTest::mouseClick(unreliability, Qt::LeftButton);
        QCOMPARE(chart->View(), ChartView::Unreliability);
        QVERIFY(Logarithmic(chart->yAxis));
        QVERIFY(!chart->ExactGraph()->visible());
        QSignalSpy found(window.get(), &NetworkWindow::FindingsFinished);
        QVERIFY(found.count() == 1 || found.wait(60000));

        // No mission time: R(t) as before; U(t) up to where a tenth of the trials failed.
        Field(*window, "edit_time")->setFocus();
        Field(*window, "edit_time")->selectAll();
        QTest::keyClick(Field(*window, "edit_time"), Qt::Key_Delete);
        QCOMPARE(Field(*window, "edit_time")->text(), QString());
        QTest::keyClick(window.get(), Qt::Key_F5);
        QVERIFY(finished.wait(60000));
        QVERIFY(survival->isChecked());
        QCOMPARE(chart->View(), ChartView::Survival);
        QVERIFY(unreliability->isEnabled());
        std::vector<double> sorted = window->Document().Trials().times;
        std::sort(sorted.begin(), sorted.end());
        QTest::mouseClick(unreliability, Qt::LeftButton);
        QCOMPARE(chart->View(), ChartView::Unreliability);
        ExpectPlotted(*chart, DirectRareSummary(network, "plant", "depot", 5, 1500, std::nullopt).chosen);
        QCOMPARE(chart->UnreliabilityGraph()->data()->at(chart->UnreliabilityGraph()->dataCount() - 1)->key,
                 sorted[size_t(0.1 * (sorted.size() - 1))]);
        QVERIFY(exact_done.count() == 2 || exact_done.wait(60000));
    }

    // Past some hundred elements the turnip would take minutes: a grid's U(t)
    // comes from the permutation estimate alone, as the document's own.
    void aLargeNetworksEstimatesLeaveTheTurnipOut()
    {
        const GeneralNetwork grid = PlacedGrid(11, 11);  // 341 elements
        NetworkWindow window(NetworkDocument(grid, "grid"), "grid.json");
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        ShowActive(window);
        TypeInto(Field(window, "edit_start"), "n0");
        TypeInto(Field(window, "edit_end"), "n120");
        TypeInto(Field(window, "edit_trials"), "1000");
        TypeInto(Field(window, "edit_time"), FloatToStr(100.0));
        QSignalSpy finished(&window, &NetworkWindow::RunFinished);
        QTest::keyClick(&window, Qt::Key_F5);
        QVERIFY(finished.wait(60000));
        const RareEventSummary shown = window.Document().RareSummary(Estimator::Best);
        for (const auto& all : shown.all) QCOMPARE(all.size(), size_t(2));
        ExpectPlotted(*Find<SurvivalChart>(window, "survival_chart"),
                      DirectRareSummary(grid, "n0", "n120", 1, 1000, 100.0).chosen);
        QCOMPARE(Find<SurvivalChart>(window, "survival_chart")->View(), ChartView::Unreliability);
        QTest::keyClick(&window, Qt::Key_Escape);  // the exact values of the grid are not needed here
        QTRY_VERIFY_WITH_TIMEOUT(!window.Running(), 60000);
    }

    // The estimators of U(t) run after the trials on the same worker, as the
    // bar's second pass; the window keeps answering, and Esc keeps the
    // estimates of an unbroken prefix of the trials, which the chart shows.
    void escDuringTheEstimatesOfUKeepsTheirPrefix()
    {
        std::unique_ptr<NetworkWindow> window(NetworkWindow::Open(QString::fromStdString(kExamples + "/network.graphml")));
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        ShowActive(*window);
        TypeInto(Field(*window, "edit_start"), "plant");
        TypeInto(Field(*window, "edit_end"), "depot");
        TypeInto(Field(*window, "edit_trials"), "40000");
        TypeInto(Field(*window, "edit_threads"), "1");
        TypeInto(Field(*window, "edit_seed"), "3");
        TypeInto(Field(*window, "edit_time"), FloatToStr(1000.0));
        QSignalSpy finished(window.get(), &NetworkWindow::RunFinished);
        QTest::keyClick(window.get(), Qt::Key_F5);
        auto* progress = Find<QProgressBar>(*window, "run_progress");
        QTRY_VERIFY_WITH_TIMEOUT(progress->text().startsWith(QStringLiteral("Оценка U(t): ")) && progress->value() > 0, 60000);
        QVERIFY2(progress->text().contains(QStringLiteral(" из 40000")), qPrintable(progress->text()));

        const TickGaps gaps = MeasureTicks(1000);
        const qint64 longest = gaps.longest;
        const int count = gaps.count;
        qInfo("the longest gap between two 10 ms ticks during the estimates of U(t): %lld ms", static_cast<long long>(longest));
        // As for the trials: the ticks would stop for the whole second on the window's own thread.
        QVERIFY2(count >= 12 && longest < 500, qPrintable(QString("%1 ticks, %2 ms").arg(count).arg(longest)));
        QVERIFY(window->Running());
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), Qt::Key_Escape);
        QVERIFY(finished.count() == 1 || finished.wait(60000));

        const NetworkDocument& document = window->Document();
        QVERIFY(document.Trials().Complete());
        const RareEventSummary shown = document.RareSummary(Estimator::Best);
        QVERIFY(shown.samples > 0 && shown.samples < 40000);
        const QString results = Label(*window, "results")->text();
        QVERIFY2(results.contains(QStringLiteral("Оценка U(t) прервана: по %1 из 40000").arg(shown.samples)), qPrintable(results));
        // The estimates of the prefix are those a run of the prefix alone gives.
        const GraphIndex index = GraphIndex::Of(document.Network());
        const std::vector<double> times = UnreliabilityTimes(document.Trials().times, 1000.0);
        const RareEventSamples prefix = RunRareEvents(index, document.Start(), document.End(), 3, {0, shown.samples}, times,
                                                      MonteCarloControl{}, RareOptionsFor(document.Network()));
        const std::vector<double> trials(document.Trials().times.begin(), document.Trials().times.begin() + shown.samples);
        const RareEventSummary expected = SummarizeRareEvents(trials, prefix);
        auto* chart = Find<SurvivalChart>(*window, "survival_chart");
        QCOMPARE(chart->View(), ChartView::Unreliability);
        ExpectPlotted(*chart, expected.chosen);
        QSignalSpy exact_done(window.get(), &NetworkWindow::ExactFinished);
        QVERIFY(exact_done.wait(60000));
    }

    // On a network of 10^5 links the trials run on their worker while the
    // event loop keeps turning; Esc stops them and keeps an unbroken prefix,
    // the very trials a whole run begins with.
    void escStopsARunningRunAndKeepsItsPrefix()
    {
        QElapsedTimer opening;
        opening.start();
        NetworkWindow window(NetworkDocument(PlacedGrid(224, 224), "grid"), "grid.json");
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        ShowActive(window);
        QTest::qWait(50);  // the first picture
        qInfo("opening and drawing 224 x 224 (99904 links): %lld ms", static_cast<long long>(opening.elapsed()));

        TypeInto(Field(window, "edit_start"), "n0");
        TypeInto(Field(window, "edit_end"), "n50175");
        TypeInto(Field(window, "edit_trials"), "10000");
        TypeInto(Field(window, "edit_threads"), "1");
        TypeInto(Field(window, "edit_seed"), "11");
        QSignalSpy finished(&window, &NetworkWindow::RunFinished);
        QTest::keyClick(&window, Qt::Key_F5);
        QVERIFY(window.Running());

        const TickGaps gaps = MeasureTicks(1500);
        const qint64 longest = gaps.longest;
        const int count = gaps.count;
        qInfo("the longest gap between two 10 ms ticks during the run: %lld ms", static_cast<long long>(longest));
        // A run on the window's own thread would stop the ticks for all of
        // the 1.5 s; how short the gaps are on an idle machine is a
        // measurement (docs/performance.md), which a loaded one cannot keep.
        QVERIFY2(count >= 20 && longest < 750, qPrintable(QString("%1 ticks, %2 ms").arg(count).arg(longest)));
        QVERIFY(window.Running());
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_Escape);
        QVERIFY(finished.count() == 1 || finished.wait(60000));

        const TrialTimes& kept = window.Document().Trials();
        QVERIFY(!kept.Complete());
        QVERIFY(kept.range.count > 0);
        QVERIFY(Label(window, "results")->text().startsWith("Прервано"));
        const GraphIndex index = GraphIndex::Of(window.Document().Network());
        const TrialTimes whole = RunTrials(index, 0, 50175, 11, {0, kept.range.count}, MonteCarloControl{});
        QVERIFY(whole.times == kept.times);

        // The exact diagram of so wide a grid is being built now: Esc ends that too, and the chart says so.
        QSignalSpy exact_done(&window, &NetworkWindow::ExactFinished);
        QTest::qWait(200);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_Escape);
        QVERIFY(exact_done.count() == 1 || exact_done.wait(60000));
        QCOMPARE(Find<SurvivalChart>(window, "survival_chart")->Note(),
                 QString("Точное R(t) не построено: расчёт прерван"));
        QVERIFY(!window.Running());
    }
};

VELMIRA_UI_TEST_MAIN(NetworkWindowTest)
#include "network_window_test.moc"
