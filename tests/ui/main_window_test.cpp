// The main window driven as a user drives it: fields, grids, the run button,
// the check box, the apply button, the splitter and the keyboard.
#include <cstring>
#include <functional>
#include <memory>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTableWidget>
#include <QtTest>

#include "tests/ui/error_box_watcher.h"
#include "model/exception.h"
#include "ui/mfUnit.h"
#include "model/modeling.h"
#include "model/network.h"
#include "ui/number_text.h"
#include "model/random.h"
#include "model/recording_chart_sink.h"
#include "model/refusals.h"
#include "ui/reliability_chart.h"
#include "tests/ui/ui_test_main.h"

using namespace velmira;

namespace {

constexpr uint32_t kSeed = 5;

// The model's own run with the parameters a window would read, for comparison.
struct ReferenceRun {
    ModelState state;
    RecordingChartSink sink;
};

ReferenceRun RunLikeTheWindow(int32_t ntests, uint8_t recovery, const NetworkDescription& network)
{
    ReferenceRun run;
    run.state.ntests = ntests;
    run.state.recovery = recovery;
    Random random(kSeed);
    const auto workspace = std::make_unique<RunWorkspace>();
    RunModeling(run.state, network, random, *workspace, run.sink);
    return run;
}

bool SameNetwork(const NetworkDescription& a, const NetworkDescription& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

void Type(QLineEdit* edit, const QString& text) { edit->setText(text); }

void TypeCell(QTableWidget* grid, int row, int column, const QString& text) { grid->item(row, column)->setText(text); }

QStringList Statistics(const TForm1& form)
{
    return {form.text_Tc->text(), form.text_Tmin->text(), form.text_Tmax->text(), form.text_Trep->text(),
            form.text_Kr->text()};
}

// Drags a splitter handle by dy pixels with the left button held.
void DragHandle(QSplitterHandle* handle, int dy)
{
    const QPoint start = handle->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, start, handle->mapToGlobal(start), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(handle, &press);
    const QPoint end = start + QPoint(0, dy);
    QMouseEvent move(QEvent::MouseMove, end, handle->mapToGlobal(end), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, end, handle->mapToGlobal(end), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(handle, &release);
}

QRect InClientArea(const TForm1& form, const QWidget* widget)
{
    return QRect(widget->mapTo(form.centralWidget(), QPoint(0, 0)), widget->size());
}

// A thin handle reaches beyond what it shows, to be easier to grab.
QRect VisibleHandle(const TForm1& form)
{
    const QSplitterHandle* handle = form.Splitter1->handle(1);
    const QRect shown = handle->contentsRect();
    return QRect(handle->mapTo(form.centralWidget(), shown.topLeft()), shown.size());
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> form_;

    // A new window, shown; before_show may change it first (its network, say).
    TForm1& Shown(const std::function<void(TForm1&)>& before_show = {})
    {
        form_ = std::make_unique<TForm1>();
        if (before_show) before_show(*form_);
        velmira_test::ShowActive(*form_);
        return *form_;
    }

private slots:
    void initTestCase() { velmira_test::QuietOffscreenNotes(); }

    void init()
    {
        QLocale::setDefault(QLocale::c());
    }

    void cleanup() { form_.reset(); }

    void startUpShowsDefaults()
    {
        TForm1& form = Shown();
        QCOMPARE(form.edit_jstart->text(), "0");
        QCOMPARE(form.edit_jend->text(), "8");
        QCOMPARE(form.edit_ntests->text(), "6000");
        QCOMPARE(form.edit_nbars->text(), "20");
        QCOMPARE(form.edit_repair_speed->text(), "0.0007");
        QCOMPARE(Statistics(form), QStringList({"0", "0", "0", "0", "0"}));
        QVERIFY(!form.CheckBox1->isChecked());
        QCOMPARE(form.Model().recovery, 0);
        QCOMPARE(form.edit_frtie->text(), "2E-7");
        QCOMPARE(form.jfrTable->item(0, 0)->text(), "6.77718E-5");
        QVERIFY(form.bgChart->Series1->data()->isEmpty());
        QVERIFY(form.bgChart->Series2->data()->isEmpty());
        QVERIFY(form.bgChart->BarMarks().isEmpty());
    }

    void startUpFillsGridsFromTheNetwork()
    {
        // one-way, so that rows and columns cannot be confused
        TForm1& form = Shown([](TForm1& f) { f.Network().connectivity[2][5] = 1; });
        QCOMPARE(form.ConnectivityTable->item(3, 6)->text(), "1");
        QCOMPARE(form.ConnectivityTable->item(6, 3)->text(), "0");
        QTableWidget* grid = form.ConnectivityTable;
        QCOMPARE(grid->item(0, 0)->text(), "");
        for (int n = 0; n < kNodeCount; ++n) {
            QCOMPARE(grid->item(0, n + 1)->text(), QString::number(n));
            QCOMPARE(grid->item(n + 1, 0)->text(), QString::number(n));
            QCOMPARE(form.jfrTable->item(n, 0)->text(), FloatToStr(form.Network().jfr[n]));
            for (int k = 0; k < kNodeCount; ++k)
                QCOMPARE(grid->item(k + 1, n + 1)->text(), QString::number(form.Network().connectivity[k][n]));
        }
        // Node 0's neighbours 1, 4 and 7, read along the header row.
        QCOMPARE(grid->item(1, 2)->text(), "1");
        QCOMPARE(grid->item(1, 5)->text(), "1");
        QCOMPARE(grid->item(1, 8)->text(), "1");
    }

    void gridCellsEditInPlaceButHeadersDoNot()
    {
        TForm1& form = Shown();
        QTableWidget* grid = form.ConnectivityTable;
        grid->setFocus();
        grid->setCurrentCell(3, 6);
        QTest::keyClick(grid, Qt::Key_1);
        QVERIFY(QApplication::focusWidget() != grid);  // the cell's editor
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(grid->item(3, 6)->text(), "1");

        grid->setCurrentCell(0, 4);
        QTest::keyClick(grid, Qt::Key_7);
        QCOMPARE(grid->focusWidget(), grid);  // no editor opened
        QCOMPARE(grid->item(0, 4)->text(), "3");
        QVERIFY(!(grid->item(5, 0)->flags() & Qt::ItemIsEditable));
    }

    void defaultRunShowsTheModelsResults()
    {
        TForm1& form = Shown();
        form.Generator() = Random(kSeed);
        Click(form.btnModeling);
        const ReferenceRun expected = RunLikeTheWindow(6000, 0, form.Network());

        QVERIFY(form.btnModeling->isEnabled());
        QCOMPARE(form.text_Tc->text(), FloatToStr(expected.state.Tc));
        QCOMPARE(form.text_Tmin->text(), FloatToStr(expected.state.Tmin));
        QCOMPARE(form.text_Tmax->text(), FloatToStr(expected.state.Tmax));
        QVERIFY(form.text_Tc->text() != "0");
        QCOMPARE(form.text_Trep->text(), "0");
        QCOMPARE(form.text_Kr->text(), "0");
        QCOMPARE(form.edit_ntests->text(), "6000");

        ReliabilityChart* chart = form.bgChart;
        QCOMPARE(chart->xAxis->range().lower, 0.0);
        QCOMPARE(chart->xAxis->range().upper, expected.state.Tmax);
        const auto& bars = expected.sink.Points(Series::Bars);
        QCOMPARE(chart->Series1->data()->size(), 20);
        QCOMPARE(chart->BarMarks().size(), 20);
        for (int b = 0; b < 20; ++b) {
            QCOMPARE(chart->Series1->data()->at(b)->key, bars[b].x);
            QCOMPARE(chart->Series1->data()->at(b)->value, bars[b].y);
            QCOMPARE(chart->BarMarks()[b]->text(), QString::fromStdString(bars[b].label));
        }
        QCOMPARE(chart->Series1->width(), expected.state.Tmax / 20);
        const auto& line = expected.sink.Points(Series::Line);
        QVERIFY(line.size() == 100 || line.size() == 101);
        QCOMPARE(chart->Series2->data()->size(), static_cast<int>(line.size()));
        for (int i = 0; i < chart->Series2->data()->size(); ++i) {
            QCOMPARE(chart->Series2->data()->at(i)->key, line[i].x);
            QCOMPARE(chart->Series2->data()->at(i)->value, line[i].y);
        }
    }

    void secondRunReplacesTheChart()
    {
        TForm1& form = Shown();
        Click(form.btnModeling);
        Type(form.edit_nbars, "7");
        Click(form.btnModeling);
        QCOMPARE(form.bgChart->Series1->data()->size(), 7);
        QCOMPARE(form.bgChart->BarMarks().size(), 7);
        QVERIFY(form.bgChart->Series2->data()->size() <= 36);
    }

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
        Type(form.edit_ntests, "200");
        Type(form.edit_repair_speed, typed);
        form.ExchangeData(1);
        QCOMPARE(form.Model().repair_speed, used);
        QCOMPARE(form.edit_repair_speed->text(), typed);  // reading leaves the field as typed
        Click(form.btnModeling);
        QCOMPARE(form.Model().repair_speed, used);
        QCOMPARE(form.edit_repair_speed->text(), shown);
    }

    void trialsThatAreNotANumberStopTheRun()
    {
        TForm1& form = Shown();
        Click(form.btnModeling);
        const QStringList statistics = Statistics(form);
        const double tmax = form.Model().Tmax;
        const int line_points = form.bgChart->Series2->data()->size();

        Type(form.edit_jstart, "3");
        Type(form.edit_jend, "7");
        Type(form.edit_ntests, "abc");
        Type(form.edit_nbars, "15");
        Type(form.edit_repair_speed, "0.002");
        ErrorBoxWatcher watcher;
        Click(form.btnModeling);

        QCOMPARE(watcher.boxes.size(), 1);
        QCOMPARE(watcher.boxes[0].text, "'abc' is not a valid integer value.");
        QCOMPARE(form.Model().jstart, 3);
        QCOMPARE(form.Model().jend, 7);
        QCOMPARE(form.Model().ntests, 6000);
        QCOMPARE(form.Model().nbars, 20);
        QCOMPARE(form.Model().repair_speed, 0.0007);
        QCOMPARE(form.Model().Tmax, tmax);
        QCOMPARE(Statistics(form), statistics);
        QCOMPARE(form.edit_ntests->text(), "abc");
        QCOMPARE(form.bgChart->Series1->data()->size(), 20);
        QCOMPARE(form.bgChart->Series2->data()->size(), line_points);
        QCOMPARE(form.bgChart->xAxis->range().upper, tmax);
        QVERIFY(form.btnModeling->isEnabled());

        Type(form.edit_ntests, "300");
        Click(form.btnModeling);
        QCOMPARE(watcher.boxes.size(), 1);
        QCOMPARE(form.Model().ntests, 300);
        QCOMPARE(form.bgChart->Series1->data()->size(), 15);
    }

    void emptyNodeFieldIsAnEmptyInteger()
    {
        TForm1& form = Shown();
        Type(form.edit_jend, "");
        ErrorBoxWatcher watcher;
        Click(form.btnModeling);
        QCOMPARE(watcher.boxes.size(), 1);
        QCOMPARE(watcher.boxes[0].text, "'' is not a valid integer value.");
    }

    void modelRefusalReachesTheUser()
    {
        TForm1& form = Shown();
        QString refusal;
        try {
            CheckDistinctNodes(4, 4);
        } catch (const Exception& error) {
            refusal = QString::fromStdString(error.what());
        }
        QVERIFY(!refusal.isEmpty());
        Type(form.edit_jstart, "4");
        Type(form.edit_jend, "4");
        ErrorBoxWatcher watcher;
        Click(form.btnModeling);
        QCOMPARE(watcher.boxes.size(), 1);
        QCOMPARE(watcher.boxes[0].title, ApplicationTitle());
        QCOMPARE(watcher.boxes[0].icon, QMessageBox::Critical);
        QCOMPARE(watcher.boxes[0].text, refusal + ".");
        QCOMPARE(watcher.boxes[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(Statistics(form), QStringList({"0", "0", "0", "0", "0"}));
        QVERIFY(form.bgChart->Series1->data()->isEmpty());
        QVERIFY(form.btnModeling->isEnabled());
    }

    void applyStopsAtTheFirstBadCell()
    {
        TForm1& form = Shown();
        for (int n = 0; n < kNodeCount; ++n) {
            TypeCell(form.jfrTable, n, 0, FloatToStr(1e-4 * (n + 1)));
            for (int k = 0; k < kNodeCount; ++k)
                TypeCell(form.ConnectivityTable, k + 1, n + 1, QString::number(1 - form.Network().connectivity[k][n]));
        }
        TypeCell(form.jfrTable, 3, 0, "x");
        Type(form.edit_frtie, "3E-7");
        ErrorBoxWatcher watcher;
        Click(form.Button1);

        QCOMPARE(watcher.boxes.size(), 1);
        QCOMPARE(watcher.boxes[0].text, "'x' is not a valid floating point value.");
        const NetworkDescription before = DefaultNetwork();
        for (int n = 0; n < kNodeCount; ++n) {
            const bool applied = n < 3;
            QCOMPARE(form.Network().jfr[n], applied ? 1e-4 * (n + 1) : before.jfr[n]);
            for (int k = 0; k < kNodeCount; ++k)
                QCOMPARE(form.Network().connectivity[k][n],
                         applied ? 1 - before.connectivity[k][n] : before.connectivity[k][n]);
        }
        QCOMPARE(form.Network().frtie, before.frtie);
        QCOMPARE(form.jfrTable->item(3, 0)->text(), "x");
    }

    void applyReadsRowAsFirstIndex()
    {
        TForm1& form = Shown();
        Click(form.Button1);
        QVERIFY(SameNetwork(form.Network(), DefaultNetwork()));

        TypeCell(form.ConnectivityTable, 3, 6, "1");
        TypeCell(form.ConnectivityTable, 4, 4, "2");
        TypeCell(form.jfrTable, 9, 0, "4.5E-5");
        Type(form.edit_frtie, "1E-6");
        Click(form.Button1);
        QCOMPARE(form.Network().connectivity[2][5], 1);
        QCOMPARE(form.Network().connectivity[5][2], 0);
        QCOMPARE(form.Network().connectivity[3][3], 2);
        QCOMPARE(form.Network().jfr[9], 4.5e-5);
        QCOMPARE(form.Network().frtie, 1e-6);
    }

    void onlyAppliedEditsReachARun()
    {
        TForm1& form = Shown();
        // Cut node 0 off in the grid, without applying.
        for (int v = 1; v <= kNodeCount; ++v) {
            TypeCell(form.ConnectivityTable, 1, v, "0");
            TypeCell(form.ConnectivityTable, v, 1, "0");
        }
        Type(form.edit_ntests, "500");
        form.Generator() = Random(kSeed);
        Click(form.btnModeling);
        const ReferenceRun expected = RunLikeTheWindow(500, 0, DefaultNetwork());
        QCOMPARE(form.Model().Tc, expected.state.Tc);
        QVERIFY(SameNetwork(form.Network(), DefaultNetwork()));

        Click(form.Button1);
        ErrorBoxWatcher watcher;
        Click(form.btnModeling);
        QCOMPARE(watcher.boxes.size(), 1);
        QVERIFY2(watcher.boxes[0].text.startsWith("No path joins node 0 and node 8"), qPrintable(watcher.boxes[0].text));
    }

    void repairStatisticsShowOnlyWithRepair()
    {
        TForm1& form = Shown();
        Type(form.edit_ntests, "300");
        form.CheckBox1->click();
        QCOMPARE(form.Model().recovery, 1);
        QCOMPARE(form.text_Trep->text(), "0");  // the box alone changes nothing on screen
        form.Generator() = Random(kSeed);
        Click(form.btnModeling);
        QVERIFY(form.Model().Trep != 0.0);
        QCOMPARE(form.text_Trep->text(), FloatToStr(form.Model().Trep));
        QCOMPARE(form.text_Kr->text(), FloatToStr(form.Model().Kr));

        const QStringList with_repair = Statistics(form);
        form.CheckBox1->click();
        QCOMPARE(form.Model().recovery, 0);
        QCOMPARE(Statistics(form), with_repair);
        form.Model().Trep = 12.5;
        form.Model().Kr = 0.5;
        form.ExchangeData(0);
        QCOMPARE(form.text_Trep->text(), "0");
        QCOMPARE(form.text_Kr->text(), "0");
        QCOMPARE(form.Model().Trep, 12.5);
    }

    void negativeTminShowsAsZero()
    {
        TForm1& form = Shown();
        form.Model().Tmin = -3.0;
        form.ExchangeData(0);
        QCOMPARE(form.text_Tmin->text(), "0");
        QCOMPARE(form.Model().Tmin, 0.0);
    }

    void commaLocaleBothWays()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        TForm1& form = Shown();
        QCOMPARE(form.edit_repair_speed->text(), "0,0007");
        QCOMPARE(form.jfrTable->item(0, 0)->text(), "6,77718E-5");
        QCOMPARE(form.edit_frtie->text(), "2E-7");

        Type(form.edit_ntests, "200");
        Type(form.edit_repair_speed, "0,01");
        form.Generator() = Random(kSeed);
        Click(form.btnModeling);
        QCOMPARE(form.edit_repair_speed->text(), "0,005");
        QVERIFY(form.text_Tc->text().contains(','));

        TypeCell(form.jfrTable, 0, 0, "7,5E-5");
        Click(form.Button1);
        QCOMPARE(form.Network().jfr[0], 7.5e-5);

        Type(form.edit_repair_speed, "0.01");
        ErrorBoxWatcher watcher;
        Click(form.btnModeling);
        QCOMPARE(watcher.boxes.size(), 1);
        QCOMPARE(watcher.boxes[0].text, "'0.01' is not a valid floating point value.");
    }

    void fieldsAdmitWhatTheyHold()
    {
        TForm1& form = Shown();
        for (QLineEdit* node : {form.edit_jstart, form.edit_jend}) {
            node->clear();
            QTest::keyClicks(node, "a-7");
            QCOMPARE(node->text(), "7");
            QTest::keyClicks(node, "3");
            QCOMPARE(node->text(), "7");
        }
        form.edit_nbars->clear();
        QTest::keyClicks(form.edit_nbars, "12345");
        QCOMPARE(form.edit_nbars->text(), "123");
        form.edit_ntests->clear();
        QTest::keyClicks(form.edit_ntests, "123456789012");
        QCOMPARE(form.edit_ntests->text(), "123456789012");
    }

    void tabWalksTheFieldsInOrder()
    {
        TForm1& form = Shown();
        QCOMPARE(QApplication::focusWidget(), form.btnModeling);
        const QList<QWidget*> order = {form.edit_jstart,       form.edit_jend,         form.edit_ntests,
                                       form.edit_nbars,        form.CheckBox1,         form.edit_repair_speed,
                                       form.ConnectivityTable, form.jfrTable,          form.edit_frtie,
                                       form.Button1,           form.btnModeling};
        for (QWidget* next : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
    }

    void runKeepsTheFocusOnTheButton()
    {
        TForm1& form = Shown();
        Type(form.edit_ntests, "100");
        QTest::keyClick(form.btnModeling, Qt::Key_Space);
        QVERIFY(form.text_Tc->text() != "0");
        QCOMPARE(QApplication::focusWidget(), form.btnModeling);
    }

    void areasFollowResizeAndSplitter()
    {
        TForm1& form = Shown();
        QCOMPARE(form.centralWidget()->size(), QSize(601, 382));
        QCOMPARE(InClientArea(form, form.GroupBox1), QRect(0, 0, 189, 305));
        QCOMPARE(InClientArea(form, form.GroupBox3), QRect(189, 0, 412, 305));
        QCOMPARE(VisibleHandle(form), QRect(0, 305, 601, 3));
        QCOMPARE(InClientArea(form, form.GroupBox2), QRect(0, 308, 601, 74));
        // The chart fills its group box inside the frame, below the caption line.
        QCOMPARE(form.bgChart->geometry(), QRect(2, 15, 408, 288));

        form.resize(form.width() + 200, form.height() + 100);
        QTRY_COMPARE(form.centralWidget()->size(), QSize(801, 482));
        QCOMPARE(InClientArea(form, form.GroupBox1), QRect(0, 0, 189, 405));
        QCOMPARE(InClientArea(form, form.GroupBox3), QRect(189, 0, 612, 405));
        QCOMPARE(InClientArea(form, form.GroupBox2), QRect(0, 408, 801, 74));
        QCOMPARE(form.bgChart->geometry(), QRect(2, 15, 608, 388));

        DragHandle(form.Splitter1->handle(1), -180);
        const QRect parameters = InClientArea(form, form.GroupBox1);
        const QRect network = InClientArea(form, form.GroupBox2);
        QVERIFY2(qAbs(network.height() - 254) <= 1, qPrintable(QString::number(network.height())));
        QCOMPARE(network.width(), 801);
        QCOMPARE(parameters.width(), 189);
        QCOMPARE(InClientArea(form, form.GroupBox3).height(), parameters.height());
        QCOMPARE(VisibleHandle(form), QRect(0, parameters.height(), 801, 3));
        QCOMPARE(network.top(), parameters.height() + 3);
        QCOMPARE(network.bottom(), 481);
    }
};

VELMIRA_UI_TEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
