// What the window tests share: a main window per test, its controls reached by
// object name as any other code outside the window reaches them, the clicks
// and keys of a user, and the one place where a test sets or reads the network
// and the generator that a window's run uses.
#pragma once

#include <clocale>
#include <cstring>
#include <memory>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QtTest>

#include "model/modeling.h"
#include "model/network.h"
#include "model/random.h"
#include "tests/ui/ui_test_main.h"
#include "ui/mfUnit.h"
#include "text/number_text.h"
#include "chart/reliability_chart.h"

namespace velmira_test {

using velmira::NetworkDescription;
using velmira::TForm1;

// The child of parent called name. A test that names a control the window
// does not have cannot go on, and stops the whole test program.
template <typename Control>
Control* Find(const QObject& parent, const char* name)
{
    auto* control = parent.findChild<Control*>(QLatin1String(name));
    if (!control) qFatal("no %s called %s", Control::staticMetaObject.className(), name);
    return control;
}

inline QLineEdit* Field(const QObject& form, const char* name) { return Find<QLineEdit>(form, name); }
inline QPushButton* Button(const QObject& form, const char* name) { return Find<QPushButton>(form, name); }
inline QLabel* Label(const QObject& form, const char* name) { return Find<QLabel>(form, name); }
inline QTableWidget* Grid(const QObject& form, const char* name) { return Find<QTableWidget>(form, name); }
inline QGroupBox* Panel(const QObject& form, const char* name) { return Find<QGroupBox>(form, name); }
inline QCheckBox* RepairBox(const QObject& form) { return Find<QCheckBox>(form, "CheckBox1"); }
inline QSplitter* Splitter(const QObject& form) { return Find<QSplitter>(form, "Splitter1"); }
inline velmira::ReliabilityChart* Chart(const QObject& form)
{
    return Find<velmira::ReliabilityChart>(form, "bgChart");
}

// A new main window for each test function; the previous one closes.
class WindowFixture {
public:
    // Created, not yet shown: the grids are still empty.
    TForm1& Created()
    {
        form_ = std::make_unique<TForm1>();
        return *form_;
    }

    // Shows the window Created made and waits until it is active.
    TForm1& Show()
    {
        ShowActive(*form_);
        return *form_;
    }

    TForm1& Shown()
    {
        Created();
        return Show();
    }

    void Close() { form_.reset(); }

private:
    std::unique_ptr<TForm1> form_;
};

// The network a window shows when it is first shown and its runs read as last
// applied; set it between Created and Show.
inline NetworkDescription& NetworkOf(TForm1& form) { return form.Network(); }

// The next run of the window draws from a generator seeded with seed.
inline void SeedWindow(TForm1& form, uint32_t seed) { form.Generator() = velmira::Random(seed); }

// The state of the window's generator: a run that draws changes it.
inline uint32_t GeneratorOf(const TForm1& form) { return form.Generator().State(); }

// The model's own run, without a window, with a generator seeded with seed.
inline void RunSeeded(velmira::ModelState& state, const NetworkDescription& network, velmira::ChartSink& sink,
                      uint32_t seed)
{
    velmira::Random random(seed);
    const auto workspace = std::make_unique<velmira::RunWorkspace>();
    velmira::RunModeling(state, network, random, *workspace, sink);
}

// The process as a test function expects it: the "." locale, both Qt's
// default and the C library's, as start-up leaves them in a "." environment.
inline void ResetProcess()
{
    std::setlocale(LC_ALL, "C.UTF-8");
    QLocale::setDefault(QLocale::c());
}

// The "," locale as the program sees it when started in it: the C library's
// locale (which the application object takes from the environment) and Qt's.
inline void UseCommaLocale()
{
    std::setlocale(LC_ALL, "ru_RU.UTF-8");
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

inline bool SameNetwork(const NetworkDescription& a, const NetworkDescription& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

inline void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

// Keys as the keyboard sends them: each to whichever widget has the focus when
// it arrives, so that a key that opens an editor sends the next into it.
inline void TypeKeys(const QString& text) { QTest::keyClicks(static_cast<QWidget*>(nullptr), text); }
inline void PressKey(Qt::Key key) { QTest::keyClick(static_cast<QWidget*>(nullptr), key); }

// A click in a cell of a grid, at its middle.
inline void ClickCell(QTableWidget* grid, int row, int column)
{
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid->visualItemRect(grid->item(row, column)).center());
}

// A double-click in a cell, as the platform delivers one: a click, then a
// press that is also a double-click, then the release.
inline void DoubleClickCell(QTableWidget* grid, int row, int column)
{
    const QPoint middle = grid->visualItemRect(grid->item(row, column)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, middle);
    QTest::mousePress(grid->viewport(), Qt::LeftButton, Qt::NoModifier, middle);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, middle);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, Qt::NoModifier, middle);
}

// The network written into the grids and the link-rate field, not applied.
inline void TypeNetwork(TForm1& form, const NetworkDescription& network)
{
    QTableWidget* rates = Grid(form, "jfrTable");
    QTableWidget* links = Grid(form, "ConnectivityTable");
    for (int n = 0; n < velmira::kNodeCount; ++n) {
        rates->item(n, 0)->setText(velmira::FloatToStr(network.jfr[n]));
        for (int k = 0; k < velmira::kNodeCount; ++k)
            links->item(k + 1, n + 1)->setText(velmira::IntToStr(network.connectivity[k][n]));
    }
    Field(form, "edit_frtie")->setText(velmira::FloatToStr(network.frtie));
}

// The five statistics as shown: Tc, Tmin, Tmax, Trep, Kr.
inline QStringList Statistics(const TForm1& form)
{
    return {Label(form, "text_Tc")->text(), Label(form, "text_Tmin")->text(), Label(form, "text_Tmax")->text(),
            Label(form, "text_Trep")->text(), Label(form, "text_Kr")->text()};
}

}  // namespace velmira_test
