// The main window: the run parameters, the statistics of the last run, the
// chart and the editor of the network. It owns, for its whole life, the
// ten-node document: the ModelState, the network last applied, the generator,
// the run's workspace, the last run and its exact diagram.
// Its handlers show conversion errors and the model's refusals in the standard
// error display; a handler that fails has done what it did up to the failing
// step and no more.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include "document/ten_node_document.h"
#include "model/comparison.h"
#include "model/model_state.h"
#include "model/network.h"
#include "model/random.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QTableWidget;

namespace velmira {

class NetworkWindow;
class VulnerabilityWindow;

class ReliabilityChart;

class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    // Sets the model defaults, seeds the generator from the clock and shows the
    // defaults in the fields.
    explicit TForm1(QWidget* parent = nullptr);

    // Nonzero: the five parameter fields into the model. Zero: the parameters
    // and the visible statistics into the fields. Both end by clamping the
    // repair rate in the model.
    void ExchangeData(int direction);

    ModelState& Model() { return document_.State(); }
    // The network as last applied; the next run reads it.
    NetworkDescription& Network() { return document_.Network(); }
    // The generator of the runs, seeded from the clock when the window is created.
    Random& Generator() { return document_.Generator(); }
    const Random& Generator() const { return document_.Generator(); }

    // How the file menu asks for a path: given a caption and a filter, returns
    // the path chosen or "" when the user cancels. The standard file dialogs
    // unless a test puts others here.
    struct FileDialogs {
        std::function<QString(const QString& caption, const QString& filter)> open;
        std::function<QString(const QString& caption, const QString& filter)> save;
    };
    FileDialogs& Dialogs() { return dialogs_; }

    // Opens the network file at path as "Открыть сеть…" does: a ten-node file
    // into the grids, any other network into a window of its own (raised if
    // open already). Throws the reader's error, naming the file, and changes
    // nothing then.
    void OpenAnyNetwork(const QString& path);
    // The files opened lately, as "Недавние файлы" lists them, filled anew
    // each time the menu opens.
    void FillRecentFiles();
    // The network windows opened so far that are still open.
    std::vector<NetworkWindow*> NetworkWindows() const;

public slots:
    void FormShow();
    void btnModelingClick();
    void Button1Click();
    void CheckBox1Click();
    void N3Click();
    void N4Click();
    // The analysis menu: the exact comparison on the chart, and the chooser of the next runs.
    void ExactReliabilityToggled(bool on);
    void VulnerableElementsClick();
    void ProportionalChooserToggled(bool on);
    void OpenNetworkClick();
    void SaveNetworkClick();
    void ExportChartClick();

protected:
    void showEvent(QShowEvent* event) override;
    // Centres the window again once its frame is known.
    void moveEvent(QMoveEvent* event) override;
    // A field gives up a key that is a shortcut of the window's menus.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The controls, each with its member's name as object name, by which
    // others find them (findChild). mfUnit_layout.cpp creates and places them.
    // The areas of the client area.
    QSplitter* Splitter1;
    QMenu* recent_menu_ = nullptr;
    QGroupBox* GroupBox1;
    QGroupBox* GroupBox2;
    QGroupBox* GroupBox3;
    // The parameter panel.
    QLabel* Label1;
    QLineEdit* edit_jstart;
    QLabel* Label2;
    QLineEdit* edit_jend;
    QLabel* Label3;
    QLineEdit* edit_ntests;
    QLabel* Label4;
    QLineEdit* edit_nbars;
    QCheckBox* CheckBox1;
    QLineEdit* edit_repair_speed;
    QPushButton* btnModeling;
    // The statistics panel.
    QGroupBox* GroupBox4;
    QLabel* Label5;
    QLabel* text_Tc;
    QLabel* Label8;
    QLabel* text_Tmax;
    QLabel* Label7;
    QLabel* text_Tmin;
    QLabel* Label9;
    QLabel* text_Trep;
    QLabel* Label10;
    QLabel* text_Kr;
    // The chart.
    ReliabilityChart* bgChart;
    // The network panel.
    QTableWidget* ConnectivityTable;
    QTableWidget* jfrTable;
    QLabel* Label13;
    QLineEdit* edit_frtie;
    QPushButton* Button1;
    // The main menu.
    QMenu* N1;
    QAction* N3;
    QMenu* N2;
    QAction* N4;

    // The handlers' work; each handler runs its part through ShowErrorsOf.
    void FillNetworkFields();
    void RunFromFields();
    void ApplyNetworkFields();
    // After a run: what its trials say, kept for the chart's comparison.
    void RememberRun();
    // The exact comparison of the last run on the chart, computed on first
    // need; where the exact engine refuses, the trials' part and the reason.
    void ShowComparison();
    const Comparison& ComparisonWherePossible();
    // The last run's system in the window of the vulnerable elements, with the document's diagram.
    void ShowVulnerableElements();
    // The grids and the link-rate field into a network, entry by entry.
    void ReadNetworkFields(NetworkDescription& network) const;
    void OpenNetworkFile(const QString& path);
    void KeepExactRates(NetworkDescription& edited) const;
    void FinishCellEditing();
    static FileDialogs StandardFileDialogs(TForm1* form);

    void CreateAnalysisMenu();
    void CreateMenu();
    void CreateAreas();
    void CreateParameterPanel();
    void CreateStatisticsPanel();
    void CreateNetworkPanel();
    void SetFocusOrder();
    void PlaceOnScreen();
    void SetSmallestSize();

    // The run's parameters, network, generator and workspace, the last run and its exact diagram.
    TenNodeDocument document_{1};
    // The file menu's network and chart items.
    QAction* open_network_ = nullptr;
    QAction* save_network_ = nullptr;
    QAction* export_chart_ = nullptr;
    // The analysis menu's window of the vulnerable elements, made when first asked for.
    QAction* vulnerable_ = nullptr;
    VulnerabilityWindow* vulnerability_ = nullptr;
    std::vector<QPointer<NetworkWindow>> network_windows_;
    FileDialogs dialogs_ = StandardFileDialogs(this);
    QString file_folder_;  // where the dialogs open: the folder of the last file opened or saved
    bool frame_centred_ = false;
    // Whether a run was made, and whether it had repair on (the comparison says so).
    struct LastRun {
        bool made = false;
        bool repair;
    } last_run_;
    bool show_exact_ = false;
};

// The one main window, set while it exists.
extern TForm1* Form1;

}  // namespace velmira
