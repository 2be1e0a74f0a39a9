// A run's series as CSV: one row per point of the series value, the line's
// before the bars', each number as it reads back, each bar label quoted.
#include "files/run_csv.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "files/csv_number.h"
#include "files/importance_csv.h"
#include "files/service_csv.h"
#include "tests/files/scratch_folder.h"

namespace velmira {
namespace {

ChartPoint Point(double x, double y, const char* label)
{
    ChartPoint p{x, y, {}, kSeriesOwnColour};
    std::strncpy(p.label, label, kLabelSize - 1);
    return p;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(RunCsv, WritesTheLineThenTheBarsOfTheSeriesValue)
{
    ChartSeriesValue series;
    series.bottom_maximum = 99.0;  // the axis is no point: no row
    series.bars = {Point(0.5, 0.25, "12"), Point(1.0 / 3, 0.125, "a\"b,c")};
    series.line = {Point(0.1, 1.0, ""), Point(2.0 / 3, NAN, "")};

    const struct Row {
        const char* line;
        std::string expected;
    } rows[] = {
        {"header", "series,x,y,label"},
        {"first line point", "line," + CsvNumber(0.1) + "," + CsvNumber(1.0) + ","},
        {"a y that is no number", "line," + CsvNumber(2.0 / 3) + ",,"},
        {"a bar", "bar," + CsvNumber(0.5) + "," + CsvNumber(0.25) + ",\"12\""},
        {"a quote doubled, a comma kept", "bar," + CsvNumber(1.0 / 3) + "," + CsvNumber(0.125) + ",\"a\"\"b,c\""},
    };
    const std::vector<std::string> lines = Lines(RunCsvText(series, nullptr));
    ASSERT_EQ(lines.size(), std::size(rows));
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], rows[i].expected) << rows[i].line;
    // 17 digits: the x of a third reads back to the same double.
    EXPECT_EQ(std::strtod(lines[4].c_str() + 4, nullptr), 1.0 / 3);
}

TEST(RunCsv, AValueWithoutPointsIsTheHeaderAlone)
{
    EXPECT_EQ(RunCsvText(ChartSeriesValue{}, nullptr), "series,x,y,label\n");
}

class RunCsvFile : public ScratchFolder {};

TEST_F(RunCsvFile, WritesTheTextOrNamesTheFileItCannotWrite)
{
    ChartSeriesValue series;
    series.bars = {Point(0.5, 0.25, "7")};
    WriteRunCsv(Path("run.csv"), series, nullptr);
    EXPECT_EQ(Contents(Path("run.csv")), RunCsvText(series, nullptr));

    const std::string missing = Path("no/such/folder/run.csv");
    try {
        WriteRunCsv(missing, series, nullptr);
        ADD_FAILURE() << "a file in a missing folder was written";
    } catch (const CsvFileError& e) {
        EXPECT_THAT(e.what(), testing::HasSubstr("'" + missing + "'"));
        EXPECT_EQ(e.Category(), ErrorCategory::Io);
    }
}

}  // namespace
}  // namespace velmira

namespace velmira {
namespace {

// A general network's element names come from its file: one holding a
// comma, a quote or a line break stays one cell, as RFC 4180 quotes it.
TEST(ImportanceCsv, QuotesNamesAsOneCellAndSpellsEveryNumberAsItReadsBack)
{
    const double nan = std::nan("");
    const std::vector<ImportanceCsvRow> rows = {
        {"plant", ElementKind::Node, 1e-4, 0.5, 0.25, 2.0, 1.5, 9000.0, -1350.0},
        {"Oslo, Norway – \"hub\"", ElementKind::Link, 2.5e-5, 0.1, nan, nan, 1.0, 8000.0, -2.0},
        {"two\nlines", ElementKind::Link, 1.0, 0.0, 0.0, 1.0, 1.0, 7000.0, 0.0},
    };
    const std::string csv = ImportanceCsvText(rows, 1000.0);
    EXPECT_EQ(csv,
              "element,kind,rate,time,birnbaum,criticality,raw,rrw,mttf_if_perfect,dmttf_drate\n"
              "plant,node,0.0001,1000,0.5,0.25,2,1.5,9000,-1350\n"
              "\"Oslo, Norway – \"\"hub\"\"\",link,2.5000000000000001e-05,1000,0.10000000000000001,,,1,8000,-2\n"
              "\"two\nlines\",link,1,1000,0,0,1,1,7000,0\n");
}

}  // namespace
}  // namespace velmira

namespace velmira {
namespace {

// The expected number first, then each consumer's shares, then the exact
// values where given: a consumer without them has no "exact" rows, and an id
// holding a comma stays one cell.
TEST(ServiceCsv, GivesTheExpectedNumberThenEachConsumersSharesAndExactValues)
{
    ServiceSummary s;
    s.trials = 4;
    s.times = {10.0, 100.0};
    s.expected_joined = {1.5, 0.25};
    s.has_interval = true;
    s.expected_ci95 = {{1.0, 2.0}, {0.0, 0.75}};
    s.consumers = {{{10.0, 1.0, {0.5, 1.0}}, {100.0, 0.25, {0.0, 0.75}}},
                   {{10.0, 0.5, {0.125, 0.875}}, {100.0, 0.0, {0.0, 0.5}}}};
    EXPECT_EQ(ServiceCsvText(s, {"a", "b, south"}, {{0.875, 0.3}, {}}),
              "series,consumer,x,y,low,high\n"
              "expected_joined,,10,1.5,1,2\n"
              "expected_joined,,100,0.25,0,0.75\n"
              "joined,a,10,1,0.5,1\n"
              "joined,a,100,0.25,0,0.75\n"
              "joined,\"b, south\",10,0.5,0.125,0.875\n"
              "joined,\"b, south\",100,0,0,0.5\n"
              "exact,a,10,0.875,,\n"
              "exact,a,100,0.29999999999999999,,\n");
    s.has_interval = false;
    s.expected_ci95.clear();
    const std::vector<std::string> lines = Lines(ServiceCsvText(s, {"a", "b"}, {{1.0, 1.0}, {0.5, 0.25}}, {1.5, 1.25}));
    EXPECT_EQ(lines[1], "expected_joined,,10,1.5,,");
    EXPECT_EQ(lines[3], "exact_expected_joined,,10,1.5,,");
    EXPECT_EQ(lines[4], "exact_expected_joined,,100,1.25,,");
    EXPECT_EQ(lines.back(), "exact,b,100,0.25,,");
}

}  // namespace
}  // namespace velmira
