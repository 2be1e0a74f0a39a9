// The window of a network of any size: its picture, the two nodes a run joins
// (typed with completion or clicked) and any more terminals it must keep
// joined (typed, or shift-clicked in and out; the picture then shows how often
// each is still joined to the first), the trials run on a worker thread with
// their progress and a cancel that keeps the finished prefix, the results and
// the survival chart or, when the failure is rare, U(t) on logarithmic axes
// from the rare-event estimators the same worker runs after the trials, and
// why the connection fails: the importance of every
// element at the mission time on the picture and in a table, with the
// minimal cut sets up to an order the user picks. It is a view of a
// NetworkDocument, which it owns; one window per open network.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTimer>

#include "chart/network_view.h"
#include "chart/survival_chart.h"
#include "document/background_exact.h"
#include "document/background_trials.h"
#include "document/network_document.h"
#include "ui/importance_table.h"

namespace velmira {

class NetworkWindow : public QMainWindow {
    Q_OBJECT

public:
    // Reads the network of path (any format the readers take); throws the
    // reader's error, naming the file, before any window exists.
    // The window is a window of its own that closes with parent.
    static NetworkWindow* Open(const QString& path, QWidget* parent = nullptr);
    NetworkWindow(NetworkDocument document, const QString& path, QWidget* parent = nullptr);
    ~NetworkWindow() override;

    const NetworkDocument& Document() const { return document_; }

    // How the exports ask for a path, given a caption and a filter; "" cancels.
    // A save dialog over this window unless a test puts another here.
    using AskPath = std::function<QString(const QString& caption, const QString& filter)>;
    void SetAskPath(AskPath ask) { ask_path_ = std::move(ask); }
    // Trials or the exact values being worked out on a worker thread.
    bool Running() const { return trials_ != nullptr || exact_ != nullptr; }

public slots:
    void RunClick();
    void CancelClick();

    // What the last importance analysis found, if any.
    const NetworkFindings* Findings() const { return findings_ ? &*findings_ : nullptr; }

signals:
    void RunFinished();       // the trials and the estimators of U(t) ended, whole or stopped
    void ExactFinished();     // the exact values are on the chart, or the chart says why not
    void FindingsFinished();  // the vulnerable elements are shown, or the panel says why not

private:
    void CreateControls();
    QWidget* CreateChartPanel(QWidget* parent);
    QWidget* CreateFindingsPanel(QWidget* parent);
    void StartFindings();
    void ShowFindings(const NetworkFindings& findings);
    void ShowMeasure();
    void ShowCutSets();
    void FindingsAsked();
    void ForgetFindings();
    void ExportTable();
    void ExportCutSets();
    void CreateActions();
    void CreateMenu();
    void ExportPicture();
    void ExportChartClick();
    void ExportCurve();
    void SaveNetwork();
    void PickNode(int node);
    void ToggleTerminal(int node);
    void PairTyped();
    QStringList ExtraTerminals() const;  // the names the terminals' field lists, in its order
    void SetRun();
    QString RunCaption() const;
    void ShowJoined(double t);
    double JoinedTime() const;
    void MissionTimeEntered();
    void Poll();
    void EndRun();
    void ShowResults(const BackgroundTrials& ended);
    QString ResultText(const TrialSummary& summary) const;
    void ShowRareEvents(const BackgroundTrials& ended);
    QString RareEventText(const BackgroundTrials& ended, const RareEventSummary& summary) const;
    void ForgetRareEvents();
    std::optional<double> MissionTime() const;  // the time t typed, if above 0

    NetworkDocument document_;
    QString path_;
    NetworkView* view_ = nullptr;
    QLineEdit* start_ = nullptr;
    QLineEdit* end_ = nullptr;
    QLineEdit* terminals_ = nullptr;  // beyond the start and the end
    QLineEdit* trial_count_ = nullptr;
    QLineEdit* threads_ = nullptr;
    QLineEdit* seed_ = nullptr;
    QLineEdit* time_ = nullptr;
    QPushButton* run_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* results_ = nullptr;
    SurvivalChart* chart_ = nullptr;
    QRadioButton* view_survival_ = nullptr;
    QRadioButton* view_unreliability_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QComboBox* measure_ = nullptr;
    QSpinBox* cut_order_ = nullptr;
    QLabel* findings_note_ = nullptr;
    ImportanceTable* table_ = nullptr;
    QPlainTextEdit* cut_sets_ = nullptr;
    std::optional<NetworkFindings> findings_;
    bool exact_known_ = false;  // the document holds the diagram of the pair run
    QTimer poll_;
    void StartExact(const TrialSummary& summary);
    void EndExact();
    void ShowAvailability(const BackgroundExact& ended);

    std::unique_ptr<BackgroundTrials> trials_;
    std::unique_ptr<BackgroundExact> exact_;
    std::vector<double> exact_x_;
    bool pick_end_next_ = false;  // a click picks the start, the next one the end
    AskPath ask_path_;
    std::optional<TrialSummary> summary_;  // of the trials shown
    std::optional<double> run_mission_;    // the mission time of the run going or shown
    int32_t run_threads_ = 1;              // the threads of the run shown
};

}  // namespace velmira
