/*
 * Runs a general network read from a file: a picture of the network, fields naming the start, the
 * end, any further terminals and the run's numbers, a chart tab and a tab of vulnerable elements.
 * Open reads the file into a NetworkDocument owned by the window. RunClick checks the fields, sets
 * the document's run and hands the document to BackgroundTrials. A 50 ms timer polls whichever
 * worker is set; at most one of trials_ and exact_ is set at a time. When the trials end, EndRun
 * shows the summary, the U(t) estimates and the terminals' shares, and then starts BackgroundExact
 * for the exact curve. EndExact shows that curve and starts the findings as a second job on the
 * same worker slot, and ShowFindings fills the table, the colouring and the cut sets.
 */
#include "ui/network_window.h"

#include <algorithm>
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
#include <QSignalBlocker>
#include <QSplitter>
#include <QVBoxLayout>

#include "chart/chart_export.h"
#include "chart/chart_size.h"
#include "chart/comparison_text.h"
#include "core/exception.h"
#include "core/refusal_text.h"
#include "files/general_network_file.h"
#include "files/importance_csv.h"
#include "files/survival_csv.h"
#include "text/number_grammar.h"
#include "text/number_text.h"
#include "ui/cut_sets_text.h"
#include "ui/error_display.h"
#include "ui/rare_event_view.h"

namespace velmira {

namespace {

constexpr int32_t kDefaultTrials = 10000;
// Poll checks progress and whether a worker has finished this often, so a finished worker is
// noticed at most this late.
constexpr int kPollMilliseconds = 50;
constexpr int kCutOrderShown = 3;  // until the user picks another
constexpr int kMostCutOrder = 8;  // the search grows about as elements^order
// The element lifetimes drawn again to show which terminals are still joined:
// a tenth of a second or so on the window's thread, so larger runs count the
// first trials only.
constexpr int64_t kMostJoinedDraws = 20'000'000;
// A run of this many terminals or fewer names them all in the chart's caption.
constexpr int kTerminalsNamed = 4;

// The readers and writers take std::string names, so the path is passed in the file system's 8-bit
// encoding rather than as UTF-16.
std::string FileName(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Every id, and every label exactly one node has: what the pair's fields take.
QStringList NodeNames(const GeneralNetwork& network)
{
    QStringList names;
    // Counts how many nodes carry each non-empty label. A label that two nodes share names neither
    // of them, so it is kept out of the completer.
    std::unordered_map<std::string, int32_t> labels;
    for (const GeneralNode& node : network.nodes) {
        names << QString::fromStdString(node.id);
        if (!node.label.empty()) ++labels[node.label];
    }
    for (const auto& [label, count] : labels)
        if (count == 1) names << QString::fromStdString(label);
    // An id that equals another node's label would otherwise be offered twice.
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
    // Surrounding spaces are accepted. Anything ParseInt64 rejects, such as "1.5" or "abc", throws
    // just as an out-of-range number does.
    const std::optional<int64_t> value = ParseInt64(text.trimmed().toStdString());
    // Both bounds are inclusive. For example, "0" for the threads, with low 1, throws "'0' is not
    // a number of threads; allowed are whole numbers 1 to 1024".
    if (!value || *value < low || *value > high)
        throw Exception(("'" + text + "' is not " + what + "; allowed are whole numbers " + QString::number(low) +
                         " to " + QString::number(high))
                            .toStdString(),
                        ErrorCategory::Usage);
    return *value;
}

QString Seconds(double seconds)
{
    // A negative value shows "…" in place of a time.
    if (seconds < 0) return QStringLiteral("…");
    // Rounded up, so 0.2 s left shows "1 с" rather than "0 с", while 2.0 shows "2 с".
    return QString::number(static_cast<int64_t>(std::ceil(seconds))) + QStringLiteral(" с");
}

}  // namespace

NetworkWindow* NetworkWindow::Open(const QString& path, QWidget* parent)
{
    NetworkSource source;
    source.file = FileName(path);
    // A file that cannot be read throws here, before any window exists. The caller's error display
    // then shows the reason and nothing is left half made.
    return new NetworkWindow(NetworkDocument(ReadNetwork(source), source.file), path, parent);
}

NetworkWindow::NetworkWindow(NetworkDocument document, const QString& path, QWidget* parent)
    : QMainWindow(parent, Qt::Window), document_(std::move(document)), path_(path)
{
    // Closing deletes the window, so the main window's QPointer to it reads null afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("NetworkWindow"));
    setWindowTitle(QFileInfo(path).fileName() + QStringLiteral(" — Velmira"));
    // The controls come first: CreateActions connects to run_, cancel_, view_ and the fields, and
    // the menu's slots use chart_ and view_.
    CreateControls();
    CreateActions();
    CreateMenu();
    // A save dialog that opens in the network file's folder and adds the chosen filter's ending to
    // a name typed without one, before it asks whether to replace an existing file.
    ask_path_ = [this](const QString& caption, const QString& filter) {
        QFileDialog dialog(this, caption, QFileInfo(path_).absolutePath(), filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        const auto suffix = [](const QString& chosen) {
            const int star = chosen.indexOf(QStringLiteral("*."));
            // Takes the text after the first "*." up to a space, ')' or ';'. "PNG (*.png);;SVG
            // (*.svg)" gives "png" and "Сеть, версия 2 (*.json)" gives "json". A filter without
            // "*." gives an empty ending, so none is added.
            return star < 0 ? QString() : chosen.mid(star + 2).section(QRegularExpression(QStringLiteral("[ );]")), 0, 0);
        };
        dialog.setDefaultSuffix(suffix(filter));
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog, suffix](const QString& chosen) { dialog.setDefaultSuffix(suffix(chosen)); });
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().front()
                                                                                      : QString();
    };
    // The view draws the network the document holds; the window owns that document for its whole
    // life.
    view_->SetNetwork(&document_.Network());
    resize(1000, 640);
    // Set up here but not started. RunClick, StartExact and StartFindings start the timer, and
    // EndRun and EndExact stop it.
    poll_.setInterval(kPollMilliseconds);
    connect(&poll_, &QTimer::timeout, this, [this] { Poll(); });
}

NetworkWindow::~NetworkWindow()
{
    // The workers are destroyed first, in the body, before any member is. Each was given the
    // document when it started.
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
    // One completer serves both fields. It offers every id and each unique label, matched without
    // regard to case.
    auto* completer = new QCompleter(NodeNames(network), this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    start_->setCompleter(completer);
    end_->setCompleter(completer);
    trial_count_ = Field(panel, "edit_trials", QString::number(kDefaultTrials));
    // hardware_concurrency may return 0 when it cannot tell; the field then starts at 1.
    threads_ = Field(panel, "edit_threads", QString::number(std::max(1u, std::thread::hardware_concurrency())));
    seed_ = Field(panel, "edit_seed", QStringLiteral("1"));
    time_ = Field(panel, "edit_time", QString());
    time_->setPlaceholderText(QStringLiteral("не задано"));
    terminals_ = Field(panel, "edit_terminals", QString());
    terminals_->setPlaceholderText(QStringLiteral("кроме начала и конца; Shift+щелчок по узлу"));
    terminals_->setToolTip(QStringLiteral("Узлы, которые должны оставаться связанными с началом, концом и друг с "
                                          "другом: через запятую; Shift+щелчок по узлу рисунка добавляет или "
                                          "убирает терминал, простой щелчок возвращает к паре"));
    form->addRow(QStringLiteral("Начало"), start_);
    form->addRow(QStringLiteral("Конец"), end_);
    form->addRow(QStringLiteral("Терминалы"), terminals_);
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
    // Enabled only while a worker runs: RunClick, StartExact and StartFindings enable it, and
    // EndRun and EndExact disable it again.
    cancel_->setEnabled(false);
    buttons->addWidget(run_);
    buttons->addWidget(cancel_);
    column->addLayout(buttons);
    progress_ = new QProgressBar(panel);
    progress_->setObjectName(QStringLiteral("run_progress"));
    // An empty format shows no percentage on the bar before the first run.
    progress_->setFormat(QString());
    progress_->setValue(0);
    column->addWidget(progress_);
    // Until the first run, the results line shows only the network's size, for example "12 узлов,
    // 30 связей".
    results_ = new QLabel(QStringLiteral("%1 узлов, %2 связей").arg(network.nodes.size()).arg(network.links.size()),
                          panel);
    results_->setObjectName(QStringLiteral("results"));
    results_->setWordWrap(true);
    results_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(results_);
    tabs_ = new QTabWidget(panel);
    tabs_->setObjectName(QStringLiteral("analysis_tabs"));
    tabs_->addTab(CreateChartPanel(tabs_), QStringLiteral("Надёжность"));
    // CreateFindingsPanel connects to time_'s returnPressed, so time_ must already exist, as it
    // does from the fields above.
    tabs_->addTab(CreateFindingsPanel(tabs_), QStringLiteral("Уязвимые элементы"));
    column->addWidget(tabs_, 1);
    splitter->addWidget(view_);
    splitter->addWidget(panel);
    // The picture takes three parts of any extra width and the panel two.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    setCentralWidget(splitter);
    // The pair and the terminals first in the tab order, then the run's numbers, then the buttons.
    setTabOrder(start_, end_);
    setTabOrder(end_, terminals_);
    setTabOrder(terminals_, trial_count_);
    setTabOrder(trial_count_, threads_);
    setTabOrder(threads_, seed_);
    setTabOrder(seed_, time_);
    setTabOrder(time_, run_);
    setTabOrder(run_, cancel_);
    setTabOrder(cancel_, view_);
    // The start field has the focus when the window opens, so the first thing typed names the
    // start node.
    start_->setFocus();
}

// The chart under the choice of its view: S(t) and the exact R(t), or U(t)
// on logarithmic axes once a run has estimated it.
QWidget* NetworkWindow::CreateChartPanel(QWidget* parent)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("chart_panel"));
    chart_ = new SurvivalChart(panel);
    chart_->setObjectName(QStringLiteral("survival_chart"));
    chart_->UseWindowLanguage();
    chart_->setMinimumHeight(260);
    view_survival_ = new QRadioButton(QStringLiteral("R(t)"), panel);
    view_survival_->setObjectName(QStringLiteral("view_survival"));
    // R(t) is the view until a run has U(t) estimates to show.
    view_survival_->setChecked(true);
    view_unreliability_ = new QRadioButton(QStringLiteral("U(t), лог."), panel);
    view_unreliability_->setObjectName(QStringLiteral("view_unreliability"));
    view_unreliability_->setToolTip(
        QStringLiteral("Вероятность отказа U(t) = 1 − R(t) на логарифмических осях, по оценкам для редких отказов"));
    // ShowRareEvents enables this button once estimates exist, and ForgetRareEvents disables it
    // again.
    view_unreliability_->setEnabled(false);
    auto* choice = new QHBoxLayout;
    choice->addWidget(new QLabel(QStringLiteral("График:"), panel));
    choice->addWidget(view_survival_);
    choice->addWidget(view_unreliability_);
    choice->addStretch(1);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 4, 0, 0);
    column->addLayout(choice);
    column->addWidget(chart_, 1);
    // The two radio buttons share a parent and exclude each other, so checking either one toggles
    // this button, and the chart follows both ways.
    connect(view_unreliability_, &QRadioButton::toggled, this, [this](bool unreliability) {
        chart_->SetView(unreliability ? ChartView::Unreliability : ChartView::Survival);
    });
    return panel;
}

void NetworkWindow::CreateActions()
{
    connect(run_, &QPushButton::clicked, this, &NetworkWindow::RunClick);
    connect(cancel_, &QPushButton::clicked, this, &NetworkWindow::CancelClick);
    // Window-wide shortcuts: F5 and Esc act wherever the focus is in this window.
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(f5, &QShortcut::activated, this, &NetworkWindow::RunClick);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &NetworkWindow::CancelClick);
    // A plain click sets the pair; a shift-click adds the node to the terminals or takes it out.
    connect(view_, &NetworkView::NodeClicked, this, [this](int node) { PickNode(node); });
    connect(view_, &NetworkView::NodeShiftClicked, this, [this](int node) { ToggleTerminal(node); });
    // Any edit in the three fields marks the picture again, even before a run.
    for (QLineEdit* field : {start_, end_, terminals_})
        connect(field, &QLineEdit::textChanged, this, [this] { PairTyped(); });
}

void NetworkWindow::PickNode(int node)
{
    // Clicks are ignored only while trials run. During the exact calculation, a click may still
    // change the fields.
    if (trials_) return;  // the pair of the trials running stays in the fields
    // A plain click picks a pair: the terminals beyond it go.
    terminals_->clear();
    // The view reports a node as its index into the network's nodes; the field takes the node's
    // id.
    const QString id = QString::fromStdString(document_.Network().nodes[size_t(node)].id);
    (pick_end_next_ ? end_ : start_)->setText(id);
    pick_end_next_ = !pick_end_next_;
}

QStringList NetworkWindow::ExtraTerminals() const
{
    QStringList names;
    // Example: "b, ,c," gives ["b", "c"]. The spaces around each name and the empty pieces are
    // dropped.
    for (const QString& name : terminals_->text().split(QLatin1Char(',')))
        if (!name.trimmed().isEmpty()) names << name.trimmed();
    return names;
}

// The start, the end and the terminals beyond them as one list: the node
// joins it or leaves it, and the list fills the start, the end and then the
// terminals' field again, so that shift-clicks alone can pick every terminal.
void NetworkWindow::ToggleTerminal(int node)
{
    // While trials run, the fields keep the pair and terminals of that run.
    if (trials_) return;
    const GeneralNetwork& network = document_.Network();
    QStringList names;
    for (const QLineEdit* field : {start_, end_})
        if (!field->text().trimmed().isEmpty()) names << field->text().trimmed();
    names << ExtraTerminals();
    // Names are compared by the node they resolve to, so a node's id and its unique label both
    // match it.
    const auto names_node = [&](const QString& name) {
        try {
            return RequireNode(network, name.toStdString(), "terminal") == node;
        } catch (const Exception&) {
            return false;  // a name typed that is no node's stays as typed
        }
    };
    const qsizetype before = names.size();
    names.erase(std::remove_if(names.begin(), names.end(), names_node), names.end());
    // If no name matched, the node joins by its id. Example: start a, end b, terminals "c". A
    // shift-click on b leaves start a, end c and no terminals; a shift-click on d instead gives
    // start a, end b and terminals "c, d".
    if (names.size() == before) names << QString::fromStdString(network.nodes[size_t(node)].id);
    {
        // Each setText would fire textChanged and redraw the marks; the blockers hold those
        // signals until the braces close, and PairTyped below redraws once.
        const QSignalBlocker quiet_start(start_), quiet_end(end_), quiet_rest(terminals_);  // one redraw, below
        start_->setText(names.value(0));
        end_->setText(names.value(1));
        terminals_->setText(names.mid(2).join(QStringLiteral(", ")));
    }
    PairTyped();
    // The next plain click fills the end only when the start is named and the end is empty.
    pick_end_next_ = !start_->text().isEmpty() && end_->text().isEmpty();
}

// The picture marks the nodes the fields name, as far as they name one.
void NetworkWindow::PairTyped()
{
    // An empty field, or a name of no node, gives -1 rather than throwing, so partly typed text
    // never raises an error.
    const auto resolve = [this](const QLineEdit* field) {
        try {
            return RequireNode(document_.Network(), field->text().trimmed().toStdString(), "start");
        } catch (const Exception&) {
            return -1;
        }
    };
    view_->SetPair(resolve(start_), resolve(end_));
    std::vector<int32_t> terminals;
    const QStringList extra = ExtraTerminals();
    // Terminals are marked only when the terminals field names one or more. The start and end are
    // then marked among them.
    if (!extra.isEmpty())
        for (const QString& name : QStringList{start_->text(), end_->text()} + extra) {
            try {
                terminals.push_back(RequireNode(document_.Network(), name.trimmed().toStdString(), "terminal"));
            } catch (const Exception&) {
                // Only the nodes named so far are marked.
            }
        }
    view_->SetTerminals(std::move(terminals));
}

// The document's run as the fields name it: the pair, or every terminal.
void NetworkWindow::SetRun()
{
    const QStringList extra = ExtraTerminals();
    if (extra.isEmpty()) {
        document_.SetPair(start_->text().trimmed().toStdString(), end_->text().trimmed().toStdString());
    } else {
        std::vector<std::string> names;
        // An empty start or end field is left out, so the terminals alone can make up the list.
        for (const QString& name : QStringList{start_->text().trimmed(), end_->text().trimmed()} + extra)
            if (!name.isEmpty()) names.push_back(name.toStdString());
        document_.SetTerminals(names);
    }
    // The picture marks what the document resolved the names to, not what the fields say.
    view_->SetPair(document_.Start(), document_.End());
    view_->SetTerminals(document_.Terminals());
}

// What the chart's caption calls the run: the pair, or the terminals by name while few.
QString NetworkWindow::RunCaption() const
{
    // A pair run shows as "start - end", each by DisplayName of its id and label.
    const std::vector<int32_t>& terminals = document_.Terminals();
    if (terminals.empty())
        return QString::fromStdString(DisplayName(document_.StartId(), document_.StartLabel()) + " - " +
                                      DisplayName(document_.EndId(), document_.EndLabel()));
    // Five or more terminals show only their count, for example "терминалов: 5"; four or fewer are
    // named.
    if (terminals.size() > size_t(kTerminalsNamed))
        return QStringLiteral("терминалов: %1").arg(terminals.size());
    QStringList names;
    for (int32_t v : terminals) names << QString::fromStdString(DisplayName(document_.Network().nodes[size_t(v)]));
    return QStringLiteral("терминалы ") + names.join(QStringLiteral(", "));
}

// How often each terminal of the run shown is still joined to the first at
// t, on the picture. The document must be free: no worker holds it.
void NetworkWindow::ShowJoined(double t)
{
    const GeneralNetwork& network = document_.Network();
    // At least 1, so the division below cannot be by zero. Example: 150 nodes and 250 links make
    // 400 elements, so 50,000 trials are drawn again at most; a run of 100,000 trials counts its
    // first 50,000, and the caption says so.
    const int64_t elements = std::max<int64_t>(1, int64_t(network.nodes.size() + network.links.size()));
    MonteCarloControl control;
    // The same number of threads as the run whose shares these are.
    control.threads = run_threads_;
    try {
        const JoinedShares joined = document_.JoinedAt(t, std::max<int64_t>(1, kMostJoinedDraws / elements), control);
        // The callers reach this only when the document's terminals are not empty, so front() is
        // the first terminal.
        const int32_t first = document_.Terminals().front();
        QString caption = QStringLiteral("Доля испытаний, где узел связан с ") +
                          QString::fromStdString(DisplayName(network.nodes[size_t(first)])) +
                          QStringLiteral(", при t = ") + FloatToStr(t, 6);
        if (joined.trials < document_.Trials().range.count)
            caption += QStringLiteral(" (учтено испытаний: %1 из %2)")
                           .arg(joined.trials)
                           .arg(document_.Trials().range.count);
        view_->SetJoined(joined.shares, caption);
    } catch (const Exception& refusal) {
        view_->SetJoined({}, QString());
        results_->setText(results_->text() + QStringLiteral("\nСвязь терминалов не показана: ") +
                          QString::fromUtf8(refusal.what()));
    }
}

// The time the terminals' shares are shown at: Время t, or the trials' Tc while it is empty.
double NetworkWindow::JoinedTime() const
{
    // summary_ must be set here; the callers check it, or run this right after ShowResults has set
    // it.
    return time_->text().trimmed().isEmpty() ? summary_->Tc : StrToFloat(time_->text());
}

// Enter in Время t: after a run of more than two terminals, their shares at
// the new time first (the findings then take the document to their worker);
// after a pair's, the findings alone, as ever.
void NetworkWindow::MissionTimeEntered()
{
    // Falls back to the findings alone while a worker runs, before any run is shown, after a pair
    // run, or when no trial times exist.
    if (Running() || !summary_ || document_.Terminals().empty() || document_.Trials().times.empty()) {
        FindingsAsked();
        return;
    }
    ShowErrorsOf([this] {
        // A time that is typed is checked first; an empty field means the trials' Tc.
        if (!time_->text().trimmed().isEmpty()) CheckMissionTime(StrToFloat(time_->text()));
        ShowJoined(JoinedTime());
        if (exact_known_) StartFindings();
    });
}

void NetworkWindow::RunClick()
{
    ShowErrorsOf([this] {
        // A second F5 during the trials does nothing. During the exact calculation, however, the
        // button is enabled and a new run begins.
        if (trials_) return;
        exact_.reset();  // a new run makes the exact values of the last one moot
        exact_known_ = false;
        // From 1 up to 2^40 = 1,099,511,627,776 trials.
        const int64_t trials = WholeNumber(trial_count_->text(), 1, int64_t{1} << 40, QStringLiteral("a number of trials"));
        const auto threads = static_cast<int32_t>(WholeNumber(threads_->text(), 1, 1024, QStringLiteral("a number of threads")));
        // Any 32-bit unsigned value is accepted, 0 included.
        const auto seed = static_cast<uint32_t>(WholeNumber(seed_->text(), 0, 4294967295LL, QStringLiteral("a seed")));
        if (!time_->text().trimmed().isEmpty()) {
            const double t = StrToFloat(time_->text());
            // Written as !(t >= 0.0), so NaN is refused along with negatives. Zero passes here,
            // although MissionTime treats 0 as no mission time.
            if (!(t >= 0.0) || !std::isfinite(t))
                throw Exception(TimeRefusal("The time", time_->text().toStdString()), ErrorCategory::Usage);
        }
        // Every field has been checked before the document's run is set and the old findings are
        // forgotten.
        SetRun();
        run_threads_ = threads;
        ForgetFindings();
        run_mission_ = MissionTime();
        RareEventPhase rare;
        // The mission time is captured by value, so editing the field during the run does not
        // change the U(t) times.
        rare.times = [mission = run_mission_](const TrialTimes& done) { return UnreliabilityTimes(done.times, mission); };
        rare.options = RareOptionsFor(document_.Network());
        trials_ = std::make_unique<BackgroundTrials>(document_, seed, TrialRange{0, trials}, threads, std::move(rare));
        run_->setEnabled(false);
        cancel_->setEnabled(true);
        // The bar counts in thousandths of the work asked for.
        progress_->setRange(0, 1000);
        progress_->setValue(0);
        progress_->setFormat(QStringLiteral("0 из %1").arg(trials));
        results_->setText(QStringLiteral("Идёт расчёт…"));
        poll_.start();
    });
}

void NetworkWindow::CancelClick()
{
    // Only a stop is requested; Poll still notices each worker's end and shows what it returned.
    if (trials_) trials_->Stop();
    if (exact_) exact_->Stop();
}

void NetworkWindow::Poll()
{
    if (exact_) {
        // While exact_ is set, trials_ is null because EndRun moved it out. The bar is then a busy
        // indicator, captioned by the job: the curve's diagram size or the findings.
        progress_->setFormat(exact_->Job().curve
                                 ? QStringLiteral("Точный расчёт: %1 вершин диаграммы").arg(exact_->Nodes())
                                 : QStringLiteral("Анализ уязвимости…"));
        if (exact_->Finished()) EndExact();
        return;
    }
    if (!trials_) return;
    // The estimators of U(t) follow the trials as a second pass of the bar, over the same trials.
    const bool rare = trials_->CurrentPhase() == BackgroundTrials::Phase::RareEvents;
    const int64_t done = rare ? trials_->RareDone() : trials_->Done();
    const int64_t asked = rare ? trials_->RareAsked() : trials_->Asked();
    // Example: 2,500 of 10,000 trials done sets the bar to 250 of 1000. Nothing asked yet reads 0.
    progress_->setValue(static_cast<int>(asked > 0 ? 1000 * done / asked : 0));
    progress_->setFormat((rare ? QStringLiteral("Оценка U(t): %1 из %2, осталось %3")
                               : QStringLiteral("%1 из %2, осталось %3"))
                             .arg(done)
                             .arg(asked)
                             .arg(Seconds(trials_->SecondsLeft())));
    if (trials_->Finished()) EndRun();
}

void NetworkWindow::EndRun()
{
    poll_.stop();
    // trials_ is null from here on, so the clicks and RunClick see no run while the results are
    // shown. The worker itself is destroyed when this function returns.
    std::unique_ptr<BackgroundTrials> ended = std::move(trials_);
    run_->setEnabled(true);
    cancel_->setEnabled(false);
    // An error in showing the results is displayed, but the buttons are already reset and
    // RunFinished is still emitted.
    ShowErrorsOf([this, &ended] {
        const TrialTimes& times = ended->Result();
        progress_->setValue(1000);
        progress_->setFormat(QStringLiteral("%1 из %2").arg(times.range.count).arg(times.asked));
        ShowResults(*ended);
    });
    emit RunFinished();
}

QString NetworkWindow::ResultText(const TrialSummary& summary) const
{
    QString text;
    // A stopped run says how many of the asked trials it completed.
    if (!document_.Trials().Complete())
        text += QStringLiteral("Прервано: %1 из %2 испытаний.\n").arg(summary.trials).arg(document_.Trials().asked);
    text += QStringLiteral("Tc = ") + FloatToStr(summary.Tc, 6);
    if (summary.has_interval)
        text += QStringLiteral("  [") + FloatToStr(summary.Tc_ci95.low, 6) + QStringLiteral("; ") +
                FloatToStr(summary.Tc_ci95.high, 6) + QStringLiteral("]");
    text += QStringLiteral("\nTmin = ") + FloatToStr(summary.Tmin, 6) + QStringLiteral("   Tmax = ") +
            FloatToStr(summary.Tmax, 6);
    // One line per time asked for, each R with its 95% interval.
    for (const SurvivalPoint& p : summary.at_times)
        text += QStringLiteral("\nR(") + FloatToStr(p.x, 6) + QStringLiteral(") = ") + FloatToStr(p.survival, 6) +
                QStringLiteral("  [") + FloatToStr(p.ci95.low, 6) + QStringLiteral("; ") + FloatToStr(p.ci95.high, 6) +
                QStringLiteral("]");
    return text;
}

std::optional<double> NetworkWindow::MissionTime() const
{
    if (time_->text().trimmed().isEmpty()) return std::nullopt;
    const double t = StrToFloat(time_->text());
    // "0" or a negative time means no mission time: "0" gives nullopt and "2.5" gives 2.5.
    return t > 0.0 ? std::optional<double>(t) : std::nullopt;
}

void NetworkWindow::ShowResults(const BackgroundTrials& ended)
{
    std::vector<double> times;
    // The time typed, if any, is passed so that the summary holds R at that time.
    if (!time_->text().trimmed().isEmpty()) times.push_back(StrToFloat(time_->text()));
    // Stopped before the first trial: no curve, no U(t) and no exact calculation follow.
    if (document_.Trials().times.empty()) {
        ForgetRareEvents();
        results_->setText(QStringLiteral("Прервано до первых испытаний: показывать нечего."));
        return;
    }
    const TrialSummary summary = document_.Summary(times);
    // Kept for ExportCurve and for the time of the terminals' shares.
    summary_ = summary;
    results_->setText(ResultText(summary));
    chart_->Show(summary, RunCaption() + QStringLiteral(", испытаний: ") + QString::number(summary.trials));
    ShowRareEvents(ended);  // before the exact worker takes the document
    if (!document_.Terminals().empty()) ShowJoined(JoinedTime());
    // Last, because the exact worker takes the document from here on.
    StartExact(summary);
}

void NetworkWindow::ForgetRareEvents()
{
    // Back to the R(t) view with no U(t) curve, so that nothing from an earlier run is shown.
    view_survival_->setChecked(true);
    view_unreliability_->setEnabled(false);
    chart_->ShowUnreliability({});
}

// U(t) from the estimators of the run, in the view the run opens in: U(t)
// where a mission time was asked for and the failure is rare up to it.
void NetworkWindow::ShowRareEvents(const BackgroundTrials& ended)
{
    ForgetRareEvents();
    if (!ended.RareEventsRan()) return;  // the trials were stopped, and the stop meant the estimators too
    try {
        const RareEventSamples& samples = ended.RareResult();
        // The estimators were stopped before any sample, so there is nothing to draw.
        if (samples.range.count == 0) {
            results_->setText(results_->text() + QStringLiteral("\nОценка U(t) прервана до первых испытаний."));
            return;
        }
        const RareEventSummary summary = document_.RareSummary(Estimator::Best);
        chart_->ShowUnreliability(summary.chosen);
        view_unreliability_->setEnabled(true);
        // The view opens on U(t) or R(t) as OpensInUnreliability decides from the estimates and
        // from whether a mission time was given.
        const bool unreliability = OpensInUnreliability(summary.chosen, run_mission_.has_value());
        (unreliability ? view_unreliability_ : view_survival_)->setChecked(true);
        chart_->SetView(unreliability ? ChartView::Unreliability : ChartView::Survival);
        results_->setText(results_->text() + RareEventText(ended, summary));
    } catch (const Exception& refusal) {
        results_->setText(results_->text() + QStringLiteral("\nОценка U(t) не получена: ") +
                          QString::fromUtf8(refusal.what()));
    }
}

QString NetworkWindow::RareEventText(const BackgroundTrials& ended, const RareEventSummary& summary) const
{
    QString text;
    const RareEventSamples& samples = ended.RareResult();
    // A stopped estimator pass says how many of the trials it covered.
    if (!samples.Complete())
        text += QStringLiteral("\nОценка U(t) прервана: по %1 из %2 испытаний.").arg(samples.range.count).arg(samples.asked);
    // The U line is shown only when a mission time was given and estimates exist.
    if (run_mission_ && !summary.chosen.empty()) {
        const UnreliabilityEstimate& at = summary.chosen.back();  // the last time is the mission time
        text += QStringLiteral("\nU(") + FloatToStr(at.time, 6) + QStringLiteral(") = ") + FloatToStr(at.U, 6) +
                QStringLiteral("  [") + FloatToStr(at.ci95.low, 6) + QStringLiteral("; ") +
                FloatToStr(at.ci95.high, 6) + QStringLiteral("], ") + EstimatorCaption(at.estimator, true);
    }
    return text;
}

// The exact R(t) beside the trials' curve, at its times, built on its own
// worker; the chart says meanwhile that it is being worked out.
void NetworkWindow::StartExact(const TrialSummary& summary)
{
    exact_x_.clear();
    // The exact curve is asked for at the trial curve's times, so that both curves share their x
    // values.
    for (const SurvivalPoint& p : summary.survival) exact_x_.push_back(p.x);
    // Clears the last run's exact curve and availability, and shows the note until EndExact
    // replaces it.
    chart_->ShowExact({}, {});
    chart_->ShowNote(QStringLiteral("Точное R(t) строится…"));
    chart_->ShowAvailability({}, {});
    ExactJob job;
    job.x = exact_x_;
    // Availability is asked for only when the network has repair.
    job.availability = document_.HasRepair();
    exact_ = std::make_unique<BackgroundExact>(document_, std::move(job));
    // Run stays enabled: a new run may start meanwhile, and RunClick then drops this worker.
    run_->setEnabled(true);
    cancel_->setEnabled(true);
    // A range of 0 to 0 turns the bar into a busy indicator, since this worker reports no fraction
    // done.
    progress_->setRange(0, 0);
    poll_.start();
}

// The steady state under the results, A(t) on the chart; or why not.
void NetworkWindow::ShowAvailability(const BackgroundExact& ended)
{
    try {
        // Availability() throws a refusal when there is none to give. The reason then goes below
        // the results and the chart keeps no A(t).
        const NetworkAvailability& a = ended.Availability();
        QVector<double> x, y;
        for (const AvailabilityAtTime& p : a.at_times) {
            x << p.time;
            y << p.availability;
        }
        chart_->ShowAvailability(x, y);
        results_->setText(results_->text() + QStringLiteral("\nГотовность: A = ") + FloatToStr(a.availability, 9) +
                          QStringLiteral(", U = ") + FloatToStr(a.unavailability, 6) + QStringLiteral(", ω = ") +
                          FloatToStr(a.frequency, 6) + QStringLiteral("\nMUT = ") + FloatToStr(a.mean_up_time, 6) +
                          QStringLiteral(", MDT = ") + FloatToStr(a.mean_down_time, 6));
    } catch (const Exception& refusal) {
        results_->setText(results_->text() + QStringLiteral("\nГотовность не рассчитана: ") +
                          QString::fromUtf8(refusal.what()));
    }
}

void NetworkWindow::EndExact()
{
    poll_.stop();
    // exact_ is null from here on, so StartFindings below can set the next worker.
    std::unique_ptr<BackgroundExact> ended = std::move(exact_);
    cancel_->setEnabled(false);
    progress_->setRange(0, 1000);
    progress_->setValue(1000);
    // The bar goes back to showing the trials' count, for example "10000 из 10000".
    progress_->setFormat(QStringLiteral("%1 из %2").arg(document_.Trials().range.count).arg(document_.Trials().asked));
    // A findings job, not a curve: its end shows the table, or the reason it has none, and stops
    // here.
    if (!ended->Job().curve) {
        try {
            ShowFindings(ended->Findings());
        } catch (const DiagramStopped&) {
            findings_note_->setText(QStringLiteral("Анализ уязвимости прерван."));
        } catch (const Exception& refusal) {
            findings_note_->setText(QStringLiteral("Анализ уязвимости не выполнен: ") + QString::fromUtf8(refusal.what()));
        }
        emit FindingsFinished();
        return;
    }
    try {
        const NetworkExact& exact = ended->Result();
        QVector<double> x, r;
        for (const auto& [at, reliability] : exact.curve) {
            x << at;
            r << reliability;
        }
        chart_->ShowNote(QString());
        chart_->ShowExact(x, r);
        // Findings may now be asked for by a new time or order.
        exact_known_ = true;
        // The caption names the method that gave the exact values: the sweep with its count of
        // states, or the diagram with its count of vertices.
        const QString engine = exact.engine == NetworkExact::Engine::Sweep
                                   ? QStringLiteral(" (прямой проход, %1 состояний)").arg(exact.sweep_states)
                                   : QStringLiteral(" (диаграмма из %1 вершин)").arg(exact.diagram_size);
        results_->setText(results_->text() + QStringLiteral("\nТочно: Tc = ") + FloatToStr(exact.mttf, 6) + engine);
        // Only a job that asked for availability has any to show.
        if (ended->Job().availability) ShowAvailability(*ended);
    } catch (const DiagramStopped&) {
        chart_->ShowNote(QStringLiteral("Точное R(t) не построено: расчёт прерван"));
        findings_note_->setText(QStringLiteral("Нужен точный расчёт: он прерван."));
        emit ExactFinished();
        return;
    } catch (const Exception& refusal) {
        chart_->ShowNote(QStringLiteral("Точное R(t) не построено: ") + ExactRefusalReason(refusal));
        findings_note_->setText(QStringLiteral("Нужен точный расчёт: ") + ExactRefusalReason(refusal));
        emit ExactFinished();
        return;
    }
    emit ExactFinished();
    // The findings follow the exact curve without being asked for.
    StartFindings();
}

QWidget* NetworkWindow::CreateFindingsPanel(QWidget* parent)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("findings_panel"));
    measure_ = new QComboBox(panel);
    measure_->setObjectName(QStringLiteral("Measure"));
    measure_->addItems(ImportanceMeasureNames());
    cut_order_ = new QSpinBox(panel);
    cut_order_->setObjectName(QStringLiteral("CutOrder"));
    // The highest order is the smaller of 8 and the count of elements, and at least 1. Example: 3
    // nodes and 2 links allow orders 1 to 5. With only 2 elements, the value 3 set below is
    // clamped to 2.
    cut_order_->setRange(1, std::max(1, std::min<int>(kMostCutOrder, int(document_.Network().nodes.size() + document_.Network().links.size()))));
    cut_order_->setValue(kCutOrderShown);
    findings_note_ = new QLabel(QStringLiteral("Появятся после точного расчёта (F5)."), panel);
    findings_note_->setObjectName(QStringLiteral("findings_note"));
    findings_note_->setWordWrap(true);
    table_ = new ImportanceTable(panel);
    cut_sets_ = new QPlainTextEdit(panel);
    cut_sets_->setObjectName(QStringLiteral("CutSets"));
    cut_sets_->setReadOnly(true);
    auto* controls = new QHBoxLayout;
    controls->addWidget(new QLabel(QStringLiteral("Цвет по мере:"), panel));
    controls->addWidget(measure_);
    controls->addWidget(new QLabel(QStringLiteral("Сечения до порядка:"), panel));
    controls->addWidget(cut_order_);
    controls->addStretch(1);
    auto* split = new QSplitter(Qt::Vertical, panel);
    split->addWidget(table_);
    auto* cuts = new QWidget(split);
    auto* cuts_column = new QVBoxLayout(cuts);
    cuts_column->setContentsMargins(0, 0, 0, 0);
    cuts_column->addWidget(new QLabel(QStringLiteral("Минимальные сечения:"), cuts));
    cuts_column->addWidget(cut_sets_);
    split->addWidget(cuts);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    auto* column = new QVBoxLayout(panel);
    column->addLayout(controls);
    column->addWidget(findings_note_);
    column->addWidget(split, 1);

    connect(measure_, &QComboBox::currentIndexChanged, this, [this] { ShowMeasure(); });
    // A new order reruns the findings through FindingsAsked, which does nothing until the exact
    // curve is known.
    connect(cut_order_, &QSpinBox::valueChanged, this, [this] { FindingsAsked(); });
    // Enter in the time field is the only thing that reruns the shares or the findings for a new
    // time; typing alone does not.
    connect(time_, &QLineEdit::returnPressed, this, [this] { MissionTimeEntered(); });
    connect(table_, &ImportanceTable::ElementPicked, this, [this](int element) {
        // No findings, or no row picked, clears the highlight.
        if (!findings_ || element < 0) {
            view_->Highlight(ElementKind::Node, -1);
            return;
        }
        const GeneralElement& e = findings_->elements[size_t(element)];
        view_->Highlight(e.kind, e.index);
    });
    return panel;
}

void NetworkWindow::ForgetFindings()
{
    // The findings of an earlier run are dropped when a new run starts, along with the table, the
    // cut sets and the colouring.
    findings_.reset();
    table_->SetRows({});
    cut_sets_->clear();
    view_->SetMeasure({}, {}, QString());
    view_->Highlight(ElementKind::Node, -1);
    findings_note_->setText(QStringLiteral("Появятся после точного расчёта."));
}

// A new mission time or order, once the exact diagram is known and nothing runs.
void NetworkWindow::FindingsAsked()
{
    // Nothing happens while a worker runs or before an exact curve is known.
    if (Running() || !exact_known_) return;
    ShowErrorsOf([this] {
        if (!time_->text().trimmed().isEmpty()) {
            const double t = StrToFloat(time_->text());
            // A bad time throws inside ShowErrorsOf before any worker starts.
            CheckMissionTime(t);
        }
        StartFindings();
    });
}

// The importance at the mission time (the exact MTTF while the field is
// empty) and the cut sets, on the exact worker, since the MTTF's effects take
// some hundred passes over the diagram.
void NetworkWindow::StartFindings()
{
    ExactJob job;
    job.curve = false;
    job.findings = true;
    // With the field empty, findings_at stays unset.
    if (!time_->text().trimmed().isEmpty()) job.findings_at = StrToFloat(time_->text());
    job.cut_order = cut_order_->value();
    findings_note_->setText(QStringLiteral("Идёт анализ уязвимости…"));
    // The findings run on the exact worker slot, and Poll and EndExact handle them as they do the
    // curve.
    exact_ = std::make_unique<BackgroundExact>(document_, std::move(job));
    cancel_->setEnabled(true);
    progress_->setRange(0, 0);
    poll_.start();
}

void NetworkWindow::ShowFindings(const NetworkFindings& findings)
{
    // Kept for the measure colouring, the cut sets, the picked row's highlight and the three
    // exports.
    findings_ = findings;
    std::vector<ImportanceRow> rows;
    for (size_t i = 0; i < findings.elements.size(); ++i) {
        const auto& m = findings.at.elements[i];
        // The MTTF effects are missing when the diagram has too many variables; their two columns
        // then hold NaN.
        const bool effects = !findings.mttf_effects.empty();
        const double nan = std::nan("");
        rows.push_back({QString::fromStdString(findings.names[i]),
                        findings.elements[i].kind == ElementKind::Node ? QStringLiteral("узел") : QStringLiteral("связь"),
                        findings.rates[i],
                        {m.birnbaum, m.criticality, m.raw, m.rrw, effects ? findings.mttf_effects[i].mttf_if_perfect : nan,
                         effects ? findings.mttf_effects[i].dmttf_drate : nan}});
    }
    table_->SetRows(rows);
    QString note = QStringLiteral("t = ") + FloatToStr(findings.at.time, 6) + QStringLiteral(", R(t) = ") +
                   FloatToStr(findings.at.reliability, 6) + QStringLiteral(", 1 − R(t) = ") +
                   FloatToStr(findings.at.unreliability, 6);
    if (findings.mttf_effects.empty())
        note += QStringLiteral("\nВлияние на MTTF не считается: в диаграмме больше %1 переменных.").arg(kMostMttfEffectVariables);
    findings_note_->setText(note);
    ShowMeasure();
    ShowCutSets();
}

// The picture coloured by the measure chosen; the slope is at most 0 and the
// most critical element's the most negative, so the picture colours the
// MTTF each element's rate costs, most darkest.
void NetworkWindow::ShowMeasure()
{
    if (!findings_) return;
    const int measure = measure_->currentIndex();
    // The last measure in the list is the MTTF slope.
    const bool slope = measure == kImportanceMeasures - 1;
    const GeneralNetwork& network = document_.Network();
    // NaN for every element the findings leave out.
    std::vector<double> nodes(network.nodes.size(), std::nan("")), links(network.links.size(), std::nan(""));
    for (size_t i = 0; i < findings_->elements.size(); ++i) {
        const auto& m = findings_->at.elements[i];
        double value = std::nan("");
        // Measures 0 to 3 are taken at the findings' time; 4 is the MTTF if the element were
        // perfect; any later one is the negated slope, NaN without effects.
        switch (measure) {
            case 0: value = m.birnbaum; break;
            case 1: value = m.criticality; break;
            case 2: value = m.raw; break;
            case 3: value = m.rrw; break;
            default:
                if (!findings_->mttf_effects.empty())
                    value = measure == 4 ? findings_->mttf_effects[i].mttf_if_perfect : -findings_->mttf_effects[i].dmttf_drate;
        }
        const GeneralElement& e = findings_->elements[i];
        (e.kind == ElementKind::Node ? nodes : links)[size_t(e.index)] = value;
    }
    view_->SetMeasure(std::move(nodes), std::move(links), slope ? QStringLiteral("−∂MTTF/∂λ") : measure_->currentText());
}

void NetworkWindow::ShowCutSets()
{
    // Cut sets hold element indices; their names come from the findings.
    cut_sets_->setPlainText(CutSetsText(findings_->cut_sets, [this](int32_t e) {
        return QString::fromStdString(findings_->names[size_t(e)]);
    }));
}

void NetworkWindow::CreateMenu()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&Файл"));
    file->setObjectName(QStringLiteral("NetworkFileMenu"));
    const auto item = [this, file](const char* name, const QString& text, void (NetworkWindow::*slot)()) {
        QAction* action = file->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        // Each item runs inside ShowErrorsOf, so the usage errors the exports throw, such as
        // "press F5 first", are shown.
        connect(action, &QAction::triggered, this, [this, slot] { ShowErrorsOf([this, slot] { (this->*slot)(); }); });
        return action;
    };
    item("ExportNetworkPicture", QStringLiteral("Экспорт рисунка сети…"), &NetworkWindow::ExportPicture);
    item("ExportSurvivalChart", QStringLiteral("Экспорт графика…"), &NetworkWindow::ExportChartClick);
    item("ExportSurvivalCsv", QStringLiteral("Экспорт кривой (CSV)…"), &NetworkWindow::ExportCurve);
    item("ExportImportanceCsv", QStringLiteral("Экспорт таблицы важности (CSV)…"), &NetworkWindow::ExportTable);
    item("ExportCutSetsCsv", QStringLiteral("Экспорт сечений (CSV)…"), &NetworkWindow::ExportCutSets);
    item("SaveNetworkJson", QStringLiteral("Сохранить сеть (JSON)…"), &NetworkWindow::SaveNetwork);
    file->addSeparator();
    QAction* close_window = file->addAction(QStringLiteral("Закрыть"));
    close_window->setShortcut(QKeySequence::Close);
    connect(close_window, &QAction::triggered, this, &QWidget::close);
}

namespace {

// PNG is listed first, so it is the default ending.
const QString kPictures = QStringLiteral("PNG (*.png);;SVG (*.svg);;PDF (*.pdf)");

// A name typed without an ending gets the one of the filter's first pattern.
QString WithSuffix(const QString& path, const QString& suffix)
{
    // Example: "report" becomes "report.png", while "report.svg" and "chart.v2" are kept as typed.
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
    // Exported at the chart's size on screen with the same PNG scale as the main window's export.
    if (!path.isEmpty()) ExportChart(*chart_, WithSuffix(path, QStringLiteral("png")), chart_->size(), kPngScale);
}

void NetworkWindow::ExportCurve()
{
    // Needs a run's summary: the curve is written from summary_.
    if (!summary_) throw Exception("There is no run yet whose survival curve could be written: press F5 first",
                                   ErrorCategory::Usage);
    const QString path = ask_path_(QStringLiteral("Экспорт кривой"), QStringLiteral("CSV (*.csv)"));
    if (!path.isEmpty()) WriteSurvivalCsv(FileName(WithSuffix(path, QStringLiteral("csv"))), *summary_);
}

void NetworkWindow::ExportTable()
{
    if (!findings_) throw Exception("There are no vulnerable elements yet whose table could be written: press F5 first",
                                    ErrorCategory::Usage);
    const QString path = ask_path_(QStringLiteral("Экспорт таблицы важности"), QStringLiteral("CSV (*.csv)"));
    if (path.isEmpty()) return;
    // The rows in the order the table shows them.
    std::vector<ImportanceCsvRow> rows;
    const NetworkFindings& f = *findings_;
    // table_->Order() gives the findings' indices in the order the table rows are shown.
    for (size_t i : table_->Order()) {
        const auto& m = f.at.elements[i];
        const bool effects = !f.mttf_effects.empty();
        rows.push_back({f.names[i], f.elements[i].kind, f.rates[i], m.birnbaum, m.criticality, m.raw, m.rrw,
                        effects ? f.mttf_effects[i].mttf_if_perfect : std::nan(""),
                        effects ? f.mttf_effects[i].dmttf_drate : std::nan("")});
    }
    // The time the measures were taken at goes into the file with the rows.
    WriteImportanceCsv(FileName(WithSuffix(path, QStringLiteral("csv"))), rows, f.at.time);
}

void NetworkWindow::ExportCutSets()
{
    if (!findings_) throw Exception("There are no cut sets yet that could be written: press F5 first",
                                    ErrorCategory::Usage);
    const QString path = ask_path_(QStringLiteral("Экспорт сечений"), QStringLiteral("CSV (*.csv)"));
    // Cut sets are written with the element names the findings carry.
    if (!path.isEmpty())
        WriteCutSetsCsv(FileName(WithSuffix(path, QStringLiteral("csv"))), findings_->cut_sets, findings_->names);
}

void NetworkWindow::SaveNetwork()
{
    const QString path = ask_path_(QStringLiteral("Сохранить сеть"), QStringLiteral("Сеть, версия 2 (*.json)"));
    // The document's network is written as general JSON to the chosen file; path_ and the window
    // title stay as they were.
    if (!path.isEmpty()) WriteGeneralNetworkFile(FileName(WithSuffix(path, QStringLiteral("json"))), document_.Network());
}

}  // namespace velmira
