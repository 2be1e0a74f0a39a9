// Ten thousand runs in a row through the window, as a user would make them:
// varied nodes, trials, bars and repair, a different network applied through
// the grids every few hundred runs, and now and then an input the window or
// the model refuses. The process must not grow, every run must show either
// its results or one error box, and a seeded run must come out the same, bit
// for bit, before and after.
#include <cstring>
#include <random>

#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

#include "tests/ui/error_box_watcher.h"
#include "tests/model/network_fixtures.h"
#include "tests/ui/window_driver.h"

using namespace velmira;
using namespace velmira_test;

namespace {

constexpr int kRuns = 10000;
constexpr int kWarmUpRuns = 200;
constexpr int kRunsPerNetwork = 250;  // runs on one applied network
constexpr int kRefusedRuns = 5;        // runs on a refused network, halfway through each stretch
constexpr long kAllowedGrowthKiB = 1024;

// Under the address sanitizer freed memory waits in quarantine and the
// resident set grows by hundreds of MiB whatever the program does; there the
// leak checker at exit stands in for the bound.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kResidentSetIsMeaningful = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kResidentSetIsMeaningful = false;
#else
constexpr bool kResidentSetIsMeaningful = true;
#endif
#else
constexpr bool kResidentSetIsMeaningful = true;
#endif

// The resident set of this process, from /proc/self/status.
long ResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text)) return -1;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// All that a run leaves: the texts, the model's results and working tables,
// and the chart's points.
struct Outcome {
    QStringList statistics;
    double results[6];  // Tc, Tmax, Tmin, Trep, Kr, total_rate
    QList<double> heights;  // the bars' heights; samples past them may be left from earlier runs
    PathTable path_backup;
    int32_t node_used[kNodeCount];
    int32_t link_taken[kNodeCount][kNodeCount];
    QList<double> chart;
    QStringList marks;
};

Outcome OutcomeOf(TForm1& form)
{
    Outcome o;
    const ModelState& s = form.Model();
    o.statistics = Statistics(form);
    const double results[] = {s.Tc, s.Tmax, s.Tmin, s.Trep, s.Kr, s.total_rate};
    std::memcpy(o.results, results, sizeof o.results);
    for (int32_t b = 0; b < s.nbars && b < kHeightCount; ++b) o.heights << s.histogram[b];
    o.path_backup = s.path_backup;
    std::memcpy(o.node_used, s.node_used, sizeof o.node_used);
    std::memcpy(o.link_taken, s.link_taken, sizeof o.link_taken);
    const ReliabilityChart& chart = *Chart(form);
    for (auto it = chart.Series1->data()->constBegin(); it != chart.Series1->data()->constEnd(); ++it)
        o.chart << it->key << it->value;
    for (auto it = chart.Series2->data()->constBegin(); it != chart.Series2->data()->constEnd(); ++it)
        o.chart << it->key << it->value;
    o.chart << chart.xAxis->range().upper;
    for (const QCPItemText* mark : chart.BarMarks()) o.marks << mark->text();
    return o;
}

bool SameBits(const Outcome& a, const Outcome& b)
{
    return a.statistics == b.statistics && std::memcmp(a.results, b.results, sizeof a.results) == 0 &&
           a.heights.size() == b.heights.size() &&
           std::memcmp(a.heights.constData(), b.heights.constData(), sizeof(double) * a.heights.size()) == 0 &&
           std::memcmp(&a.path_backup, &b.path_backup, sizeof a.path_backup) == 0 &&
           std::memcmp(a.node_used, b.node_used, sizeof a.node_used) == 0 &&
           std::memcmp(a.link_taken, b.link_taken, sizeof a.link_taken) == 0 &&
           a.chart.size() == b.chart.size() &&
           std::memcmp(a.chart.constData(), b.chart.constData(), sizeof(double) * a.chart.size()) == 0 &&
           a.marks == b.marks;
}

// The built-in network after a few random edits, with rates around the
// built-in ones.
NetworkDescription EditedNetwork(std::mt19937& rng)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    NetworkDescription n = DefaultNetwork();
    // A few edits of the built-in network, as a user makes them: links added
    // or removed both ways or one way, and non-links written as 2 or -1.
    const int32_t values[] = {1, 0, 2, -1};
    for (int edits = 1 + static_cast<int>(rng() % 6); edits > 0; --edits) {
        const uint32_t a = rng() % kNodeCount, b = rng() % kNodeCount;
        const int32_t value = values[rng() % 4];
        n.connectivity[a][b] = value;
        if (rng() % 3 != 0) n.connectivity[b][a] = value;
    }
    for (double& rate : n.jfr) rate = 1e-5 * (1.0 + 9.0 * unit(rng));
    n.frtie = 1e-7 * (1.0 + 9.0 * unit(rng));
    return n;
}

// The network of a stretch of runs: the built-in one or an edit of it.
NetworkDescription GoodNetwork(std::mt19937& rng, int stretch)
{
    return stretch % 4 == 3 ? DefaultNetwork() : EditedNetwork(rng);
}

// A network that every run refuses (too many paths or elements, a rate of 0,
// no link at all), or that "Применить" refuses part way (a rate cell that is
// not a number). Returns whether applying it shows a box.
bool TypeBadNetwork(TForm1& form, std::mt19937& rng, int stretch)
{
    NetworkDescription bad = EditedNetwork(rng);
    switch (stretch % 5) {
    case 0: bad = CompleteNetwork(); break;
    case 1: bad = OnePathManyLinks(); break;
    case 2: bad.jfr[rng() % kNodeCount] = 0.0; break;
    case 3: std::memset(bad.connectivity, 0, sizeof bad.connectivity); break;
    default: break;
    }
    TypeNetwork(form, bad);
    if (stretch % 5 != 4) return false;
    Grid(form, "jfrTable")->item(static_cast<int>(rng() % kNodeCount), 0)->setText(QStringLiteral("fast"));
    return true;
}

// Parameters for one run: mostly good, now and then one the model refuses or
// a text that is not a number.
void TypeParameters(TForm1& form, std::mt19937& rng)
{
    const int32_t start = static_cast<int32_t>(rng() % kNodeCount);
    int32_t end = static_cast<int32_t>(rng() % kNodeCount);
    if (end == start && rng() % 4 != 0) end = (end + 1 + static_cast<int32_t>(rng() % 9)) % kNodeCount;
    Field(form, "edit_jstart")->setText(IntToStr(start));
    Field(form, "edit_jend")->setText(IntToStr(end));
    const uint32_t dice = rng() % 200;
    Field(form, "edit_ntests")->setText(dice == 0 ? QStringLiteral("abc") : IntToStr(1 + static_cast<int32_t>(rng() % 1200)));
    const int32_t bars = dice == 1 ? 999 : dice < 4 ? 400 + static_cast<int32_t>(rng() % 100)
                                                    : 1 + static_cast<int32_t>(rng() % 40);
    Field(form, "edit_nbars")->setText(IntToStr(bars));
    const char* const repair[] = {"0.0001", "0.0007", "0.003", "0.01", "0"};
    Field(form, "edit_repair_speed")->setText(QString::fromLatin1(repair[rng() % 5]));
    if (rng() % 40 == 0) RepairBox(form)->click();
}

}  // namespace

class SoakTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QuietOffscreenNotes();
        ResetProcess();
    }

    void cleanupTestCase() { ResetProcess(); }

    void tenThousandRunsLeaveMemoryAndResultsAsTheyWere()
    {
        WindowFixture window;
        TForm1& form = window.Shown();
        ErrorBoxWatcher watcher;

        // The seeded run with the built-in parameters and network.
        const auto seeded_run = [&form] {
            TypeNetwork(form, DefaultNetwork());
            Click(Button(form, "Button1"));
            if (RepairBox(form)->isChecked()) RepairBox(form)->click();
            Field(form, "edit_jstart")->setText("0");
            Field(form, "edit_jend")->setText("8");
            Field(form, "edit_ntests")->setText("6000");
            Field(form, "edit_nbars")->setText("20");
            Field(form, "edit_repair_speed")->setText("0.0007");
            SeedWindow(form, 1);
            Click(Button(form, "btnModeling"));
            return OutcomeOf(form);
        };
        const Outcome first = seeded_run();
        QCOMPARE(watcher.boxes.size(), 0);
        QVERIFY(first.statistics[0] != "0");

        std::mt19937 rng(20240611);
        SeedWindow(form, 7);
        int shown = 0, refused = 0, applies = 0, applies_refused = 0;
        QStringList problems;
        // Checks the boxes of one step and forgets them, so that their records
        // do not count as the window's memory.
        const auto take_boxes = [&watcher, &problems] {
            const int count = watcher.boxes.size();
            for (const ShownBox& box : watcher.boxes)
                if (!box.text.endsWith('.') || box.icon != QMessageBox::Critical || box.title != ApplicationTitle())
                    problems << "box " + box.text;
            watcher.boxes.clear();
            return count;
        };
        const auto apply = [&](bool refusal_expected) {
            Click(Button(form, "Button1"));
            ++applies;
            const int boxes = take_boxes();
            applies_refused += boxes;
            if (boxes != (refusal_expected ? 1 : 0)) problems << QString("apply %1 showed %2 boxes").arg(applies).arg(boxes);
        };

        NetworkDescription good = DefaultNetwork();
        long warm_kib = 0;
        QElapsedTimer clock;
        clock.start();
        for (int run = 0; run < kRuns && problems.size() < 10; ++run) {
            if (run == kWarmUpRuns) warm_kib = ResidentKiB();
            const int stretch = run / kRunsPerNetwork;
            const int step = run % kRunsPerNetwork;
            if (step == 0) good = GoodNetwork(rng, stretch);
            if (step == 0 || step == kRunsPerNetwork / 2 + kRefusedRuns) {
                TypeNetwork(form, good);
                apply(false);
            } else if (step == kRunsPerNetwork / 2) {
                apply(TypeBadNetwork(form, rng, stretch));
            }
            TypeParameters(form, rng);
            const QStringList before = Statistics(form);
            Click(Button(form, "btnModeling"));
            const int boxes = take_boxes();
            if (!Button(form, "btnModeling")->isEnabled()) problems << QString("run %1 left the button disabled").arg(run);
            if (boxes == 1) {
                // Refused: the screen shows the previous results.
                if (Statistics(form) != before) problems << QString("refused run %1 changed the statistics").arg(run);
                ++refused;
            } else if (boxes == 0) {
                const ModelState& s = form.Model();
                if (Label(form, "text_Tc")->text() != FloatToStr(s.Tc) || Chart(form)->Series1->data()->size() != s.nbars)
                    problems << QString("run %1 does not show its results").arg(run);
                ++shown;
            } else {
                problems << QString("run %1 showed %2 boxes").arg(run).arg(boxes);
            }
        }
        const qint64 elapsed_ms = clock.elapsed();
        const long end_kib = ResidentKiB();

        qInfo("%d runs in %.1f s: %d shown, %d refused; %d networks applied, %d refused; resident %ld KiB after "
              "%d runs, %ld KiB at the end (growth %ld KiB)",
              shown + refused, elapsed_ms / 1000.0, shown, refused, applies, applies_refused, warm_kib, kWarmUpRuns,
              end_kib, end_kib - warm_kib);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
        QCOMPARE(shown + refused, kRuns);
        QVERIFY(shown > kRuns * 3 / 4);
        QVERIFY(refused > 100);
        QVERIFY(applies_refused > 0);
        QVERIFY(warm_kib > 0 && end_kib > 0);
        if (kResidentSetIsMeaningful)
            QVERIFY2(end_kib - warm_kib < kAllowedGrowthKiB,
                     qPrintable(QString("grew by %1 KiB").arg(end_kib - warm_kib)));
        else
            qInfo("built with the address sanitizer: the growth is not checked");

        const Outcome last = seeded_run();
        QCOMPARE(watcher.boxes.size(), 0);
        QCOMPARE(last.statistics, first.statistics);
        QVERIFY(SameBits(last, first));
    }
};

VELMIRA_UI_TEST_MAIN(SoakTest)
#include "soak_test.moc"
