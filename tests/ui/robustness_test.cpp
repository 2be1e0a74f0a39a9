// Whatever a user types into the five parameter fields, the network grids and
// the link-rate field, the window keeps working: it either stores the value the
// text stands for, or shows one error box and leaves exactly what the failed
// handler had done before the failing step, and the next good run works. Each
// table row is one input; docs/robustness.md lists them with their outcomes.
#include <cstring>

#include <QtTest>

#include "model/chart_series_filler.h"
#include "model/chart_series_value.h"
#include "model/paths.h"
#include "tests/ui/error_box_watcher.h"
#include "tests/model/network_fixtures.h"
#include "tests/ui/window_driver.h"

using namespace velmira;
using namespace velmira_test;

namespace {

constexpr uint32_t kSeed = 11;

// QCOMPARE takes doubles as equal when they are merely close; these must be the same.
bool SameDouble(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
#define COMPARE_EXACTLY(actual, expected)                                                                    \
    QVERIFY2(SameDouble(actual, expected),                                                                   \
             qPrintable(QString("%1 is %2, not %3").arg(#actual).arg(actual, 0, 'g', 17).arg(expected, 0, 'g', 17)))

// The parameter fields in the order a run reads them.
enum ParameterField { kStart, kEnd, kTrials, kBars, kRepair, kFieldCount };

struct Parameters {
    int32_t jstart, jend, ntests, nbars;
    double repair_speed;
};

// What the window holds after the first run of a test, and what the user then
// types before the run under test: every field differs between the two, so
// that a stored value can be told from a kept one.
const Parameters kFirst{1, 7, 300, 12, 0.0007};
const Parameters kNext{2, 9, 250, 15, 0.002};

double Member(const Parameters& p, int field)
{
    switch (field) {
    case kStart: return p.jstart;
    case kEnd: return p.jend;
    case kTrials: return p.ntests;
    case kBars: return p.nbars;
    default: return p.repair_speed;
    }
}

Parameters ParametersOf(const ModelState& s) { return {s.jstart, s.jend, s.ntests, s.nbars, s.repair_speed}; }

QString FieldText(double value, int field)
{
    return field == kRepair ? FloatToStr(value) : IntToStr(static_cast<int32_t>(value));
}

QLineEdit* FieldEdit(TForm1& form, int field)
{
    QLineEdit* const edits[] = {Field(form, "edit_jstart"), Field(form, "edit_jend"), Field(form, "edit_ntests"), Field(form, "edit_nbars"),
                                Field(form, "edit_repair_speed")};
    return edits[field];
}

void TypeParameters(TForm1& form, const Parameters& p)
{
    for (int field = 0; field < kFieldCount; ++field) FieldEdit(form, field)->setText(FieldText(Member(p, field), field));
}

QStringList FieldTexts(TForm1& form)
{
    QStringList texts;
    for (int field = 0; field < kFieldCount; ++field) texts << FieldEdit(form, field)->text();
    return texts;
}

QStringList StatisticsOfTheModel(TForm1& form)
{
    const ModelState& s = form.Model();
    return {FloatToStr(s.Tc), FloatToStr(s.Tmin), FloatToStr(s.Tmax), "0", "0"};  // repair is off
}

// Everything a run can change on the chart.
struct ChartPicture {
    QList<double> bar_x, bar_y, line_x, line_y;
    QStringList marks;
    double axis_lower, axis_upper, bar_width;
};

ChartPicture PictureOf(const ReliabilityChart& chart)
{
    ChartPicture p;
    for (auto it = chart.Series1->data()->constBegin(); it != chart.Series1->data()->constEnd(); ++it) {
        p.bar_x << it->key;
        p.bar_y << it->value;
    }
    for (auto it = chart.Series2->data()->constBegin(); it != chart.Series2->data()->constEnd(); ++it) {
        p.line_x << it->key;
        p.line_y << it->value;
    }
    for (const QCPItemText* mark : chart.BarMarks()) p.marks << mark->text();
    p.axis_lower = chart.xAxis->range().lower;
    p.axis_upper = chart.xAxis->range().upper;
    p.bar_width = chart.Series1->width();
    return p;
}

// What the user sees of the last run, and whether a trial has drawn since.
struct Screen {
    QStringList statistics;
    ChartPicture chart;
    uint32_t generator;  // the generator's state: a trial that draws changes it
};

Screen ScreenOf(const TForm1& form) { return {Statistics(form), PictureOf(*Chart(form)), GeneratorOf(form)}; }

// Records failures through QCOMPARE; the caller checks QTest::currentTestFailed().
void CompareScreens(const Screen& now, const Screen& before)
{
    QCOMPARE(now.statistics, before.statistics);
    QCOMPARE(now.chart.bar_x, before.chart.bar_x);
    QCOMPARE(now.chart.bar_y, before.chart.bar_y);
    QCOMPARE(now.chart.line_x, before.chart.line_x);
    QCOMPARE(now.chart.line_y, before.chart.line_y);
    QCOMPARE(now.chart.marks, before.chart.marks);
    COMPARE_EXACTLY(now.chart.axis_lower, before.chart.axis_lower);
    COMPARE_EXACTLY(now.chart.axis_upper, before.chart.axis_upper);
    COMPARE_EXACTLY(now.chart.bar_width, before.chart.bar_width);
}

// The one error box a failed handler shows.
void CompareBox(const ErrorBoxWatcher& watcher, int count, const QString& message)
{
    QCOMPARE(watcher.boxes.size(), count);
    const ShownBox& box = watcher.boxes.last();
    QCOMPARE(box.text, message);
    QCOMPARE(box.title, ApplicationTitle());
    QVERIFY(!box.title.isEmpty());
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.format, Qt::PlainText);
}

QString IntegerError(const QString& text) { return "'" + text + "' is not a valid integer value."; }
QString FloatError(const QString& text) { return "'" + text + "' is not a valid floating point value."; }

QLocale LocaleNamed(const QString& name)
{
    return name == "de" ? QLocale(QLocale::German, QLocale::Germany) : QLocale::c();
}

// The grid cell of connectivity[k][n], of jfr[n], and the link-rate field.
QTableWidgetItem* EntryCell(TForm1& form, int k, int n) { return Grid(form, "ConnectivityTable")->item(k + 1, n + 1); }
QTableWidgetItem* RateCell(TForm1& form, int n) { return Grid(form, "jfrTable")->item(n, 0); }


// "Применить" reads jfr[n], then column n from row 0 to row 9, for n = 0 to 9,
// then the link rate: the place of each value in that order.
constexpr int kLinkRatePlace = kNodeCount * (kNodeCount + 1);
int RatePlace(int n) { return n * (kNodeCount + 1); }
int EntryPlace(int k, int n) { return n * (kNodeCount + 1) + 1 + k; }

// What the cells of the grids stand for in the tables below.
enum Target { kEntry, kRate, kLinkRate };

// Networks a run refuses or cannot handle, by name in the tables.
enum NetworkKind { kDefault, kComplete, kOnePathManyLinks, kEndCutOff, kOnlyFromEndToStart, kTriangle };

NetworkDescription NetworkOfKind(int kind)
{
    NetworkDescription n = kind == kDefault || kind == kEndCutOff ? DefaultNetwork() : EmptyNetwork();
    switch (kind) {
    case kComplete:
        return CompleteNetwork();
    case kOnePathManyLinks:
        return OnePathManyLinks();
    case kEndCutOff:
        for (auto& row : n.connectivity) row[8] = 0;
        break;
    case kOnlyFromEndToStart:
        n.connectivity[8][0] = 1;
        break;
    case kTriangle:
        Link(n, 0, 1);
        Link(n, 0, 2);
        Link(n, 1, 2);
        break;
    default:
        break;
    }
    return n;
}

}  // namespace

class RobustnessTest : public QObject {
    Q_OBJECT

private:
    WindowFixture window_;

    TForm1& Shown() { return window_.Shown(); }

    // A window after one good run with kFirst, so that statistics and chart
    // hold something that a failed run must leave alone.
    TForm1& ShownAfterARun(ErrorBoxWatcher& watcher)
    {
        TForm1& form = Shown();
        TypeParameters(form, kFirst);
        SeedWindow(form, kSeed);
        Click(Button(form, "btnModeling"));
        if (!watcher.boxes.isEmpty()) qWarning("the first run failed: %s", qPrintable(watcher.boxes[0].text));
        return form;
    }

    // Types a network into the grids and applies it; false if the window did
    // not store exactly that network.
    bool Apply(TForm1& form, const NetworkDescription& network)
    {
        TypeNetwork(form, network);
        Click(Button(form, "Button1"));
        return SameNetwork(NetworkOf(form), network);
    }

private slots:
    void initTestCase() { QuietOffscreenNotes(); }

    void init() { ResetProcess(); }

    void cleanup()
    {
        window_.Close();
        ResetProcess();
    }

    // Text typed key by key into one parameter field (so that each field's
    // limits apply: the node fields take one digit, the bars field three
    // characters), then a run. "held" is what the field then holds. A text
    // that converts stores "stored" (after the repair rate's clamp); a message
    // is the box shown, by the conversion or by the model's refusal.
    void parameterField_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("held");
        QTest::addColumn<bool>("converted");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("message");
        const double none = 0.0;
        const auto row = [](const char* name, int field, const char* locale, const QString& typed,
                            const QString& held, bool converted, double stored, const QString& message) {
            QTest::newRow(name) << field << QString(locale) << typed << held << converted << stored << message;
        };

        // The node fields refuse every key but a digit, and hold one: the last
        // digit typed.
        row("start: empty", kStart, "C", "", "", false, none, IntegerError(""));
        row("start: spaces", kStart, "C", "   ", "", false, none, IntegerError(""));
        row("start: abc", kStart, "C", "abc", "", false, none, IntegerError(""));
        row("start: 1.5 keeps the last digit", kStart, "C", "1.5", "5", true, 5, "");
        row("start: -0 keeps the digit", kStart, "C", "-0", "0", true, 0, "");
        row("start: 0x10 keeps the last digit", kStart, "C", "0x10", "0", true, 0, "");
        row("start: signs and spaces are dropped", kStart, "C", " +3 ", "3", true, 3, "");
        row("start: inf", kStart, "C", "inf", "", false, none, IntegerError(""));
        row("start: beyond 32 bits keeps 9, the end node", kStart, "C", "99999999999", "9", true, 9,
            "The start node and the end node are both 9; choose two different nodes.");
        row("end: empty", kEnd, "C", "", "", false, none, IntegerError(""));
        row("end: nan", kEnd, "C", "nan", "", false, none, IntegerError(""));
        row("end: -0 keeps the digit", kEnd, "C", "-0", "0", true, 0, "");
        row("end: 1e999 keeps the last digit", kEnd, "C", "1e999", "9", true, 9, "");
        row("end: the start node", kEnd, "C", "2", "2", true, 2,
            "The start node and the end node are both 2; choose two different nodes.");

        // The trials field takes any text.
        row("trials: empty", kTrials, "C", "", "", false, none, IntegerError(""));
        row("trials: spaces", kTrials, "C", "   ", "   ", false, none, IntegerError("   "));
        row("trials: abc", kTrials, "C", "abc", "abc", false, none, IntegerError("abc"));
        row("trials: 1.5", kTrials, "C", "1.5", "1.5", false, none, IntegerError("1.5"));
        row("trials: beyond 32 bits", kTrials, "C", "99999999999", "99999999999", false, none,
            IntegerError("99999999999"));
        row("trials: 2147483648", kTrials, "C", "2147483648", "2147483648", false, none, IntegerError("2147483648"));
        row("trials: hexadecimal", kTrials, "C", "0x10", "0x10", false, none, IntegerError("0x10"));
        row("trials: exponent", kTrials, "C", "1e3", "1e3", false, none, IntegerError("1e3"));
        row("trials: 1e999", kTrials, "C", "1e999", "1e999", false, none, IntegerError("1e999"));
        row("trials: inf", kTrials, "C", "inf", "inf", false, none, IntegerError("inf"));
        row("trials: nan", kTrials, "C", "nan", "nan", false, none, IntegerError("nan"));
        row("trials: thousands separator", kTrials, "de", "1.000", "1.000", false, none, IntegerError("1.000"));
        row("trials: two signs", kTrials, "C", "--5", "--5", false, none, IntegerError("--5"));
        row("trials: sign and spaces around", kTrials, "C", " +250 ", " +250 ", true, 250, "");
        row("trials: leading zeros", kTrials, "C", "0250", "0250", true, 250, "");
        row("trials: -0 is 0", kTrials, "C", "-0", "-0", true, 0,
            "The number of trials is 0; allowed are 1 to 20000.");
        row("trials: 0", kTrials, "C", "0", "0", true, 0, "The number of trials is 0; allowed are 1 to 20000.");
        row("trials: -1", kTrials, "C", "-1", "-1", true, -1, "The number of trials is -1; allowed are 1 to 20000.");
        row("trials: 20001", kTrials, "C", "20001", "20001", true, 20001,
            "The number of trials is 20001; allowed are 1 to 20000.");
        row("trials: 2147483647", kTrials, "C", "2147483647", "2147483647", true, 2147483647,
            "The number of trials is 2147483647; allowed are 1 to 20000.");
        row("trials: -2147483648", kTrials, "C", "-2147483648", "-2147483648", true, -2147483648.0,
            "The number of trials is -2147483648; allowed are 1 to 20000.");
        row("trials: 1, the least", kTrials, "C", "1", "1", true, 1, "");
        row("trials: 20000, the most", kTrials, "C", "20000", "20000", true, 20000, "");

        // The bars field holds at most three characters.
        row("bars: empty", kBars, "C", "", "", false, none, IntegerError(""));
        row("bars: spaces", kBars, "C", "   ", "   ", false, none, IntegerError("   "));
        row("bars: abc", kBars, "C", "abc", "abc", false, none, IntegerError("abc"));
        row("bars: 1.5", kBars, "C", "1.5", "1.5", false, none, IntegerError("1.5"));
        row("bars: hexadecimal keeps 0x1", kBars, "C", "0x10", "0x1", false, none, IntegerError("0x1"));
        row("bars: 1e999 keeps 1e9", kBars, "C", "1e999", "1e9", false, none, IntegerError("1e9"));
        row("bars: inf", kBars, "C", "inf", "inf", false, none, IntegerError("inf"));
        row("bars: nan", kBars, "C", "nan", "nan", false, none, IntegerError("nan"));
        row("bars: sign and spaces", kBars, "C", " +7 ", " +7", true, 7, "");
        row("bars: -0 is 0", kBars, "C", "-0", "-0", true, 0, "The number of bars is 0; allowed are 1 to 499.");
        row("bars: 0", kBars, "C", "0", "0", true, 0, "The number of bars is 0; allowed are 1 to 499.");
        row("bars: -1", kBars, "C", "-1", "-1", true, -1, "The number of bars is -1; allowed are 1 to 499.");
        row("bars: 500", kBars, "C", "500", "500", true, 500, "The number of bars is 500; allowed are 1 to 499.");
        row("bars: 999", kBars, "C", "999", "999", true, 999, "The number of bars is 999; allowed are 1 to 499.");
        row("bars: beyond 32 bits keeps 999", kBars, "C", "99999999999", "999", true, 999,
            "The number of bars is 999; allowed are 1 to 499.");
        row("bars: 1000 keeps 100", kBars, "C", "1000", "100", true, 100, "");
        row("bars: 499, the most", kBars, "C", "499", "499", true, 499, "");
        row("bars: 1, the least", kBars, "C", "1", "1", true, 1, "");

        // The repair rate: a double in the locale's notation, then clamped.
        row("repair: empty", kRepair, "C", "", "", false, none, FloatError(""));
        row("repair: spaces", kRepair, "C", "   ", "   ", false, none, FloatError("   "));
        row("repair: abc", kRepair, "C", "abc", "abc", false, none, FloatError("abc"));
        row("repair: hexadecimal", kRepair, "C", "0x10", "0x10", false, none, FloatError("0x10"));
        row("repair: 1e999", kRepair, "C", "1e999", "1e999", false, none, FloatError("1e999"));
        row("repair: 1e-999", kRepair, "C", "1e-999", "1e-999", false, none, FloatError("1e-999"));
        row("repair: inf", kRepair, "C", "inf", "inf", false, none, FloatError("inf"));
        row("repair: -inf", kRepair, "C", "-inf", "-inf", false, none, FloatError("-inf"));
        row("repair: nan", kRepair, "C", "nan", "nan", false, none, FloatError("nan"));
        row("repair: exponent without digits", kRepair, "C", "2e", "2e", false, none, FloatError("2e"));
        row("repair: lone separator", kRepair, "C", ".", ".", false, none, FloatError("."));
        row("repair: comma where the separator is a dot", kRepair, "C", "0,0007", "0,0007", false, none,
            FloatError("0,0007"));
        row("repair: dot where the separator is a comma", kRepair, "de", "0.0007", "0.0007", false, none,
            FloatError("0.0007"));
        row("repair: comma where it is the separator", kRepair, "de", "0,004", "0,004", true, 0.004, "");
        row("repair: sign and spaces around", kRepair, "C", " +0.004 ", " +0.004 ", true, 0.004, "");
        row("repair: exponent", kRepair, "C", "4E-3", "4E-3", true, 0.004, "");
        row("repair: 1.5 is clamped to 0.005", kRepair, "C", "1.5", "1.5", true, 0.005, "");
        row("repair: beyond 32 bits is clamped", kRepair, "C", "99999999999", "99999999999", true, 0.005, "");
        row("repair: -0 is clamped to 0.0001", kRepair, "C", "-0", "-0", true, 0.0001, "");
        row("repair: negative is clamped to 0.0001", kRepair, "C", "-3", "-3", true, 0.0001, "");
        row("repair: subnormal is clamped to 0.0001", kRepair, "C", "1e-320", "1e-320", true, 0.0001, "");
    }

    void parameterField()
    {
        QFETCH(int, field);
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QString, held);
        QFETCH(bool, converted);
        QFETCH(double, stored);
        QFETCH(QString, message);
        QLocale::setDefault(LocaleNamed(locale));
        ErrorBoxWatcher watcher;
        TForm1& form = ShownAfterARun(watcher);
        QCOMPARE(watcher.boxes.size(), 0);
        const Screen before = ScreenOf(form);
        QCOMPARE(before.chart.bar_x.size(), kFirst.nbars);

        TypeParameters(form, kNext);
        QLineEdit* edit = FieldEdit(form, field);
        edit->clear();
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), held);
        const QStringList typed_texts = FieldTexts(form);
        Click(Button(form, "btnModeling"));

        QVERIFY(Button(form, "btnModeling")->isEnabled());
        const Parameters now = ParametersOf(form.Model());
        if (message.isEmpty()) {
            QVERIFY2(watcher.boxes.isEmpty(), qPrintable(watcher.boxes.value(0).text));
            for (int f = 0; f < kFieldCount; ++f)
                COMPARE_EXACTLY(Member(now, f), f == field ? stored : Member(kNext, f));
            QVERIFY(GeneratorOf(form) != before.generator);
            QCOMPARE(Statistics(form), StatisticsOfTheModel(form));
            QCOMPARE(Chart(form)->Series1->data()->size(), now.nbars);
            QCOMPARE(edit->text(), FieldText(stored, field));  // the run writes the value back
        } else {
            CompareBox(watcher, 1, message);
            if (QTest::currentTestFailed()) return;
            // The fields before the failing one are read; it and those after
            // keep their values, unless the failure is the model's refusal,
            // which comes after all five are read.
            for (int f = 0; f < kFieldCount; ++f) {
                const bool read = f < field || (converted && f > field);
                const double expected = f == field ? (converted ? stored : Member(kFirst, f))
                                                   : Member(read ? kNext : kFirst, f);
                COMPARE_EXACTLY(Member(now, f), expected);
            }
            QCOMPARE(GeneratorOf(form), before.generator);  // no trial
            CompareScreens(ScreenOf(form), before);
            if (QTest::currentTestFailed()) return;
            QCOMPARE(FieldTexts(form), typed_texts);  // nothing written back
        }

        // A good value in its place, and the next run works.
        edit->setText(FieldText(Member(kNext, field), field));
        Click(Button(form, "btnModeling"));
        QCOMPARE(watcher.boxes.size(), message.isEmpty() ? 0 : 1);
        const Parameters good = ParametersOf(form.Model());
        for (int f = 0; f < kFieldCount; ++f) COMPARE_EXACTLY(Member(good, f), Member(kNext, f));
        QCOMPARE(Chart(form)->Series1->data()->size(), kNext.nbars);
        QCOMPARE(Statistics(form), StatisticsOfTheModel(form));
        QVERIFY(Label(form, "text_Tc")->text() != before.statistics[0]);
    }

    // A cell "Применить" cannot convert: the values before it in the apply
    // order are stored, it and all after it keep their old values, and the
    // grids keep the texts as typed.
    void applyStopsAtTheFailingCell_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("k");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        const auto entry = [](const char* name, int k, int n, const char* locale, const QString& typed) {
            QTest::newRow(name) << int(kEntry) << k << n << QString(locale) << typed << IntegerError(typed);
        };
        const auto rate = [](const char* name, int n, const char* locale, const QString& typed) {
            QTest::newRow(name) << int(kRate) << 0 << n << QString(locale) << typed << FloatError(typed);
        };
        const auto link = [](const char* name, const char* locale, const QString& typed) {
            QTest::newRow(name) << int(kLinkRate) << 0 << 0 << QString(locale) << typed << FloatError(typed);
        };
        entry("entry [0][0]: empty", 0, 0, "C", "");
        entry("entry [4][2]: spaces", 4, 2, "C", "   ");
        entry("entry [4][2]: abc", 4, 2, "C", "abc");
        entry("entry [9][9]: 1.5", 9, 9, "C", "1.5");
        entry("entry [5][7]: beyond 32 bits", 5, 7, "C", "99999999999");
        entry("entry [5][7]: 2147483648", 5, 7, "C", "2147483648");
        entry("entry [2][3]: hexadecimal", 2, 3, "C", "0x1");
        entry("entry [2][3]: exponent", 2, 3, "C", "1e0");
        entry("entry [2][3]: inf", 2, 3, "C", "inf");
        entry("entry [2][3]: thousands separator", 2, 3, "de", "1.000");
        rate("rate of node 0: empty", 0, "C", "");
        rate("rate of node 5: text", 5, "C", "fast");
        rate("rate of node 5: 1e999", 5, "C", "1e999");
        rate("rate of node 5: 1e-999", 5, "C", "1e-999");
        rate("rate of node 5: inf", 5, "C", "inf");
        rate("rate of node 5: -inf", 5, "C", "-inf");
        rate("rate of node 5: nan", 5, "C", "nan");
        rate("rate of node 5: hexadecimal", 5, "C", "0x10");
        rate("rate of node 5: two signs", 5, "C", "--7E-5");
        rate("rate of node 9: comma where the separator is a dot", 9, "C", "7,5E-5");
        rate("rate of node 9: dot where the separator is a comma", 9, "de", "7.5E-5");
        link("link rate: empty", "C", "");
        link("link rate: text", "C", "abc");
        link("link rate: inf", "C", "inf");
        link("link rate: nan", "C", "nan");
        link("link rate: 1e999", "C", "1e999");
        link("link rate: comma where the separator is a dot", "C", "3,5E-7");
    }

    void applyStopsAtTheFailingCell()
    {
        QFETCH(int, target);
        QFETCH(int, k);
        QFETCH(int, n);
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QLocale::setDefault(LocaleNamed(locale));
        TForm1& form = Shown();
        const NetworkDescription old = DefaultNetwork();
        // Every value differs from the old one.
        NetworkDescription wanted = old;
        for (int node = 0; node < kNodeCount; ++node) {
            wanted.jfr[node] = (node + 1) / 10000.0;  // reads back exactly from its text
            for (int row = 0; row < kNodeCount; ++row) wanted.connectivity[row][node] = 1 - old.connectivity[row][node];
        }
        wanted.frtie = 3e-7;
        TypeNetwork(form, wanted);
        QTableWidgetItem* cell = target == kEntry ? EntryCell(form, k, n) : target == kRate ? RateCell(form, n) : nullptr;
        if (cell)
            cell->setText(typed);
        else
            Field(form, "edit_frtie")->setText(typed);
        const int failing = target == kEntry ? EntryPlace(k, n) : target == kRate ? RatePlace(n) : kLinkRatePlace;

        ErrorBoxWatcher watcher;
        Click(Button(form, "Button1"));
        CompareBox(watcher, 1, message);
        if (QTest::currentTestFailed()) return;
        for (int node = 0; node < kNodeCount; ++node) {
            const NetworkDescription& rate_from = RatePlace(node) < failing ? wanted : old;
            COMPARE_EXACTLY(NetworkOf(form).jfr[node], rate_from.jfr[node]);
            for (int row = 0; row < kNodeCount; ++row) {
                const NetworkDescription& entry_from = EntryPlace(row, node) < failing ? wanted : old;
                QCOMPARE(NetworkOf(form).connectivity[row][node], entry_from.connectivity[row][node]);
            }
        }
        COMPARE_EXACTLY(NetworkOf(form).frtie, old.frtie);
        QCOMPARE(cell ? cell->text() : Field(form, "edit_frtie")->text(), typed);

        // Put right, the whole network applies.
        if (cell)
            cell->setText(target == kEntry ? IntToStr(wanted.connectivity[k][n]) : FloatToStr(wanted.jfr[n]));
        else
            Field(form, "edit_frtie")->setText(FloatToStr(wanted.frtie));
        Click(Button(form, "Button1"));
        QCOMPARE(watcher.boxes.size(), 1);
        QVERIFY(SameNetwork(NetworkOf(form), wanted));
    }

    // Any 32-bit integer in the connectivity grid is stored as typed; only 1
    // is a link: the run is the same, draw for draw, as with 0 or 1 there.
    void entriesAreStoredAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("link");
        QTest::newRow("2") << "2" << 2 << false;
        QTest::newRow("-1") << "-1" << -1 << false;
        QTest::newRow("999999") << "999999" << 999999 << false;
        QTest::newRow("largest") << "2147483647" << 2147483647 << false;
        QTest::newRow("smallest") << "-2147483648" << int(-2147483647 - 1) << false;
        QTest::newRow("-0") << "-0" << 0 << false;
        QTest::newRow("spaces around 1") << " 1 " << 1 << true;
        QTest::newRow("+1") << "+1" << 1 << true;
        QTest::newRow("leading zero") << "01" << 1 << true;
    }

    void entriesAreStoredAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(int, stored);
        QFETCH(bool, link);
        TForm1& form = Shown();
        // Entry [0][1], a link of the default network: node 0 reaches node 1.
        EntryCell(form, 0, 1)->setText(typed);
        Field(form, "edit_ntests")->setText("300");
        ErrorBoxWatcher watcher;
        Click(Button(form, "Button1"));
        QCOMPARE(watcher.boxes.size(), 0);
        NetworkDescription expected = DefaultNetwork();
        expected.connectivity[0][1] = stored;
        QVERIFY(SameNetwork(NetworkOf(form), expected));
        QCOMPARE(EntryCell(form, 0, 1)->text(), typed);

        SeedWindow(form, kSeed);
        Click(Button(form, "btnModeling"));
        QCOMPARE(watcher.boxes.size(), 0);
        NetworkDescription as_link = DefaultNetwork();
        as_link.connectivity[0][1] = link ? 1 : 0;
        ModelState reference;
        reference.ntests = 300;
        ChartSeriesValue series;
        ChartSeriesFiller sink(series);
        RunSeeded(reference, as_link, sink, kSeed);
        const ModelState& run = form.Model();
        QCOMPARE(PathCount(run.path_backup), PathCount(reference.path_backup));
        QCOMPARE(PathCount(run.path_backup) == 67, link);  // the entry matters
        COMPARE_EXACTLY(run.Tc, reference.Tc);
        COMPARE_EXACTLY(run.Tmin, reference.Tmin);
        COMPARE_EXACTLY(run.Tmax, reference.Tmax);
        QCOMPARE(Chart(form)->Series2->data()->size(), static_cast<int>(series.line.size()));
    }

    // An asymmetric matrix is stored as typed: paths follow the one-way entry,
    // and the element list takes a link only from the lower triangle.
    void asymmetricMatrixIsStoredAndFollowedOneWay()
    {
        TForm1& form = Shown();
        EntryCell(form, 9, 3)->setText("0");  // [3][9] stays 1: node 3 reaches 9, not the reverse
        Field(form, "edit_ntests")->setText("300");
        ErrorBoxWatcher watcher;
        Click(Button(form, "Button1"));
        QCOMPARE(NetworkOf(form).connectivity[9][3], 0);
        QCOMPARE(NetworkOf(form).connectivity[3][9], 1);
        Click(Button(form, "btnModeling"));
        QCOMPARE(watcher.boxes.size(), 0);
        const ModelState& run = form.Model();
        const int paths = PathCount(run.path_backup);
        QVERIFY(paths > 0 && paths < 67);
        int forward = 0, backward = 0;
        for (int r = 0; r < paths; ++r)
            for (int s = 0; s + 1 < kNodeCount && run.path_backup[r][s + 1] != -1; ++s) {
                forward += run.path_backup[r][s] == 3 && run.path_backup[r][s + 1] == 9;
                backward += run.path_backup[r][s] == 9 && run.path_backup[r][s + 1] == 3;
            }
        QVERIFY(forward > 0);
        QCOMPARE(backward, 0);
        QCOMPARE(run.link_taken[9][3], 0);
        QCOMPARE(run.node_used[3], 1);
        QCOMPARE(run.node_used[9], 1);
        QCOMPARE(Statistics(form), StatisticsOfTheModel(form));
        QVERIFY(Label(form, "text_Tc")->text() != "0");
    }

    // A network or a rate the model cannot serve, typed into the grids and
    // applied (which stores it as typed), then a run: refused before any trial,
    // statistics and chart as they were.
    void refusedNetworks_data()
    {
        QTest::addColumn<int>("network");
        QTest::addColumn<int>("rate_node");  // jfr[rate_node] typed as rate_text; kNodeCount is the link rate
        QTest::addColumn<QString>("rate_text");
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("message");
        QTest::newRow("every pair linked") << int(kComplete) << -1 << "" << 0.0 << 0 << 8
                                           << "More than 144 paths join node 0 and node 8; a run allows at most 144: "
                                              "remove some links.";
        QTest::newRow("every pair linked, nodes 2 and 5") << int(kComplete) << -1 << "" << 0.0 << 2 << 5
            << "More than 144 paths join node 2 and node 5; a run allows at most 144: remove some links.";
        QTest::newRow("one path with 55 elements") << int(kOnePathManyLinks) << -1 << "" << 0.0 << 0 << 9
            << "The paths between node 0 and node 9 hold 55 elements (nodes and links); a run allows at most 45: "
               "remove some links.";
        QTest::newRow("end node cut off") << int(kEndCutOff) << -1 << "" << 0.0 << 0 << 8
                                          << "No path joins node 0 and node 8; add links that connect them.";
        QTest::newRow("link only from end to start") << int(kOnlyFromEndToStart) << -1 << "" << 0.0 << 0 << 8
            << "No path joins node 0 and node 8; add links that connect them.";
        QTest::newRow("node rate 0") << int(kDefault) << 3 << "0" << 0.0 << 0 << 8
                                     << "The failure rate of node 3 is 0; it must be a finite number above 0.";
        QTest::newRow("node rate -0") << int(kDefault) << 0 << "-0" << -0.0 << 0 << 8
                                      << "The failure rate of node 0 is -0; it must be a finite number above 0.";
        QTest::newRow("node rate negative") << int(kDefault) << 9 << "-1E-5" << -1e-5 << 0 << 8
            << "The failure rate of node 9 is -1e-05; it must be a finite number above 0.";
        QTest::newRow("node rate of a node off the paths") << int(kTriangle) << 5 << "0" << 0.0 << 0 << 1
            << "The failure rate of node 5 is 0; it must be a finite number above 0.";
        QTest::newRow("link rate 0") << int(kDefault) << int(kNodeCount) << "0" << 0.0 << 0 << 8
                                     << "The link failure rate is 0; it must be a finite number above 0.";
        QTest::newRow("link rate negative") << int(kDefault) << int(kNodeCount) << "-2E-7" << -2e-7 << 0 << 8
            << "The link failure rate is -2e-07; it must be a finite number above 0.";
        QTest::newRow("rates adding up beyond a double") << int(kDefault) << int(kNodeCount) << "1E307" << 1e307
            << 0 << 8
            << "The failure rates add up to more than the largest number a run can hold; use rates below 1E300.";
    }

    void refusedNetworks()
    {
        QFETCH(int, network);
        QFETCH(int, rate_node);
        QFETCH(QString, rate_text);
        QFETCH(double, rate);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, message);
        ErrorBoxWatcher watcher;
        TForm1& form = ShownAfterARun(watcher);
        QCOMPARE(watcher.boxes.size(), 0);
        const Screen before = ScreenOf(form);
        const ModelState results = form.Model();

        NetworkDescription refused = NetworkOfKind(network);
        TypeNetwork(form, refused);
        if (rate_node == kNodeCount) {
            Field(form, "edit_frtie")->setText(rate_text);
            refused.frtie = rate;
        } else if (rate_node >= 0) {
            RateCell(form, rate_node)->setText(rate_text);
            refused.jfr[rate_node] = rate;
        }
        Click(Button(form, "Button1"));
        QCOMPARE(watcher.boxes.size(), 0);
        QVERIFY(SameNetwork(NetworkOf(form), refused));  // stored as typed, -0 included

        Field(form, "edit_jstart")->setText(IntToStr(start));
        Field(form, "edit_jend")->setText(IntToStr(end));
        Click(Button(form, "btnModeling"));
        CompareBox(watcher, 1, message);
        if (QTest::currentTestFailed()) return;
        QVERIFY(Button(form, "btnModeling")->isEnabled());
        QCOMPARE(GeneratorOf(form), before.generator);
        CompareScreens(ScreenOf(form), before);
        if (QTest::currentTestFailed()) return;
        COMPARE_EXACTLY(form.Model().Tc, results.Tc);
        COMPARE_EXACTLY(form.Model().Tmin, results.Tmin);
        COMPARE_EXACTLY(form.Model().Tmax, results.Tmax);
        QCOMPARE(form.Model().jstart, start);
        QCOMPARE(form.Model().jend, end);

        // The built-in network typed back and applied: runs work again.
        QVERIFY(Apply(form, DefaultNetwork()));
        Field(form, "edit_jstart")->setText("0");
        Field(form, "edit_jend")->setText("8");
        Click(Button(form, "btnModeling"));
        QCOMPARE(watcher.boxes.size(), 1);
        QCOMPARE(PathCount(form.Model().path_backup), 67);
        QCOMPARE(Statistics(form), StatisticsOfTheModel(form));
    }

    // A failure inside the trials (rates so far apart that the total rate
    // rounds to 0 while a path is left) is shown like a refusal; the screen
    // keeps the previous run's statistics and chart.
    void errorDuringTheTrialsKeepsTheScreen()
    {
        ErrorBoxWatcher watcher;
        TForm1& form = ShownAfterARun(watcher);
        QCOMPARE(watcher.boxes.size(), 0);
        const Screen before = ScreenOf(form);
        const ModelState previous = form.Model();
        NetworkDescription lopsided = NetworkOfKind(kTriangle);
        lopsided.jfr[2] = 1e17;
        QVERIFY(Apply(form, lopsided));
        Field(form, "edit_jstart")->setText("0");
        Field(form, "edit_jend")->setText("1");
        Field(form, "edit_ntests")->setText("100");
        SeedWindow(form, 1);
        Click(Button(form, "btnModeling"));
        CompareBox(watcher, 1,
                   "The failure rates are too far apart: rounding drove the total rate to 0 while a path was left; "
                   "bring the node and link rates closer together.");
        if (QTest::currentTestFailed()) return;
        QVERIFY(Button(form, "btnModeling")->isEnabled());
        QVERIFY(GeneratorOf(form) != before.generator);  // the trials had begun
        CompareScreens(ScreenOf(form), before);
        if (QTest::currentTestFailed()) return;
        // The model keeps the previous run too, as the screen does.
        for (auto [now, then] : {std::pair{form.Model().Tc, previous.Tc}, {form.Model().Tmin, previous.Tmin},
                                 {form.Model().Tmax, previous.Tmax}, {form.Model().Trep, previous.Trep},
                                 {form.Model().Kr, previous.Kr}})
            COMPARE_EXACTLY(now, then);
        QVERIFY(std::memcmp(&form.Model().path_backup, &previous.path_backup, sizeof previous.path_backup) == 0);
        QCOMPARE(Field(form, "edit_ntests")->text(), "100");

        QVERIFY(Apply(form, DefaultNetwork()));
        Click(Button(form, "btnModeling"));
        QCOMPARE(watcher.boxes.size(), 1);
        QCOMPARE(form.Model().ntests, 100);
        QCOMPARE(Statistics(form), StatisticsOfTheModel(form));
    }

    // Rates so small that intervals of 1E10 and more, which are drawn again,
    // would be nearly all of them: near 3E-15 only the generator's top value,
    // whose interval is negative, would ever be kept. Such a network is refused
    // before any trial, naming its slowest path.
    void vanishingRatesAreRefusedBeforeAnyTrial()
    {
        ErrorBoxWatcher watcher;
        TForm1& form = ShownAfterARun(watcher);
        const Screen before = ScreenOf(form);
        NetworkDescription slow = DefaultNetwork();
        for (double& rate : slow.jfr) rate = 1e-16;
        slow.frtie = 1e-18;
        QVERIFY(Apply(form, slow));
        Click(Button(form, "btnModeling"));
        CompareBox(watcher, 1,
                   "The path 1 0 4 3 2 6 5 9 8 7 fails at a total rate of 1.009e-15; a run needs every path's nodes and "
                   "links to add up to at least 6.93147180559945e-11, or most intervals would reach 1E10 and be "
                   "drawn again.");
        if (QTest::currentTestFailed()) return;
        QVERIFY(Button(form, "btnModeling")->isEnabled());
        CompareScreens(ScreenOf(form), before);  // no draw, statistics and chart as they were
    }
};

VELMIRA_UI_TEST_MAIN(RobustnessTest)
#include "robustness_test.moc"
