/*
 * Checks how PrintTargetRect turns a page size in pixels, two resolutions and margins in
 * millimetres into a rectangle. One table holds margins that leave a rectangle and compares its
 * edges exactly; the other holds margins that use up the page or fit no pixel count, and asks only
 * for leavesNoRoom(). Qt Test calls the _data slot first, then its partner once per row, so
 * columns and QFETCH lines must agree in name and type.
 */
#include <limits>

#include <QtTest>

#include "output/PrintGeometry.h"

// The printed page's rectangle: the printable area less the margins, truncated per side.

class TestPrintGeometry : public QObject
{
    Q_OBJECT

private slots:
    void target_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<double>("dpiX");
        QTest::addColumn<double>("dpiY");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("bottom");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("right");
        QTest::addColumn<QRect>("expected");
        // 10 × 600 / 25.4 = 236.2, so 236 pixels go from each side. The right edge is 4760 - 236 =
        // 4524; a QRect made from two points includes both, hence 4523.
        QTest::newRow("600 dpi, 10 mm") << 4760 << 6812 << 600.0 << 600.0 << 10.0 << 10.0 << 10.0
                                        << 10.0 << QRect(QPoint(236, 236), QPoint(4523, 6575));
        QTest::newRow("no margins") << 4760 << 6812 << 600.0 << 600.0 << 0.0 << 0.0 << 0.0 << 0.0
                                    << QRect(0, 0, 4760, 6812);
        QTest::newRow("600 x 300 dpi") << 4760 << 3406 << 600.0 << 300.0 << 10.0 << 0.0 << 10.0
                                       << 0.0 << QRect(QPoint(236, 118), QPoint(4759, 3405));
        // 0.08 × 300 / 25.4 = 0.94 of a pixel, which truncates to no margin.
        QTest::newRow("0.08 mm at 300 dpi") << 2000 << 3000 << 300.0 << 300.0 << 0.08 << 0.08
                                            << 0.08 << 0.08 << QRect(0, 0, 2000, 3000);
        // 96 × 25 / 25.4 = 94.49: truncated, not rounded, on every side.
        QTest::newRow("fractions dropped") << 1000 << 1000 << 96.0 << 96.0 << 25.0 << 25.0 << 25.0
                                           << 25.0 << QRect(QPoint(94, 94), QPoint(905, 905));
        // At 10 pixels per millimetre these are -10.5 and -20.5, cut towards zero and not down to
        // -11 and -21. The edges land outside the printable area.
        QTest::newRow("negative margin") << 1000 << 1000 << 254.0 << 254.0 << -1.05 << 0.0 << -2.05
                                         << 0.0 << QRect(QPoint(-20, -10), QPoint(999, 999));
    }

    void target()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(double, dpiX);
        QFETCH(double, dpiY);
        QFETCH(double, top);
        QFETCH(double, bottom);
        QFETCH(double, left);
        QFETCH(double, right);
        QFETCH(QRect, expected);
        PageSetup setup;
        setup.TopMargin = top;
        setup.BottomMargin = bottom;
        setup.LeftMargin = left;
        setup.RightMargin = right;
        const PrintTarget t = PrintTargetRect(width, height, dpiX, dpiY, setup);
        QVERIFY(!t.leavesNoRoom());
        QCOMPARE(t.rect(), expected);
        // right and bottom lie one past the last pixel, where QRect::right() and bottom() would
        // give the last pixel itself.
        QCOMPARE(t.right, expected.left() + expected.width());
        QCOMPARE(t.bottom, expected.top() + expected.height());
    }

    void marginsThatMeetLeaveNoRoom_data()
    {
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("right");
        QTest::addColumn<double>("top");
        QTest::addColumn<bool>("noRoom");
        // 100 dpi, 1000 × 1000 pixels: 127.05 mm is 500.2 pixels.
        QTest::newRow("meet in the middle") << 127.05 << 127.05 << 0.0 << true;
        QTest::newRow("cross") << 200.0 << 200.0 << 0.0 << true;
        // 126.8 mm is 499.2 pixels: the left edge is 499, the right 1000 - 500 = 500, and one
        // column remains.
        QTest::newRow("one pixel left") << 126.8 << 127.05 << 0.0 << false;
        QTest::newRow("top takes all") << 0.0 << 0.0 << 260.0 << true;
        QTest::newRow("absurd") << 1e300 << -1e300 << 0.0 << true;
        // Not a margin any paper has: never read as 0, which would print the page whole.
        constexpr double inf = std::numeric_limits<double>::infinity();
        constexpr double nan = std::numeric_limits<double>::quiet_NaN();
        // 1e308 × 100 / 25.4 exceeds the largest double, about 1.8e308, so this finite margin
        // turns infinite on its way to pixels.
        QTest::newRow("1e308 on the left") << 1e308 << 0.0 << 0.0 << true;
        QTest::newRow("1e308 on the top") << 0.0 << 0.0 << 1e308 << true;
        QTest::newRow("-1e308 on the right") << 0.0 << -1e308 << 0.0 << true;
        QTest::newRow("infinite") << inf << 0.0 << 0.0 << true;
        QTest::newRow("minus infinite") << 0.0 << 0.0 << -inf << true;
        QTest::newRow("NaN") << 0.0 << nan << 0.0 << true;
    }

    void marginsThatMeetLeaveNoRoom()
    {
        QFETCH(double, left);
        QFETCH(double, right);
        QFETCH(double, top);
        QFETCH(bool, noRoom);
        PageSetup setup;
        setup.LeftMargin = left;
        setup.RightMargin = right;
        setup.TopMargin = top;
        QCOMPARE(PrintTargetRect(1000, 1000, 100.0, 100.0, setup).leavesNoRoom(), noRoom);
    }
};

QTEST_GUILESS_MAIN(TestPrintGeometry)
#include "tst_printgeometry.moc"
