// The chart of a general run: the trials' survival curve S(x) with its 95 %
// band over a time axis from 0 to the longest trial, or, for failures too rare
// for it, U(t) = P(cut off by t) from the rare-event estimators with its band
// on logarithmic axes. No window code: velmira-cli --plot draws it offscreen.
#pragma once

#include <vector>

#include <QString>

#include <qcustomplot.h>

#include "graph/trial_summary.h"
#include "graph/unreliability_estimate.h"

namespace velmira {

enum class ChartView { Survival, Unreliability };

// An estimator as the chart's legend names it, in the window's words or in English.
QString EstimatorCaption(Estimator estimator, bool window_language);

class SurvivalChart : public QCustomPlot {
    Q_OBJECT

public:
    explicit SurvivalChart(QWidget* parent = nullptr);

    // title names the system, e.g. "plant - substation, 10000 trials".
    void Show(const TrialSummary& summary, const QString& title);
    // The window's words and the user's decimal separator, in place of the
    // English and "." of the pictures velmira-cli draws.
    void UseWindowLanguage();
    // Adds the exact R(t) at x (empty: takes it away).
    void ShowExact(const QVector<double>& x, const QVector<double>& reliability);
    // A note across the plot, such as why there is no exact curve; "" takes it away.
    void ShowNote(const QString& note);
    QString Note() const;
    QCPGraph* ExactGraph() const { return exact_; }  // null until ShowExact
    // Adds the exact point availability A(t) of the network with its
    // elements repaired, at x (empty: takes it away); like the exact R(t),
    // on the survival view only.
    void ShowAvailability(const QVector<double>& x, const QVector<double>& availability);
    QCPGraph* AvailabilityGraph() const { return availability_; }  // null until ShowAvailability

    // U(t) at the estimates' times with its 95 % band, and the estimators
    // that gave it in the legend, for the logarithmic view. A point of U = 0,
    // which a logarithmic axis cannot hold, is left out, and a note under the
    // plot says how many were, and how many shown have an interval reaching
    // down to 0. Empty takes U(t) away and shows S(t).
    void ShowUnreliability(const std::vector<UnreliabilityEstimate>& estimates);
    bool HasUnreliability() const { return !u_curve_->data()->isEmpty() || zeros_ > 0; }
    // S(t) on linear axes, or U(t) on logarithmic ones (S(t) while there is no U(t)).
    void SetView(ChartView view);
    ChartView View() const { return view_; }
    QCPGraph* UnreliabilityGraph() const { return u_curve_; }
    QCPGraph* UnreliabilityLow() const { return u_low_; }
    QCPGraph* UnreliabilityHigh() const { return u_high_; }
    QString Footnote() const;  // the note under the plot: "" where it has none, or S(t) is shown

private:
    void ShowSurvivalAxes();
    void ShowUnreliabilityAxes();
    void ShowFootnote();
    QString EstimatorsCaption(const std::vector<UnreliabilityEstimate>& estimates) const;

    QCPGraph* curve_;
    QCPGraph* exact_ = nullptr;
    QCPGraph* availability_ = nullptr;
    QCPItemText* note_ = nullptr;
    QCPGraph* low_;
    QCPGraph* high_;
    QCPTextElement* title_;
    bool window_language_ = false;
    QCPRange survival_x_{0.0, 1.0};  // the time axis Show chose
    QSharedPointer<QCPAxisTicker> linear_x_, linear_y_;
    ChartView view_ = ChartView::Survival;
    QString note_text_;
    QCPGraph* u_curve_;
    QCPGraph* u_low_;
    QCPGraph* u_high_;
    QCPRange u_x_{1.0, 10.0}, u_y_{1e-6, 1.0};
    int zeros_ = 0;   // points of U = 0 left out
    int points_ = 0;  // of as many
    int vague_ = 0;   // points shown whose interval reaches down to 0
    QCPTextElement* footnote_;
};

}  // namespace velmira
