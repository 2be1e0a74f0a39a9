// The main window driven as a user drives it: fields, grids, the run button,
// the check box, the apply button, the splitter and the keyboard.
#include <QSplitterHandle>
#include <QToolTip>
#include <QtTest>

#include "chart/chart_size.h"
#include "core/exception.h"
#include "model/chart_series_filler.h"
#include "model/chart_series_value.h"
#include "model/refusals.h"
#include "tests/ui/error_box_watcher.h"
#include "tests/ui/window_driver.h"
#include "ui/abfUnit.h"
#include "ui/network_grid.h"
#include "velmira/version.h"

using namespace velmira;
using namespace velmira_test;

namespace {

// One seed serves both SeedWindow and RunLikeTheWindow, so the window's run and the reference run
// draw the same random numbers; the tests that compare exact statistics depend on this.
constexpr uint32_t kSeed = 5;

// The model's own run with the parameters a window would read, for comparison.
struct ReferenceRun {
    // Only ntests and recovery are set before the run; RunSeeded then fills in the results, such
    // as Tc, Tmin and Tmax, that the window's labels are compared to.
    ModelState state;
    // Filled during the run by the ChartSeriesFiller built on it: the bars and the line the
    // chart's two series must match point for point.
    ChartSeriesValue series;
};

// The other ModelState fields keep their defaults. The comparison is therefore fair only while the
// window's other fields still hold their start-up values, as they do in every caller here.
ReferenceRun RunLikeTheWindow(int32_t ntests, uint8_t recovery, const NetworkDescription& network)
{
    ReferenceRun run;
    run.state.ntests = ntests;
    run.state.recovery = recovery;
    // The filler is bound to run.series, so the series is filled in place and returned together
    // with the state.
    ChartSeriesFiller filler(run.series);
    RunSeeded(run.state, network, filler, kSeed);
    return run;
}

// setText sets the text with no key events, so the field's validator never sees it. This is how
// "abc" can reach edit_ntests even though key-level typing there is limited to digits.
void Type(QLineEdit* edit, const QString& text) { edit->setText(text); }

// The text is written straight into the item, with no editor opened. The cell must already hold an
// item.
void TypeCell(QTableWidget* grid, int row, int column, const QString& text) { grid->item(row, column)->setText(text); }

// Drags a splitter handle by dy pixels with the left button held.
void DragHandle(QSplitterHandle* handle, int dy)
{
    // The press starts at the handle's centre in the handle's own coordinates; each event also
    // carries the matching global position.
    const QPoint start = handle->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, start, handle->mapToGlobal(start), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // sendEvent delivers the event at once, outside the event queue, so the splitter has moved
    // before DragHandle returns. There is only one move, straight to the end point.
    QApplication::sendEvent(handle, &press);
    const QPoint end = start + QPoint(0, dy);
    QMouseEvent move(QEvent::MouseMove, end, handle->mapToGlobal(end), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, end, handle->mapToGlobal(end), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(handle, &release);
}

// The same with the mouse: a press on the handle, moves in steps to dy
// pixels below it and a release there.
void DragWithMouse(QSplitterHandle* handle, int dy)
{
    // Kept in global coordinates. Each step is mapped back through the handle's current position,
    // so the path stays fixed on screen even though the handle moves with the drag.
    const QPoint start = handle->mapToGlobal(handle->rect().center());
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, handle->mapFromGlobal(start));
    // Four equal steps; for dy = -100 the handle is moved to -25, -50, -75 and finally -100
    // pixels.
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(handle, handle->mapFromGlobal(start + QPoint(0, dy * step / 4)));
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, handle->mapFromGlobal(start + QPoint(0, dy)));
}

// The widget's top-left corner is mapped into the central widget's coordinates and its size is
// kept as is, so panel layouts can be compared with fixed client-area rectangles.
QRect InClientArea(const TForm1& form, const QWidget* widget)
{
    return QRect(widget->mapTo(form.centralWidget(), QPoint(0, 0)), widget->size());
}

// A thin handle reaches beyond what it shows, to be easier to grab.
QRect VisibleHandle(const TForm1& form)
{
    // Index 1 is the handle between the splitter's first and second widgets; QSplitter keeps the
    // handle at index 0 hidden.
    const QSplitterHandle* handle = Splitter(form)->handle(1);
    // contentsRect leaves out the handle's margins, giving only the drawn line.
    // areasFollowResizeAndSplitter expects that line to be 3 pixels high.
    const QRect shown = handle->contentsRect();
    return QRect(handle->mapTo(form.centralWidget(), shown.topLeft()), shown.size());
}

}  // namespace

// Each private slot is one test or data table run by Qt Test. Every test obtains the window
// through window_ and leaves it closed, with process state reset before and after it.
class MainWindowTest : public QObject {
    Q_OBJECT

private:
    // The window fixture shared by every test. Created() gives the window before it is shown, and
    // Shown() gives it shown, so a test can change the network before the grids are filled.
    WindowFixture window_;

    TForm1& Shown() { return window_.Shown(); }

private slots:
    // Runs once, before the first test.
    void initTestCase() { QuietOffscreenNotes(); }

    // Runs before every test function and before each data row of a data-driven test.
    void init() { ResetProcess(); }

    // Qt Test also calls this after a failed check, so a failing test still closes its window and
    // resets the process for the next one.
    void cleanup()
    {
        window_.Close();
        ResetProcess();
    }

    // The texts every field shows before any run, five statistics at "0", the repair box unchecked
    // and both chart series with no bar marks.
    void startUpShowsDefaults()
    {
        TForm1& form = Shown();
        QCOMPARE(Field(form, "edit_jstart")->text(), "0");
        QCOMPARE(Field(form, "edit_jend")->text(), "8");
        QCOMPARE(Field(form, "edit_ntests")->text(), "6000");
        QCOMPARE(Field(form, "edit_nbars")->text(), "20");
        QCOMPARE(Field(form, "edit_repair_speed")->text(), "0.0007");
        QCOMPARE(Statistics(form), QStringList({"0", "0", "0", "0", "0"}));
        QVERIFY(!RepairBox(form)->isChecked());
        // The unchecked repair box and the model's recovery flag agree from the start.
        QCOMPARE(form.Model().recovery, 0);
        QCOMPARE(Field(form, "edit_frtie")->text(), "2E-7");
        QCOMPARE(Grid(form, "jfrTable")->item(0, 0)->text(), "6.77718E-5");
        QVERIFY(Chart(form)->Series1->data()->isEmpty());
        QVERIFY(Chart(form)->Series2->data()->isEmpty());
        QVERIFY(Chart(form)->BarMarks().isEmpty());
    }

    // Created() rather than Shown(): the network is changed before Show() fills the grids from it.
    void startUpFillsGridsFromTheNetwork()
    {
        TForm1& form = window_.Created();
        // Entry [2][5] appears at grid row 3, column 6, because row 0 and column 0 hold headers
        // and so every node index is shifted by one.
        NetworkOf(form).connectivity[2][5] = 1;  // one-way, so that rows and columns cannot be confused
        window_.Show();
        // The one-way link shows in exactly one cell; its mirror cell (6, 3) still reads "0".
        QCOMPARE(Grid(form, "ConnectivityTable")->item(3, 6)->text(), "1");
        QCOMPARE(Grid(form, "ConnectivityTable")->item(6, 3)->text(), "0");
        QTableWidget* grid = Grid(form, "ConnectivityTable");
        // The corner cell shared by both header lines is empty.
        QCOMPARE(grid->item(0, 0)->text(), "");
        for (int n = 0; n < kNodeCount; ++n) {
            // Row 0 and column 0 carry the node numbers. Node n is at index n + 1 in both, so
            // connectivity[k][n] sits at grid row k + 1, column n + 1.
            QCOMPARE(grid->item(0, n + 1)->text(), QString::number(n));
            QCOMPARE(grid->item(n + 1, 0)->text(), QString::number(n));
            QCOMPARE(Grid(form, "jfrTable")->item(n, 0)->text(), FloatToStr(NetworkOf(form).jfr[n]));
            for (int k = 0; k < kNodeCount; ++k)
                QCOMPARE(grid->item(k + 1, n + 1)->text(), QString::number(NetworkOf(form).connectivity[k][n]));
        }
        // Node 0's neighbours 1, 4 and 7, read along the header row.
        QCOMPARE(grid->item(1, 2)->text(), "1");
        // Header row 1 is node 0, so columns 2, 5 and 8 are nodes 1, 4 and 7.
        QCOMPARE(grid->item(1, 5)->text(), "1");
        QCOMPARE(grid->item(1, 8)->text(), "1");
    }

    void gridCellsEditInPlaceButHeadersDoNot()
    {
        TForm1& form = Shown();
        QTableWidget* grid = Grid(form, "ConnectivityTable");
        // A digit typed on an editable current cell opens the cell's editor, which takes the
        // focus; Return then commits it.
        grid->setFocus();
        grid->setCurrentCell(3, 6);
        QTest::keyClick(grid, Qt::Key_1);
        QVERIFY(QApplication::focusWidget() != grid);  // the cell's editor
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The commit can land after further event processing, so QTRY_COMPARE polls until the text
        // arrives.
        QTRY_COMPARE(grid->item(3, 6)->text(), "1");

        // Row 0 is the header row. Column 4 shows node number "3", and a key typed there must
        // neither open an editor nor change that text.
        grid->setCurrentCell(0, 4);
        QTest::keyClick(grid, Qt::Key_7);
        QCOMPARE(grid->focusWidget(), grid);  // no editor opened
        QCOMPARE(grid->item(0, 4)->text(), "3");
        // The header column is read-only too: cell (5, 0) lacks Qt::ItemIsEditable.
        QVERIFY(!(grid->item(5, 0)->flags() & Qt::ItemIsEditable));
    }

    void defaultRunShowsTheModelsResults()
    {
        TForm1& form = Shown();
        // The window is seeded before the click and the reference run is made afterwards with the
        // same seed and the window's own network, so both see the same numbers.
        SeedWindow(form, kSeed);
        Click(Button(form, "btnModeling"));
        const ReferenceRun expected = RunLikeTheWindow(6000, 0, NetworkOf(form));

        // The run button is enabled again once the run has finished.
        QVERIFY(Button(form, "btnModeling")->isEnabled());
        QCOMPARE(Label(form, "text_Tc")->text(), FloatToStr(expected.state.Tc));
        QCOMPARE(Label(form, "text_Tmin")->text(), FloatToStr(expected.state.Tmin));
        QCOMPARE(Label(form, "text_Tmax")->text(), FloatToStr(expected.state.Tmax));
        QVERIFY(Label(form, "text_Tc")->text() != "0");
        // With recovery at 0, the repair statistics stay at "0" after a run.
        QCOMPARE(Label(form, "text_Trep")->text(), "0");
        QCOMPARE(Label(form, "text_Kr")->text(), "0");
        QCOMPARE(Field(form, "edit_ntests")->text(), "6000");

        ReliabilityChart* chart = Chart(form);
        // The time axis runs from zero to the run's largest time.
        QCOMPARE(chart->xAxis->range().lower, 0.0);
        QCOMPARE(chart->xAxis->range().upper, expected.state.Tmax);
        const auto& bars = expected.series.bars;
        // 20 bars, one per bar of the default edit_nbars value, each with its own text mark.
        QCOMPARE(chart->Series1->data()->size(), 20);
        QCOMPARE(chart->BarMarks().size(), 20);
        for (int b = 0; b < 20; ++b) {
            QCOMPARE(chart->Series1->data()->at(b)->key, bars[b].x);
            QCOMPARE(chart->Series1->data()->at(b)->value, bars[b].y);
            QCOMPARE(chart->BarMarks()[b]->text(), QString::fromUtf8(bars[b].label));
        }
        // The bars split 0..Tmax into 20 equal widths; for Tmax = 1000 each bar is 50 wide.
        QCOMPARE(chart->Series1->width(), expected.state.Tmax / 20);
        const auto& line = expected.series.line;
        // The line series may hold 100 or 101 points; the chart must show exactly as many as the
        // reference produced.
        QVERIFY(line.size() == 100 || line.size() == 101);
        QCOMPARE(chart->Series2->data()->size(), static_cast<int>(line.size()));
        for (int i = 0; i < chart->Series2->data()->size(); ++i) {
            QCOMPARE(chart->Series2->data()->at(i)->key, line[i].x);
            QCOMPARE(chart->Series2->data()->at(i)->value, line[i].y);
        }
    }

    // Seven bars after a second run, and a line of at most 36 points, show that the second run's
    // series replace the first run's 20 bars rather than adding to them.
    void secondRunReplacesTheChart()
    {
        TForm1& form = Shown();
        Click(Button(form, "btnModeling"));
        Type(Field(form, "edit_nbars"), "7");
        Click(Button(form, "btnModeling"));
        QCOMPARE(Chart(form)->Series1->data()->size(), 7);
        QCOMPARE(Chart(form)->BarMarks().size(), 7);
        QVERIFY(Chart(form)->Series2->data()->size() <= 36);
    }

    // Columns: typed is the field text, used is the rate the model must hold, shown is the field
    // text after a run. The expected rate is held within [0.0001, 0.005]; for example "0.01" is
    // used as 0.005 and shown as "0.005", and "-1" becomes 0.0001.
    void repairRateIsKeptInRange_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("used");
        QTest::addColumn<QString>("shown");
        QTest::newRow("above the maximum") << "0.01" << 0.005 << "0.005";
        QTest::newRow("the maximum") << "0.005" << 0.005 << "0.005";
        QTest::newRow("inside") << "0.002" << 0.002 << "0.002";
        QTest::newRow("the minimum") << "0.0001" << 0.0001 << "0.0001";
        QTest::newRow("below the minimum") << "0.00001" << 0.0001 << "0.0001";
        QTest::newRow("zero") << "0" << 0.0001 << "0.0001";
        QTest::newRow("negative") << "-1" << 0.0001 << "0.0001";
    }

    void repairRateIsKeptInRange()
    {
        QFETCH(QString, typed);
        QFETCH(double, used);
        QFETCH(QString, shown);
        TForm1& form = Shown();
        Type(Field(form, "edit_ntests"), "200");
        Type(Field(form, "edit_repair_speed"), typed);
        // ExchangeData(1) reads the fields into the model. It applies the range limit to the
        // model's value but leaves the field's text as typed.
        form.ExchangeData(1);
        QCOMPARE(form.Model().repair_speed, used);
        QCOMPARE(Field(form, "edit_repair_speed")->text(), typed);  // reading leaves the field as typed
        // A run writes the limited rate back into the field, which is why shown can differ from
        // typed.
        Click(Button(form, "btnModeling"));
        QCOMPARE(form.Model().repair_speed, used);
        QCOMPARE(Field(form, "edit_repair_speed")->text(), shown);
    }

    // A first run provides statistics, Tmax and a line point count; an invalid run must leave all
    // of them untouched.
    void trialsThatAreNotANumberStopTheRun()
    {
        TForm1& form = Shown();
        Click(Button(form, "btnModeling"));
        const QStringList statistics = Statistics(form);
        const double tmax = form.Model().Tmax;
        const int line_points = Chart(form)->Series2->data()->size();

        Type(Field(form, "edit_jstart"), "3");
        Type(Field(form, "edit_jend"), "7");
        Type(Field(form, "edit_ntests"), "abc");
        Type(Field(form, "edit_nbars"), "15");
        Type(Field(form, "edit_repair_speed"), "0.002");
        // The watcher must exist before the click so that it records the box shown while the click
        // is handled.
        ErrorBoxWatcher watcher;
        Click(Button(form, "btnModeling"));

        QCOMPARE(watcher.boxes.size(), 1);
        QCOMPARE(watcher.boxes[0].text, "'abc' is not a valid integer value.");
        // The fields before edit_ntests have reached the model (3 and 7), while edit_ntests and
        // every field after it keep their old values. The fields are read in order, and reading
        // stops at the first bad one.
        QCOMPARE(form.Model().jstart, 3);
        QCOMPARE(form.Model().jend, 7);
        QCOMPARE(form.Model().ntests, 6000);
        QCOMPARE(form.Model().nbars, 20);
        QCOMPARE(form.Model().repair_speed, 0.0007);
        QCOMPARE(form.Model().Tmax, tmax);
        QCOMPARE(Statistics(form), statistics);
        QCOMPARE(Field(form, "edit_ntests")->text(), "abc");
        QCOMPARE(Chart(form)->Series1->data()->size(), 20);
        QCOMPARE(Chart(form)->Series2->data()->size(), line_points);
        QCOMPARE(Chart(form)->xAxis->range().upper, tmax);
        QVERIFY(Button(form, "btnModeling")->isEnabled());

        // With edit_ntests corrected, the run goes through without a second box, and the
        // edit_nbars value of 15 typed earlier takes effect.
        Type(Field(form, "edit_ntests"), "300");
        Click(Button(form, "btnModeling"));
        QCOMPARE(watcher.boxes.size(), 1);
        QCOMPARE(form.Model().ntests, 300);
        QCOMPARE(Chart(form)->Series1->data()->size(), 15);
    }

    // An empty node field is rejected like any other non-integer, with empty quotes in the
    // message.
    void emptyNodeFieldIsAnEmptyInteger()
    {
        TForm1& form = Shown();
        Type(Field(form, "edit_jend"), "");
        ErrorBoxWatcher watcher;
        Click(Button(form, "btnModeling"));
        QCOMPARE(watcher.boxes.size(), 1);
        QCOMPARE(watcher.boxes[0].text, "'' is not a valid integer value.");
    }

    void modelRefusalReachesTheUser()
    {
        // The expected wording is taken from the model's own CheckDistinctNodes refusal for equal
        // nodes, so the test follows the model's text. The box must show that text with a full
        // stop added.
        TForm1& form = Shown();
        QString refusal;
        try {
            CheckDistinctNodes(4, 4);
        } catch (const Exception& error) {
            refusal = QString::fromStdString(error.what());
        }
        QVERIFY(!refusal.isEmpty());
        Type(Field(form, "edit_jstart"), "4");
        Type(Field(form, "edit_jend"), "4");
        ErrorBoxWatcher watcher;
        Click(Button(form, "btnModeling"));
        QCOMPARE(watcher.boxes.size(), 1);
        QCOMPARE(watcher.boxes[0].title, ApplicationTitle());
        QCOMPARE(watcher.boxes[0].icon, QMessageBox::Critical);
        QCOMPARE(watcher.boxes[0].text, refusal + ".");
        QCOMPARE(watcher.boxes[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // A refused run shows nothing: the statistics stay at "0" and the chart stays empty.
        QCOMPARE(Statistics(form), QStringList({"0", "0", "0", "0", "0"}));
        QVERIFY(Chart(form)->Series1->data()->isEmpty());
        QVERIFY(Button(form, "btnModeling")->isEnabled());
    }

    void applyStopsAtTheFirstBadCell()
    {
        // Every node's rate becomes 1e-4 * (n + 1), so node 0 gets 1e-4 and node 9 gets 1e-3, and
        // every connectivity cell is flipped to 1 minus its value.
        TForm1& form = Shown();
        for (int n = 0; n < kNodeCount; ++n) {
            TypeCell(Grid(form, "jfrTable"), n, 0, FloatToStr(1e-4 * (n + 1)));
            for (int k = 0; k < kNodeCount; ++k)
                TypeCell(Grid(form, "ConnectivityTable"), k + 1, n + 1, QString::number(1 - NetworkOf(form).connectivity[k][n]));
        }
        // A bad rate at node 3, the fourth node.
        TypeCell(Grid(form, "jfrTable"), 3, 0, "x");
        Type(Field(form, "edit_frtie"), "3E-7");
        ErrorBoxWatcher watcher;
        Click(Button(form, "Button1"));

        // Nodes 0 to 2 are applied, rate and connectivity column [k][n] alike. Node 3's column and
        // every later node keep the defaults, even though their connectivity cells are valid, so
        // Apply works node by node and stops at node 3.
        QCOMPARE(watcher.boxes.size(), 1);
        QCOMPARE(watcher.boxes[0].text, "'x' is not a valid floating point value.");
        const NetworkDescription before = DefaultNetwork();
        for (int n = 0; n < kNodeCount; ++n) {
            const bool applied = n < 3;
            QCOMPARE(NetworkOf(form).jfr[n], applied ? 1e-4 * (n + 1) : before.jfr[n]);
            for (int k = 0; k < kNodeCount; ++k)
                QCOMPARE(NetworkOf(form).connectivity[k][n],
                         applied ? 1 - before.connectivity[k][n] : before.connectivity[k][n]);
        }
        // The new frtie value "3E-7" is not applied either; reading stopped before it.
        QCOMPARE(NetworkOf(form).frtie, before.frtie);
        // The bad text stays in its cell for the user to correct.
        QCOMPARE(Grid(form, "jfrTable")->item(3, 0)->text(), "x");
    }

    void applyReadsRowAsFirstIndex()
    {
        TForm1& form = Shown();
        // Applying untouched grids leaves the network equal to the default one, so the texts shown
        // in the grids read back to the same values.
        Click(Button(form, "Button1"));
        QVERIFY(SameNetwork(NetworkOf(form), DefaultNetwork()));

        // Cell (3, 6) sets connectivity[2][5]: the grid row minus one is the first index. Its
        // mirror [5][2] must stay 0.
        TypeCell(Grid(form, "ConnectivityTable"), 3, 6, "1");
        // Apply takes a value of 2 on the diagonal as typed; it does not limit entries to 0 and 1.
        TypeCell(Grid(form, "ConnectivityTable"), 4, 4, "2");
        TypeCell(Grid(form, "jfrTable"), 9, 0, "4.5E-5");
        Type(Field(form, "edit_frtie"), "1E-6");
        Click(Button(form, "Button1"));
        QCOMPARE(NetworkOf(form).connectivity[2][5], 1);
        QCOMPARE(NetworkOf(form).connectivity[5][2], 0);
        QCOMPARE(NetworkOf(form).connectivity[3][3], 2);
        QCOMPARE(NetworkOf(form).jfr[9], 4.5e-5);
        QCOMPARE(NetworkOf(form).frtie, 1e-6);
    }

    void onlyAppliedEditsReachARun()
    {
        TForm1& form = Shown();
        // Cut node 0 off in the grid, without applying.
        for (int v = 1; v <= kNodeCount; ++v) {
            TypeCell(Grid(form, "ConnectivityTable"), 1, v, "0");
            TypeCell(Grid(form, "ConnectivityTable"), v, 1, "0");
        }
        Type(Field(form, "edit_ntests"), "500");
        SeedWindow(form, kSeed);
        Click(Button(form, "btnModeling"));
        // The reference run uses the default network; equal Tc values show that the run used the
        // unapplied network, not the grid's edits.
        const ReferenceRun expected = RunLikeTheWindow(500, 0, DefaultNetwork());
        QCOMPARE(form.Model().Tc, expected.state.Tc);
        QVERIFY(SameNetwork(NetworkOf(form), DefaultNetwork()));

        // Once Apply takes the cut, the next run is refused because no path joins the default
        // start node 0 to the default end node 8.
        Click(Button(form, "Button1"));
        ErrorBoxWatcher watcher;
        Click(Button(form, "btnModeling"));
        QCOMPARE(watcher.boxes.size(), 1);
        QVERIFY2(watcher.boxes[0].text.startsWith("No path joins node 0 and node 8"), qPrintable(watcher.boxes[0].text));
    }

    void repairStatisticsShowOnlyWithRepair()
    {
        TForm1& form = Shown();
        Type(Field(form, "edit_ntests"), "300");
        // Clicking the box sets recovery at once, but the labels change only with the next run.
        RepairBox(form)->click();
        QCOMPARE(form.Model().recovery, 1);
        QCOMPARE(Label(form, "text_Trep")->text(), "0");  // the box alone changes nothing on screen
        SeedWindow(form, kSeed);
        Click(Button(form, "btnModeling"));
        QVERIFY(form.Model().Trep != 0.0);
        QCOMPARE(Label(form, "text_Trep")->text(), FloatToStr(form.Model().Trep));
        QCOMPARE(Label(form, "text_Kr")->text(), FloatToStr(form.Model().Kr));

        const QStringList with_repair = Statistics(form);
        // Unchecking the box clears recovery but keeps the labels as the last run left them.
        RepairBox(form)->click();
        QCOMPARE(form.Model().recovery, 0);
        QCOMPARE(Statistics(form), with_repair);
        // With recovery at 0, ExchangeData(0) shows "0" for Trep and Kr while the model keeps 12.5
        // and 0.5.
        form.Model().Trep = 12.5;
        form.Model().Kr = 0.5;
        form.ExchangeData(0);
        QCOMPARE(Label(form, "text_Trep")->text(), "0");
        QCOMPARE(Label(form, "text_Kr")->text(), "0");
        QCOMPARE(form.Model().Trep, 12.5);
    }

    void negativeTminShowsAsZero()
    {
        TForm1& form = Shown();
        // ExchangeData(0) shows a negative Tmin as "0" and also stores 0 back into the model.
        form.Model().Tmin = -3.0;
        form.ExchangeData(0);
        QCOMPARE(Label(form, "text_Tmin")->text(), "0");
        QCOMPARE(form.Model().Tmin, 0.0);
    }

    void commaLocaleBothWays()
    {
        // The comma locale is set before the window is shown, so the start-up texts are already
        // formatted with it. frtie reads "2E-7" either way, since it has no decimal separator.
        UseCommaLocale();
        TForm1& form = Shown();
        QCOMPARE(Field(form, "edit_repair_speed")->text(), "0,0007");
        QCOMPARE(Grid(form, "jfrTable")->item(0, 0)->text(), "6,77718E-5");
        QCOMPARE(Field(form, "edit_frtie")->text(), "2E-7");

        Type(Field(form, "edit_ntests"), "200");
        Type(Field(form, "edit_repair_speed"), "0,01");
        SeedWindow(form, kSeed);
        Click(Button(form, "btnModeling"));
        // The limit works with commas too: "0,01" becomes "0,005". The statistics and the
        // probability axis ticks also use the comma.
        QCOMPARE(Field(form, "edit_repair_speed")->text(), "0,005");
        QVERIFY(Label(form, "text_Tc")->text().contains(','));
        QStringList probabilities;
        for (const QString& label : Chart(form)->yAxis->tickVectorLabels()) probabilities << label;
        QCOMPARE(probabilities, QStringList({"0", "0,2", "0,4", "0,6", "0,8", "1"}));

        TypeCell(Grid(form, "jfrTable"), 0, 0, "7,5E-5");
        Click(Button(form, "Button1"));
        QCOMPARE(NetworkOf(form).jfr[0], 7.5e-5);

        // In the comma locale a dot is not accepted as a decimal separator, and the run is refused
        // with a box.
        Type(Field(form, "edit_repair_speed"), "0.01");
        ErrorBoxWatcher watcher;
        Click(Button(form, "btnModeling"));
        QCOMPARE(watcher.boxes.size(), 1);
        QCOMPARE(watcher.boxes[0].text, "'0.01' is not a valid floating point value.");
    }

    void fieldsAdmitWhatTheyHold()
    {
        TForm1& form = Shown();
        // Node fields keep a single digit: letters and the minus sign are dropped, and a new digit
        // replaces the one there.
        for (QLineEdit* node : {Field(form, "edit_jstart"), Field(form, "edit_jend")}) {
            node->clear();
            QTest::keyClicks(node, "a-7");
            QCOMPARE(node->text(), "7");
            QTest::keyClicks(node, "3");
            QCOMPARE(node->text(), "3");  // one place: the new digit replaces the old
        }
        Field(form, "edit_nbars")->clear();
        // edit_nbars keeps at most three characters: "12345" becomes "123". edit_ntests takes all
        // twelve digits.
        QTest::keyClicks(Field(form, "edit_nbars"), "12345");
        QCOMPARE(Field(form, "edit_nbars")->text(), "123");
        Field(form, "edit_ntests")->clear();
        QTest::keyClicks(Field(form, "edit_ntests"), "123456789012");
        QCOMPARE(Field(form, "edit_ntests")->text(), "123456789012");
    }

    // A digit typed into a node field replaces the one there, wherever the
    // cursor stands; other keys change nothing.
    void nodeFieldTakesTheTypedDigit_data()
    {
        // Each row puts the cursor somewhere with key before typing. For example, "41" after Home
        // leaves "1", because every digit replaces the one before it, and a letter leaves "7".
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("key");  // pressed before typing, 0 for none
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("held");
        QTest::newRow("start: Home, then 5") << "edit_jstart" << int(Qt::Key_Home) << "5" << "5";
        QTest::newRow("start: End, then 5") << "edit_jstart" << int(Qt::Key_End) << "5" << "5";
        QTest::newRow("start: clicked, then 5") << "edit_jstart" << 0 << "5" << "5";
        QTest::newRow("end: Home, then 2") << "edit_jend" << int(Qt::Key_Home) << "2" << "2";
        QTest::newRow("end: Home, then 4 and 1") << "edit_jend" << int(Qt::Key_Home) << "41" << "1";
        QTest::newRow("end: Home, then a letter") << "edit_jend" << int(Qt::Key_Home) << "x" << "7";
        QTest::newRow("end: Backspace, then 3") << "edit_jend" << int(Qt::Key_Backspace) << "3" << "3";
    }

    void nodeFieldTakesTheTypedDigit()
    {
        QFETCH(QString, field);
        QFETCH(int, key);
        QFETCH(QString, typed);
        QFETCH(QString, held);
        TForm1& form = Shown();
        QLineEdit* edit = Field(form, qPrintable(field));
        // Every row starts from the same digit, 7.
        edit->setText("7");
        // The click gives the field focus and places the cursor, which is where the "clicked" rows
        // type.
        QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, edit->rect().center());
        QCOMPARE(QApplication::focusWidget(), edit);
        // A key of 0 means the click alone decides where the cursor stands.
        if (key) PressKey(Qt::Key(key));
        TypeKeys(typed);
        QCOMPARE(edit->text(), held);
    }

    // Clicking a cell, clicking it again and typing at once puts the text into
    // that cell, not into the next cell whose text begins with the first key.
    void typingIntoAClickedCellEditsThatCell_data()
    {
        // Columns: grid name, row, column, number of clicks (1 or 2) and text. Most texts begin
        // with a character other cells also begin with; "6.64203E-5", for example, begins like
        // node 0's "6.77718E-5".
        QTest::addColumn<QString>("grid");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QString>("typed");
        QTest::newRow("node rate of node 1, clicked twice") << "jfrTable" << 1 << 0 << 2 << "6.64203E-5";
        QTest::newRow("node rate of node 1, clicked once") << "jfrTable" << 1 << 0 << 1 << "6.64203E-5";
        QTest::newRow("node rate of node 0, clicked twice") << "jfrTable" << 0 << 0 << 2 << "7E-5";
        QTest::newRow("connectivity [4][4], clicked twice") << "ConnectivityTable" << 5 << 5 << 2 << "1";
        QTest::newRow("connectivity [0][1], clicked twice") << "ConnectivityTable" << 1 << 2 << 2 << "0";
        QTest::newRow("connectivity [2][5], clicked once") << "ConnectivityTable" << 3 << 6 << 1 << "12";
    }

    void typingIntoAClickedCellEditsThatCell()
    {
        QFETCH(QString, grid);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(int, clicks);
        QFETCH(QString, typed);
        TForm1& form = Shown();
        // Room for the whole grid, so that every cell can be clicked.
        Splitter(form)->setSizes({100, 280});
        QTableWidget* table = Grid(form, qPrintable(grid));
        // A snapshot of every cell in row-major order, so cell (r, c) is found at r * columnCount
        // + c.
        QStringList before;
        for (int r = 0; r < table->rowCount(); ++r)
            for (int c = 0; c < table->columnCount(); ++c) before << table->item(r, c)->text();

        for (int i = 0; i < clicks; ++i) ClickCell(table, row, column);
        TypeKeys(typed);
        PressKey(Qt::Key_Return);

        // Only the clicked cell may change; every other cell must match the snapshot.
        QTRY_COMPARE(table->item(row, column)->text(), typed);
        for (int r = 0; r < table->rowCount(); ++r)
            for (int c = 0; c < table->columnCount(); ++c)
                if (r != row || c != column)
                    QCOMPARE(table->item(r, c)->text(), before[r * table->columnCount() + c]);
    }

    // A double-click and F2 open the editor on the cell, with its text
    // selected, so that typing replaces it.
    void doubleClickAndF2EditTheCell()
    {
        // The splitter is sized the same way as in the test above.
        TForm1& form = Shown();
        Splitter(form)->setSizes({100, 280});
        QTableWidget* rates = Grid(form, "jfrTable");
        // A double-click opens a line editor with the text selected, so the typed "3E-5" replaces
        // it.
        DoubleClickCell(rates, 2, 0);
        QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
        TypeKeys("3E-5");
        PressKey(Qt::Key_Return);
        QTRY_COMPARE(rates->item(2, 0)->text(), "3E-5");

        QTableWidget* links = Grid(form, "ConnectivityTable");
        const QString old = links->item(4, 7)->text();
        ClickCell(links, 4, 7);
        // F2 opens the editor too. End moves to the end of the selected text, so the typed "5" is
        // appended to the old text rather than replacing it.
        PressKey(Qt::Key_F2);
        QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
        PressKey(Qt::Key_End);
        TypeKeys("5");
        PressKey(Qt::Key_Return);
        QTRY_COMPARE(links->item(4, 7)->text(), old + "5");
    }

    // A cell too narrow for its text shows the text's beginning, clipped, not an
    // ellipsis in place of it: texts that differ in their first character look
    // different. The whole text shows as the cell's tool tip.
    void narrowCellsShowTheStartOfTheirText_data()
    {
        // Each pair differs only in its first character, so if each cell showed an ellipsis where
        // its start should be, both would look the same.
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("1.0 and 7.0") << "1.0" << "7.0";
        QTest::newRow("12 and 72") << "12" << "72";
        QTest::newRow("bad and mad") << "bad" << "mad";
    }

    void narrowCellsShowTheStartOfTheirText()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        TForm1& form = Shown();
        Splitter(form)->setSizes({100, 280});
        QTableWidget* grid = Grid(form, "ConnectivityTable");
        // Both cells lie in the same column and have the same width; only their text differs.
        ClickCell(grid, 2, 2);
        TypeKeys(first);
        PressKey(Qt::Key_Return);
        ClickCell(grid, 4, 2);
        TypeKeys(second);
        PressKey(Qt::Key_Return);
        ClickCell(grid, 8, 8);  // the current cell elsewhere, so that both look alike but for their text
        QTRY_COMPARE(grid->item(4, 2)->text(), second);

        // The viewport is grabbed once and each cell's rectangle cut from it. The two pictures
        // must differ.
        const QImage shown = grid->viewport()->grab().toImage();
        const QImage a = shown.copy(grid->visualItemRect(grid->item(2, 2)));
        const QImage b = shown.copy(grid->visualItemRect(grid->item(4, 2)));
        QVERIFY2(a != b, "both cells show the same picture");

        // The pointer first rests on another cell, so that moving onto (2, 2) shows that cell's
        // own tool tip.
        QTest::mouseMove(grid->viewport(), grid->visualItemRect(grid->item(8, 8)).center());
        QTest::mouseMove(grid->viewport(), grid->visualItemRect(grid->item(2, 2)).center());
        QTRY_COMPARE(QToolTip::text(), first);
    }

    // A number too long for its cell keeps its exponent in sight, so that it
    // cannot read as a number 100 000 times larger; the whole of it is in the
    // tool tip and in the editor.
    void longNumbersKeepTheirExponentInTheirCell_data()
    {
        // Columns: whether to use the comma locale, the typed text, and how the shown text must
        // start and end. "7.1422112345678912E-5" must show as "7.14…E-5"-like text, while a number
        // with no exponent ends in an ellipsis and a short one shows whole.
        QTest::addColumn<bool>("comma");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("starts");
        QTest::addColumn<QString>("ends");
        QTest::newRow(". exponent") << false << "7.1422112345678912E-5" << "7.14" << "…E-5";
        QTest::newRow(", exponent") << true << "7,1422112345678912E-5" << "7,14" << "…E-5";
        QTest::newRow(". fixed") << false << "0.000123456789012345" << "0.000" << "…";
        QTest::newRow("short, whole") << false << "6.77718E-5" << "6.77718E-5" << "6.77718E-5";
    }

    void longNumbersKeepTheirExponentInTheirCell()
    {
        QFETCH(bool, comma);
        QFETCH(QString, typed);
        QFETCH(QString, starts);
        QFETCH(QString, ends);
        if (comma) UseCommaLocale();
        TForm1& form = Shown();
        Splitter(form)->setSizes({100, 280});
        // Only a NetworkGrid offers ShownText, so the rate grid is taken to be one.
        auto* rates = static_cast<NetworkGrid*>(Grid(form, "jfrTable"));
        ClickCell(rates, 3, 0);
        TypeKeys(typed);
        PressKey(Qt::Key_Return);
        // Clicking another cell moves the current cell away from (3, 0), so it is drawn like any
        // other.
        ClickCell(rates, 8, 0);
        QTRY_COMPARE(rates->item(3, 0)->text(), typed);

        const QString shown = rates->ShownText(3, 0);
        QVERIFY2(shown.startsWith(starts) && shown.endsWith(ends), qPrintable(shown));
        // The shown text must fit inside the cell's width.
        QVERIFY(rates->fontMetrics().horizontalAdvance(shown) < rates->visualItemRect(rates->item(3, 0)).width());
        // A text shown whole has nothing hidden, so there is no tool tip or editor to check.
        if (shown == typed) return;

        QTest::mouseMove(rates->viewport(), rates->visualItemRect(rates->item(8, 0)).center());
        QTest::mouseMove(rates->viewport(), rates->visualItemRect(rates->item(3, 0)).center());
        QTRY_COMPARE(QToolTip::text(), typed);
        DoubleClickCell(rates, 3, 0);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        QCOMPARE(editor->text(), typed);
        // Escape closes the editor without committing, so the cell keeps its text.
        PressKey(Qt::Key_Escape);
    }

    // The marks of the tallest bars stand inside the chart, above the plot,
    // whatever the size of the window; the probability axis still ends at 1.
    void barMarksStayInsideTheChart_data()
    {
        // The size change is added to the window's first size. (-1000, -1000) goes below the
        // smallest size, and the window stops at its minimum.
        QTest::addColumn<QSize>("window");  // added to the window's first size
        QTest::newRow("first size") << QSize(0, 0);
        QTest::newRow("lower and narrower") << QSize(-100, -90);
        QTest::newRow("the smallest") << QSize(-1000, -1000);
        QTest::newRow("larger") << QSize(300, 250);
        QTest::newRow("wider, as low") << QSize(350, 0);
    }

    void barMarksStayInsideTheChart()
    {
        QFETCH(QSize, window);
        TForm1& form = Shown();
        // A size below the smallest is the smallest.
        const QSize wanted = (form.size() + window).expandedTo(form.minimumSize());
        form.resize(form.size() + window);
        QTRY_COMPARE(form.size(), wanted);
        Type(Field(form, "edit_ntests"), "2000");
        SeedWindow(form, kSeed);
        Click(Button(form, "btnModeling"));
        // Events are processed so the chart is laid out and replotted before the marks' pixel
        // positions are read.
        QCoreApplication::processEvents();

        ReliabilityChart* chart = Chart(form);
        // Room for the marks above the tallest bars must not be gained by stretching the
        // probability axis past 1.
        QCOMPARE(chart->yAxis->range().upper, 1.0);
        QCOMPARE(chart->yAxis->tickVectorLabels().last(), "1");
        const QRect inside = chart->rect().adjusted(3, 3, -3, -3);  // within the chart's border
        QCOMPARE(chart->BarMarks().size(), 20);
        for (const QCPItemText* mark : chart->BarMarks()) {
            // Each mark's drawn rectangle spans its top-left and bottom-right anchors in pixels.
            const QRectF drawn(mark->topLeft->pixelPosition(), mark->bottomRight->pixelPosition());
            QVERIFY2(QRectF(inside).contains(drawn),
                     qPrintable(QString("mark %1 at %2,%3 %4 x %5 is not inside %6,%7 %8 x %9")
                                    .arg(mark->text())
                                    .arg(drawn.left()).arg(drawn.top()).arg(drawn.width()).arg(drawn.height())
                                    .arg(inside.left()).arg(inside.top()).arg(inside.width()).arg(inside.height())));
        }
    }

    // At its smallest the window keeps every control whole, and the time
    // axis's numbers stand apart.
    void theSmallestWindowKeepsEveryControlWhole()
    {
        TForm1& form = Shown();
        // A request far below the minimum leaves the window at exactly its minimum size, which
        // must be narrower than the central widget's first width of 601.
        form.resize(100, 100);
        QTRY_COMPARE(form.size(), form.minimumSize());
        QVERIFY2(form.minimumSize().width() < 601, "the window shrinks from its first width");
        SeedWindow(form, kSeed);
        Type(Field(form, "edit_ntests"), "500");
        Click(Button(form, "btnModeling"));
        QCoreApplication::processEvents();

        // Every child of GroupBox4 plus the listed controls must lie within the central widget and
        // within their own parent.
        QList<QWidget*> controls = Panel(form, "GroupBox4")->findChildren<QWidget*>();
        controls << Button(form, "btnModeling") << Panel(form, "GroupBox4") << Button(form, "Button1")
                 << Field(form, "edit_frtie") << Field(form, "edit_repair_speed");
        const QRect window = form.centralWidget()->rect();
        for (const QWidget* control : controls) {
            const QRect at(control->mapTo(form.centralWidget(), QPoint()), control->size());
            QVERIFY2(window.contains(at), qPrintable(control->objectName()));
            // and not hidden under a neighbour's edge: its parent shows it whole
            const QWidget* parent = control->parentWidget();
            QVERIFY2(parent->rect().contains(control->geometry()), qPrintable(control->objectName()));
        }

        ReliabilityChart* chart = Chart(form);
        const QVector<double> ticks = chart->xAxis->tickVector();
        const QVector<QString> labels = chart->xAxis->tickVectorLabels();
        QVERIFY(ticks.size() >= 2);
        const QFontMetrics metrics(chart->xAxis->tickLabelFont());
        // Tick labels are centred on their ticks, so two neighbours touch once the gap in pixels
        // reaches the mean of their widths. With labels 40 and 50 pixels wide and a space of 4,
        // the gap must be at least 49.
        for (int i = 1; i < ticks.size(); ++i) {
            const double gap = chart->xAxis->coordToPixel(ticks[i]) - chart->xAxis->coordToPixel(ticks[i - 1]);
            const double room = (metrics.horizontalAdvance(labels[i]) + metrics.horizontalAdvance(labels[i - 1])) / 2.0;
            QVERIFY2(gap >= room + metrics.horizontalAdvance(QLatin1Char(' ')),
                     qPrintable(labels[i - 1] + " and " + labels[i] + " touch"));
        }
    }

    // F1 opens the About dialog: its credit line reads as one line, the gap
    // between its two halves no wider than a space or two.
    void aboutCreditReadsAsOneLine()
    {
        // form_about is pointed at this local dialog so that F1 shows it, and it is reset before
        // the function ends, when the dialog is destroyed.
        Tform_about about;
        form_about = &about;
        TForm1& form = Shown();
        // The gap stays -1 if the timer never measures, and the gap >= 0 check then fails.
        int gap = -1;
        int space = 0;
        QString version_text;
        bool version_beside = false;
        // The measuring runs from a timer that fires while F1 is being handled, and it ends by
        // clicking btn_ok.
        QTimer::singleShot(100, [&] {
            const QImage shown = about.grab().toImage();
            const QLabel* first = Find<QLabel>(about, "StaticText1");
            const QLabel* second = Find<QLabel>(about, "StaticText2");
            space = first->fontMetrics().horizontalAdvance(' ');
            // The background colour is taken one pixel inside the first label's top-left corner;
            // any other colour counts as ink.
            const QRgb face = shown.pixel(first->geometry().topLeft() + QPoint(1, 1));
            int right = -1, left = -1;  // the last inked column of the first half, the first of the second
            // Columns from the first label's left edge to the second label's right edge are
            // scanned over the first label's rows. Ink at or left of the first label's right edge
            // moves right, and the first ink past it sets left.
            for (int x = first->geometry().left(); x <= second->geometry().right(); ++x)
                for (int y = first->geometry().top(); y <= first->geometry().bottom(); ++y) {
                    if (shown.pixel(x, y) == face) continue;
                    if (x <= first->geometry().right()) right = x;
                    else if (left < 0) left = x;
                }
            // The gap counts the empty columns between the halves; right = 120 and left = 126 give
            // a gap of 5.
            gap = left - right - 1;
            const QLabel* version = Find<QLabel>(about, "VersionText");
            version_text = version->text();
            // Beside the line, after its last word, and whole inside the dialog.
            version_beside = version->geometry().top() == first->geometry().top() &&
                             version->geometry().left() > second->geometry().left() +
                                                              second->fontMetrics().horizontalAdvance(second->text()) &&
                             about.rect().contains(QRect(version->pos(), version->sizeHint()));
            QTest::mouseClick(Find<QPushButton>(about, "btn_ok"), Qt::LeftButton);
        });
        QTest::keyClick(&form, Qt::Key_F1);
        form_about = nullptr;
        // At most two spaces plus one pixel, and never overlapping.
        QVERIFY2(gap >= 0 && gap <= 2 * space + 1, qPrintable(QString("gap %1, space %2").arg(gap).arg(space)));
        QCOMPARE(version_text, QString::fromLatin1(velmira::kVersion));
        QVERIFY(version_beside);
    }

    // "Tc:" stands inside the statistics box, clear of its frame: between the
    // frame's top line and the label's ink there is a free row of pixels.
    void statisticsLabelsStandClearOfTheFrame()
    {
        TForm1& form = Shown();
        QGroupBox* box = Panel(form, "GroupBox4");
        const QImage shown = box->grab().toImage();
        const QLabel* tc = Label(form, "Label5");
        // The background colour is taken near the box's right edge, halfway down.
        const QRgb face = shown.pixel(box->width() - 8, box->height() / 2);  // no text there
        // The frame's top line, right of the caption.
        const int x = box->width() - 20;
        int frame = -1;
        // Scanning down column x from the top finds the first non-background pixel, the frame's
        // top line; only the upper half is searched.
        for (int y = 0; y < box->height() / 2 && frame < 0; ++y)
            if (shown.pixel(x, y) != face) frame = y;
        // The line may be thicker than one pixel, so frame_bottom moves down while the pixels
        // below are still not background.
        int frame_bottom = frame;
        while (frame_bottom + 1 < box->height() && shown.pixel(x, frame_bottom + 1) != face) ++frame_bottom;
        int ink = -1;
        // The first row within Label5's rectangle that has any non-background pixel is where "Tc:"
        // begins.
        for (int y = tc->geometry().top(); y <= tc->geometry().bottom() && ink < 0; ++y)
            for (int lx = tc->geometry().left(); lx <= tc->geometry().right(); ++lx)
                if (shown.pixel(lx, y) != face) {
                    ink = y;
                    break;
                }
        QVERIFY(frame >= 0 && ink >= 0);
        // One free row is required: with the frame ending at row 8, the ink must begin at row 10
        // or lower.
        QVERIFY2(ink > frame_bottom + 1, qPrintable(QString("frame ends at %1, Tc: begins at %2").arg(frame_bottom).arg(ink)));
    }

    void tabWalksTheFieldsInOrder()
    {
        TForm1& form = Shown();
        // The run button has the focus when the window opens. The list ends with it again, so the
        // Tab order must close into a full cycle.
        QCOMPARE(QApplication::focusWidget(), Button(form, "btnModeling"));
        const QList<QWidget*> order = {Field(form, "edit_jstart"),       Field(form, "edit_jend"),         Field(form, "edit_ntests"),
                                       Field(form, "edit_nbars"),        RepairBox(form),         Field(form, "edit_repair_speed"),
                                       Grid(form, "ConnectivityTable"), Grid(form, "jfrTable"),          Field(form, "edit_frtie"),
                                       Button(form, "Button1"),           Button(form, "btnModeling")};
        for (QWidget* next : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
    }

    void runKeepsTheFocusOnTheButton()
    {
        TForm1& form = Shown();
        Type(Field(form, "edit_ntests"), "100");
        // Space on the focused button runs the model, as Tc now differs from "0", and the focus
        // stays on the button.
        QTest::keyClick(Button(form, "btnModeling"), Qt::Key_Space);
        QVERIFY(Label(form, "text_Tc")->text() != "0");
        QCOMPARE(QApplication::focusWidget(), Button(form, "btnModeling"));
    }

    void areasFollowResizeAndSplitter()
    {
        TForm1& form = Shown();
        // At the first size: a 189-wide parameters box beside the chart's box, which takes the
        // other 412 pixels; the 3-pixel handle at y = 305; and the 74-pixel network panel from 308
        // to the bottom at 382.
        QCOMPARE(form.centralWidget()->size(), QSize(601, 382));
        QCOMPARE(InClientArea(form, Panel(form, "GroupBox1")), QRect(0, 0, 189, 305));
        QCOMPARE(InClientArea(form, Panel(form, "GroupBox3")), QRect(189, 0, 412, 305));
        QCOMPARE(VisibleHandle(form), QRect(0, 305, 601, 3));
        QCOMPARE(InClientArea(form, Panel(form, "GroupBox2")), QRect(0, 308, 601, 74));
        // The chart fills its group box inside the frame, below the caption
        // line, at the size velmira-cli draws by default.
        QCOMPARE(Chart(form)->geometry(), QRect(2, 15, 408, 288));
        // The chart at its first size matches the size constants named for the window chart.
        QCOMPARE(Chart(form)->size(), QSize(kWindowChartWidth, kWindowChartHeight));

        // The extra 200 x 100 goes entirely to the chart's box and the upper area; the parameters
        // box keeps its width of 189 and the network panel its height of 74.
        form.resize(form.width() + 200, form.height() + 100);
        QTRY_COMPARE(form.centralWidget()->size(), QSize(801, 482));
        QCOMPARE(InClientArea(form, Panel(form, "GroupBox1")), QRect(0, 0, 189, 405));
        QCOMPARE(InClientArea(form, Panel(form, "GroupBox3")), QRect(189, 0, 612, 405));
        QCOMPARE(InClientArea(form, Panel(form, "GroupBox2")), QRect(0, 408, 801, 74));
        QCOMPARE(Chart(form)->geometry(), QRect(2, 15, 608, 388));

        // Dragging up 180 pixels grows the network panel from 74 to about 254; a 1-pixel tolerance
        // is allowed.
        DragHandle(Splitter(form)->handle(1), -180);
        const QRect parameters = InClientArea(form, Panel(form, "GroupBox1"));
        const QRect network = InClientArea(form, Panel(form, "GroupBox2"));
        QVERIFY2(qAbs(network.height() - 254) <= 1, qPrintable(QString::number(network.height())));
        QCOMPARE(network.width(), 801);
        QCOMPARE(parameters.width(), 189);
        QCOMPARE(InClientArea(form, Panel(form, "GroupBox3")).height(), parameters.height());
        QCOMPARE(VisibleHandle(form), QRect(0, parameters.height(), 801, 3));
        // The handle still sits between the panels, and the network panel still reaches the last
        // row, 481, of the 482-pixel client area.
        QCOMPARE(network.top(), parameters.height() + 3);
        QCOMPARE(network.bottom(), 481);
    }

    // The border moves at the size the window opens with, and whatever the
    // user did with it while the window was maximised, both panels keep a
    // height to work in once the window is restored: the network panel keeps
    // the height it was given, as far as the upper area keeps the path's
    // fields and a chart; the network panel at least its first row.
    void theBorderMovesAtEverySize()
    {
        TForm1& form = Shown();
        const QSize opening = form.size();
        QGroupBox* network = Panel(form, "GroupBox2");
        QGroupBox* parameters = Panel(form, "GroupBox1");
        int whole = 0;  // the network panel's height with every control in it whole
        // whole is the lowest bottom edge of any direct child of the network panel, plus 2 for the
        // frame: the height at which the panel shows every control.
        for (const QWidget* control : network->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            whole = std::max(whole, control->geometry().bottom() + 1);
        whole += 2;  // the group box's frame below them
        const auto heights = [&] {
            return QString("%1 above, %2 below").arg(parameters->height()).arg(network->height());
        };
        // Usable means: the two panels plus the 3-pixel handle fill the client area, edit_nbars
        // fits in the upper panel, the chart is at least 100 pixels high, and Button1 fits in the
        // network panel.
        const auto usable = [&] {
            return parameters->height() + 3 + network->height() == form.centralWidget()->height() &&
                   Field(form, "edit_nbars")->geometry().bottom() < parameters->height() &&
                   Chart(form)->height() >= 100 && Button(form, "Button1")->geometry().bottom() < network->height();
        };

        // Up to see the network panel whole, back, and down no further than
        // keeps its first row.
        QCOMPARE(network->height(), 74);
        const struct {
            int drag;
            int network;
        } at_opening[] = {{-100, 174}, {60, 114}, {-1000, whole}, {1000, 74}, {-50, 124}};
        for (const auto& step : at_opening) {
            DragWithMouse(Splitter(form)->handle(1), step.drag);
            QVERIFY2(qAbs(network->height() - step.network) <= 2 && usable(),
                     qPrintable(QString("drag %1: %2").arg(step.drag).arg(heights())));
        }
        // The panel goes back to 74 before the maximised rounds.
        DragWithMouse(Splitter(form)->handle(1), 1000);

        // All the way up, all the way down, a little and more, while maximised.
        const struct {
            int drag;
            int network;  // restored; 0: as it was while maximised, at most whole
        } maximised[] = {{-2000, whole}, {2000, 74}, {-60, 0}, {-150, 0}};
        for (const auto& step : maximised) {
            form.showMaximized();
            QTRY_VERIFY(form.centralWidget()->height() > 382);
            DragWithMouse(Splitter(form)->handle(1), step.drag);
            QVERIFY2(usable(), qPrintable(QString("maximised, drag %1: %2").arg(step.drag).arg(heights())));
            // The expected height is worked out before restoring, from the maximised height.
            const int expected = step.network ? step.network : std::min(network->height(), whole);
            form.showNormal();
            QTRY_COMPARE(form.size(), opening);
            QTRY_COMPARE(form.centralWidget()->height(), 382);
            const QString restored = QString("restored after %1: %2").arg(step.drag).arg(heights());
            QVERIFY2(network->height() == expected && usable(), qPrintable(restored));
            // After a downward drag, the upper area must be back at its first layout when the
            // window is restored.
            if (step.drag > 0) QCOMPARE(InClientArea(form, parameters), QRect(0, 0, 189, 305));
            // And the border still moves.
            const int before = network->height();
            // The drag goes in whichever direction has room: down 40 above 150 pixels, otherwise
            // up 40. The height must then change by at least 38.
            DragWithMouse(Splitter(form)->handle(1), before > 150 ? 40 : -40);
            QVERIFY2(qAbs(network->height() - before) >= 38 && usable(), qPrintable(restored + ", then " + heights()));
        }
    }
};

VELMIRA_UI_TEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
