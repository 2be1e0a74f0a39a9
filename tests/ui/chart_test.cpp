// The chart as the run sees it (ChartSink) and as the user sees it (labels,
// bar widths, marks and pixels), without any window around it.
#include <clocale>
#include <cmath>
#include <memory>

#include <QHelpEvent>
#include <QRegularExpression>
#include <QToolTip>
#include <QtTest>

#include "chart/comparison_text.h"
#include "chart/reliability_chart.h"
#include "core/exact_limit_error.h"
#include "tests/ui/ui_test_main.h"
#include "text/number_text.h"

using namespace velmira;

namespace {

// ARGB value expected wherever only the chart's background is drawn: on the border and inside the
// plot above a bar.
constexpr QRgb kBackground = 0xFF8080C0;
// ARGB value expected on every pixel of a row running through all the bars, so any pixel of
// another colour between two bars fails the check.
constexpr QRgb kAqua = 0xFF00FFFF;

// The label is copied with qstrncpy, which cuts it to the buffer's size and always ends it with a
// terminator, so an over-long label is shortened rather than overrunning the point. With the
// default empty label the bar's mark shows the height instead, through the mark picture.
SeriesPoint Point(double x, double y, const char* label = "")
{
    // The label member starts value-initialised, so the buffer is all zeros before the copy.
    SeriesPoint point{x, y, {}};
    qstrncpy(point.label, label, sizeof point.label);
    return point;
}

// The texts of the chart that follow a picture format.
enum Text { kLeftAxis, kBottomAxis, kMark };

// Sets the C library's locale and Qt's default as start-up would: a name starting with "ru" gives
// Qt's Russian locale, with a comma as the decimal point and a no-break space between groups, and
// any other name gives the C locale.
void UseLocale(const char* name)
{
    std::setlocale(LC_ALL, name);
    QLocale::setDefault(QByteArray(name).startsWith("ru") ? QLocale(QLocale::Russian, QLocale::Russia) : QLocale::c());
}

// Reads the labels the ticker produced at the last replot, so the chart must be replotted after
// any change before its labels are read.
QStringList Labels(QCPAxis* axis)
{
    QStringList labels;
    for (const QString& label : axis->tickVectorLabels()) labels << label;
    return labels;
}

}  // namespace

// Each test builds its own chart through Fresh, and init and cleanup put both locales back to
// C.UTF-8, so a test that switches to the Russian locale cannot carry it into the next one.
class ChartTest : public QObject {
    Q_OBJECT

private:
    // Held here rather than on the stack so that cleanup destroys it even when a failed comparison
    // returns from the test early.
    std::unique_ptr<ReliabilityChart> chart_;

    // Replaces any earlier chart with a new one of 408 by 288 pixels and replots it once, so axis
    // rectangles and tick labels are laid out before anything reads them. The returned reference
    // stays valid until the next Fresh or cleanup.
    ReliabilityChart& Fresh()
    {
        chart_ = std::make_unique<ReliabilityChart>();
        chart_->resize(408, 288);
        chart_->replot();
        return *chart_;
    }

    // Four bars sharing 0 to 100, the way a run lays them out.
    void AddFourBars(ReliabilityChart& chart)
    {
        // Centres 12.5 + 25·b give 12.5, 37.5, 62.5 and 87.5; with the maximum at 100 the chart
        // makes each bar 25 wide, so together the bars cover 0 to 100 edge to edge.
        chart.SetBottomMaximum(100.0);
        const double heights[] = {1.0, 0.75, 0.5, 0.25};
        // Every bar carries the label "7", so each mark shows that text rather than the bar's
        // height.
        for (int b = 0; b < 4; ++b) chart.AddPoint(Series::Bars, Point(12.5 + 25 * b, heights[b], "7"), kSeriesOwnColour);
        chart.replot();
    }

private slots:
    void initTestCase() { velmira_test::QuietOffscreenNotes(); }
    // Every test starts in the C locale, whatever the previous test left behind.
    void init() { UseLocale("C.UTF-8"); }
    void cleanup()
    {
        chart_.reset();
        UseLocale("C.UTF-8");
    }

    // Every text of the chart follows its picture, in the "." locale and in
    // the "," locale alike, set as the program sees it at start-up: the C
    // library's locale from the environment, and Qt's default from it.
    void picturesReadAlikeInEveryLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("text");  // which texts: Text
        QTest::addColumn<double>("value");  // the bottom axis's maximum, or a mark's bar height
        QTest::addColumn<QStringList>("shown");
        // The no-break space is the group separator the Russian locale puts into the expected
        // texts.
        const QString nbsp(QChar(0x00A0));
        for (const char* locale : {"C.UTF-8", "ru_RU.UTF-8"}) {
            const bool comma = QByteArray(locale).startsWith("ru");
            const auto row = [locale](const char* what) {
                return &QTest::newRow(qPrintable(QString("%1, %2").arg(locale, what)));
            };
            const QString point = comma ? "," : ".";
            // Worked rows under "###,###.##": 1234.5678 rounds to two decimals, giving 1,234.57 in
            // C; 0.255 shows as .26 with no leading zero, since the picture has only '#' before
            // the point; 0 shows nothing at all. The bottom axis under "######" gives whole
            // numbers with no separator, and its tick at 0 is empty.
            const QString group = comma ? nbsp : ",";
            *row("left axis, #0.#") << QString(locale) << int(kLeftAxis) << 0.0
                                    << QStringList({"0", "0" + point + "2", "0" + point + "4", "0" + point + "6",
                                                    "0" + point + "8", "1"});
            *row("bottom axis, ######") << QString(locale) << int(kBottomAxis) << 50000.0
                                        << QStringList({"", "10000", "20000", "30000", "40000", "50000"});
            *row("mark of 1234.5678, ###,###.##") << QString(locale) << int(kMark) << 1234.5678
                                                  << QStringList({"1" + group + "234" + point + "57"});
            *row("mark of 1000000, ###,###.##") << QString(locale) << int(kMark) << 1000000.0
                                                << QStringList({"1" + group + "000" + group + "000"});
            *row("mark of 0.255, ###,###.##") << QString(locale) << int(kMark) << 0.255
                                              << QStringList({point + "26"});
            *row("mark of 0.8, ###,###.##") << QString(locale) << int(kMark) << 0.8 << QStringList({point + "8"});
            *row("mark of 0, ###,###.##") << QString(locale) << int(kMark) << 0.0 << QStringList({""});
        }
    }

    void picturesReadAlikeInEveryLocale()
    {
        QFETCH(QString, locale);
        QFETCH(int, text);
        QFETCH(double, value);
        QFETCH(QStringList, shown);
        // The locale is applied before Fresh, so the new chart formats its texts under it.
        UseLocale(qPrintable(locale));
        ReliabilityChart& chart = Fresh();
        switch (text) {
        case kLeftAxis:
            QCOMPARE(Labels(chart.yAxis), shown);
            break;
        case kBottomAxis:
            // With a maximum of 50000 the axis ticks every 10000, and the label at 0 stays empty.
            chart.SetBottomMaximum(value);
            chart.replot();
            QCOMPARE(Labels(chart.xAxis), shown);
            break;
        default:
            // A maximum of 10 with one unlabelled bar at 5 keeps the bar inside the axis, so its
            // mark shows the height through the picture.
            chart.SetBottomMaximum(10.0);
            chart.AddPoint(Series::Bars, Point(5.0, value), kSeriesOwnColour);
            // Exactly one mark must exist before index 0 is read.
            QCOMPARE(chart.BarMarks().size(), 1);
            QCOMPARE(QStringList({chart.BarMarks()[0]->text()}), shown);
            break;
        }
    }

    void probabilityAxisReadsInTenths_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("dot") << QLocale::c() << QStringList({"0", "0.2", "0.4", "0.6", "0.8", "1"});
        // German writes the decimal point as a comma, like the Russian rows above.
        QTest::newRow("comma") << QLocale(QLocale::German) << QStringList({"0", "0,2", "0,4", "0,6", "0,8", "1"});
    }

    void probabilityAxisReadsInTenths()
    {
        // Only Qt's default locale is changed here; the C library's stays as init set it, so Qt's
        // default alone decides the separator.
        QFETCH(QLocale, locale);
        QFETCH(QStringList, labels);
        QLocale::setDefault(locale);
        QCOMPARE(Labels(Fresh().yAxis), labels);
    }

    void timeAxisShowsNothingBeforeARun()
    {
        ReliabilityChart& chart = Fresh();
        // Before a run has set a maximum the time axis starts at 0 and still has ticks, but each
        // of their labels is empty.
        QCOMPARE(chart.xAxis->range().lower, 0.0);
        const QStringList labels = Labels(chart.xAxis);
        QVERIFY(!labels.isEmpty());
        for (const QString& label : labels) QCOMPARE(label, "");
    }

    void timeAxisShowsWholeNumbersUpToTheMaximum()
    {
        ReliabilityChart& chart = Fresh();
        // The maximum is not a round number: the axis must end exactly on it, while its ticks stay
        // on whole numbers.
        chart.SetBottomMaximum(57845.2);
        chart.replot();
        QCOMPARE(chart.xAxis->range().lower, 0.0);
        QCOMPARE(chart.xAxis->range().upper, 57845.2);
        const QStringList labels = Labels(chart.xAxis);
        const QVector<double> ticks = chart.xAxis->tickVector();
        QVERIFY(labels.size() >= 3);
        QCOMPARE(ticks.first(), 0.0);
        QCOMPARE(labels.first(), "");  // the label at 0 is empty
        for (int i = 1; i < labels.size(); ++i) {
            // The pattern admits only digits with no leading zero, so a group separator, a decimal
            // point or a sign fails the row and prints the offending label.
            QVERIFY2(QRegularExpression("^[1-9][0-9]*$").match(labels[i]).hasMatch(), qPrintable(labels[i]));
            // Each label must read back as exactly the value of its tick.
            QCOMPARE(labels[i].toDouble(), ticks[i]);
        }
    }

    void axesLeaveTheirGaps()
    {
        ReliabilityChart& chart = Fresh();
        const QRect plot = chart.axisRect()->rect();
        const QRect outer = chart.axisRect()->outerRect();
        // The time axis ends at 95 % of the width right of the labels, the
        // probability axis starts 5 % below the top of the height above them.
        const double across = outer.right() + 1 - plot.left();
        const double down = plot.bottom() + 1 - outer.top();
        QVERIFY(qAbs(plot.width() - 0.95 * across) <= 1.0);
        QVERIFY(qAbs(plot.height() - 0.95 * down) <= 1.0);
        QVERIFY(outer.top() == 3 && outer.left() == 3);  // the border
    }

    void seriesAreAddressedByName()
    {
        ReliabilityChart& chart = Fresh();
        // Line points land in Series2 and bar points in Series1, and each bar point also gets its
        // own mark item, in the order added.
        chart.AddPoint(Series::Line, Point(0, 1), kSeriesOwnColour);
        chart.AddPoint(Series::Line, Point(5, 0.5), kSeriesOwnColour);
        chart.AddPoint(Series::Bars, Point(2.5, 1, "120"), kSeriesOwnColour);
        chart.AddPoint(Series::Bars, Point(7.5, 1234.5678), kSeriesOwnColour);
        QCOMPARE(chart.Series2->data()->size(), 2);
        QCOMPARE(chart.Series2->data()->at(1)->key, 5.0);
        QCOMPARE(chart.Series2->data()->at(1)->value, 0.5);
        QCOMPARE(chart.Series1->data()->size(), 2);
        QCOMPARE(chart.BarMarks().size(), 2);
        QCOMPARE(chart.BarMarks()[0]->text(), "120");
        QCOMPARE(chart.BarMarks()[1]->text(), "1,234.57");  // no label: the value

        // Clearing one series leaves the other one's data untouched.
        chart.ClearSeries(Series::Line);
        QVERIFY(chart.Series2->data()->isEmpty());
        QCOMPARE(chart.Series1->data()->size(), 2);
        // Clearing the bars removes their marks as well, so no items are left on the chart.
        chart.ClearSeries(Series::Bars);
        QVERIFY(chart.Series1->data()->isEmpty());
        QVERIFY(chart.BarMarks().isEmpty());
        QCOMPARE(chart.itemCount(), 0);
    }

    void barsShareTheAxisAndTouch()
    {
        ReliabilityChart& chart = Fresh();
        AddFourBars(chart);
        // The width is the maximum divided by the four bars: 100 / 4 = 25, and after raising the
        // maximum to 200 it is already 50, before any replot.
        QCOMPARE(chart.Series1->width(), 25.0);
        chart.SetBottomMaximum(200.0);
        QCOMPARE(chart.Series1->width(), 50.0);
        // Back to 100 and replotted, so the pixels read below belong to the 25-wide bars.
        chart.SetBottomMaximum(100.0);
        chart.replot();

        const QImage image = chart.toPixmap().toImage();
        // Height 0.1 lies inside all four bars, the lowest of which is 0.25 high.
        const int row = qRound(chart.yAxis->coordToPixel(0.1));
        const int left = qCeil(chart.xAxis->coordToPixel(0.0)) + 6;  // past the ticks of the probability axis
        // Stops one pixel inside the pixel of 100, so only pixels within the bars' span are
        // checked.
        const int right = qFloor(chart.xAxis->coordToPixel(100.0)) - 1;
        for (int x = left; x <= right; ++x) QCOMPARE(image.pixel(x, row), kAqua);
    }

    void marksStandOnTheirBars()
    {
        ReliabilityChart& chart = Fresh();
        AddFourBars(chart);
        for (int b = 0; b < 4; ++b) {
            QCPItemText* mark = chart.BarMarks()[b];
            // Top centre of bar b: for b = 2 that is key 62.5 and height 0.5.
            const QPointF top(chart.xAxis->coordToPixel(12.5 + 25 * b), chart.yAxis->coordToPixel(1.0 - 0.25 * b));
            const QPointF foot = mark->bottom->pixelPosition();
            QCOMPARE(foot.x(), top.x());
            // The mark's bottom anchor sits exactly 10 pixels above the bar's top, directly over
            // its centre.
            QCOMPARE(foot.y(), top.y() - 10);  // the connector between them
            QCOMPARE(mark->text(), "7");
        }
    }

    // At every bar count and size, the marks shown never overlap and never
    // reach past the plot's ends; the first and the last are always shown,
    // and every mark shows where all of them fit.
    void shownMarksNeverCollide_data()
    {
        QTest::addColumn<int>("bars");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("flat");  // all bars of one height: only sideways room counts
        // Three sizes times eight bar counts, each both sloped and flat, give 48 rows.
        for (const QSize size : {QSize(240, 180), QSize(408, 288), QSize(1000, 700)})
            for (int bars : {1, 2, 3, 4, 20, 50, 137, 499})
                for (bool flat : {false, true})
                    QTest::addRow("%d bars, %dx%d%s", bars, size.width(), size.height(), flat ? ", flat" : "")
                        << bars << size << flat;
    }

    void shownMarksNeverCollide()
    {
        QFETCH(int, bars);
        QFETCH(QSize, size);
        QFETCH(bool, flat);
        ReliabilityChart& chart = Fresh();
        chart.resize(size);
        // The chart is shown and exposed at the row's size before any bar is added, so marks are
        // placed for the widget as it really appears.
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        const double span = 60000.0;
        chart.SetBottomMaximum(span);
        for (int b = 0; b < bars; ++b) {
            // Sloped heights fall from 1 toward 0 as 1 − b/bars; with 4 bars they are 1, 0.75, 0.5
            // and 0.25.
            const double height = flat ? 0.5 : 1.0 - double(b) / bars;
            // Labels are 13470 times the height, rounded: 13470 for the first bar, and 10103 for
            // the second of four, since 10102.5 rounds away from zero.
            const QByteArray label = QByteArray::number(qRound(13470 * height));
            // Centres span·(b + 0.5)/bars split 0 to 60000 evenly; with 4 bars they sit at 7500,
            // 22500, 37500 and 52500.
            chart.AddPoint(Series::Bars, Point(span * (b + 0.5) / bars, height, label.constData()), kSeriesOwnColour);
        }
        chart.replot();

        const QRect plot = chart.axisRect()->rect();
        QList<QRectF> shown;
        for (const QCPItemText* mark : chart.BarMarks()) {
            // Hidden marks are skipped; only the visible ones must fit and stay apart.
            if (!mark->visible()) continue;
            const QRectF drawn(mark->topLeft->pixelPosition(), mark->bottomRight->pixelPosition());
            // The right edge may be one past plot.right(), because QRect::right() is left + width
            // − 1.
            QVERIFY2(drawn.left() >= plot.left() && drawn.right() <= plot.right() + 1,
                     qPrintable(QString("mark %1 spans %2 to %3, the plot %4 to %5")
                                    .arg(mark->text()).arg(drawn.left()).arg(drawn.right())
                                    .arg(plot.left()).arg(plot.right())));
            QVERIFY2(QRectF(chart.rect()).contains(drawn), qPrintable(QString("mark %1 at %2,%3 %4x%5 in %6x%7").arg(mark->text()).arg(drawn.left()).arg(drawn.top()).arg(drawn.width()).arg(drawn.height()).arg(chart.width()).arg(chart.height())));
            // Each visible mark is checked against every visible mark before it, so any pair that
            // overlaps fails.
            for (const QRectF& other : shown)
                QVERIFY2(!drawn.intersects(other), qPrintable(QString("mark %1 overlaps another").arg(mark->text())));
            shown << drawn;
        }
        QVERIFY(chart.BarMarks().first()->visible());
        QVERIFY(chart.BarMarks().last()->visible());
        // With at most three bars on a chart at least 408 wide, every mark must be visible.
        if (bars <= 3 && size.width() >= 408) QCOMPARE(shown.size(), bars);
        // Even with 499 bars, at least five marks must stay visible.
        if (bars == 499) QVERIFY2(shown.size() >= 5, qPrintable(QString::number(shown.size())));
    }

    // A bar whose mark gave way still tells its value, one hover away.
    void everyBarTellsItsMarkInATooltip()
    {
        ReliabilityChart& chart = Fresh();
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        // Fifty bars of width 100 over 0 to 5000: bar b is centred at 100b + 50, labelled 6000 −
        // b, and has height 1 − b/50.
        chart.SetBottomMaximum(5000.0);
        for (int b = 0; b < 50; ++b)
            chart.AddPoint(Series::Bars, Point(100.0 * b + 50.0, 1.0 - b / 50.0, QByteArray::number(6000 - b).constData()),
                           kSeriesOwnColour);
        chart.replot();
        // The search starts at bar 1, because the first mark is always shown; it stops at the
        // first hidden mark.
        int hidden = 1;
        while (chart.BarMarks()[hidden]->visible()) ++hidden;
        const QPoint over(qRound(chart.xAxis->coordToPixel(100.0 * hidden + 50.0)), qRound(chart.yAxis->coordToPixel(0.1)));
        // The tip gives the bar's label, then its time span: for hidden = 3 it reads "5997", then
        // "t = 300 … 400" on the next line.
        const QString expected = QString("%1\nt = %2 … %3").arg(6000 - hidden).arg(100 * hidden).arg(100 * hidden + 100);
        QCOMPARE(chart.BarToolTip(over), expected);
        QTest::mouseMove(&chart, over);
        // A real ToolTip help event is sent after the mouse moves, as a hover would deliver it;
        // QTRY_COMPARE then polls until the tooltip shows the text.
        QHelpEvent help(QEvent::ToolTip, over, chart.mapToGlobal(over));
        QCoreApplication::sendEvent(&chart, &help);
        QTRY_COMPARE(QToolTip::text(), expected);
        QCOMPARE(chart.BarToolTip(QPointF(1, 1)), QString());  // outside the plot
    }

    // The ± of the interval has as many decimals as the Tc beside it, its
    // trailing zeros kept: the text keeps its shape from run to run.
    void intervalHasTheDecimalsOfTc_data()
    {
        QTest::addColumn<double>("tc");
        QTest::addColumn<double>("half");
        QTest::addColumn<bool>("comma");
        QTest::addColumn<QString>("shown");
        // Tc 6049.394… is written as 6049.39, with two decimals, so the half-width 138.5251 also
        // gets two decimals and becomes 138.53; seven whole digits leave no decimals (4231), and
        // 0.0123457 has seven decimals, so 0.000421 becomes 0.0004210.
        QTest::newRow("seed 1") << 6049.394080578254 << 138.5251 << false << "Tc = 6049.39 ± 138.53 (95 %)";
        QTest::newRow("trailing zeros") << 6049.3 << 140.6 << false << "Tc = 6049.30 ± 140.60 (95 %)";
        QTest::newRow("comma") << 6049.3 << 137.0 << true << "Tc = 6049,30 ± 137,00 (95 %)";
        QTest::newRow("five whole digits") << 12345.678 << 137.04 << false << "Tc = 12345.7 ± 137.0 (95 %)";
        QTest::newRow("seven whole digits") << 1278156.486416835 << 4231.2 << false << "Tc = 1278156 ± 4231 (95 %)";
        QTest::newRow("below one") << 0.0123456789 << 0.000421 << false << "Tc = 0.0123457 ± 0.0004210 (95 %)";
    }

    void intervalHasTheDecimalsOfTc()
    {
        QFETCH(double, tc);
        QFETCH(double, half);
        QFETCH(bool, comma);
        QFETCH(QString, shown);
        if (comma) UseLocale("ru_RU.UTF-8");
        // Value-initialised, so every field not set below is zero or false.
        Comparison comparison{};
        comparison.exact_mttf = 6233.2853116;
        comparison.has_interval = true;
        // The interval is centred on Tc, so its half-width is exactly half.
        comparison.tc_ci95 = {tc - half, tc + half};
        const QString text = ComparisonText(comparison, tc, false);
        // Only the tail after the three spaces is compared; the exact part before it is not
        // checked here.
        QVERIFY2(text.endsWith("   " + shown), qPrintable(text));
        comparison.has_interval = false;
        // Without an interval the text ends in Tc as FloatToStr(tc, 6) writes it, with no ± part.
        QVERIFY(ComparisonText(comparison, tc, false).endsWith("Tc = " + FloatToStr(tc, 6)));
    }

    // With the comparison on, the text has a band that no mark, bar or curve
    // point reaches, and the legend takes the corner where it hides no bar and
    // no curve point: the right for a falling curve, the left for a rising
    // one. Off again, the chart is laid out as the plain one.
    void overlayCoversNothing_data()
    {
        QTest::addColumn<bool>("rising");
        QTest::addColumn<int>("bars");
        QTest::newRow("falling, 20 bars") << false << 20;
        QTest::newRow("rising, 20 bars") << true << 20;
        QTest::newRow("falling, 499 bars") << false << 499;
    }

    void overlayCoversNothing()
    {
        QFETCH(bool, rising);
        QFETCH(int, bars);
        ReliabilityChart& chart = Fresh();
        // The plain layout is saved so it can be compared once the comparison is hidden again.
        const QRect plain = chart.axisRect()->outerRect();
        const double span = 10000.0;
        chart.SetBottomMaximum(span);
        // The rising curve goes from 0 to 1 as t/span; the falling one goes from 1 down to e^−4,
        // about 0.018.
        auto height = [rising, span](double t) { return rising ? t / span : std::exp(-4.0 * t / span); };
        for (int b = 0; b < bars; ++b) {
            const double t = span * (b + 0.5) / bars;
            // Each bar takes the curve's value at its left edge rather than its centre; its label
            // is b·37.
            chart.AddPoint(Series::Bars, Point(t, height(span * b / bars), QByteArray::number(b * 37).constData()),
                           kSeriesOwnColour);
        }
        auto comparison = std::make_unique<Comparison>();
        comparison->has_exact = true;
        comparison->has_interval = true;
        comparison->count = 101;
        // Points 0 to 100 give the 101 promised by count, one every 100 time units.
        for (int i = 0; i <= 100; ++i) {
            const double t = span * i / 100;
            chart.AddPoint(Series::Line, Point(t, height(t)), kSeriesOwnColour);
            comparison->x[i] = t;
            // The exact and survival curves run at 0.9 and 0.95 of the line, so all three rise or
            // fall together.
            comparison->exact[i] = height(t) * 0.9;
            comparison->survival[i] = height(t) * 0.95;
        }
        chart.ShowComparison(*comparison, "Tточн = 6233.29   Tc = 6049.39 ± 138.53 (95 %)");
        chart.replot();

        const QRectF band = chart.ComparisonText()->outerRect();
        QVERIFY(band.height() > 0);
        const QRectF legend = chart.legend->outerRect();
        QVERIFY(!band.intersects(legend));
        for (const QCPItemText* mark : chart.BarMarks())
            if (mark->visible()) {
                const QRectF drawn(mark->topLeft->pixelPosition(), mark->bottomRight->pixelPosition());
                QVERIFY2(!band.intersects(drawn), qPrintable(mark->text()));
                QVERIFY2(!legend.intersects(drawn), qPrintable(mark->text()));
            }
        for (const QCPBarsData& bar : *chart.Series1->data()) {
            // The rectangle runs from key ± width/2 and from the bar's value down to 0;
            // normalized() because pixel y grows downward as the value falls.
            const QRectF drawn = QRectF(QPointF(chart.xAxis->coordToPixel(bar.key - chart.Series1->width() / 2),
                                                chart.yAxis->coordToPixel(bar.value)),
                                        QPointF(chart.xAxis->coordToPixel(bar.key + chart.Series1->width() / 2),
                                                chart.yAxis->coordToPixel(0)))
                                     .normalized();
            QVERIFY(!band.intersects(drawn));
            // Shrunk by a pixel on each side, so a legend that only touches a bar's outline still
            // passes.
            QVERIFY2(!legend.intersects(drawn.adjusted(1, 1, -1, -1)), qPrintable(QString::number(bar.key)));
        }
        for (const QCPGraph* graph : {chart.Series2, chart.ExactSeries(), chart.SurvivalSeries()})
            for (const QCPGraphData& p : *graph->data()) {
                const QPointF at(chart.xAxis->coordToPixel(p.key), chart.yAxis->coordToPixel(p.value));
                QVERIFY2(!band.contains(at) && !legend.contains(at), qPrintable(graph->name()));
            }
        // The legend's centre lies left of the plot's centre exactly when the curve rises.
        QCOMPARE(legend.center().x() < chart.axisRect()->rect().center().x(), rising);

        chart.HideComparison();
        chart.replot();
        // Once hidden, the layout is back to a single row and the axis rectangle matches the plain
        // one.
        QCOMPARE(chart.plotLayout()->rowCount(), 1);
        QCOMPARE(chart.axisRect()->outerRect(), plain);
    }

    // Where the chart is too narrow for the text on one line, it takes two,
    // each whole; wide again, one.
    void comparisonTextFoldsWhereNarrow()
    {
        ReliabilityChart& chart = Fresh();
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        auto comparison = std::make_unique<Comparison>();
        // No curve points: only the text is shown.
        comparison->count = 0;
        const QString line = "Tточн = 6233.29   Tc = 6049.39 ± 138.53 (95 %)";
        chart.ShowComparison(*comparison, line);
        for (const int width : {408, 230, 600}) {
            chart.resize(width, 288);
            // Polled, because the shown window may take the new width only after events are
            // processed.
            QTRY_COMPARE(chart.width(), width);
            chart.replot();
            const QString shown = chart.ComparisonText()->text();
            const QFontMetrics metrics(chart.ComparisonText()->font());
            // The line counts as folded when its width exceeds the text's box less 8 pixels.
            const bool folded = metrics.horizontalAdvance(line) > chart.ComparisonText()->outerRect().width() - 8;
            // A fold splits the line at the three spaces into two whole parts.
            QCOMPARE(shown, folded ? QString("Tточн = 6233.29\nTc = 6049.39 ± 138.53 (95 %)") : line);
            for (const QString& part : shown.split('\n'))
                QVERIFY2(metrics.horizontalAdvance(part) <= chart.ComparisonText()->outerRect().width(), qPrintable(part));
            // Only 230 pixels is narrow enough to fold; both 408 and 600 keep one line.
            QCOMPARE(folded, width == 230);
        }
    }

    void backgroundShowsThroughThePlot()
    {
        ReliabilityChart& chart = Fresh();
        AddFourBars(chart);
        // The point at key 83 and height 0.7 lies in the last bar's column, 75 to 100, above its
        // top at 0.25.
        const QImage image = chart.toPixmap().toImage();
        QCOMPARE(image.pixel(1, 1), kBackground);  // the border
        // Above the lowest bar, inside the plot.
        const QPoint free(qRound(chart.xAxis->coordToPixel(83.0)), qRound(chart.yAxis->coordToPixel(0.7)));
        QCOMPARE(image.pixel(free), kBackground);
    }

    // The exact engine's own limits in a few words for the text in the plot,
    // the noun agreeing with the number; any other refusal as its message.
    void exactRefusalsReadInAFewWords_data()
    {
        using Limit = ExactLimitError::Limit;
        QTest::addColumn<int>("limit");  // -1: a plain Exception
        QTest::addColumn<double>("allowed");
        QTest::addColumn<QString>("reason");
        // The limit travels as an int, so a row can also hold −1 for a plain Exception.
        const auto row = [](const char* name, Limit limit, double allowed, const char* reason) {
            QTest::newRow(name) << int(limit) << allowed << QString::fromUtf8(reason);
        };
        row("decisions", Limit::Decisions, 100000, "больше 100000 вершин в диаграмме");
        // A count ending in 1, but not in 11, takes the singular noun: 301 "вершины", while 311
        // and 100000 take "вершин"; bytes follow the same rule with 4001 "байта".
        row("decisions ending in 1", Limit::Decisions, 301, "больше 301 вершины в диаграмме");
        row("decisions ending in 11", Limit::Decisions, 311, "больше 311 вершин в диаграмме");
        row("bytes", Limit::Bytes, 16777216, "больше 16777216 байт на диаграмму");
        row("bytes ending in 1", Limit::Bytes, 4001, "больше 4001 байта на диаграмму");
        row("live values", Limit::LiveValues, 4096, "больше 4096 значений в расчёте");
        // The accuracy limit is written in E notation: 1e-9 shows as 1E-9.
        row("accuracy", Limit::Accuracy, 1e-9, "погрешность интеграла выше 1E-9");
        // Any other exception yields its own message unchanged.
        QTest::newRow("other") << -1 << 0.0 << "The start node and the end node are both 4";
    }

    void exactRefusalsReadInAFewWords()
    {
        QFETCH(int, limit);
        QFETCH(double, allowed);
        QFETCH(QString, reason);
        const char* message = "The start node and the end node are both 4";
        // Both kinds carry the same message; for a limit error the message is not what is shown.
        if (limit < 0)
            QCOMPARE(ExactRefusalReason(Exception(message)), reason);
        else
            QCOMPARE(ExactRefusalReason(ExactLimitError(ExactLimitError::Limit(limit), allowed, message)), reason);
    }
};

VELMIRA_UI_TEST_MAIN(ChartTest)
#include "chart_test.moc"
