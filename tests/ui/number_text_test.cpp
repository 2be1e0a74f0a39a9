// The window's conversions: the number grammar with the separators of the
// default QLocale, and the errors they raise. The grammar's own cases are in
// tests/text/number_grammar_test.cpp.
#include <clocale>
#include <cstdint>
#include <functional>

#include <QtTest>

#include "model/network.h"
#include "text/number_text.h"

using namespace velmira;

namespace {

// The C locale: a dot before the decimals and a comma between thousands, as the "dot" row expects.
const QLocale kDot = QLocale::c();
// German: a comma before the decimals and a dot between thousands.
const QLocale kComma = QLocale(QLocale::German, QLocale::Germany);
// Russian: a comma before the decimals and a no-break space (U+00A0) between thousands, as the
// "russian" row builds it.
const QLocale kRussian = QLocale(QLocale::Russian, QLocale::Russia);

// Runs the conversion and returns the what() text of a ConversionError it throws, or an empty
// string if it throws nothing; any other exception passes through to the test.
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
    // Puts the C locale back after every test function, so that a row setting German or Russian
    // cannot change the texts of the tests after it.
    void cleanup() { QLocale::setDefault(kDot); }

    void followsTheDefaultLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("whole");   // "######"
        QTest::addColumn<QString>("tick");    // "#0.#"
        QTest::addColumn<QString>("mark");    // "###,###.##"
        QTest::addColumn<QString>("fixed");   // in a column of two places
        QTest::addColumn<QString>("scientific");
        // Traced for 1234.56: "######" has no decimals and rounds to 1235, "#0.#" keeps one
        // decimal and gives 1234.6, and "###,###.##" adds the locale's thousands separator.
        QTest::newRow("dot") << kDot << 1234.56 << "1234.56" << "1235" << "1234.6" << "1,234.56" << "1234.56"
                             << "1.23456E3";
        QTest::newRow("german") << kComma << 1234.56 << "1234,56" << "1235" << "1234,6" << "1.234,56" << "1234,56"
                                << "1,23456E3";
        QTest::newRow("russian") << kRussian << 1234.56 << "1234,56" << "1235" << "1234,6"
                                 << QString("1") + QChar(0x00A0) + "234,56" << "1234,56" << "1,23456E3";
        // A mark has no digit before the point unless one is significant.
        QTest::newRow("russian tick") << kRussian << 0.8 << "0,8" << "1" << "0,8" << ",8" << "0,80" << "8,00000E-1";
    }

    void followsTheDefaultLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(double, value);
        QFETCH(QString, text);
        QFETCH(QString, whole);
        QFETCH(QString, tick);
        QFETCH(QString, mark);
        QFETCH(QString, fixed);
        QFETCH(QString, scientific);
        QLocale::setDefault(locale);
        QCOMPARE(FloatToStr(value), text);
        // Reading back the plain text must give the same double, so FloatToStr writes enough
        // digits for the value.
        QCOMPARE(StrToFloat(text), value);
        QCOMPARE(FormatFloat("######", value), whole);
        QCOMPARE(FormatFloat("#0.#", value), tick);
        QCOMPARE(FormatFloat("###,###.##", value), mark);
        // With the flag false the value is fixed with the given places ("0,80" for 0.8); with it
        // true it is scientific with six significant digits ("1.23456E3").
        QCOMPARE(FloatToStr(value, ColumnNotation{false, 2, 6}), fixed);
        QCOMPARE(FloatToStr(value, ColumnNotation{true, 0, 6}), scientific);
        // INT32_MIN is written as -2147483647 - 1 because the literal 2147483648 does not fit in
        // an int.
        QCOMPARE(IntToStr(-2147483647 - 1), "-2147483648");  // integers never take a separator
    }

    // Qt's QCoreApplication puts the user's LC_NUMERIC in force; the texts must
    // not follow it, only QLocale.
    void ignoresTheCLibraryLocale()
    {
        // Fails if the system has no ru_RU.UTF-8 locale, since setlocale then returns null.
        QVERIFY(std::setlocale(LC_ALL, "ru_RU.UTF-8") != nullptr);
        QLocale::setDefault(kDot);
        QCOMPARE(FormatFloat("#0.#", 0.8), "0.8");
        QCOMPARE(FormatFloat("#0.#", 1.0), "1");
        // The small value must stay in plain notation with a dot, not switch to an exponent or
        // take the C library's comma.
        QCOMPARE(FloatToStr(0.0007), "0.0007");
        QCOMPARE(FloatToStr(0.5, ColumnNotation{false, 3, 6}), "0.500");
        QCOMPARE(FloatToStr(0.5, ColumnNotation{true, 0, 3}), "5.00E-1");
        QCOMPARE(StrToFloat("0.5"), 0.5);
        // Gives the C library its "C" locale back for the tests after this one.
        std::setlocale(LC_ALL, "C");
    }

    void errorsQuoteTheTextAsTyped_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<bool>("integer");
        QTest::addColumn<QString>("text");
        QTest::newRow("letters") << kDot << true << "abc";
        // One past the largest 32-bit int, so StrToInt must refuse it rather than wrap it.
        QTest::newRow("too large") << kDot << true << "2147483648";
        // A Unicode digit that is not ASCII is refused as a number.
        QTest::newRow("arabic-indic digit") << kDot << true << QString(QChar(0x0661));
        QTest::newRow("markup") << kDot << true << "<b>1</b>";
        QTest::newRow("infinity") << kDot << false << "inf";
        // Each locale accepts only its own decimal separator; the other one is an error.
        QTest::newRow("dot in a comma locale") << kComma << false << "0.0007";
        QTest::newRow("comma in the dot locale") << kDot << false << "0,0007";
        QTest::newRow("empty") << kDot << false << "";
    }

    void errorsQuoteTheTextAsTyped()
    {
        QFETCH(QLocale, locale);
        QFETCH(bool, integer);
        QFETCH(QString, text);
        QLocale::setDefault(locale);
        if (integer)
            QCOMPARE(ErrorOf([&] { StrToInt(text); }), "'" + text + "' is not a valid integer value");
        else
            QCOMPARE(ErrorOf([&] { StrToFloat(text); }), "'" + text + "' is not a valid floating point value");
    }

    void anyUnicodeSpaceAroundANumber()
    {
        // U+00A0 (no-break space) and U+2003 (em space) around a number are both trimmed.
        const QString nbsp(QChar(0x00A0));
        QCOMPARE(StrToInt(nbsp + "42" + nbsp), 42);
        QCOMPARE(StrToFloat(QChar(0x2003) + QString("1.5")), 1.5);
    }

    // The grids show the built-in rates and read them back: an unchanged grid
    // applied must leave every rate bit for bit as it was.
    void builtInRatesSurviveTheRoundTrip()
    {
        const NetworkDescription network = DefaultNetwork();
        // Each locale is tried in turn, so the round trip is checked with both separators.
        for (const QLocale& locale : {kDot, kComma, kRussian}) {
            QLocale::setDefault(locale);
            for (double rate : network.jfr) QCOMPARE(StrToFloat(FloatToStr(rate)), rate);
            QCOMPARE(StrToFloat(FloatToStr(network.frtie)), network.frtie);
        }
    }
};

// Starts a QCoreApplication without a GUI, which is what brings the user's LC_NUMERIC into force.
QTEST_GUILESS_MAIN(NumberTextTest)
#include "number_text_test.moc"
