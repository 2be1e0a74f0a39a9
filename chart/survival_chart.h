// The chart of a general run: the trials' survival curve S(x), the share of
// trials whose start and end are still joined after x, as steps, with its
// 95 % band shaded behind it, over a time axis from 0 to the longest trial.
// No window code: velmira-cli --plot draws it offscreen.
#pragma once

#include <QString>

#include <qcustomplot.h>

#include "graph/trial_summary.h"

namespace velmira {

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

private:
    QCPGraph* curve_;
    QCPGraph* exact_ = nullptr;
    QCPItemText* note_ = nullptr;
    QCPGraph* low_;
    QCPGraph* high_;
    QCPTextElement* title_;
};

}  // namespace velmira
