// The network window's chart without a window: U(t) on logarithmic axes with
// its band, the points it cannot show and the note saying so, exponents
// raised in every locale, and S(t) just as it was after a look at U(t).
#include <clocale>
#include <cmath>
#include <vector>

#include <QtTest>

#include "chart/survival_chart.h"
#include "graph/trial_summary.h"
#include "tests/ui/ui_test_main.h"
#include "text/number_text.h"

using namespace velmira;

namespace {

void UseLocale(const char* name)
{
    std::setlocale(LC_ALL, name);
    QLocale::setDefault(QByteArray(name).startsWith("ru") ? QLocale(QLocale::Russian, QLocale::Russia) : QLocale::c());
}

UnreliabilityEstimate Estimate(double time, double u, double low, double high, Estimator estimator)
{
    UnreliabilityEstimate e;
    e.time = time;
    e.U = u;
    e.ci95 = {low, high};
    e.estimator = estimator;
    return e;
}

// U(t) rising over four decades of t, the estimator changing on the way.
std::vector<UnreliabilityEstimate> Rising()
{
    std::vector<UnreliabilityEstimate> estimates;
    for (int i = 0; i <= 8; ++i) {
        const double t = std::pow(10.0, -1.0 + 0.5 * i);
        const double u = 2e-5 * t;
        estimates.push_back(Estimate(t, u, 0.8 * u, 1.2 * u, i < 5 ? Estimator::Turnip : Estimator::Crude));
    }
    return estimates;
}

// A chart in the window's words, with the trials' S(t) of a few times shown.
void Prepare(SurvivalChart& chart)
{
    chart.UseWindowLanguage();
    chart.resize(520, 380);
    chart.Show(Summarize({120.0, 340.0, 560.0, 800.0, 1500.0}, {}), QStringLiteral("a - b"));
}

QCPTextElement* NoteUnderThePlot(SurvivalChart& chart)
{
    QCPLayoutGrid* layout = chart.plotLayout();
    return layout->rowCount() == 3 ? qobject_cast<QCPTextElement*>(layout->element(2, 0)) : nullptr;
}

}  // namespace

class SurvivalChartTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { velmira_test::QuietOffscreenNotes(); }
    void init() { UseLocale("C.UTF-8"); }
    void cleanup() { UseLocale("C.UTF-8"); }

    // A point of U = 0 has no place on a logarithmic axis: it is left out
    // of the curve and its band, and a note under the plot says how many were.
    void zerosAreLeftOutAndCounted_data()
    {
        QTest::addColumn<QVector<int>>("zero");  // which of Rising()'s points are 0
        QTest::newRow("none") << QVector<int>{};
        QTest::newRow("the first two") << QVector<int>{0, 1};
        QTest::newRow("one between") << QVector<int>{4};
        QTest::newRow("all") << QVector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8};
    }

    void zerosAreLeftOutAndCounted()
    {
        QFETCH(QVector<int>, zero);
        std::vector<UnreliabilityEstimate> estimates = Rising();
        for (int i : zero) estimates[size_t(i)].U = estimates[size_t(i)].ci95.low = 0.0;
        SurvivalChart chart;
        Prepare(chart);
        chart.ShowUnreliability(estimates);
        chart.SetView(ChartView::Unreliability);
        QCOMPARE(chart.View(), ChartView::Unreliability);
        const QCPGraph* u = chart.UnreliabilityGraph();
        QCOMPARE(u->dataCount(), int(estimates.size()) - zero.size());
        QCOMPARE(chart.UnreliabilityLow()->dataCount(), u->dataCount());
        QCOMPARE(chart.UnreliabilityHigh()->dataCount(), u->dataCount());
        for (int k = 0; k < u->dataCount(); ++k) QVERIFY(u->data()->at(k)->value > 0.0);
        QCPTextElement* note = NoteUnderThePlot(chart);
        if (zero.isEmpty()) {
            QCOMPARE(chart.Footnote(), QString());
            QVERIFY(!note);
        } else {
            QVERIFY2(chart.Footnote().startsWith(QStringLiteral("Не показаны %1 из %2 точек").arg(zero.size()).arg(estimates.size())),
                     qPrintable(chart.Footnote()));
            QVERIFY2(!chart.Footnote().contains('\n'), qPrintable(chart.Footnote()));  // every band shown is above 0
            QVERIFY(note);
            QCOMPARE(note->text(), chart.Footnote());
        }
        // S(t) has every point: no note.
        chart.SetView(ChartView::Survival);
        QCOMPARE(chart.Footnote(), QString());
        QVERIFY(!NoteUnderThePlot(chart));
        QCOMPARE(chart.plotLayout()->rowCount(), 2);
    }

    // The axis spans whole decades around every point and band; a band
    // reaching down to 0 is drawn down to the axis' foot, and the note under
    // the plot says that the estimate is unreliable there.
    void theAxisHoldsEveryPointAndBand()
    {
        std::vector<UnreliabilityEstimate> estimates = Rising();
        estimates[1].ci95.low = 0.0;
        SurvivalChart chart;
        Prepare(chart);
        chart.ShowUnreliability(estimates);
        chart.SetView(ChartView::Unreliability);
        const QCPRange y = chart.yAxis->range();
        QCOMPARE(std::log10(y.lower), std::round(std::log10(y.lower)));
        QCOMPARE(std::log10(y.upper), std::round(std::log10(y.upper)));
        for (const UnreliabilityEstimate& e : estimates) {
            QVERIFY(y.lower <= e.ci95.low || e.ci95.low == 0.0);
            QVERIFY(y.lower <= e.U && e.ci95.high <= y.upper);
        }
        QCOMPARE(chart.UnreliabilityLow()->data()->at(1)->value, y.lower);
        QCOMPARE(chart.Footnote(), QStringLiteral("У 1 из 9 показанных точек интервал доходит до 0: там оценка ненадёжна."));
        QVERIFY(NoteUnderThePlot(chart));
        QCOMPARE(chart.UnreliabilityLow()->data()->at(2)->value, estimates[2].ci95.low);
        const QCPRange x = chart.xAxis->range();
        QVERIFY(x.lower < estimates.front().time && estimates.back().time < x.upper);
    }

    // The legend names the estimators that gave the points shown, in the
    // order of their times, each once; in the window's words or in English.
    void theLegendNamesTheEstimators()
    {
        std::vector<UnreliabilityEstimate> estimates = Rising();
        estimates[0].estimator = Estimator::Permutation;
        estimates[0].U = 0.0;  // not shown, so not named
        estimates[8].estimator = Estimator::Permutation;
        SurvivalChart chart;
        Prepare(chart);
        chart.ShowUnreliability(estimates);
        QCOMPARE(chart.UnreliabilityGraph()->name(),
                 QStringLiteral("Оценка U(t): турнепс, доля испытаний, перестановки"));
        SurvivalChart english;
        english.ShowUnreliability(estimates);
        QCOMPARE(english.UnreliabilityGraph()->name(), QStringLiteral("U(t) estimate: turnip, share of trials, permutation"));
    }

    // The powers of ten have their exponents raised, which the axis does only
    // after a small 'e', though the "," locale writes a capital one; the
    // times keep the locale's decimal separator.
    void powersOfTenAreRaisedInEveryLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow(".") << QString("C.UTF-8");
        QTest::newRow(",") << QString("ru_RU.UTF-8");
    }

    void powersOfTenAreRaisedInEveryLocale()
    {
        QFETCH(QString, locale);
        UseLocale(qPrintable(locale));
        SurvivalChart chart;
        Prepare(chart);
        chart.ShowUnreliability(Rising());
        chart.SetView(ChartView::Unreliability);
        chart.replot();
        const QList<QString> powers = chart.yAxis->tickVectorLabels();
        QVERIFY(!powers.isEmpty());
        for (const QString& label : powers)
            QVERIFY2(label.contains(QLatin1Char('e')) && !label.contains(QLatin1Char('E')), qPrintable(label));
        QVERIFY2(chart.xAxis->tickVectorLabels().contains(FloatToStr(0.1)),
                 qPrintable(QStringList(chart.xAxis->tickVectorLabels()).join(QLatin1Char(' '))));
    }

    // After a look at U(t), S(t) is as it was: its axes, tickers and ranges,
    // its legend, the exact curve and the note across the plot, which the
    // U(t) view hides.
    void theSurvivalViewComesBackAsItWas()
    {
        SurvivalChart chart;
        Prepare(chart);
        chart.ShowExact({0.0, 500.0, 1000.0}, {1.0, 0.6, 0.3});
        chart.ShowNote(QStringLiteral("note"));
        chart.replot();
        const QCPRange x = chart.xAxis->range(), y = chart.yAxis->range();
        const QSharedPointer<QCPAxisTicker> x_ticker = chart.xAxis->ticker(), y_ticker = chart.yAxis->ticker();
        const QString x_label = chart.xAxis->label(), y_label = chart.yAxis->label();
        const int legend_items = chart.legend->itemCount();
        const QList<QString> x_ticks = chart.xAxis->tickVectorLabels();

        chart.ShowUnreliability(Rising());
        chart.SetView(ChartView::Unreliability);
        QCOMPARE(chart.yAxis->scaleType(), QCPAxis::stLogarithmic);
        QVERIFY(!chart.ExactGraph()->visible());
        QVERIFY(!chart.graph(2)->visible());  // the trials' S(t)
        QCOMPARE(chart.legend->itemCount(), 2);  // the band and U(t)
        QCOMPARE(chart.Note(), QStringLiteral("note"));

        chart.SetView(ChartView::Survival);
        chart.replot();
        QCOMPARE(chart.xAxis->range(), x);
        QCOMPARE(chart.yAxis->range(), y);
        QCOMPARE(chart.xAxis->scaleType(), QCPAxis::stLinear);
        QCOMPARE(chart.yAxis->scaleType(), QCPAxis::stLinear);
        QVERIFY(chart.xAxis->ticker() == x_ticker && chart.yAxis->ticker() == y_ticker);
        QCOMPARE(chart.xAxis->label(), x_label);
        QCOMPARE(chart.yAxis->label(), y_label);
        QCOMPARE(chart.xAxis->tickVectorLabels(), x_ticks);
        QCOMPARE(chart.legend->itemCount(), legend_items);
        QVERIFY(chart.ExactGraph()->visible() && chart.graph(2)->visible());
        QVERIFY(!chart.UnreliabilityGraph()->visible());
    }

    // Without U(t) there is only S(t) to show.
    void withoutUnreliabilityTheViewIsSurvival()
    {
        SurvivalChart chart;
        Prepare(chart);
        chart.SetView(ChartView::Unreliability);
        QCOMPARE(chart.View(), ChartView::Survival);
        chart.ShowUnreliability(Rising());
        chart.SetView(ChartView::Unreliability);
        chart.ShowUnreliability({});
        QCOMPARE(chart.View(), ChartView::Survival);
        QCOMPARE(chart.yAxis->scaleType(), QCPAxis::stLinear);
        QVERIFY(!chart.HasUnreliability());
    }
};

VELMIRA_UI_TEST_MAIN(SurvivalChartTest)
#include "survival_chart_test.moc"
