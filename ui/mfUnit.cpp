#include "ui/mfUnit.h"

#include <ctime>
#include <exception>
#include <vector>

#include <QAction>
#include <QCheckBox>
#include <QKeyEvent>
#include <QMenuBar>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QWindow>

#include "chart/comparison_text.h"
#include "chart/fonts.h"
#include "chart/reliability_chart.h"
#include "core/exception.h"
#include "model/exact_reliability.h"
#include "model/modeling.h"
#include "text/number_text.h"
#include "ui/abfUnit.h"
#include "ui/error_display.h"
#include "ui/scope_exit.h"
#include "ui/vulnerability_window.h"
#include "ui/window_placement.h"

namespace velmira {

TForm1* Form1 = nullptr;

namespace {

// The chart's few words for the exact engine's refusal.
QString RefusalReason(std::exception_ptr refusal)
{
    try {
        std::rethrow_exception(refusal);
    } catch (const Exception& e) {
        return ExactRefusalReason(e);
    }
}

QString CellText(const QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* cell = grid->item(row, column);
    return cell ? cell->text() : QString();
}

void SetCellText(QTableWidget* grid, int row, int column, const QString& text)
{
    if (QTableWidgetItem* cell = grid->item(row, column))
        cell->setText(text);
    else
        grid->setItem(row, column, new QTableWidgetItem(text));
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Velmira"));
    setFont(SansFont(11));
    CreateMenu();
    CreateAreas();
    CreateParameterPanel();
    CreateStatisticsPanel();
    CreateNetworkPanel();
    SetFocusOrder();
    for (QLineEdit* field : findChildren<QLineEdit*>()) field->installEventFilter(this);
    PlaceOnScreen();

    document_.State() = ModelState();
    document_.Generator() = Random(static_cast<uint32_t>(std::time(nullptr)));
    document_.State().recovery = 0;
    ExchangeData(0);
}

// On X a line edit claims Ctrl+E (end of line) and other editing keys before
// any shortcut sees them; a key that one of the menus' items has is the item's.
bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
        for (const QAction* action : menuBar()->findChildren<QAction*>())
            if (action->isEnabled() && !action->shortcut().isEmpty() && action->shortcut() == pressed) {
                event->ignore();
                return true;
            }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::ExchangeData(int direction)
{
    if (direction != 0) {
        document_.State().jstart = StrToInt(edit_jstart->text());
        document_.State().jend = StrToInt(edit_jend->text());
        document_.State().ntests = StrToInt(edit_ntests->text());
        document_.State().nbars = StrToInt(edit_nbars->text());
        document_.State().repair_speed = StrToFloat(edit_repair_speed->text());
    } else {
        edit_jstart->setText(IntToStr(document_.State().jstart));
        edit_jend->setText(IntToStr(document_.State().jend));
        edit_ntests->setText(IntToStr(document_.State().ntests));
        edit_nbars->setText(IntToStr(document_.State().nbars));
        edit_repair_speed->setText(FloatToStr(document_.State().repair_speed));
        text_Tc->setText(FloatToStr(document_.State().Tc));
        if (document_.State().Tmin < 0) document_.State().Tmin = 0;
        text_Tmin->setText(FloatToStr(document_.State().Tmin));
        text_Tmax->setText(FloatToStr(document_.State().Tmax));
        // Without repair the repair statistics mean nothing, whatever a run left.
        text_Trep->setText(FloatToStr(document_.State().recovery == 1 ? document_.State().Trep : 0.0));
        text_Kr->setText(FloatToStr(document_.State().recovery == 1 ? document_.State().Kr : 0.0));
    }
    document_.State().repair_speed = ClampRepairSpeed(document_.State().repair_speed);
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A window restored from the task bar shows again spontaneously; only the
    // program's own showing fills the grids.
    if (!event->spontaneous()) FormShow();
}

void TForm1::FormShow()
{
    ShowErrorsOf([this] { FillNetworkFields(); });
}

void TForm1::FillNetworkFields()
{
    for (int n = 0; n < kNodeCount; ++n) {
        SetCellText(ConnectivityTable, 0, n + 1, IntToStr(n));
        SetCellText(ConnectivityTable, n + 1, 0, IntToStr(n));
        SetCellText(jfrTable, n, 0, FloatToStr(document_.Network().jfr[n]));
        for (int k = 0; k < kNodeCount; ++k)
            SetCellText(ConnectivityTable, k + 1, n + 1, IntToStr(document_.Network().connectivity[k][n]));
    }
    edit_frtie->setText(FloatToStr(document_.Network().frtie));
}

void TForm1::btnModelingClick()
{
    ShowErrorsOf([this] { RunFromFields(); });
}

void TForm1::RunFromFields()
{
    const bool had_focus = btnModeling->hasFocus();
    btnModeling->setEnabled(false);
    {
        const ScopeExit finish([this, had_focus] {
            btnModeling->setEnabled(true);
            // Disabling moved the focus on; a run leaves it where it was.
            if (had_focus) btnModeling->setFocus();
            bgChart->replot();
        });
        ExchangeData(1);
        document_.Run(*bgChart);
        RememberRun();
        if (show_exact_) ShowErrorsOf([this] { ShowComparison(); });
        if (vulnerability_ && vulnerability_->isVisible()) ShowErrorsOf([this] { ShowVulnerableElements(); });
    }
    ExchangeData(0);
}

void TForm1::RememberRun()
{
    last_run_ = {true, document_.State().recovery != 0};
    vulnerable_->setEnabled(true);
}

void TForm1::ShowComparison()
{
    if (!last_run_.made) return;
    const Comparison& comparison = ComparisonWherePossible();
    const double tc = document_.State().Tc;
    bgChart->ShowComparison(comparison,
                            comparison.has_exact
                                ? ComparisonText(comparison, tc, last_run_.repair)
                                : UnavailableComparisonText(comparison, tc, RefusalReason(document_.ExactRefusal())),
                            last_run_.repair);
}

// A refusal is no failure of the run, whose own results all stand: the chart
// says in the exact value's place why it is missing, and no box interrupts.
const Comparison& TForm1::ComparisonWherePossible()
{
    try {
        return document_.CompareWithExact();
    } catch (const Exception&) {
        return document_.TrialComparison();
    }
}

void TForm1::ExactReliabilityToggled(bool on)
{
    ShowErrorsOf([this, on] {
        show_exact_ = on;
        const ScopeExit replot([this] { bgChart->replot(); });
        if (on)
            ShowComparison();
        else
            bgChart->HideComparison();
    });
}

// Beside the main window, showing the last run's system; it follows every run from then on.
void TForm1::VulnerableElementsClick()
{
    ShowErrorsOf([this] {
        if (!last_run_.made) return;
        const bool first = !vulnerability_;
        if (first)
            vulnerability_ = new VulnerabilityWindow(
                [this](const QString& caption, const QString& filter) { return dialogs_.save(caption, filter); }, this);
        ShowVulnerableElements();
        if (first) MoveBeside(*vulnerability_, *this);
        vulnerability_->show();
        vulnerability_->raise();
        vulnerability_->activateWindow();
    });
}

void TForm1::ShowVulnerableElements()
{
    vulnerability_->ShowRun(document_.SharedExact(), document_.RunNetwork(), document_.RunStart(), document_.RunEnd());
}

void TForm1::ProportionalChooserToggled(bool on)
{
    document_.Options().chooser = on ? ElementChooser::Proportional : ElementChooser::ListOrder;
}

void TForm1::Button1Click()
{
    ShowErrorsOf([this] { ApplyNetworkFields(); });
}

// Entry by entry, as typed: a conversion error leaves the entries before it applied.
void TForm1::ApplyNetworkFields() { ReadNetworkFields(document_.Network()); }

void TForm1::ReadNetworkFields(NetworkDescription& network) const
{
    for (int n = 0; n < kNodeCount; ++n) {
        network.jfr[n] = StrToFloat(CellText(jfrTable, n, 0));
        for (int k = 0; k < kNodeCount; ++k)
            network.connectivity[k][n] = StrToInt(CellText(ConnectivityTable, k + 1, n + 1));
    }
    network.frtie = StrToFloat(edit_frtie->text());
}

void TForm1::CheckBox1Click() { document_.State().recovery = CheckBox1->isChecked() ? 1 : 0; }

void TForm1::N3Click() { close(); }

void TForm1::N4Click()
{
    if (!form_about) return;
    // The dialog belongs to the application, not to this window; it stands
    // over this window while shown, and the user comes back here after it.
    form_about->winId();
    form_about->windowHandle()->setTransientParent(windowHandle());
    form_about->exec();
    activateWindow();
}

}  // namespace velmira
