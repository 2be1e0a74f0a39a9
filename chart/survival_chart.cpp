/*
 * Draws the trials' survival S(t) with its 95 % band and, on a second view with logarithmic axes,
 * their estimates of the unreliability U(t) with its own band. Show fills the survival graphs,
 * ShowExact and ShowAvailability fill extra curves made on first use, ShowNote sets a note box,
 * and ShowUnreliability fills the U(t) graphs and works out their decade-aligned range. SetView
 * alone settles which graphs are visible and in the legend, which axes apply and whether the
 * footnote row exists; it runs after each U(t) or availability change. Each view's ranges are kept
 * in survival_x_, u_x_ and u_y_, so switching views restores them.
 */
#include "chart/survival_chart.h"

#include <algorithm>
#include <cmath>

#include "chart/fonts.h"

namespace velmira {

namespace {

// The times of the points in their order, paired index by index with a Values result in setData.
QVector<double> Keys(const std::vector<SurvivalPoint>& points)
{
    QVector<double> keys;
    for (const SurvivalPoint& p : points) keys.push_back(p.x);
    return keys;
}

// One y value per point, taken by value, in the same order as Keys.
template <typename Value>
QVector<double> Values(const std::vector<SurvivalPoint>& points, Value value)
{
    QVector<double> values;
    for (const SurvivalPoint& p : points) values.push_back(value(p));
    return values;
}

// Ticks at whole powers of ten. The axis raises the exponent of a label only
// after a small 'e', and some locales write a capital one: the label keeps
// its locale's digits and separators and gets the 'e' the axis looks for.
class PowerTicker : public QCPAxisTickerLog {
protected:
    QString getTickLabel(double tick, const QLocale& locale, QChar format, int precision) override
    {
        // Where the locale's exponent character is already 'e', the replace leaves the label as it
        // was.
        return QCPAxisTickerLog::getTickLabel(tick, locale, format, precision)
            .replace(locale.exponential(), QStringLiteral("e"));
    }
};

}  // namespace

// Graphs are drawn in the order they are added, so each band lies under its curve. The U(t) graphs
// stay hidden and out of the legend until SetView shows them.
SurvivalChart::SurvivalChart(QWidget* parent) : QCustomPlot(parent)
{
    setFont(SansFont(11));
    for (QCPAxis* axis : {xAxis, yAxis}) {
        axis->setTickLabelFont(SansFont(11));
        axis->setLabelFont(SansFont(11));
    }
    xAxis->setLabel(QStringLiteral("time"));
    yAxis->setLabel(QStringLiteral("S(t)"));
    yAxis->setRange(0.0, 1.0);
    const QColor band(255, 165, 0, 110);
    high_ = addGraph();
    low_ = addGraph();
    for (QCPGraph* edge : {low_, high_}) {
        edge->setLineStyle(QCPGraph::lsLine);
        edge->setPen(QPen(band.darker(120), 1));
    }
    high_->setName(QStringLiteral("95 % band"));
    high_->setBrush(band);
    // The fill runs from high_ down to low_, so high_ alone stands for the band in the legend and
    // low_ is taken out of it.
    high_->setChannelFillGraph(low_);
    low_->removeFromLegend();
    curve_ = addGraph();
    curve_->setName(QStringLiteral("trials S(t)"));
    curve_->setLineStyle(QCPGraph::lsLine);
    curve_->setPen(QPen(QColor(200, 90, 0), 2));
    u_high_ = addGraph();
    u_low_ = addGraph();
    const QColor u_band(90, 140, 230, 90);
    for (QCPGraph* edge : {u_low_, u_high_}) edge->setPen(QPen(u_band.darker(130), 1));
    u_high_->setBrush(u_band);
    u_high_->setChannelFillGraph(u_low_);
    u_curve_ = addGraph();
    u_curve_->setPen(QPen(QColor(20, 50, 150), 2));
    u_curve_->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, 4));
    for (QCPGraph* graph : {u_low_, u_high_, u_curve_}) {
        graph->setVisible(false);
        graph->removeFromLegend();
    }
    footnote_ = new QCPTextElement(this, QString(), SansFont(10));
    footnote_->setTextColor(QColor(120, 20, 20));
    // Kept so that ShowSurvivalAxes can put the linear tickers back after the log view has
    // replaced them.
    linear_x_ = xAxis->ticker();
    linear_y_ = yAxis->ticker();
    legend->setVisible(true);
    legend->setFont(SansFont(11));
    axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignRight);
    // The title takes a row of its own above the axis rect, which moves down to row 1.
    plotLayout()->insertRow(0);
    title_ = new QCPTextElement(this, QString(), SansFont(11));
    plotLayout()->addElement(0, 0, title_);
}

void SurvivalChart::Show(const TrialSummary& summary, const QString& title)
{
    const QVector<double> keys = Keys(summary.survival);
    // The true argument passes the points as already sorted, so summary.survival must rise in x.
    curve_->setData(keys, Values(summary.survival, [](const SurvivalPoint& p) { return p.survival; }), true);
    low_->setData(keys, Values(summary.survival, [](const SurvivalPoint& p) { return p.ci95.low; }), true);
    high_->setData(keys, Values(summary.survival, [](const SurvivalPoint& p) { return p.ci95.high; }), true);
    // The longest trials stand far out in the tail: the axis ends where all but
    // one trial in a thousand have failed, so the bulk of the curve fills it.
    double right = summary.Tmax;
    // The first point at or below 0.001 ends the axis: with Tmax 500 and S falling to 0.0008 at t
    // = 120, the axis spans 0 to 120. With no such point it ends at Tmax.
    for (const SurvivalPoint& p : summary.survival)
        if (p.survival <= 0.001) {
            right = p.x;
            break;
        }
    // A non-positive end falls back to 0 to 1, so that the range still has a span.
    survival_x_ = QCPRange(0.0, right > 0.0 ? right : 1.0);
    xAxis->setRange(survival_x_);
    title_->setText(title);
    replot();
}

void SurvivalChart::UseWindowLanguage()
{
    // The flag also picks the texts that ShowUnreliability, ShowSurvivalAxes,
    // ShowUnreliabilityAxes and Footnote write later.
    window_language_ = true;
    setLocale(QLocale());
    xAxis->setLabel(QStringLiteral("Время"));
    yAxis->setLabel(QStringLiteral("Доля исправных S(t)"));
    high_->setName(QStringLiteral("95 % интервал"));
    curve_->setName(QStringLiteral("Испытания S(t)"));
    replot();
}

void SurvivalChart::ShowExact(const QVector<double>& x, const QVector<double>& reliability)
{
    // Made on first call and added after the other graphs, so it is drawn over them.
    if (!exact_) {
        exact_ = addGraph();
        exact_->setLineStyle(QCPGraph::lsLine);
        exact_->setPen(QPen(QColor(20, 60, 160), 2, Qt::DashLine));
        exact_->setName(QStringLiteral("Точно R(t)"));
    }
    exact_->setData(x, reliability, true);
    // The exact values are R(t): the U(t) view, down to where 1 - R(t) has no
    // digits left, does without them.
    const bool shown = !x.isEmpty() && view_ == ChartView::Survival;
    exact_->setVisible(shown);
    if (shown)
        exact_->addToLegend();
    else
        exact_->removeFromLegend();
    replot();
}

void SurvivalChart::ShowAvailability(const QVector<double>& x, const QVector<double>& availability)
{
    // Made on first call; SetView then decides, from the view and whether the data is empty,
    // whether it shows.
    if (!availability_) {
        availability_ = addGraph();
        availability_->setLineStyle(QCPGraph::lsLine);
        availability_->setPen(QPen(QColor(30, 130, 60), 2));
        availability_->setName(QStringLiteral("Готовность A(t)"));
    }
    availability_->setData(x, availability, true);
    SetView(view_);
}

void SurvivalChart::ShowNote(const QString& note)
{
    // Placed by axis-rect ratio: horizontally centred, its top 12 % of the plot's height below the
    // plot's top edge, whatever the ranges.
    if (!note_) {
        note_ = new QCPItemText(this);
        note_->position->setType(QCPItemPosition::ptAxisRectRatio);
        note_->position->setCoords(0.5, 0.12);
        note_->setPositionAlignment(Qt::AlignHCenter | Qt::AlignTop);
        note_->setFont(SansFont(10));
        note_->setColor(QColor(120, 20, 20));
        note_->setBrush(QColor(255, 255, 255, 220));
        note_->setPadding(QMargins(6, 4, 6, 4));
    }
    // Kept apart from the item so that SetView can show the note again on returning to the
    // survival view, and so that Note returns it.
    note_text_ = note;
    note_->setText(note);
    note_->setVisible(!note.isEmpty() && view_ == ChartView::Survival);
    replot();
}

QString SurvivalChart::Note() const { return note_text_; }

void SurvivalChart::ShowUnreliability(const std::vector<UnreliabilityEstimate>& estimates)
{
    QVector<double> t, u, low, high;
    for (const UnreliabilityEstimate& e : estimates)
        if (e.U > 0.0) {
            t << e.time;
            u << e.U;
            low << e.ci95.low;
            high << e.ci95.high;
        }
    points_ = static_cast<int>(estimates.size());
    zeros_ = points_ - static_cast<int>(t.size());
    // The shown points whose lower bound is 0 or below; Footnote warns of them.
    vague_ = static_cast<int>(std::count_if(low.begin(), low.end(), [](double value) { return value <= 0.0; }));
    // Whole decades around what is shown; a band reaching down to 0 reaches the axis' foot.
    double least = 1.0, most = 0.0;
    for (int i = 0; i < t.size(); ++i) {
        // The lowest of each point's U and positive lower bound. For U from 3e-4 to 2e-2, lows
        // down to 1e-4 and a highest bound of 0.05, the range is 1e-4 to 0.1.
        least = std::min({least, u[i], low[i] > 0.0 ? low[i] : u[i]});
        most = std::max(most, high[i]);
    }
    // Without a shown point the axis spans 1e-6 to 1.
    u_y_ = t.isEmpty() ? QCPRange(1e-6, 1.0)
                       : QCPRange(std::pow(10.0, std::floor(std::log10(least))),
                                  std::min(1.0, std::pow(10.0, std::ceil(std::log10(most)))));
    // Equal ends, such as a single value of exactly 1e-3, would give no span: the top is raised a
    // decade, here to 1e-2.
    if (u_y_.upper <= u_y_.lower) u_y_.upper = u_y_.lower * 10.0;
    // Lower bounds under the axis foot, 0 among them, are raised to it so the band reaches the
    // foot rather than a value the log axis cannot draw.
    for (double& value : low) value = std::max(value, u_y_.lower);
    // The time range covers every estimate, left-out zeros included; it assumes estimates come in
    // rising time. Without estimates the previous range stays.
    if (!estimates.empty()) u_x_ = QCPRange(estimates.front().time, estimates.back().time);
    u_curve_->setData(t, u, true);
    u_low_->setData(t, low, true);
    u_high_->setData(t, high, true);
    u_curve_->setName(EstimatorsCaption(estimates));
    u_high_->setName(window_language_ ? QStringLiteral("95 % интервал") : QStringLiteral("95 % band"));
    // Without U(t) data the chart falls back to the survival view.
    SetView(HasUnreliability() ? view_ : ChartView::Survival);
}

QString EstimatorCaption(Estimator estimator, bool window_language)
{
    // Crude, Best and any other value share the share-of-trials caption.
    switch (estimator) {
    case Estimator::Permutation: return window_language ? QStringLiteral("перестановки") : QStringLiteral("permutation");
    case Estimator::Turnip: return window_language ? QStringLiteral("турнепс") : QStringLiteral("turnip");
    case Estimator::Crude:
    case Estimator::Best: break;
    }
    return window_language ? QStringLiteral("доля испытаний") : QStringLiteral("share of trials");
}

// The estimators in the order of the times they were chosen at, each once.
QString SurvivalChart::EstimatorsCaption(const std::vector<UnreliabilityEstimate>& estimates) const
{
    QStringList names;
    for (const UnreliabilityEstimate& e : estimates) {
        const QString name = EstimatorCaption(e.estimator, window_language_);
        // Only estimators of points that are shown are named; with none, the caption ends after
        // its colon.
        if (e.U > 0.0 && !names.contains(name)) names << name;
    }
    return (window_language_ ? QStringLiteral("Оценка U(t): ") : QStringLiteral("U(t) estimate: ")) +
           names.join(QStringLiteral(", "));
}

void SurvivalChart::SetView(ChartView view)
{
    // A request for the U(t) view without its data gives the survival view.
    view_ = HasUnreliability() ? view : ChartView::Survival;
    const bool u = view_ == ChartView::Unreliability;
    const bool exact = !u && exact_ && !exact_->data()->isEmpty();
    const bool availability = !u && availability_ && !availability_->data()->isEmpty();
    // The legend lists what is shown, each band before its curve and the exact curves last.
    for (QCPGraph* graph : {high_, curve_, u_high_, u_curve_, exact_, availability_})
        if (graph) graph->removeFromLegend();
    const QVector<QCPGraph*> shown = u ? QVector<QCPGraph*>{u_high_, u_curve_} : QVector<QCPGraph*>{high_, curve_};
    for (QCPGraph* graph : shown) graph->addToLegend();
    if (exact) exact_->addToLegend();
    if (availability) availability_->addToLegend();
    // low_ is hidden with the others so that no edge of the survival band shows in the U(t) view.
    for (QCPGraph* graph : {curve_, high_, low_}) graph->setVisible(!u);
    for (QCPGraph* graph : {u_curve_, u_high_, u_low_}) graph->setVisible(u);
    if (exact_) exact_->setVisible(exact);
    if (availability_) availability_->setVisible(availability);
    if (note_) note_->setVisible(!u && !note_text_.isEmpty());
    // U(t) rises to the right and S(t) falls: the legend goes where the curve is not.
    axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | (u ? Qt::AlignLeft : Qt::AlignRight));
    u ? ShowUnreliabilityAxes() : ShowSurvivalAxes();
    ShowFootnote();
    replot();
}

void SurvivalChart::ShowSurvivalAxes()
{
    for (QCPAxis* axis : {xAxis, yAxis}) {
        axis->setScaleType(QCPAxis::stLinear);
        // General format with six significant digits, the same on both axes.
        axis->setNumberFormat(QStringLiteral("gb"));
        axis->setNumberPrecision(6);
    }
    xAxis->setTicker(linear_x_);
    yAxis->setTicker(linear_y_);
    xAxis->setLabel(window_language_ ? QStringLiteral("Время") : QStringLiteral("time"));
    yAxis->setLabel(window_language_ ? QStringLiteral("Доля исправных S(t)") : QStringLiteral("S(t)"));
    xAxis->setRange(survival_x_);
    yAxis->setRange(0.0, 1.0);
}

void SurvivalChart::ShowUnreliabilityAxes()
{
    for (QCPAxis* axis : {xAxis, yAxis}) {
        axis->setScaleType(QCPAxis::stLogarithmic);
        // A new ticker per axis on each call; eight sub-ticks put marks at 2 to 9 times each power
        // of ten.
        QSharedPointer<QCPAxisTickerLog> ticker(new PowerTicker);
        ticker->setSubTickCount(8);
        axis->setTicker(ticker);
    }
    // Powers of ten as 10 with a raised exponent; times, being nearer 1, as plain numbers.
    yAxis->setNumberFormat(QStringLiteral("eb"));
    yAxis->setNumberPrecision(0);
    xAxis->setLabel(window_language_ ? QStringLiteral("Время (лог. шкала)") : QStringLiteral("time (log scale)"));
    yAxis->setLabel(window_language_ ? QStringLiteral("Вероятность отказа U(t)") : QStringLiteral("U(t) = P(cut off by t)"));
    // A little room at each end, so that the first and last points are not on the frame.
    xAxis->setRange(u_x_.lower / 1.25, u_x_.upper * 1.25);
    yAxis->setRange(u_y_);
}

void SurvivalChart::ShowFootnote()
{
    const bool shown = !Footnote().isEmpty();
    // The footnote counts as placed only when it fills the last row, since it is always added
    // below everything else.
    const int row = plotLayout()->rowCount() - 1;
    const bool placed = plotLayout()->element(row, 0) == footnote_;
    if (shown) {
        footnote_->setText(Footnote());
        // Adding at row + 1 makes a new row under the plot; take and simplify below drop that row
        // again.
        if (!placed) plotLayout()->addElement(row + 1, 0, footnote_);
    } else if (placed) {
        plotLayout()->take(footnote_);
        plotLayout()->simplify();
    }
}

QString SurvivalChart::Footnote() const
{
    // Only the U(t) view has a footnote; an empty text makes ShowFootnote remove its row.
    if (view_ != ChartView::Unreliability) return QString();
    const bool russian = window_language_;
    QStringList note;
    if (zeros_ > 0)
        note << (russian ? QStringLiteral("Не показаны %1 из %2 точек: их оценка U(t) = 0, "
                                          "а на логарифмической оси нуля нет.")
                         : QStringLiteral("%1 of %2 points left out: their estimate U(t) is 0, "
                                          "which a logarithmic axis cannot show."))
                    .arg(zeros_)
                    .arg(points_);
    // Such an estimate rests on a few samples far above the rest: its interval is no more than a hint.
    if (vague_ > 0)
        note << (russian ? QStringLiteral("У %1 из %2 показанных точек интервал доходит до 0: там оценка ненадёжна.")
                         : QStringLiteral("The interval of %1 of %2 points shown reaches down to 0: "
                                          "the estimate is unreliable there."))
                    .arg(vague_)
                    .arg(points_ - zeros_);
    // The two warnings, when both apply, go on separate lines.
    return note.join(QLatin1Char('\n'));
}

}  // namespace velmira
