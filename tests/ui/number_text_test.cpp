// The conversions between numbers and texts, without any window.
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

#include <QtTest>

#include "model/network.h"
#include "ui/number_text.h"

using namespace velmira;

namespace {

const QLocale kDot = QLocale::c();
const QLocale kComma = QLocale(QLocale::German, QLocale::Germany);

QString ErrorOf(const std::function<void()>& conversion)
{
    try {
        conversion();
    } catch (const ConversionError& error) {
        return QString::fromStdString(error.what());
    }
    return QString();
}

}  // namespace

class NumberTextTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QLocale::setDefault(kDot); }

    void floatToStr_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("zero") << kDot << 0.0 << "0";
        QTest::newRow("negative zero") << kDot << -0.0 << "0";
        QTest::newRow("repair rate") << kDot << 0.0007 << "0.0007";
        QTest::newRow("node rate") << kDot << 6.77718e-05 << "6.77718E-5";
        QTest::newRow("link rate") << kDot << 2e-07 << "2E-7";
        QTest::newRow("lowest fixed") << kDot << 0.0001 << "0.0001";
        QTest::newRow("just below lowest fixed") << kDot << 0.00009999 << "9.999E-5";
        QTest::newRow("rounds up into fixed") << kDot << 0.00009999999999999999 << "0.0001";
        QTest::newRow("largest fixed") << kDot << 999999999999999.0 << "999999999999999";
        QTest::newRow("1E15") << kDot << 1e15 << "1E15";
        QTest::newRow("rounds up to 1E15") << kDot << 999999999999999.9 << "1E15";
        QTest::newRow("large scientific") << kDot << 123456789012345678.0 << "1.23456789012346E17";
        QTest::newRow("largest double") << kDot << std::numeric_limits<double>::max() << "1.79769313486232E308";
        QTest::newRow("tiny") << kDot << 1e-300 << "1E-300";
        QTest::newRow("negative fixed") << kDot << -0.0007 << "-0.0007";
        QTest::newRow("negative scientific") << kDot << -6.77718e-05 << "-6.77718E-5";
        QTest::newRow("whole") << kDot << 6000.0 << "6000";
        QTest::newRow("1E14 is fixed") << kDot << 1e14 << "100000000000000";
        QTest::newRow("fraction") << kDot << 12345.678 << "12345.678";
        QTest::newRow("15 digits round down") << kDot << 1.0 / 3.0 << "0.333333333333333";
        QTest::newRow("15 digits round up") << kDot << 2.0 / 3.0 << "0.666666666666667";
        QTest::newRow("binary noise hidden") << kDot << 0.1 + 0.2 << "0.3";
        QTest::newRow("infinity") << kDot << inf << "INF";
        QTest::newRow("minus infinity") << kDot << -inf << "-INF";
        QTest::newRow("nan") << kDot << std::nan("") << "NAN";
        QTest::newRow("comma fixed") << kComma << 0.0007 << "0,0007";
        QTest::newRow("comma scientific") << kComma << 6.77718e-05 << "6,77718E-5";
        QTest::newRow("comma single digit") << kComma << 2e-07 << "2E-7";
        QTest::newRow("comma whole") << kComma << 1234567.0 << "1234567";
    }

    void floatToStr()
    {
        QFETCH(QLocale, locale);
        QFETCH(double, value);
        QFETCH(QString, text);
        QLocale::setDefault(locale);
        QCOMPARE(FloatToStr(value), text);
    }

    void intToStr_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0 << "0";
        QTest::newRow("end node") << 8 << "8";
        QTest::newRow("negative") << -5 << "-5";
        QTest::newRow("smallest") << std::numeric_limits<int32_t>::min() << "-2147483648";
        QTest::newRow("largest") << std::numeric_limits<int32_t>::max() << "2147483647";
    }

    void intToStr()
    {
        QFETCH(int, value);
        QFETCH(QString, text);
        QLocale::setDefault(kComma);  // integers never take a separator
        QCOMPARE(IntToStr(value), text);
    }

    void strToInt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("digit") << "8" << 8;
        QTest::newRow("trials") << "6000" << 6000;
        QTest::newRow("spaces around") << "  42 " << 42;
        QTest::newRow("tab") << "\t7" << 7;
        QTest::newRow("plus") << "+7" << 7;
        QTest::newRow("minus") << "-13" << -13;
        QTest::newRow("leading zeros") << "007" << 7;
        QTest::newRow("largest") << "2147483647" << std::numeric_limits<int32_t>::max();
        QTest::newRow("smallest") << "-2147483648" << std::numeric_limits<int32_t>::min();
    }

    void strToInt()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(StrToInt(text), value);
    }

    void strToIntRefuses_data()
    {
        QTest::addColumn<QString>("text");
        for (const char* bad : {"", " ", "abc", "2147483648", "-2147483649", "1.5", "1e3", "12abc", "+", "-", "+-1",
                                "0x10", "$10", "1 2", "1,000"})
            QTest::addRow("'%s'", bad) << QString::fromLatin1(bad);
        QTest::newRow("arabic-indic digit") << QString(QChar(0x0661));
    }

    void strToIntRefuses()
    {
        QFETCH(QString, text);
        QCOMPARE(ErrorOf([&] { StrToInt(text); }), "'" + text + "' is not a valid integer value");
    }

    void strToFloat_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("repair rate") << kDot << "0.0007" << 0.0007;
        QTest::newRow("node rate") << kDot << "6.77718E-5" << 6.77718e-05;
        QTest::newRow("small e") << kDot << "6.77718e-5" << 6.77718e-05;
        QTest::newRow("link rate") << kDot << "2E-7" << 2e-07;
        QTest::newRow("exponent plus") << kDot << "1e+3" << 1000.0;
        QTest::newRow("1E15") << kDot << "1E15" << 1e15;
        QTest::newRow("spaces around") << kDot << " 1.5 " << 1.5;
        QTest::newRow("plus") << kDot << "+2" << 2.0;
        QTest::newRow("minus") << kDot << "-0.5" << -0.5;
        QTest::newRow("no whole digits") << kDot << ".5" << 0.5;
        QTest::newRow("no fraction digits") << kDot << "5." << 5.0;
        QTest::newRow("zero") << kDot << "0" << 0.0;
        QTest::newRow("subnormal") << kDot << "1e-320" << 1e-320;
        QTest::newRow("comma") << kComma << "0,0007" << 0.0007;
        QTest::newRow("comma scientific") << kComma << "6,77718E-5" << 6.77718e-05;
    }

    void strToFloat()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        QFETCH(double, value);
        QLocale::setDefault(locale);
        QCOMPARE(StrToFloat(text), value);
    }

    void strToFloatRefuses_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        for (const char* bad : {"", "x", " x", "inf", "-inf", "nan", "1e999", "-1e999", "1e-999", "1,5", "1.5.2", "e5",
                                "1e", "1e+", ".", "-", "0x1p3", "1 000", "1.5x"})
            QTest::addRow("'%s'", bad) << kDot << QString::fromLatin1(bad);
        QTest::newRow("dot where comma is the separator") << kComma << "0.0007";
        QTest::newRow("grouping where comma is the separator") << kComma << "1.000,5";
    }

    void strToFloatRefuses()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        QLocale::setDefault(locale);
        QCOMPARE(ErrorOf([&] { StrToFloat(text); }), "'" + text + "' is not a valid floating point value");
    }

    // The grids show the built-in rates and read them back: an unchanged grid
    // applied must leave every rate bit for bit as it was.
    void builtInRatesSurviveTheRoundTrip()
    {
        const NetworkDescription network = DefaultNetwork();
        for (const QLocale& locale : {kDot, kComma}) {
            QLocale::setDefault(locale);
            for (double rate : network.jfr) QCOMPARE(StrToFloat(FloatToStr(rate)), rate);
            QCOMPARE(StrToFloat(FloatToStr(network.frtie)), network.frtie);
        }
    }

    void formatFloat_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole: zero is empty") << kDot << "######" << 0.0 << "";
        QTest::newRow("whole: below a half is empty") << kDot << "######" << 0.4 << "";
        QTest::newRow("whole: rounds") << kDot << "######" << 57845.6 << "57846";
        QTest::newRow("whole: more digits than places") << kDot << "######" << 12345678.0 << "12345678";
        QTest::newRow("whole: negative") << kDot << "######" << -3.0 << "-3";
        QTest::newRow("whole: no negative zero") << kDot << "######" << -0.2 << "";
        QTest::newRow("one decimal: zero") << kDot << "#0.#" << 0.0 << "0";
        QTest::newRow("one decimal: step") << kDot << "#0.#" << 0.2 << "0.2";
        QTest::newRow("one decimal: noise") << kDot << "#0.#" << 0.6000000000000001 << "0.6";
        QTest::newRow("one decimal: one") << kDot << "#0.#" << 1.0 << "1";
        QTest::newRow("one decimal: rounds to one") << kDot << "#0.#" << 0.96 << "1";
        QTest::newRow("one decimal: comma") << kComma << "#0.#" << 0.4 << "0,4";
        QTest::newRow("grouped: thousands") << kDot << "###,###.##" << 1234567.891 << "1,234,567.89";
        QTest::newRow("grouped: below a thousand") << kDot << "###,###.##" << 12.3 << "12.3";
        QTest::newRow("grouped: exact thousand") << kDot << "###,###.##" << 1000.0 << "1,000";
        QTest::newRow("grouped: fraction only") << kDot << "###,###.##" << 0.5 << ".5";
        QTest::newRow("grouped: zero") << kDot << "###,###.##" << 0.0 << "";
        QTest::newRow("grouped: comma locale") << kComma << "###,###.##" << 1234567.891 << "1.234.567,89";
    }

    void formatFloat()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, picture);
        QFETCH(double, value);
        QFETCH(QString, text);
        QLocale::setDefault(locale);
        QCOMPARE(FormatFloat(picture, value), text);
    }
};

QTEST_APPLESS_MAIN(NumberTextTest)
#include "number_text_test.moc"
