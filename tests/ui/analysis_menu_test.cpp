// The analysis menu driven from the keyboard and the mouse: the exact
// comparison on the chart and the proportional chooser. Off, the window is the
// plain one; on, the chart shows what the model's comparison says.
#include <memory>
#include <vector>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

#include "model/comparison.h"
#include "model/exact_reliability.h"
#include "document/ten_node_document.h"
#include "tests/model/network_fixtures.h"
#include "tests/ui/error_box_watcher.h"
#include "tests/ui/window_driver.h"

using namespace velmira;
using namespace velmira_test;

namespace {

QAction* Action(const TForm1& form, const char* name) { return Find<QAction>(form, name); }

// The comparison the model gives for a run with this seed and chooser.
struct Expected {
    ModelState state;
    std::unique_ptr<Comparison> comparison = std::make_unique<Comparison>();
};

// The trials' part alone, of a run between node 0 and end.
Expected ExpectedTrials(uint32_t seed, ElementChooser chooser, int32_t ntests, const NetworkDescription& network,
                        int32_t end)
{
    TenNodeDocument document(seed);
    document.State().ntests = ntests;
    document.State().jend = end;
    document.Network() = network;
    document.Options().chooser = chooser;
    document.Run();
    Expected e;
    e.state = document.State();
    *e.comparison = document.TrialComparison();
    return e;
}

// ... and with the exact part, for a default run.
Expected ExpectedRun(uint32_t seed, ElementChooser chooser, int32_t ntests)
{
    TenNodeDocument document(seed);
    document.State().ntests = ntests;
    document.Options().chooser = chooser;
    document.Run();
    Expected e;
    e.state = document.State();
    *e.comparison = document.CompareWithExact();
    return e;
}

QStringList LegendNames(const ReliabilityChart& chart)
{
    QStringList names;
    for (int i = 0; i < chart.legend->itemCount(); ++i)
        names << static_cast<QCPPlottableLegendItem*>(chart.legend->item(i))->plottable()->name();
    return names;
}

// Applies the network through the grids and the Apply button and sets the end node.
void UseNetwork(TForm1& form, const NetworkDescription& network, const char* end)
{
    TypeNetwork(form, network);
    Click(Button(form, "Button1"));
    Field(form, "edit_jend")->selectAll();
    QTest::keyClicks(Field(form, "edit_jend"), end);
}

void CompareGraph(const QCPGraph* graph, const Comparison& c, const double* values)
{
    QCOMPARE(graph->data()->size(), c.count);
    for (int i = 0; i < c.count; ++i) {
        QCOMPARE(graph->data()->at(i)->key, c.x[i]);
        QCOMPARE(graph->data()->at(i)->value, values[i]);
    }
}

}  // namespace

class AnalysisMenuTest : public QObject {
    Q_OBJECT

    WindowFixture window_;

private slots:
    void initTestCase() { QuietOffscreenNotes(); }
    void init() { ResetProcess(); }
    void cleanup() { window_.Close(); }

    void menuStandsBetweenFileAndHelpWithBothItemsOff()
    {
        TForm1& form = window_.Shown();
        QStringList titles;
        for (QAction* menu : form.menuBar()->actions()) titles << menu->text();
        QCOMPARE(titles, QStringList({"&Файл", "&Анализ", "&?"}));
        QVERIFY(!Action(form, "ExactReliability")->isChecked());
        QVERIFY(!Action(form, "ProportionalChooser")->isChecked());
        QCOMPARE(Action(form, "ExactReliability")->shortcut(), QKeySequence("Ctrl+E"));
        QCOMPARE(Action(form, "ExactReliability")->text(), "&Точная надёжность");
        QCOMPARE(Action(form, "ProportionalChooser")->text(), "&Пропорциональный выбор элемента");
        SeedWindow(form, 1);
        Click(Button(form, "btnModeling"));
        ReliabilityChart* chart = Chart(form);
        QCOMPARE(chart->ExactSeries(), nullptr);  // the plain chart holds nothing more
        QVERIFY(!chart->legend->visible());
        QCOMPARE(chart->itemCount(), 2 * chart->Series1->data()->size());  // marks and connectors only
    }

    // Ctrl+E after a run shows its comparison at once; again, it goes.
    void ctrlEShowsTheComparisonOfTheLastRunAndTakesItAway()
    {
        TForm1& form = window_.Shown();
        SeedWindow(form, 1);
        Click(Button(form, "btnModeling"));
        QTest::keyClick(&form, Qt::Key_E, Qt::ControlModifier);
        QVERIFY(Action(form, "ExactReliability")->isChecked());
        ReliabilityChart* chart = Chart(form);
        const Expected expected = ExpectedRun(1, ElementChooser::ListOrder, 6000);
        QCOMPARE(form.Model().Tc, expected.state.Tc);
        QVERIFY(chart->ComparisonShown());
        CompareGraph(chart->ExactSeries(), *expected.comparison, expected.comparison->exact);
        if (QTest::currentTestFailed()) return;
        CompareGraph(chart->SurvivalSeries(), *expected.comparison, expected.comparison->survival);
        if (QTest::currentTestFailed()) return;
        QCOMPARE(chart->ExactSeries()->pen(), QPen(QColor(0, 0, 0), 1.5));
        QCOMPARE(chart->SurvivalSeries()->pen(), QPen(QColor(255, 128, 0), 3));
        QCOMPARE(chart->SurvivalSeries()->lineStyle(), QCPGraph::lsStepLeft);
        QVERIFY(chart->legend->visible());
        QCOMPARE(LegendNames(*chart), QStringList({"Пути независимы", "Точно", "Испытания"}));
        // The exact curve's black sample stands on a light patch in the dark legend.
        {
            auto* item = static_cast<QCPPlottableLegendItem*>(chart->legend->item(1));
            const QImage shown = chart->toPixmap(chart->width(), chart->height()).toImage();
            const QRect patch(item->rect().topLeft(), chart->legend->iconSize());
            QCOMPARE(QColor(shown.pixel(patch.topLeft() + QPoint(1, 1))), QColor(235, 235, 235));
        }
        const double half = (expected.comparison->tc_ci95.high - expected.comparison->tc_ci95.low) / 2;
        QCOMPARE(chart->ComparisonText()->text(), "Tточн = 6233.29   Tc = " + FormatFloat("#0.00", expected.state.Tc) +
                                                      " ± " + FormatFloat("#0.00", half) + " (95 %)");
        QVERIFY(chart->ComparisonText()->visible());

        QTest::keyClick(&form, Qt::Key_E, Qt::ControlModifier);
        QVERIFY(!chart->ComparisonShown());
        QVERIFY(!chart->SurvivalSeries()->visible());
        QVERIFY(!chart->ComparisonText()->visible());
        QVERIFY(!chart->legend->visible());
        QCOMPARE(chart->Series2->name(), "Graph");
    }

    // On before any run: nothing to compare yet; the next runs bring it,
    // in the comma locale too, and with repair the text says what it is.
    void comparisonFollowsEveryRun()
    {
        UseCommaLocale();
        TForm1& form = window_.Shown();
        QTest::keyClick(&form, Qt::Key_E, Qt::ControlModifier);
        QVERIFY(Chart(form)->ExactSeries() == nullptr || !Chart(form)->ComparisonShown());
        SeedWindow(form, 2);
        Click(Button(form, "btnModeling"));
        QVERIFY(Chart(form)->ComparisonShown());
        QVERIFY(Chart(form)->ComparisonText()->text().startsWith("Tточн = 6233,29   Tc = "));
        const QString before = Chart(form)->ComparisonText()->text();
        QTest::mouseClick(RepairBox(form), Qt::LeftButton);
        Click(Button(form, "btnModeling"));
        QVERIFY(Chart(form)->ComparisonText()->text().startsWith("Tточн (без восст.) = 6233,29   Tc = "));
        QVERIFY(Chart(form)->ComparisonText()->text() != before);
        QCOMPARE(LegendNames(*Chart(form)), QStringList({"Пути независимы", "Точно (без восст.)", "Испытания"}));
        QTest::mouseClick(RepairBox(form), Qt::LeftButton);
        Click(Button(form, "btnModeling"));
        QCOMPARE(LegendNames(*Chart(form)), QStringList({"Пути независимы", "Точно", "Испытания"}));
    }

    // A network a run accepts and the exact engine refuses, run with the
    // comparison on: the comparison of the run before does not stay. The new
    // run's survival shows, and the text says why the exact value is missing,
    // with no error box over a run that worked. Off and on again it says the
    // same; the next run the engine serves brings the exact curve back.
    void exactRefusalLeavesTheNewRunsSurvivalAndTheReason()
    {
        TForm1& form = window_.Shown();
        QTest::keyClick(&form, Qt::Key_E, Qt::ControlModifier);
        SeedWindow(form, 1);
        Click(Button(form, "btnModeling"));
        ReliabilityChart* chart = Chart(form);
        QVERIFY(chart->ComparisonText()->text().startsWith("Tточн = 6233.29   Tc = "));

        UseNetwork(form, TooWideDiagramNetwork(), "9");
        ErrorBoxWatcher watcher;
        SeedWindow(form, 3);
        Click(Button(form, "btnModeling"));
        const Expected expected = ExpectedTrials(3, ElementChooser::ListOrder, 6000, TooWideDiagramNetwork(), 9);
        QCOMPARE(form.Model().Tc, expected.state.Tc);
        CompareGraph(chart->SurvivalSeries(), *expected.comparison, expected.comparison->survival);
        if (QTest::currentTestFailed()) return;
        QVERIFY(chart->SurvivalSeries()->visible());
        QVERIFY(chart->ExactSeries()->data()->isEmpty());
        QCOMPARE(LegendNames(*chart), QStringList({"Пути независимы", "Испытания"}));
        const double half = (expected.comparison->tc_ci95.high - expected.comparison->tc_ci95.low) / 2;
        // Tc's six digits reach two decimals, and so does the ±.
        QVERIFY(expected.state.Tc >= 1000 && expected.state.Tc < 10000);
        const QString text = "Tточн недоступно: больше 4096 значений в расчёте\nTc = " +
                             FormatFloat("#0.00", expected.state.Tc) + " ± " + FormatFloat("#0.00", half) + " (95 %)";
        QCOMPARE(chart->ComparisonText()->text(), text);
        QVERIFY(chart->ComparisonText()->visible());
        QCOMPARE(watcher.boxes.size(), 0);

        QTest::keyClick(&form, Qt::Key_E, Qt::ControlModifier);
        QVERIFY(!chart->SurvivalSeries()->visible());
        QTest::keyClick(&form, Qt::Key_E, Qt::ControlModifier);
        QVERIFY(chart->SurvivalSeries()->visible());
        QCOMPARE(chart->ComparisonText()->text(), text);
        QCOMPARE(watcher.boxes.size(), 0);

        UseNetwork(form, DefaultNetwork(), "8");
        SeedWindow(form, 1);
        Click(Button(form, "btnModeling"));
        const Expected back = ExpectedRun(1, ElementChooser::ListOrder, 6000);
        CompareGraph(chart->ExactSeries(), *back.comparison, back.comparison->exact);
        QCOMPARE(LegendNames(*chart), QStringList({"Пути независимы", "Точно", "Испытания"}));
        QVERIFY(chart->ComparisonText()->text().startsWith("Tточн = 6233.29   Tc = "));
    }

    // One trial has no interval: the text names Tc alone.
    void oneTrialHasNoInterval()
    {
        TForm1& form = window_.Shown();
        Field(form, "edit_ntests")->selectAll();
        QTest::keyClicks(Field(form, "edit_ntests"), "1");
        SeedWindow(form, 1);
        Click(Button(form, "btnModeling"));
        QTest::keyClick(&form, Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(Chart(form)->ComparisonText()->text(), "Tточн = 6233.29   Tc = " + FloatToStr(form.Model().Tc, 6));
    }

    void proportionalChooserDrivesTheNextRuns()
    {
        TForm1& form = window_.Shown();
        QMenu* analysis = Find<QMenu>(form, "AnalysisMenu");
        // Through the menu, as a user opens it with Alt and picks the item.
        analysis->popup(form.mapToGlobal(QPoint(60, 20)));
        QVERIFY(QTest::qWaitForWindowExposed(analysis));
        QTest::mouseClick(analysis, Qt::LeftButton, {},
                          analysis->actionGeometry(Action(form, "ProportionalChooser")).center());
        QVERIFY(Action(form, "ProportionalChooser")->isChecked());
        Field(form, "edit_ntests")->selectAll();
        QTest::keyClicks(Field(form, "edit_ntests"), "3000");
        SeedWindow(form, 7);
        Click(Button(form, "btnModeling"));
        QCOMPARE(form.Model().Tc, ExpectedRun(7, ElementChooser::Proportional, 3000).state.Tc);
        Action(form, "ProportionalChooser")->trigger();
        SeedWindow(form, 7);
        Click(Button(form, "btnModeling"));
        QCOMPARE(form.Model().Tc, ExpectedRun(7, ElementChooser::ListOrder, 3000).state.Tc);
    }
};

VELMIRA_UI_TEST_MAIN(AnalysisMenuTest)
#include "analysis_menu_test.moc"
