// The controls of the main window and where they stand. Positions are in pixels
// relative to the panel that holds them.
#include <algorithm>

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>

#include "ui/bevelled_splitter.h"
#include "ui/captioned_group_box.h"
#include "ui/client_align.h"
#include "ui/digit_edit.h"
#include "ui/mfUnit.h"
#include "model/network.h"
#include "ui/network_grid.h"
#include "chart/reliability_chart.h"

namespace velmira {

namespace {

constexpr int kClientWidth = 601;
constexpr int kClientHeight = 382;
constexpr int kParameterPanelWidth = 189;
constexpr int kUpperAreaHeight = 305;
constexpr int kSplitterHeight = 3;
constexpr int kNetworkPanelHeight = 74;
constexpr int kLabelHeight = 13;
constexpr int kCellSize = 20;
constexpr int kRateColumnWidth = 70;
constexpr int kPanelFrame = 4;               // a group box's frame, both sides
constexpr int kSmallestChartAreaWidth = 200;

template <typename Control>
Control* Place(QWidget* parent, const char* name, int left, int top, int width, int height)
{
    auto* control = new Control(parent);
    control->setObjectName(QLatin1String(name));
    control->setGeometry(left, top, width, height);
    return control;
}

// Labels size themselves to their text, as wide as the face needs but never
// narrower than the layout drew them.
QLabel* PlaceLabel(QWidget* parent, const char* name, const QString& text, int left, int top, int width = 0)
{
    auto* label = Place<QLabel>(parent, name, left, top, width, kLabelHeight);
    label->setText(text);
    label->resize(qMax(width, label->sizeHint().width()), kLabelHeight);
    return label;
}

QLabel* PlaceStaticText(QWidget* parent, const char* name, int left, int top)
{
    auto* text = Place<QLabel>(parent, name, left, top, 122, 16);
    text->setAlignment(Qt::AlignCenter);
    return text;
}

QLineEdit* PlaceNodeEdit(QWidget* parent, const char* name, int left, int top)
{
    return Place<DigitEdit>(parent, name, left, top, 44, 21);
}

QTableWidget* PlaceGrid(QWidget* parent, const char* name, QRect geometry, int rows, int columns, int column_width)
{
    auto* grid = new NetworkGrid(rows, columns, parent);
    grid->setObjectName(QLatin1String(name));
    grid->setGeometry(geometry);
    for (QHeaderView* header : {grid->horizontalHeader(), grid->verticalHeader()}) {
        header->hide();
        header->setMinimumSectionSize(1);
    }
    grid->horizontalHeader()->setDefaultSectionSize(column_width);
    grid->verticalHeader()->setDefaultSectionSize(kCellSize);
    grid->setShowGrid(true);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setTabKeyNavigation(false);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) grid->setItem(row, column, new QTableWidgetItem);
    return grid;
}

// The header row and column are cells of the grid that nobody edits.
void FixHeaderCells(QTableWidget* grid)
{
    const QBrush face = grid->palette().button();
    for (int i = 0; i < grid->rowCount(); ++i)
        for (QTableWidgetItem* cell : {grid->item(0, i), grid->item(i, 0)}) {
            cell->setFlags(Qt::ItemIsEnabled);
            cell->setBackground(face);
        }
}

QGroupBox* Area(QWidget* parent, const char* name)
{
    auto* area = new QGroupBox(parent);
    area->setObjectName(QLatin1String(name));
    return area;
}

}  // namespace

void TForm1::CreateMenu()
{
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));
    N1 = menuBar()->addMenu(QStringLiteral("&Файл"));
    N1->setObjectName(QStringLiteral("N1"));
    open_network_ = N1->addAction(QStringLiteral("&Открыть сеть…"));
    connect(open_network_, &QAction::triggered, this, &TForm1::OpenNetworkClick);
    open_network_->setObjectName(QStringLiteral("OpenNetwork"));
    open_network_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    recent_menu_ = N1->addMenu(QStringLiteral("&Недавние файлы"));
    recent_menu_->setObjectName(QStringLiteral("RecentFiles"));
    connect(recent_menu_, &QMenu::aboutToShow, this, &TForm1::FillRecentFiles);
    save_network_ = N1->addAction(QStringLiteral("&Сохранить сеть…"));
    connect(save_network_, &QAction::triggered, this, &TForm1::SaveNetworkClick);
    save_network_->setObjectName(QStringLiteral("SaveNetwork"));
    save_network_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    export_chart_ = N1->addAction(QStringLiteral("&Экспорт графика…"));
    connect(export_chart_, &QAction::triggered, this, &TForm1::ExportChartClick);
    export_chart_->setObjectName(QStringLiteral("ExportChart"));
    export_chart_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    N1->addSeparator();
    N3 = N1->addAction(QStringLiteral("В&ыход"));
    connect(N3, &QAction::triggered, this, &TForm1::N3Click);
    N3->setObjectName(QStringLiteral("N3"));
    N3->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
    CreateAnalysisMenu();
    N2 = menuBar()->addMenu(QStringLiteral("&?"));
    N2->setObjectName(QStringLiteral("N2"));
    N4 = N2->addAction(QStringLiteral("О &программе"));
    connect(N4, &QAction::triggered, this, &TForm1::N4Click);
    N4->setObjectName(QStringLiteral("N4"));
    N4->setShortcut(QKeySequence(Qt::Key_F1));
}

// Both items start unchecked, so that the window opens as it always did.
void TForm1::CreateAnalysisMenu()
{
    QMenu* analysis = menuBar()->addMenu(QStringLiteral("&Анализ"));
    analysis->setObjectName(QStringLiteral("AnalysisMenu"));
    QAction* exact = analysis->addAction(QStringLiteral("&Точная надёжность"));
    exact->setObjectName(QStringLiteral("ExactReliability"));
    exact->setCheckable(true);
    exact->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    connect(exact, &QAction::toggled, this, &TForm1::ExactReliabilityToggled);
    QAction* proportional = analysis->addAction(QStringLiteral("&Пропорциональный выбор элемента"));
    proportional->setObjectName(QStringLiteral("ProportionalChooser"));
    proportional->setCheckable(true);
    connect(proportional, &QAction::toggled, this, &TForm1::ProportionalChooserToggled);
    vulnerable_ = analysis->addAction(QStringLiteral("&Уязвимые элементы…"));
    vulnerable_->setObjectName(QStringLiteral("VulnerableElements"));
    vulnerable_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    vulnerable_->setEnabled(false);  // until a run has made a system to analyse
    connect(vulnerable_, &QAction::triggered, this, &TForm1::VulnerableElementsClick);
}

// The parameter panel keeps its width and the network panel its height; the
// chart takes whatever the window and the splitter leave.
void TForm1::CreateAreas()
{
    Splitter1 = new BevelledSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(kSplitterHeight);
    Splitter1->setChildrenCollapsible(false);
    setCentralWidget(Splitter1);

    auto* upper = new QWidget(Splitter1);
    upper->setObjectName(QStringLiteral("UpperArea"));
    auto* row = new QHBoxLayout(upper);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    GroupBox1 = Area(upper, "GroupBox1");
    GroupBox1->setFixedWidth(kParameterPanelWidth);
    row->addWidget(GroupBox1);
    GroupBox3 = Area(upper, "GroupBox3");
    row->addWidget(GroupBox3, 1);

    GroupBox2 = Area(Splitter1, "GroupBox2");
    Splitter1->addWidget(upper);
    Splitter1->addWidget(GroupBox2);
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);

    bgChart = new ReliabilityChart(GroupBox3);
    bgChart->setObjectName(QStringLiteral("bgChart"));
    // A group box keeps a caption line free at its top even without a caption.
    AlignClient(bgChart, QMargins(2, fontMetrics().height() + 2, 2, 2));

    resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
    Splitter1->resize(kClientWidth, kClientHeight);
    Splitter1->setSizes({kUpperAreaHeight, kNetworkPanelHeight});
}

void TForm1::CreateParameterPanel()
{
    QWidget* panel = GroupBox1;
    Label1 = PlaceLabel(panel, "Label1", QStringLiteral("Начало пути:"), 8, 20, 65);
    edit_jstart = PlaceNodeEdit(panel, "edit_jstart", 136, 16);
    Label2 = PlaceLabel(panel, "Label2", QStringLiteral("Конец пути:"), 8, 44, 59);
    edit_jend = PlaceNodeEdit(panel, "edit_jend", 136, 40);
    Label3 = PlaceLabel(panel, "Label3", QStringLiteral("Nmod:"), 8, 68, 31);
    edit_ntests = Place<QLineEdit>(panel, "edit_ntests", 136, 64, 45, 21);
    Label4 = PlaceLabel(panel, "Label4", QStringLiteral("Количество столбцов:"), 8, 92, 112);
    edit_nbars = Place<QLineEdit>(panel, "edit_nbars", 136, 88, 45, 21);
    edit_nbars->setMaxLength(3);
    CheckBox1 = Place<QCheckBox>(panel, "CheckBox1", 8, 116, 57, 17);
    CheckBox1->setText(QStringLiteral("Восст"));
    connect(CheckBox1, &QCheckBox::toggled, this, &TForm1::CheckBox1Click);
    edit_repair_speed = Place<QLineEdit>(panel, "edit_repair_speed", 64, 116, 89, 21);
    GroupBox4 = Place<CaptionedGroupBox>(panel, "GroupBox4", 8, 136, 173, 129);
    GroupBox4->setTitle(QStringLiteral("Статистика"));
    btnModeling = Place<QPushButton>(panel, "btnModeling", 12, 272, 105, 25);
    btnModeling->setText(QStringLiteral("Моделирование"));
    connect(btnModeling, &QPushButton::clicked, this, &TForm1::btnModelingClick);
}

void TForm1::CreateStatisticsPanel()
{
    QWidget* panel = GroupBox4;
    Label5 = PlaceLabel(panel, "Label5", QStringLiteral("Tc:"), 12, 16);
    text_Tc = PlaceStaticText(panel, "text_Tc", 44, 17);
    Label8 = PlaceLabel(panel, "Label8", QStringLiteral("Tmax:"), 12, 52);
    text_Tmax = PlaceStaticText(panel, "text_Tmax", 47, 53);
    Label7 = PlaceLabel(panel, "Label7", QStringLiteral("Tmin:"), 12, 68);
    text_Tmin = PlaceStaticText(panel, "text_Tmin", 47, 69);
    Label9 = PlaceLabel(panel, "Label9", QStringLiteral("Trep:"), 12, 88);
    text_Trep = PlaceStaticText(panel, "text_Trep", 47, 89);
    Label10 = PlaceLabel(panel, "Label10", QStringLiteral("Kr:"), 12, 108);
    text_Kr = PlaceStaticText(panel, "text_Kr", 47, 105);
}

void TForm1::CreateNetworkPanel()
{
    QWidget* panel = GroupBox2;
    ConnectivityTable =
        PlaceGrid(panel, "ConnectivityTable", QRect(4, 13, 234, 234), kNodeCount + 1, kNodeCount + 1, kCellSize);
    FixHeaderCells(ConnectivityTable);
    jfrTable = PlaceGrid(panel, "jfrTable", QRect(240, 34, 75, 213), kNodeCount, 1, kRateColumnWidth);
    Label13 = PlaceLabel(panel, "Label13", QStringLiteral("Интенс. восст. связей:"), 244, 14, 117);
    edit_frtie = Place<QLineEdit>(panel, "edit_frtie", 364, 10, 61, 21);
    Button1 = Place<QPushButton>(panel, "Button1", 320, 38, 100, 25);
    Button1->setText(QStringLiteral("Применить"));
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    SetSmallestSize();
}

// The window shrinks no further than keeps every control whole: as high as it
// opens (the parameter panel above the network panel's first row), and as
// wide as the network panel's widest row of controls with its frame.
//
// The border between the panels moves within the same bounds at every size of
// the window, and the panels keep them when the window shrinks, say from
// maximised: the network panel keeps at least its first row of controls, as
// the window opens; the upper area gives way only as far as lets the network
// panel show whole in the smallest window. Between the two the network panel
// keeps its height and the upper area takes what is left.
void TForm1::SetSmallestSize()
{
    int controls_right = 0, controls_bottom = 0;
    for (const QWidget* control : GroupBox2->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        controls_right = std::max(controls_right, control->geometry().right() + 1);
        controls_bottom = std::max(controls_bottom, control->geometry().bottom() + 1);
    }
    const int width = std::max(controls_right + kPanelFrame, kParameterPanelWidth + kSmallestChartAreaWidth);
    setMinimumSize(width, kClientHeight + menuBar()->sizeHint().height());
    const int whole_network_panel = controls_bottom + kPanelFrame / 2;
    GroupBox2->setMinimumHeight(kNetworkPanelHeight);
    Splitter1->widget(0)->setMinimumHeight(kClientHeight - kSplitterHeight - whole_network_panel);
}

// Tab walks the fields in the order a user fills them; the run button comes
// first and has the focus when the window opens.
void TForm1::SetFocusOrder()
{
    const QList<QWidget*> order = {btnModeling, edit_jstart,       edit_jend,         edit_ntests,
                                   edit_nbars,  CheckBox1,         edit_repair_speed, ConnectivityTable,
                                   jfrTable,    edit_frtie,        Button1};
    for (int i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
    btnModeling->setFocus();
}

// The window's frame, which a window manager adds, is centred on the desktop.
// Its size is known only once the window is on screen and framed; until then
// the frame is taken to be the window itself.
void TForm1::PlaceOnScreen()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QRect(QPoint(), frameGeometry().size()).center());
}

void TForm1::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    if (frame_centred_ || !isVisible() || frameGeometry().size() == size()) return;
    frame_centred_ = true;
    PlaceOnScreen();
}

}  // namespace velmira
