// The terminals of the network window beyond its start and end, driven as a
// user drives them: shift-clicks in and out of the set, a plain click back to
// a pair, a typed list, F5, and the results, the exact values, the refusals
// and the joined shares against the network document's own run.
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

#include "chart/network_view.h"
#include "chart/survival_chart.h"
#include "core/exception.h"
#include "document/network_document.h"
#include "files/general_network_file.h"
#include "graph/general_monte_carlo.h"
#include "graph/rare_event_run.h"
#include "tests/graph/frontier_fixtures.h"
#include "tests/ui/error_box_watcher.h"
#include "tests/ui/network_window_driver.h"
#include "tests/ui/window_driver.h"
#include "text/number_text.h"
#include "ui/network_window.h"
#include "ui/rare_event_view.h"

using namespace velmira;
using namespace velmira_test;

namespace {

const std::string kExamples = VELMIRA_EXAMPLES_DIR;

void ClickNode(NetworkView* view, int32_t node, Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    QTest::mouseClick(view, Qt::LeftButton, keys, view->OnScreen(node).toPoint());
}

QColor ColourAt(NetworkView* view, int32_t node)
{
    return view->grab().toImage().pixelColor(view->OnScreen(node).toPoint());
}

QString ChartTitle(const SurvivalChart& chart)
{
    auto* title = qobject_cast<QCPTextElement*>(chart.plotLayout()->element(0, 0));
    return title ? title->text() : QString();
}

// What the document says when asked for something, or "" where it answers.
template <typename Ask>
QString RefusalOf(Ask ask)
{
    try {
        ask();
    } catch (const Exception& refusal) {
        return QString::fromUtf8(refusal.what());
    }
    return QString();
}

}  // namespace

class NetworkTerminalsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QuietOffscreenNotes(); }
    void init() { ResetProcess(); }

    // A plain click picks the start, then the end, as ever; a shift-click adds a
    // node to the terminals or takes one out, and the field and the picture show
    // the set; a plain click goes back to a pair.
    void shiftClicksAddAndRemoveTerminals()
    {
        NetworkWindow window(NetworkDocument(PlacedGrid(4, 5), "grid"), "grid.json");
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        ShowActive(window);
        auto* view = Find<NetworkView>(window, "network_view");
        QLineEdit* start = Field(window, "edit_start");
        QLineEdit* end = Field(window, "edit_end");
        QLineEdit* terminals = Field(window, "edit_terminals");
        const QColor plain = ColourAt(view, 13);

        ClickNode(view, 6);
        ClickNode(view, 19);
        QCOMPARE(start->text(), QString("n6"));
        QCOMPARE(end->text(), QString("n19"));
        QCOMPARE(terminals->text(), QString());
        QVERIFY(view->Terminals().empty());

        ClickNode(view, 13, Qt::ShiftModifier);
        ClickNode(view, 2, Qt::ShiftModifier);
        QCOMPARE(start->text(), QString("n6"));
        QCOMPARE(end->text(), QString("n19"));
        QCOMPARE(terminals->text(), QString("n13, n2"));
        QCOMPARE(view->Terminals(), (std::vector<int32_t>{6, 19, 13, 2}));
        const QColor marked = ColourAt(view, 13);
        QVERIFY2(marked != plain && marked.blue() > marked.green() + 60,
                 qPrintable(marked.name() + " over " + plain.name()));

        ClickNode(view, 13, Qt::ShiftModifier);
        QCOMPARE(terminals->text(), QString("n2"));
        QCOMPARE(view->Terminals(), (std::vector<int32_t>{6, 19, 2}));
        QCOMPARE(ColourAt(view, 13), plain);

        // The start taken out: the set moves up into the start and the end.
        ClickNode(view, 6, Qt::ShiftModifier);
        QCOMPARE(start->text(), QString("n19"));
        QCOMPARE(end->text(), QString("n2"));
        QCOMPARE(terminals->text(), QString());
        QVERIFY(view->Terminals().empty());

        // A typed list marks as well; a plain click then picks a pair again.
        TypeInto(terminals, "n0, n4");
        QCOMPARE(view->Terminals(), (std::vector<int32_t>{19, 2, 0, 4}));
        ClickNode(view, 7);
        QCOMPARE(terminals->text(), QString());
        QVERIFY(view->Terminals().empty());
        QCOMPARE(start->text(), QString("n7"));
        ClickNode(view, 8);
        QCOMPARE(end->text(), QString("n8"));

        // Shift-clicks alone fill the start and the end first.
        start->clear();
        end->clear();
        ClickNode(view, 0, Qt::ShiftModifier);
        QCOMPARE(start->text(), QString("n0"));
        ClickNode(view, 1, Qt::ShiftModifier);
        ClickNode(view, 5, Qt::ShiftModifier);
        QCOMPARE(end->text(), QString("n1"));
        QCOMPARE(terminals->text(), QString("n5"));
    }

    void threeTerminalsRunTheTerminalTrials_data()
    {
        QTest::addColumn<bool>("comma");
        QTest::newRow(".") << false;
        QTest::newRow(",") << true;
    }

    // Start, end and a third terminal: the trials are the document's own of the
    // three, the exact MTTF its terminal diagram's; what takes two terminals
    // says so where it would show; the picture shows how often each terminal is
    // still joined to the first at the mission time, and at a new one on Enter.
    void threeTerminalsRunTheTerminalTrials()
    {
        QFETCH(bool, comma);
        if (comma) UseCommaLocale();
        std::unique_ptr<NetworkWindow> window(
            NetworkWindow::Open(QString::fromStdString(kExamples + "/network.graphml")));
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        ShowActive(*window);
        TypeInto(Field(*window, "edit_start"), "plant");
        TypeInto(Field(*window, "edit_end"), "depot");
        TypeInto(Field(*window, "edit_terminals"), "feeder-east");
        TypeInto(Field(*window, "edit_trials"), "3000");
        TypeInto(Field(*window, "edit_threads"), "2");
        TypeInto(Field(*window, "edit_seed"), "7");
        TypeInto(Field(*window, "edit_time"), FloatToStr(150000.5));

        QSignalSpy finished(window.get(), &NetworkWindow::RunFinished);
        QSignalSpy exact_done(window.get(), &NetworkWindow::ExactFinished);
        QSignalSpy found(window.get(), &NetworkWindow::FindingsFinished);
        QTest::keyClick(window.get(), Qt::Key_F5);
        QVERIFY(finished.count() == 1 || finished.wait(60000));
        QVERIFY(exact_done.count() == 1 || exact_done.wait(60000));

        NetworkDocument direct(window->Document().Network(), "direct");
        direct.SetTerminals({"plant", "depot", "feeder-east"});
        MonteCarloControl two;
        two.threads = 2;
        const TrialTimes& trials = direct.RunMonteCarlo(7, {0, 3000}, two);
        QCOMPARE(window->Document().Terminals(), direct.Terminals());
        QVERIFY(window->Document().Trials().times == trials.times);
        const TrialSummary expected = direct.Summary({150000.5});
        const QString shown = Label(*window, "results")->text();
        QVERIFY2(shown.contains("Tc = " + FloatToStr(expected.Tc, 6)), qPrintable(shown));
        QVERIFY2(shown.contains("R(" + FloatToStr(150000.5, 6) + ") = " + FloatToStr(expected.at_times[0].survival, 6)),
                 qPrintable(shown));
        QVERIFY2(shown.contains("Точно: Tc = " + FloatToStr(direct.ExactMttf(), 6)), qPrintable(shown));
        const auto* chart = Find<SurvivalChart>(*window, "survival_chart");
        QCOMPARE(ChartTitle(*chart), QString("терминалы plant, depot, feeder-east, испытаний: 3000"));
        QVERIFY(chart->ExactGraph() && chart->ExactGraph()->visible());

        // The estimators of U(t): the document's refusal where it refuses, its values where not.
        const QString rare = RefusalOf([&] {
            direct.RunRareEvents(UnreliabilityTimes(trials.times, 150000.5), MonteCarloControl{},
                                 RareOptionsFor(direct.Network()));
        });
        if (rare.isEmpty())
            QVERIFY2(!shown.contains("Оценка U(t) не получена"), qPrintable(shown));
        else
            QVERIFY2(shown.contains("Оценка U(t) не получена: " + rare), qPrintable(shown));

        QVERIFY(found.count() == 1 || found.wait(60000));
        const QString note = Label(*window, "findings_note")->text();
        const QString findings = RefusalOf([&] { direct.FindingsAt(150000.5, 3); });
        if (findings.isEmpty())
            QVERIFY2(note.startsWith("t = "), qPrintable(note));
        else
            QCOMPARE(note, "Анализ уязвимости не выполнен: " + findings);

        auto* view = Find<NetworkView>(*window, "network_view");
        const GeneralNetwork& network = window->Document().Network();
        QCOMPARE(view->Terminals(), (std::vector<int32_t>{network.FindNode("plant"), network.FindNode("depot"),
                                                          network.FindNode("feeder-east")}));
        const JoinedShares joined = direct.JoinedAt(150000.5, 3000);
        QCOMPARE(view->Joined(), joined.shares);
        QCOMPARE(joined.all, expected.at_times[0].survival);
        QVERIFY(joined.shares[1] < 1.0 && joined.shares[2] < 1.0);

        // Another mission time, Enter: the shares at it.
        QVERIFY(!window->Running());
        TypeInto(Field(*window, "edit_time"), FloatToStr(40000.0));
        QTest::keyClick(Field(*window, "edit_time"), Qt::Key_Return);
        QCOMPARE(view->Joined(), direct.JoinedAt(40000.0, 3000).shares);
        QVERIFY(view->Joined() != joined.shares);
        QVERIFY2(view->JoinedCaption().contains("plant, при t = " + FloatToStr(40000.0, 6)),
                 qPrintable(view->JoinedCaption()));
        QTRY_VERIFY_WITH_TIMEOUT(!window->Running(), 60000);

        // A time that is none: one box, and the shares stay as they were.
        const std::vector<double> before = view->Joined();
        TypeInto(Field(*window, "edit_time"), "soon");
        ErrorBoxWatcher watcher;
        QTest::keyClick(Field(*window, "edit_time"), Qt::Key_Return);
        QTRY_COMPARE(watcher.boxes.size(), 1);
        QTest::qWait(100);
        QCOMPARE(watcher.boxes.size(), 1);
        QVERIFY2(watcher.boxes[0].text.contains("soon"), qPrintable(watcher.boxes[0].text));
        QCOMPARE(view->Joined(), before);
    }

    // On a network of many elements the shares are counted over the first
    // trials only, so that the window's thread stays free; the caption says
    // how many. Without Время t they are at the trials' Tc.
    void aLargeNetworkCountsTheFirstTrials()
    {
        NetworkWindow window(NetworkDocument(PlacedGrid(60, 60), "grid"), "grid.json");
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        ShowActive(window);
        TypeInto(Field(window, "edit_start"), "n0");
        TypeInto(Field(window, "edit_end"), "n3599");
        TypeInto(Field(window, "edit_terminals"), "n59, n3540");
        TypeInto(Field(window, "edit_trials"), "3000");
        TypeInto(Field(window, "edit_threads"), "2");
        TypeInto(Field(window, "edit_seed"), "4");
        QSignalSpy finished(&window, &NetworkWindow::RunFinished);
        QTest::keyClick(&window, Qt::Key_F5);
        QVERIFY(finished.count() == 1 || finished.wait(60000));

        const GeneralNetwork& network = window.Document().Network();
        // The window's bound on the lifetimes drawn again.
        const int64_t counted = 20'000'000 / int64_t(network.nodes.size() + network.links.size());
        QVERIFY(counted < 3000);
        NetworkDocument direct(network, "direct");
        direct.SetTerminals({"n0", "n3599", "n59", "n3540"});
        const TrialTimes& trials = direct.RunMonteCarlo(4, {0, 3000}, MonteCarloControl{});
        const double tc = direct.Summary({}).Tc;
        QVERIFY(window.Document().Trials().times == trials.times);
        QElapsedTimer counting;
        counting.start();
        MonteCarloControl two;
        two.threads = 2;
        const JoinedShares joined = direct.JoinedAt(tc, counted, two);
        qInfo("the shares of %lld trials of %lld elements on two threads: %lld ms", static_cast<long long>(counted),
              static_cast<long long>(network.nodes.size() + network.links.size()),
              static_cast<long long>(counting.elapsed()));
        QCOMPARE(joined.trials, counted);
        auto* view = Find<NetworkView>(window, "network_view");
        QCOMPARE(view->Joined(), joined.shares);
        QCOMPARE(view->JoinedCaption(), "Доля испытаний, где узел связан с n0, при t = " + FloatToStr(tc, 6) +
                                            QString(" (учтено испытаний: %1 из 3000)").arg(counted));
        QCOMPARE(ChartTitle(*Find<SurvivalChart>(window, "survival_chart")),
                 QString("терминалы n0, n3599, n59, n3540, испытаний: 3000"));

        // The exact diagram of so wide a grid is long in the building: Esc ends it.
        QSignalSpy exact_done(&window, &NetworkWindow::ExactFinished);
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(exact_done.count() == 1 || exact_done.wait(60000));
        QVERIFY(!window.Running());
    }

    // Elements that are repaired, three terminals: the availability shows, or the document's reason why not.
    void aRepairableRunOfThreeSaysWhatItTakes()
    {
        GeneralNetwork network = ReadGeneralNetworkFile(kExamples + "/network.json", {});
        for (GeneralNode& node : network.nodes) node.repair_rate = 0.1;
        for (GeneralLink& link : network.links) link.repair_rate = 0.05;
        NetworkWindow window(NetworkDocument(network, "repaired"), "repaired.json");
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        ShowActive(window);
        TypeInto(Field(window, "edit_start"), "plant");
        TypeInto(Field(window, "edit_end"), "depot");
        TypeInto(Field(window, "edit_terminals"), "switchyard");
        TypeInto(Field(window, "edit_trials"), "2000");
        QSignalSpy exact_done(&window, &NetworkWindow::ExactFinished);
        QTest::mouseClick(Button(window, "run_button"), Qt::LeftButton);
        QVERIFY(exact_done.count() == 1 || exact_done.wait(60000));

        NetworkDocument direct(network, "direct");
        direct.SetTerminals({"plant", "depot", "switchyard"});
        const QString shown = Label(window, "results")->text();
        QVERIFY2(shown.contains("Точно: Tc = " + FloatToStr(direct.ExactMttf(), 6)), qPrintable(shown));
        const QString refusal = RefusalOf([&] { direct.AvailabilityAt({1000.0}); });
        if (refusal.isEmpty())
            QVERIFY2(shown.contains("Готовность: A = "), qPrintable(shown));
        else
            QVERIFY2(shown.contains("Готовность не рассчитана: " + refusal), qPrintable(shown));
        QTRY_VERIFY_WITH_TIMEOUT(!window.Running(), 60000);
    }

    // A terminal that names no node is refused as a start or an end would be: a box with the document's reason.
    void anUnknownTerminalIsRefusedWithItsReason()
    {
        NetworkWindow window(NetworkDocument(PlacedGrid(3, 3), "grid"), "grid.json");
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        ShowActive(window);
        TypeInto(Field(window, "edit_start"), "n0");
        TypeInto(Field(window, "edit_end"), "n8");
        TypeInto(Field(window, "edit_terminals"), "n4, nowhere");
        QCOMPARE(Find<NetworkView>(window, "network_view")->Terminals(), (std::vector<int32_t>{0, 8, 4}));
        NetworkDocument direct(window.Document().Network(), "direct");
        const QString reason = RefusalOf([&] { direct.SetTerminals({"n0", "n8", "n4", "nowhere"}); });
        QVERIFY(reason.contains("nowhere"));
        ErrorBoxWatcher watcher;
        QTest::keyClick(&window, Qt::Key_F5);
        QTRY_COMPARE(watcher.boxes.size(), 1);
        QVERIFY2(watcher.boxes[0].text.contains(reason), qPrintable(watcher.boxes[0].text));
        QVERIFY(!window.Running());
        QVERIFY(window.Document().Trials().times.empty());
    }

    // With two terminals the window runs the pair as ever: no terminal set, no shares drawn.
    void aPairRunsAsAPair()
    {
        NetworkWindow window(NetworkDocument(PlacedGrid(3, 4), "grid"), "grid.json");
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        ShowActive(window);
        auto* view = Find<NetworkView>(window, "network_view");
        ClickNode(view, 0);
        ClickNode(view, 11);
        TypeInto(Field(window, "edit_trials"), "500");
        TypeInto(Field(window, "edit_threads"), "2");
        QSignalSpy exact_done(&window, &NetworkWindow::ExactFinished);
        QTest::keyClick(&window, Qt::Key_F5);
        QVERIFY(exact_done.count() == 1 || exact_done.wait(60000));
        QVERIFY(window.Document().Terminals().empty());
        QCOMPARE(window.Document().Start(), 0);
        QCOMPARE(window.Document().End(), 11);
        QVERIFY(view->Terminals().empty());
        QVERIFY(view->Joined().empty());
        QCOMPARE(ChartTitle(*Find<SurvivalChart>(window, "survival_chart")), QString("n0 - n11, испытаний: 500"));
        QTRY_VERIFY_WITH_TIMEOUT(!window.Running(), 60000);
    }
};

VELMIRA_UI_TEST_MAIN(NetworkTerminalsTest)
#include "network_terminals_test.moc"
