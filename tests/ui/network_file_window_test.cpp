// The file menu's network items driven as a user drives them: Ctrl+O and Ctrl+S
// (and the menu by mouse), with the path the file dialog would return handed
// in through the window's dialog seam. Each test checks what reaches the file,
// the network the next run reads, and that a failure changes nothing.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/network_file.h"
#include "model/network.h"
#include "tests/ui/error_box_watcher.h"
#include "tests/ui/ui_test_main.h"
#include "ui/mfUnit.h"
#include "text/number_text.h"

using namespace velmira;

namespace {

bool SameNetwork(const NetworkDescription& a, const NetworkDescription& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::string Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void Put(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Everything of the window a file item may change.
struct WindowState {
    QStringList cells;  // both grids, row by row
    QString link_rate;
    NetworkDescription network;

    bool operator==(const WindowState& other) const
    {
        return cells == other.cells && link_rate == other.link_rate && SameNetwork(network, other.network);
    }
};

}  // namespace

class NetworkFileWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> form_;
    std::string folder_;      // a fresh folder for each test
    std::string bad_folder_;  // the bad files, made once for their table
    QStringList asked_;  // caption and filter of every dialog the window asked for

    QTableWidget* Connectivity() { return form_->findChild<QTableWidget*>("ConnectivityTable"); }
    QTableWidget* Rates() { return form_->findChild<QTableWidget*>("jfrTable"); }
    QLineEdit* LinkRate() { return form_->findChild<QLineEdit*>("edit_frtie"); }

    std::string Path(const std::string& name) const { return folder_ + name; }
    std::string BadPath(const std::string& name) const { return bad_folder_ + name; }

    // The dialogs answer with these paths; "" is a cancelled dialog.
    void Answer(const std::string& open, const std::string& save)
    {
        form_->Dialogs().open = [this, open](const QString& caption, const QString& filter) {
            asked_ << caption << filter;
            return QString::fromStdString(open);
        };
        form_->Dialogs().save = [this, save](const QString& caption, const QString& filter) {
            asked_ << caption << filter;
            return QString::fromStdString(save);
        };
    }

    // A key as the user presses it: to whatever has the focus, or to the
    // window itself once an error box has closed and left no widget focused.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : form_.get(), key, modifiers);
    }

    void OpenWith(const std::string& path)
    {
        Answer(path, "");
        Press(Qt::Key_O);
    }

    void SaveTo(const std::string& path)
    {
        Answer("", path);
        Press(Qt::Key_S);
    }

    // The first key opens the cell's editor, which takes the rest.
    static void StartTyping(QTableWidget* grid, int row, int column, const QString& text)
    {
        grid->setFocus();
        grid->setCurrentCell(row, column);
        QTest::keyClick(grid, text.at(0).toLatin1());
        QTest::keyClicks(QApplication::focusWidget(), text.mid(1));
    }

    // Types into a cell as a user does: select it, type, Enter.
    static void TypeCell(QTableWidget* grid, int row, int column, const QString& text)
    {
        StartTyping(grid, row, column, text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The editor hands its text to the cell from the event loop.
        QTRY_COMPARE(grid->item(row, column)->text(), text);
    }

    void TypeLinkRate(const QString& text)
    {
        LinkRate()->setFocus();
        LinkRate()->selectAll();
        QTest::keyClicks(LinkRate(), text);
    }

    WindowState State()
    {
        WindowState state{{}, LinkRate()->text(), form_->Network()};
        for (QTableWidget* grid : {Connectivity(), Rates()})
            for (int row = 0; row < grid->rowCount(); ++row)
                for (int column = 0; column < grid->columnCount(); ++column)
                    state.cells << grid->item(row, column)->text();
        return state;
    }

    // The grids show the network the window holds, as it fills them.
    void CheckFieldsShow(const NetworkDescription& network)
    {
        for (int n = 0; n < kNodeCount; ++n) {
            QCOMPARE(Rates()->item(n, 0)->text(), FloatToStr(network.jfr[n]));
            for (int k = 0; k < kNodeCount; ++k)
                QCOMPARE(Connectivity()->item(k + 1, n + 1)->text(), IntToStr(network.connectivity[k][n]));
        }
        QCOMPARE(LinkRate()->text(), FloatToStr(network.frtie));
    }

private slots:
    void initTestCase()
    {
        velmira_test::QuietOffscreenNotes();
        std::string pattern = QDir::tempPath().toStdString() + "/velmira_window_bad_files_XXXXXX";
        QVERIFY(mkdtemp(pattern.data()));
        bad_folder_ = pattern + "/";
    }

    void cleanupTestCase()
    {
        std::error_code ignored;
        std::filesystem::remove_all(bad_folder_, ignored);
    }

    void init()
    {
        QLocale::setDefault(QLocale::c());
        std::string pattern = QDir::tempPath().toStdString() + "/velmira_window_files_XXXXXX";
        QVERIFY(mkdtemp(pattern.data()));
        folder_ = pattern + "/";
        asked_.clear();
        form_ = std::make_unique<TForm1>();
        velmira_test::ShowActive(*form_);
    }

    void cleanup()
    {
        form_.reset();
        std::error_code ignored;
        std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(folder_, ignored);
    }

    void fileMenuHoldsTheNetworkItemsAboveExit()
    {
        auto* menu = form_->findChild<QMenu*>("N1");
        QVERIFY(menu);
        const QList<QAction*> items = menu->actions();
        QCOMPARE(items.size(), 6);
        const struct {
            const char* name;
            const char* text;
            QKeySequence keys;
            bool enabled;
        } expected[] = {
            {"OpenNetwork", "&Открыть сеть…", QKeySequence(Qt::CTRL | Qt::Key_O), true},
            {"", "&Недавние файлы", QKeySequence(), true},
            {"SaveNetwork", "&Сохранить сеть…", QKeySequence(Qt::CTRL | Qt::Key_S), true},
            {"ExportChart", "&Экспорт графика…", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E), true},
        };
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(items[i]->objectName(), QString::fromUtf8(expected[i].name));
            QCOMPARE(items[i]->text(), QString::fromUtf8(expected[i].text));
            QCOMPARE(items[i]->shortcut(), expected[i].keys);
            QCOMPARE(items[i]->isEnabled(), expected[i].enabled);
        }
        QVERIFY(items[1]->menu());
        QCOMPARE(items[1]->menu()->objectName(), QString("RecentFiles"));
        QVERIFY(items[4]->isSeparator());
        QCOMPARE(items[5]->objectName(), "N3");
    }

    // Ctrl+Shift+E writes what the chart shows: a PNG with twice its pixels,
    // PDF and SVG as vectors at its size; another name ending is refused.
    void exportWritesTheChartInEachFormat()
    {
        ErrorBoxWatcher watcher;
        QTest::mouseClick(form_->findChild<QPushButton*>("btnModeling"), Qt::LeftButton);
        const QSize size = form_->findChild<QWidget*>("bgChart")->size();
        const struct {
            const char* name;
            const char* start;
        } formats[] = {{"chart.png", "\x89PNG\r\n\x1a\n"}, {"chart.pdf", "%PDF-"}, {"chart.svg", "<?xml"}};
        for (const auto& format : formats) {
            Answer("", Path(format.name));
            Press(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
            const std::string contents = Contents(Path(format.name));
            QVERIFY2(contents.rfind(format.start, 0) == 0, format.name);
        }
        QCOMPARE(asked_[1], "PNG (*.png);;PDF (*.pdf);;SVG (*.svg)");
        QCOMPARE(QImage(QString::fromStdString(Path("chart.png"))).size(), size * 2);
        QVERIFY(Contents(Path("chart.svg")).find("<svg") != std::string::npos);
        QVERIFY(watcher.boxes.isEmpty());

        Answer("", Path("chart.gif"));
        Press(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(watcher.boxes.size(), 1);
        QCOMPARE(watcher.boxes[0].text, QString::fromStdString("The picture '" + Path("chart.gif") +
                                                               "' cannot be written: its name must end in .png, "
                                                               ".pdf or .svg."));
        QVERIFY(!std::filesystem::exists(Path("chart.gif")));
    }

    // A picture that cannot be written names the file and the reason, and
    // leaves nothing behind: the picture is drawn apart and then put in place.
    void aFailedExportNamesTheFileAndLeavesNothingBehind()
    {
        ErrorBoxWatcher watcher;
        QTest::mouseClick(form_->findChild<QPushButton*>("btnModeling"), Qt::LeftButton);
        Answer("", Path("missing/chart.png"));
        Press(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(watcher.boxes.size(), 1);
        QVERIFY(watcher.boxes[0].text.startsWith(
            QString::fromStdString("The picture '" + Path("missing/chart.png") + "' cannot be written: ")));
        // A folder stands where the picture goes: drawing works, the rename fails.
        mkdir(Path("taken.png").c_str(), 0755);
        velmira_test::ShowActive(*form_);  // back to the window, as after closing the box
        Answer("", Path("taken.png"));
        Press(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(watcher.boxes.size(), 2);
        QVERIFY2(watcher.boxes[1].text.endsWith("Is a directory."), qPrintable(watcher.boxes[1].text));
        QVERIFY(std::filesystem::is_directory(Path("taken.png")));
        int entries = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder_)) entries += entry.exists();
        QCOMPARE(entries, 1);  // the folder alone, no temporary picture
    }

    // A picture replaces a file as a network file does: the old file's mode
    // stays, a symbolic link stays a link and its target gets the picture,
    // also where the link leads to no file yet.
    void exportKeepsModesAndSymbolicLinks()
    {
        ErrorBoxWatcher watcher;
        QTest::mouseClick(form_->findChild<QPushButton*>("btnModeling"), Qt::LeftButton);
        Put(Path("kept.png"), "old");
        chmod(Path("kept.png").c_str(), 0600);
        QCOMPARE(symlink("kept.png", Path("link.png").c_str()), 0);
        QCOMPARE(symlink("later.pdf", Path("dangling.pdf").c_str()), 0);
        const mode_t mask = umask(022);
        for (const char* name : {"link.png", "dangling.pdf"}) {
            Answer("", Path(name));
            Press(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
        }
        umask(mask);
        QVERIFY(watcher.boxes.isEmpty());
        for (const char* name : {"link.png", "dangling.pdf"})
            QVERIFY2(std::filesystem::is_symlink(Path(name)), name);
        QVERIFY(Contents(Path("kept.png")).rfind("\x89PNG", 0) == 0);
        QVERIFY(Contents(Path("later.pdf")).rfind("%PDF-", 0) == 0);
        struct stat status {};
        QCOMPARE(stat(Path("kept.png").c_str(), &status), 0);
        QCOMPARE(status.st_mode & 07777, mode_t(0600));
        QCOMPARE(stat(Path("later.pdf").c_str(), &status), 0);
        QCOMPARE(status.st_mode & 07777, mode_t(0644));
    }

    // Edits typed into both grids and the link-rate field reach the file with
    // Ctrl+S, and Ctrl+O in a fresh window brings back exactly that network.
    void saveThenOpenGivesTheSameNetworkBitForBit()
    {
        TypeCell(Rates(), 4, 0, "1.23456789012345E-5");
        TypeCell(Connectivity(), 3, 6, "0");
        TypeLinkRate("3.3E-7");
        const std::string path = Path("edited.json");
        SaveTo(path);
        QCOMPARE(asked_, QStringList({"Сохранить сеть", "Сеть (*.json)"}));

        // Saving applied the fields, as "Применить" would.
        NetworkDescription edited = DefaultNetwork();
        edited.jfr[4] = 1.23456789012345E-5;
        edited.connectivity[2][5] = 0;
        edited.frtie = 3.3E-7;
        QVERIFY(SameNetwork(form_->Network(), edited));
        QVERIFY(SameNetwork(ReadNetworkFile(path), edited));

        form_ = std::make_unique<TForm1>();
        velmira_test::ShowActive(*form_);
        OpenWith(path);
        QVERIFY(SameNetwork(form_->Network(), edited));
        CheckFieldsShow(edited);
        // Saving writes the ten-node format only; opening offers every format the readers take.
        QCOMPARE(asked_.size(), 4);
        QCOMPARE(asked_[2], QString("Открыть сеть"));
        QVERIFY2(asked_[3].startsWith("Все сети (") && asked_[3].contains(";;Сеть (*.json);;"), qPrintable(asked_[3]));
    }

    // Rates with more digits than a grid shows: opening keeps the file's values,
    // not the grid's rounded text.
    void openingKeepsEveryBitOfTheFile()
    {
        NetworkDescription network = DefaultNetwork();
        network.jfr[0] = 0.1 + 0.2;
        network.frtie = std::nextafter(2e-7, 1.0);
        WriteNetworkFile(Path("precise.json"), network);
        OpenWith(Path("precise.json"));
        QVERIFY(SameNetwork(form_->Network(), network));
        CheckFieldsShow(network);
    }

    // The menu by mouse: open "Файл", click "Открыть сеть…".
    void openingByTheMenuAndTheNextRunUsesTheNetwork()
    {
        NetworkDescription cut = DefaultNetwork();
        for (auto& row : cut.connectivity) row[8] = 0;
        for (int& to : cut.connectivity[8]) to = 0;
        WriteNetworkFile(Path("cut.json"), cut);
        Answer(Path("cut.json"), "");

        QMenuBar* bar = form_->menuBar();
        auto* menu = form_->findChild<QMenu*>("N1");
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
        QTRY_VERIFY(menu->isVisible());
        QAction* open = form_->findChild<QAction*>("OpenNetwork");
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(open).center());
        QTRY_VERIFY(SameNetwork(form_->Network(), cut));
        CheckFieldsShow(cut);

        ErrorBoxWatcher watcher;
        QTest::mouseClick(form_->findChild<QPushButton*>("btnModeling"), Qt::LeftButton);
        QCOMPARE(watcher.boxes.size(), 1);
        QVERIFY2(watcher.boxes[0].text.startsWith("No path joins node 0 and node 8"),
                 qPrintable(watcher.boxes[0].text));
    }

    // The file's rules are those of the command line: a rate of 0 is a number
    // and opens, as "Применить" would store it; the run refuses it.
    // The grids show 15 digits of a rate that the file holds to 17: saving the
    // opened network again keeps all 17, and a rate typed anew is taken as typed.
    void openingAndSavingAgainLosesNoDigit()
    {
        NetworkDescription precise = DefaultNetwork();
        precise.jfr[4] = 0.1 + 0.2;  // 0.30000000000000004, shown as 0.3
        precise.frtie = 1.0 / 3.0;
        WriteNetworkFile(Path("precise.json"), precise);
        OpenWith(Path("precise.json"));
        QCOMPARE(Rates()->item(4, 0)->text(), "0.3");
        SaveTo(Path("again.json"));
        QVERIFY(SameNetwork(ReadNetworkFile(Path("again.json")), precise));
        TypeCell(Rates(), 4, 0, "0.3");  // the same text, typed: still the shown value
        TypeCell(Rates(), 5, 0, "6E-5");
        SaveTo(Path("edited.json"));
        const NetworkDescription edited = ReadNetworkFile(Path("edited.json"));
        QCOMPARE(edited.jfr[4], 0.1 + 0.2);
        QCOMPARE(edited.jfr[5], 6E-5);
    }

    // The file's rules take any number as a rate, as "Применить" does; the
    // window refuses to open one that no run accepts, and keeps its network.
    void aRateTheModelRefusesDoesNotOpen()
    {
        NetworkDescription zero = DefaultNetwork();
        zero.jfr[3] = 0;
        WriteNetworkFile(Path("zero.json"), zero);
        ErrorBoxWatcher watcher;
        OpenWith(Path("zero.json"));
        QCOMPARE(watcher.boxes.size(), 1);
        QCOMPARE(watcher.boxes[0].text, QString::fromStdString("The network file '" + Path("zero.json") +
                                                               "' cannot be used: The failure rate of node 3 is 0; "
                                                               "it must be a finite number above 0."));
        QVERIFY(SameNetwork(form_->Network(), DefaultNetwork()));
    }

    // Ctrl+S and Ctrl+O pressed while a cell's editor is still open.
    void aCellStillBeingEditedIsSavedAndOpeningReplacesIt()
    {
        StartTyping(Rates(), 2, 0, "5E-5");
        QVERIFY(QApplication::focusWidget() != Rates());  // the editor
        SaveTo(Path("typed.json"));
        QCOMPARE(ReadNetworkFile(Path("typed.json")).jfr[2], 5E-5);

        WriteNetworkFile(Path("default.json"), DefaultNetwork());
        StartTyping(Rates(), 7, 0, "9");
        OpenWith(Path("default.json"));
        // The user ends the edit; an editor left open would write "9" back now.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        CheckFieldsShow(DefaultNetwork());
    }

    void cancelledDialogsChangeNothing()
    {
        TypeCell(Rates(), 0, 0, "1E-5");
        const WindowState before = State();
        ErrorBoxWatcher watcher;
        OpenWith("");
        SaveTo("");
        QCOMPARE(asked_.size(), 4);
        QVERIFY(State() == before);
        QVERIFY(SameNetwork(form_->Network(), DefaultNetwork()));  // the typed rate is not applied
        QVERIFY(watcher.boxes.isEmpty());
        QVERIFY(std::filesystem::is_empty(folder_));
    }

    void badFilesShowTheReasonAndChangeNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");

        const std::string good = NetworkText(DefaultNetwork(), "");
        std::string nine_rows = good;
        nine_rows.erase(nine_rows.find(",\n                   [0,0,0,1,0,1,0,0,1,0]"),
                        std::strlen(",\n                   [0,0,0,1,0,1,0,0,1,0]"));
        std::string rate_text = good;
        rate_text.replace(rate_text.find("1.9999999999999999e-07"), 22, "\"fast\"");
        std::string infinite = good;
        infinite.replace(infinite.find("6.0123e-05"), 10, "1e999");
        std::string nan = good;
        nan.replace(nan.find("6.0123e-05"), 10, "NaN");
        std::string zero = good;
        zero.replace(zero.find("6.0123e-05"), 10, "0");
        std::string negative = good;
        negative.replace(negative.find("1.9999999999999999e-07"), 22, "-2e-7");
        Put(BadPath("empty.json"), "");
        Put(BadPath("text.json"), "connectivity: yes");
        Put(BadPath("array.json"), "[1, 2]");
        Put(BadPath("nine_rows.json"), nine_rows);
        Put(BadPath("rate_text.json"), rate_text);
        Put(BadPath("infinite.json"), infinite);
        Put(BadPath("nan.json"), nan);
        Put(BadPath("zero.json"), zero);
        Put(BadPath("negative.json"), negative);
        Put(BadPath("big.json"), good + std::string(kMaxNetworkFileBytes + 1 - good.size(), ' '));
        mkdir(BadPath("folder.json").c_str(), 0755);
        Put(BadPath("locked.json"), good);
        chmod(BadPath("locked.json").c_str(), 0);

        const struct {
            const char* name;
            const char* message;
        } rows[] = {
            {"missing.json", "cannot be read: No such file or directory."},
            {"empty.json", "is not valid JSON: "},
            {"text.json", "is not valid JSON: "},
            {"array.json", "must hold one JSON object with the fields connectivity, node_rates and link_rate."},
            {"nine_rows.json", "has a misshapen field \"connectivity\": it must be an array of 10 rows, not 9."},
            {"rate_text.json", "has a misshapen field \"link_rate\": \"fast\" is not a number."},
            {"infinite.json", "is not valid JSON: [json.exception.out_of_range.406] number overflow parsing '1e999'"},
            {"nan.json", "is not valid JSON: "},
            {"zero.json", "cannot be used: The failure rate of node 5 is 0; it must be a finite number above 0."},
            {"negative.json", "cannot be used: The link failure rate is -2e-07; it must be a finite number above 0."},
            {"big.json", "is 1048577 bytes long; a network file may hold at most 1048576 bytes."},
            {"folder.json", "cannot be read: Is a directory."},
            {"locked.json", "cannot be read: Permission denied."},
        };
        for (const auto& row : rows)
            QTest::newRow(row.name) << QString::fromStdString(BadPath(row.name))
                                    << QString::fromStdString("The network file '" + BadPath(row.name) + "' " + row.message);
    }

    // Before each, the window holds a network of its own and an edit not yet applied.
    void badFilesShowTheReasonAndChangeNothing()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        if (name.endsWith("locked.json") && geteuid() == 0)
            QSKIP("running as root, which reads a file without read permission");
        TypeCell(Rates(), 1, 0, "4E-5");
        TypeLinkRate("5E-7");
        QTest::mouseClick(form_->findChild<QPushButton*>("Button1"), Qt::LeftButton);
        TypeCell(Connectivity(), 2, 3, "7");
        const WindowState before = State();

        ErrorBoxWatcher watcher;
        OpenWith(name.toStdString());
        QCOMPARE(watcher.boxes.size(), 1);
        QVERIFY2(watcher.boxes[0].text.startsWith(message), qPrintable(watcher.boxes[0].text));
        QVERIFY(State() == before);
    }

    // Like "Применить", but into a copy: the entries before the failing one are
    // not applied either, and no dialog is asked for.
    void aConversionErrorSavesNothingAndKeepsTheNetwork()
    {
        const std::string path = Path("kept.json");
        Put(path, "old");
        TypeCell(Rates(), 0, 0, "1E-5");
        TypeCell(Rates(), 5, 0, "abc");
        ErrorBoxWatcher watcher;
        SaveTo(path);
        QCOMPARE(watcher.boxes.size(), 1);
        QCOMPARE(watcher.boxes[0].text, "'abc' is not a valid floating point value.");
        QVERIFY(SameNetwork(form_->Network(), DefaultNetwork()));
        QVERIFY(asked_.isEmpty());
        QCOMPARE(Contents(path), "old");
    }

    // A read-only folder stops a save for an ordinary user only; root writes
    // there all the same. So the folder is made read-only where that works,
    // and otherwise the write is made to fail halfway through with a file size
    // limit, which stops root too and is the harder case: the new file is
    // partly written when the error comes.
    void aFailedSaveNamesTheFileAndKeepsTheOldOne()
    {
        const std::string path = Path("kept.json");
        const std::string old_text = NetworkText(DefaultNetwork(), path);
        Put(path, old_text);
        TypeCell(Rates(), 0, 0, "1E-5");
        const QStringList cells = State().cells;

        rlimit old_limit{};
        getrlimit(RLIMIT_FSIZE, &old_limit);
        const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
        QString reason;
        if (geteuid() != 0) {
            QVERIFY(chmod(folder_.c_str(), 0555) == 0);
            reason = "Permission denied";
        } else {
            const rlimit small{100, old_limit.rlim_max};
            QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
            reason = "File too large";
        }
        ErrorBoxWatcher watcher;
        SaveTo(path);
        setrlimit(RLIMIT_FSIZE, &old_limit);
        std::signal(SIGXFSZ, old_handler);
        chmod(folder_.c_str(), 0755);

        QCOMPARE(watcher.boxes.size(), 1);
        QCOMPARE(watcher.boxes[0].text,
                 QString::fromStdString("The network file '" + path + "' cannot be written: ") + reason + ".");
        QCOMPARE(Contents(path), old_text);
        const auto names = std::distance(std::filesystem::directory_iterator(folder_), {});
        QCOMPARE(int(names), 1);  // no temporary left beside it
        QCOMPARE(State().cells, cells);
    }
};

VELMIRA_UI_TEST_MAIN(NetworkFileWindowTest)
#include "network_file_window_test.moc"
