#include "ui/network_window.h"

#include <cmath>
#include <thread>
#include <unordered_map>

#include <QCompleter>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QShortcut>
#include <QSplitter>
#include <QVBoxLayout>

#include "chart/chart_export.h"
#include "chart/chart_size.h"
#include "chart/comparison_text.h"
#include "core/exception.h"
#include "files/general_network_file.h"
#include "files/survival_csv.h"
#include "text/number_grammar.h"
#include "text/number_text.h"
#include "ui/error_display.h"

namespace velmira {

namespace {

constexpr int32_t kDefaultTrials = 10000;
constexpr int kPollMilliseconds = 50;

std::string FileName(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Every id, and every label exactly one node has: what the pair's fields take.
QStringList NodeNames(const GeneralNetwork& network)
{
    QStringList names;
    std::unordered_map<std::string, int32_t> labels;
    for (const GeneralNode& node : network.nodes) {
        names << QString::fromStdString(node.id);
        if (!node.label.empty()) ++labels[node.label];
    }
    for (const auto& [label, count] : labels)
        if (count == 1) names << QString::fromStdString(label);
    names.removeDuplicates();
    names.sort(Qt::CaseInsensitive);
    return names;
}

QLineEdit* Field(QWidget* parent, const char* name, const QString& text)
{
    auto* field = new QLineEdit(text, parent);
    field->setObjectName(QString::fromLatin1(name));
    return field;
}

// A whole number of trials, threads or a seed as typed; Exception with what is allowed otherwise.
int64_t WholeNumber(const QString& text, int64_t low, int64_t high, const QString& what)
{
    const std::optional<int64_t> value = ParseInt64(text.trimmed().toStdString());
    if (!value || *value < low || *value > high)
        throw Exception(("'" + text + "' is not " + what + "; allowed are whole numbers " + QString::number(low) +
                         " to " + QString::number(high))
                            .toStdString(),
                        ErrorCategory::Usage);
    return *value;
}

QString Seconds(double seconds)
{
    if (seconds < 0) return QStringLiteral("…");
    return QString::number(static_cast<int64_t>(std::ceil(seconds))) + QStringLiteral(" с");
}

}  // namespace

NetworkWindow* NetworkWindow::Open(const QString& path, QWidget* parent)
{
    NetworkSource source;
    source.file = FileName(path);
    return new NetworkWindow(NetworkDocument(ReadNetwork(source), source.file), path, parent);
}

NetworkWindow::NetworkWindow(NetworkDocument document, const QString& path, QWidget* parent)
    : QMainWindow(parent, Qt::Window), document_(std::move(document)), path_(path)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("NetworkWindow"));
    setWindowTitle(QFileInfo(path).fileName() + QStringLiteral(" — Velmira"));
    CreateControls();
    CreateActions();
    CreateMenu();
    ask_path_ = [this](const QString& caption, const QString& filter) {
        QFileDialog dialog(this, caption, QFileInfo(path_).absolutePath(), filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        const auto suffix = [](const QString& chosen) {
            const int star = chosen.indexOf(QStringLiteral("*."));
            return star < 0 ? QString() : chosen.mid(star + 2).section(QRegularExpression(QStringLiteral("[ );]")), 0, 0);
        };
        dialog.setDefaultSuffix(suffix(filter));
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog, suffix](const QString& chosen) { dialog.setDefaultSuffix(suffix(chosen)); });
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().front()
                                                                                      : QString();
    };
    view_->SetNetwork(&document_.Network());
    resize(1000, 640);
    poll_.setInterval(kPollMilliseconds);
    connect(&poll_, &QTimer::timeout, this, [this] { Poll(); });
}

NetworkWindow::~NetworkWindow()
{
    trials_.reset();
    exact_.reset();
}

void NetworkWindow::CreateControls()
{
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    view_ = new NetworkView(splitter);
    view_->setObjectName(QStringLiteral("network_view"));
    auto* panel = new QWidget(splitter);
    auto* column = new QVBoxLayout(panel);
    auto* form = new QFormLayout;
    const GeneralNetwork& network = document_.Network();
    start_ = Field(panel, "edit_start", QString());
    end_ = Field(panel, "edit_end", QString());
    auto* completer = new QCompleter(NodeNames(network), this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    start_->setCompleter(completer);
    end_->setCompleter(completer);
    trial_count_ = Field(panel, "edit_trials", QString::number(kDefaultTrials));
    threads_ = Field(panel, "edit_threads", QString::number(std::max(1u, std::thread::hardware_concurrency())));
    seed_ = Field(panel, "edit_seed", QStringLiteral("1"));
    time_ = Field(panel, "edit_time", QString());
    time_->setPlaceholderText(QStringLiteral("не задано"));
    form->addRow(QStringLiteral("Начало"), start_);
    form->addRow(QStringLiteral("Конец"), end_);
    form->addRow(QStringLiteral("Испытания"), trial_count_);
    form->addRow(QStringLiteral("Потоки"), threads_);
    form->addRow(QStringLiteral("Зерно"), seed_);
    form->addRow(QStringLiteral("Время t"), time_);
    column->addLayout(form);
    auto* buttons = new QHBoxLayout;
    run_ = new QPushButton(QStringLiteral("Расчёт (F5)"), panel);
    run_->setObjectName(QStringLiteral("run_button"));
    cancel_ = new QPushButton(QStringLiteral("Отмена (Esc)"), panel);
    cancel_->setObjectName(QStringLiteral("cancel_button"));
    cancel_->setEnabled(false);
    buttons->addWidget(run_);
    buttons->addWidget(cancel_);
    column->addLayout(buttons);
    progress_ = new QProgressBar(panel);
    progress_->setObjectName(QStringLiteral("run_progress"));
    progress_->setFormat(QString());
    progress_->setValue(0);
    column->addWidget(progress_);
    results_ = new QLabel(QStringLiteral("%1 узлов, %2 связей").arg(network.nodes.size()).arg(network.links.size()),
                          panel);
    results_->setObjectName(QStringLiteral("results"));
    results_->setWordWrap(true);
    results_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(results_);
    chart_ = new SurvivalChart(panel);
    chart_->setObjectName(QStringLiteral("survival_chart"));
    chart_->UseWindowLanguage();
    chart_->setMinimumHeight(260);
    column->addWidget(chart_, 1);
    splitter->addWidget(view_);
    splitter->addWidget(panel);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    setCentralWidget(splitter);
    // The pair first in the tab order, then the run's numbers, then the buttons.
    setTabOrder(start_, end_);
    setTabOrder(end_, trial_count_);
    setTabOrder(trial_count_, threads_);
    setTabOrder(threads_, seed_);
    setTabOrder(seed_, time_);
    setTabOrder(time_, run_);
    setTabOrder(run_, cancel_);
    setTabOrder(cancel_, view_);
    start_->setFocus();
}

void NetworkWindow::CreateActions()
{
    connect(run_, &QPushButton::clicked, this, &NetworkWindow::RunClick);
    connect(cancel_, &QPushButton::clicked, this, &NetworkWindow::CancelClick);
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(f5, &QShortcut::activated, this, &NetworkWindow::RunClick);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &NetworkWindow::CancelClick);
    connect(view_, &NetworkView::NodeClicked, this, [this](int node) { PickNode(node); });
    for (QLineEdit* field : {start_, end_}) connect(field, &QLineEdit::textChanged, this, [this] { PairTyped(); });
}

void NetworkWindow::PickNode(int node)
{
    if (trials_) return;  // the pair of the trials running stays in the fields
    const QString id = QString::fromStdString(document_.Network().nodes[size_t(node)].id);
    (pick_end_next_ ? end_ : start_)->setText(id);
    pick_end_next_ = !pick_end_next_;
}

// The picture marks the nodes the fields name, as far as they name one.
void NetworkWindow::PairTyped()
{
    const auto resolve = [this](const QLineEdit* field) {
        try {
            return RequireNode(document_.Network(), field->text().trimmed().toStdString(), "start");
        } catch (const Exception&) {
            return -1;
        }
    };
    view_->SetPair(resolve(start_), resolve(end_));
}

void NetworkWindow::RunClick()
{
    ShowErrorsOf([this] {
        if (trials_) return;
        exact_.reset();  // a new run makes the exact values of the last one moot
        const int64_t trials = WholeNumber(trial_count_->text(), 1, int64_t{1} << 40, QStringLiteral("a number of trials"));
        const auto threads = static_cast<int32_t>(WholeNumber(threads_->text(), 1, 1024, QStringLiteral("a number of threads")));
        const auto seed = static_cast<uint32_t>(WholeNumber(seed_->text(), 0, 4294967295LL, QStringLiteral("a seed")));
        if (!time_->text().trimmed().isEmpty()) {
            const double t = StrToFloat(time_->text());
            if (!(t >= 0.0) || !std::isfinite(t))
                throw Exception(("The time " + time_->text() + " is not a time of 0 or more").toStdString(),
                                ErrorCategory::Usage);
        }
        document_.SetPair(start_->text().trimmed().toStdString(), end_->text().trimmed().toStdString());
        view_->SetPair(document_.Start(), document_.End());
        trials_ = std::make_unique<BackgroundTrials>(document_, seed, TrialRange{0, trials}, threads);
        run_->setEnabled(false);
        cancel_->setEnabled(true);
        progress_->setRange(0, 1000);
        progress_->setValue(0);
        progress_->setFormat(QStringLiteral("0 из %1").arg(trials));
        results_->setText(QStringLiteral("Идёт расчёт…"));
        poll_.start();
    });
}

void NetworkWindow::CancelClick()
{
    if (trials_) trials_->Stop();
    if (exact_) exact_->Stop();
}

void NetworkWindow::Poll()
{
    if (exact_) {
        progress_->setFormat(QStringLiteral("Точный расчёт: %1 вершин диаграммы").arg(exact_->Nodes()));
        if (exact_->Finished()) EndExact();
        return;
    }
    if (!trials_) return;
    const int64_t done = trials_->Done(), asked = trials_->Asked();
    progress_->setValue(static_cast<int>(asked > 0 ? 1000 * done / asked : 0));
    progress_->setFormat(QStringLiteral("%1 из %2, осталось %3").arg(done).arg(asked).arg(Seconds(trials_->SecondsLeft())));
    if (trials_->Finished()) EndRun();
}

void NetworkWindow::EndRun()
{
    poll_.stop();
    std::unique_ptr<BackgroundTrials> ended = std::move(trials_);
    run_->setEnabled(true);
    cancel_->setEnabled(false);
    ShowErrorsOf([this, &ended] {
        const TrialTimes& times = ended->Result();
        progress_->setValue(1000);
        progress_->setFormat(QStringLiteral("%1 из %2").arg(times.range.count).arg(times.asked));
        ShowResults();
    });
    emit RunFinished();
}

QString NetworkWindow::ResultText(const TrialSummary& summary) const
{
    QString text;
    if (!document_.Trials().Complete())
        text += QStringLiteral("Прервано: %1 из %2 испытаний.\n").arg(summary.trials).arg(document_.Trials().asked);
    text += QStringLiteral("Tc = ") + FloatToStr(summary.Tc, 6);
    if (summary.has_interval)
        text += QStringLiteral("  [") + FloatToStr(summary.Tc_ci95.low, 6) + QStringLiteral("; ") +
                FloatToStr(summary.Tc_ci95.high, 6) + QStringLiteral("]");
    text += QStringLiteral("\nTmin = ") + FloatToStr(summary.Tmin, 6) + QStringLiteral("   Tmax = ") +
            FloatToStr(summary.Tmax, 6);
    for (const SurvivalPoint& p : summary.at_times)
        text += QStringLiteral("\nR(") + FloatToStr(p.x, 6) + QStringLiteral(") = ") + FloatToStr(p.survival, 6) +
                QStringLiteral("  [") + FloatToStr(p.ci95.low, 6) + QStringLiteral("; ") + FloatToStr(p.ci95.high, 6) +
                QStringLiteral("]");
    return text;
}

void NetworkWindow::ShowResults()
{
    std::vector<double> times;
    if (!time_->text().trimmed().isEmpty()) times.push_back(StrToFloat(time_->text()));
    if (document_.Trials().times.empty()) {
        results_->setText(QStringLiteral("Прервано до первых испытаний: показывать нечего."));
        return;
    }
    const TrialSummary summary = document_.Summary(times);
    summary_ = summary;
    results_->setText(ResultText(summary));
    const QString pair = QString::fromStdString(DisplayName(document_.StartId(), document_.StartLabel()) + " - " +
                                                DisplayName(document_.EndId(), document_.EndLabel()));
    chart_->Show(summary, pair + QStringLiteral(", испытаний: ") + QString::number(summary.trials));
    StartExact(summary);
}

// The exact R(t) beside the trials' curve, at its times, built on its own
// worker; the chart says meanwhile that it is being worked out.
void NetworkWindow::StartExact(const TrialSummary& summary)
{
    exact_x_.clear();
    for (const SurvivalPoint& p : summary.survival) exact_x_.push_back(p.x);
    chart_->ShowExact({}, {});
    chart_->ShowNote(QStringLiteral("Точное R(t) строится…"));
    exact_ = std::make_unique<BackgroundExact>(document_, exact_x_);
    run_->setEnabled(true);
    cancel_->setEnabled(true);
    progress_->setRange(0, 0);
    poll_.start();
}

void NetworkWindow::EndExact()
{
    poll_.stop();
    std::unique_ptr<BackgroundExact> ended = std::move(exact_);
    cancel_->setEnabled(false);
    progress_->setRange(0, 1000);
    progress_->setValue(1000);
    progress_->setFormat(QStringLiteral("%1 из %2").arg(document_.Trials().range.count).arg(document_.Trials().asked));
    try {
        const NetworkExact& exact = ended->Result();
        QVector<double> x, r;
        for (const auto& [at, reliability] : exact.curve) {
            x << at;
            r << reliability;
        }
        chart_->ShowNote(QString());
        chart_->ShowExact(x, r);
        results_->setText(results_->text() + QStringLiteral("\nТочно: Tc = ") + FloatToStr(exact.mttf, 6) +
                          QStringLiteral(" (диаграмма из %1 вершин)").arg(exact.diagram_size));
    } catch (const DiagramStopped&) {
        chart_->ShowNote(QStringLiteral("Точное R(t) не построено: расчёт прерван"));
    } catch (const Exception& refusal) {
        chart_->ShowNote(QStringLiteral("Точное R(t) не построено: ") + ExactRefusalReason(refusal));
    }
    emit ExactFinished();
}

void NetworkWindow::CreateMenu()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&Файл"));
    file->setObjectName(QStringLiteral("NetworkFileMenu"));
    const auto item = [this, file](const char* name, const QString& text, void (NetworkWindow::*slot)()) {
        QAction* action = file->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, [this, slot] { ShowErrorsOf([this, slot] { (this->*slot)(); }); });
        return action;
    };
    item("ExportNetworkPicture", QStringLiteral("Экспорт рисунка сети…"), &NetworkWindow::ExportPicture);
    item("ExportSurvivalChart", QStringLiteral("Экспорт графика…"), &NetworkWindow::ExportChartClick);
    item("ExportSurvivalCsv", QStringLiteral("Экспорт кривой (CSV)…"), &NetworkWindow::ExportCurve);
    item("SaveNetworkJson", QStringLiteral("Сохранить сеть (JSON)…"), &NetworkWindow::SaveNetwork);
    file->addSeparator();
    QAction* close_window = file->addAction(QStringLiteral("Закрыть"));
    close_window->setShortcut(QKeySequence::Close);
    connect(close_window, &QAction::triggered, this, &QWidget::close);
}

namespace {

const QString kPictures = QStringLiteral("PNG (*.png);;SVG (*.svg);;PDF (*.pdf)");

// A name typed without an ending gets the one of the filter's first pattern.
QString WithSuffix(const QString& path, const QString& suffix)
{
    return QFileInfo(path).suffix().isEmpty() ? path + QLatin1Char('.') + suffix : path;
}

}  // namespace

void NetworkWindow::ExportPicture()
{
    const QString path = ask_path_(QStringLiteral("Экспорт рисунка сети"), kPictures);
    if (!path.isEmpty()) view_->Export(WithSuffix(path, QStringLiteral("png")));
}

void NetworkWindow::ExportChartClick()
{
    const QString path = ask_path_(QStringLiteral("Экспорт графика"), kPictures);
    if (!path.isEmpty()) ExportChart(*chart_, WithSuffix(path, QStringLiteral("png")), chart_->size(), kPngScale);
}

void NetworkWindow::ExportCurve()
{
    if (!summary_) throw Exception("There is no run yet whose survival curve could be written: press F5 first",
                                   ErrorCategory::Usage);
    const QString path = ask_path_(QStringLiteral("Экспорт кривой"), QStringLiteral("CSV (*.csv)"));
    if (!path.isEmpty()) WriteSurvivalCsv(FileName(WithSuffix(path, QStringLiteral("csv"))), *summary_);
}

void NetworkWindow::SaveNetwork()
{
    const QString path = ask_path_(QStringLiteral("Сохранить сеть"), QStringLiteral("Сеть, версия 2 (*.json)"));
    if (!path.isEmpty()) WriteGeneralNetworkFile(FileName(WithSuffix(path, QStringLiteral("json"))), document_.Network());
}

}  // namespace velmira
