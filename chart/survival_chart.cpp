#include "chart/survival_chart.h"

#include "chart/fonts.h"

namespace velmira {

namespace {

QVector<double> Keys(const std::vector<SurvivalPoint>& points)
{
    QVector<double> keys;
    for (const SurvivalPoint& p : points) keys.push_back(p.x);
    return keys;
}

template <typename Value>
QVector<double> Values(const std::vector<SurvivalPoint>& points, Value value)
{
    QVector<double> values;
    for (const SurvivalPoint& p : points) values.push_back(value(p));
    return values;
}

}  // namespace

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
    high_->setChannelFillGraph(low_);
    low_->removeFromLegend();
    curve_ = addGraph();
    curve_->setName(QStringLiteral("trials S(t)"));
    curve_->setLineStyle(QCPGraph::lsLine);
    curve_->setPen(QPen(QColor(200, 90, 0), 2));
    legend->setVisible(true);
    legend->setFont(SansFont(11));
    axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignRight);
    plotLayout()->insertRow(0);
    title_ = new QCPTextElement(this, QString(), SansFont(11));
    plotLayout()->addElement(0, 0, title_);
}

void SurvivalChart::Show(const TrialSummary& summary, const QString& title)
{
    const QVector<double> keys = Keys(summary.survival);
    curve_->setData(keys, Values(summary.survival, [](const SurvivalPoint& p) { return p.survival; }), true);
    low_->setData(keys, Values(summary.survival, [](const SurvivalPoint& p) { return p.ci95.low; }), true);
    high_->setData(keys, Values(summary.survival, [](const SurvivalPoint& p) { return p.ci95.high; }), true);
    // The longest trials stand far out in the tail: the axis ends where all but
    // one trial in a thousand have failed, so the bulk of the curve fills it.
    double right = summary.Tmax;
    for (const SurvivalPoint& p : summary.survival)
        if (p.survival <= 0.001) {
            right = p.x;
            break;
        }
    xAxis->setRange(0.0, right > 0.0 ? right : 1.0);
    title_->setText(title);
    replot();
}

void SurvivalChart::UseWindowLanguage()
{
    setLocale(QLocale());
    xAxis->setLabel(QStringLiteral("Время"));
    yAxis->setLabel(QStringLiteral("Доля исправных S(t)"));
    high_->setName(QStringLiteral("95 % интервал"));
    curve_->setName(QStringLiteral("Испытания S(t)"));
    replot();
}

void SurvivalChart::ShowExact(const QVector<double>& x, const QVector<double>& reliability)
{
    if (!exact_) {
        exact_ = addGraph();
        exact_->setLineStyle(QCPGraph::lsLine);
        exact_->setPen(QPen(QColor(20, 60, 160), 2, Qt::DashLine));
        exact_->setName(QStringLiteral("Точно R(t)"));
    }
    exact_->setData(x, reliability, true);
    exact_->setVisible(!x.isEmpty());
    if (x.isEmpty())
        exact_->removeFromLegend();
    else
        exact_->addToLegend();
    replot();
}

void SurvivalChart::ShowNote(const QString& note)
{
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
    note_->setText(note);
    note_->setVisible(!note.isEmpty());
    replot();
}

QString SurvivalChart::Note() const { return note_ && note_->visible() ? note_->text() : QString(); }

}  // namespace velmira
