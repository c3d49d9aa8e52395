/*
 * Checks ParseDecimal and FormatGeneral, the pair that turns typed text into a double and a double
 * back into text. Qt Test runs parse and format once per row of the matching _data function,
 * passing values through columns that are fetched by name and type. The last test chains the two
 * functions, so whatever form FormatGeneral picks must be one ParseDecimal accepts. The default
 * locale set at the start stays in force for the tests that follow.
 */
#include <cmath>

#include <QtTest>

#include "ui/NumberText.h"

// Reading typed sizes and margins, and showing stored ones, independent of the locale.

class TestNumberText : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the other slots. German uses the comma as decimal sign and
    // the point for grouping, so a locale-aware reading would trip over "148.5" or accept "1,5".
    void initTestCase()
    {
        // A comma-decimal locale must change nothing.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("integer") << "210" << true << 210.0;
        QTest::newRow("decimal") << "148.5" << true << 148.5;
        QTest::newRow("spaces around") << "  7.5  " << true << 7.5;
        QTest::newRow("minus") << "-5" << true << -5.0;
        QTest::newRow("plus") << "+3" << true << 3.0;
        // A point counts as a number even without digits, with a sign or an exponent too, whereas
        // a bare sign or "e5" is refused.
        QTest::newRow("lone point") << "." << true << 0.0;
        QTest::newRow("signed point") << "-." << true << 0.0;
        QTest::newRow("trailing point") << "5." << true << 5.0;
        QTest::newRow("leading point") << ".25" << true << 0.25;
        QTest::newRow("leading zeros") << "007" << true << 7.0;
        QTest::newRow("exponent") << "1e3" << true << 1000.0;
        QTest::newRow("signed exponent") << "2.5E-2" << true << 0.025;
        QTest::newRow("everything") << " -1.5E+2 " << true << -150.0;
        QTest::newRow("point with exponent") << ".e5" << true << 0.0;
        // Too small gives zero and succeeds; too large, as in "1e400", is a failure.
        QTest::newRow("underflow") << "1e-400" << true << 0.0;
        QTest::newRow("many digits") << "215.90000000000000000000001" << true << 215.9;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("spaces only") << "   " << false << 0.0;
        // Surrounding spaces are dropped, tabs are not.
        QTest::newRow("tab before") << "\t5" << false << 0.0;
        QTest::newRow("tab after") << "5\t" << false << 0.0;
        QTest::newRow("letters") << "abc" << false << 0.0;
        QTest::newRow("unit") << "10mm" << false << 0.0;
        QTest::newRow("comma") << "1,5" << false << 0.0;
        QTest::newRow("two points") << "1.2.3" << false << 0.0;
        QTest::newRow("two signs") << "+-1" << false << 0.0;
        QTest::newRow("sign only") << "-" << false << 0.0;
        QTest::newRow("inner space") << "5 5" << false << 0.0;
        QTest::newRow("exponent without digits") << "1e" << false << 0.0;
        QTest::newRow("exponent sign only") << "1e+" << false << 0.0;
        QTest::newRow("exponent alone") << "e5" << false << 0.0;
        QTest::newRow("full-width digits") << "１２" << false << 0.0;
        QTest::newRow("hex") << "0x10" << false << 0.0;
        QTest::newRow("inf") << "inf" << false << 0.0;
        QTest::newRow("nan") << "nan" << false << 0.0;
        QTest::newRow("overflow") << "1e400" << false << 0.0;
        QTest::newRow("overflow by digits") << "1" + QString(400, u'0') << false << 0.0;
        // This exponent does not even fit a 64-bit integer.
        QTest::newRow("huge exponent") << "1e99999999999999999999" << false << 0.0;
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        const auto parsed = ParseDecimal(text);
        // A mismatch returns from the test here, so the dereference below never meets an empty
        // result. Rows expecting failure leave their value column unchecked.
        QCOMPARE(parsed.has_value(), ok);
        if (ok) QCOMPARE(*parsed, value);
    }

    void format_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("half") << 12.5 << "12.5";
        QTest::newRow("whole") << 10.0 << "10";
        QTest::newRow("A4") << 210.0 << "210";
        QTest::newRow("negative") << -5.0 << "-5";
        QTest::newRow("tenth") << 0.1 << "0.1";
        // The sum is 0.30000000000000004 as a double; rounding to 15 significant digits gives
        // "0.3".
        QTest::newRow("sum") << 0.1 + 0.2 << "0.3";
        QTest::newRow("letter") << 215.9 << "215.9";
        QTest::newRow("third") << 1.0 / 3.0 << "0.333333333333333";
        QTest::newRow("two thirds") << 2.0 / 3.0 << "0.666666666666667";
        QTest::newRow("15 digits") << 123456789012345.0 << "123456789012345";
        QTest::newRow("16 digits") << 1234567890123456.0 << "1.23456789012346E15";
        // Magnitude decides the form, not the count of significant digits: 1e15 needs 16 places,
        // so it gets an exponent.
        QTest::newRow("1e15") << 1e15 << "1E15";
        QTest::newRow("small fixed") << 0.00001 << "0.00001";
        QTest::newRow("smaller") << 0.000001 << "1E-6";
        QTest::newRow("small mantissa") << -1.5e-7 << "-1.5E-7";
        QTest::newRow("rounds up") << 9.9999999999999999 << "10";
        // Rounding to 15 digits carries into a sixteenth place, and the form must follow the
        // rounded value.
        QTest::newRow("round to next power") << 999999999999999.9 << "1E15";
    }

    void format()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(FormatGeneral(value), text);
    }

    void shownValuesReadBack()
    {
        for (double v : {0.08, 7.5, -5.0, 148.5, 1e-9, 3.14159265358979, 1e300}) {
            const auto back = ParseDecimal(FormatGeneral(v));
            QVERIFY2(back, qPrintable(FormatGeneral(v)));
            // Rounding to 15 significant digits shifts a value by at most 5e-15 of its size, which
            // this relative tolerance covers.
            QVERIFY(std::abs(*back - v) <= std::abs(v) * 1e-14);
        }
    }
};

QTEST_GUILESS_MAIN(TestNumberText)
#include "tst_numbertext.moc"
