#include <cmath>

#include <QSlider>
#include <QTest>

#include "model/document/PhotoFit.h"
#include "ui/TrimDialog.h"

// The ﾄﾘﾐﾝｸﾞ dialog's zoom slider: equal steps of its travel are equal ratios of zoom.
class TestTrimDialog : public QObject
{
    Q_OBJECT
private slots:
    // Where the slider stands, as a share of its travel, and the zoom it gives: the ends are
    // the whole window and the deepest zoom; the first 8 % no longer jump to 2.3×.
    void sliderIsLogarithmic_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<double>("zoom");
        QTest::newRow("start") << 0 << 1.0;
        QTest::newRow("8 %") << kZoomSliderSteps * 8 / 100 << std::pow(kMaxTrimZoom, 0.08);
        QTest::newRow("half") << kZoomSliderSteps / 2 << std::sqrt(kMaxTrimZoom);
        QTest::newRow("end") << kZoomSliderSteps << kMaxTrimZoom;
        QTest::newRow("before the start") << -5 << 1.0;
        QTest::newRow("past the end") << kZoomSliderSteps + 5 << kMaxTrimZoom;
    }
    void sliderIsLogarithmic()
    {
        QFETCH(int, position);
        QFETCH(double, zoom);
        QVERIFY(qFuzzyCompare(ZoomAtSlider(position), zoom));
        QCOMPARE(SliderAtZoom(zoom), std::clamp(position, 0, kZoomSliderSteps));
    }

    // Any two equal steps anywhere on the slider multiply the zoom alike, and each position
    // comes back from its zoom.
    void equalStepsAreEqualRatios()
    {
        const int step = kZoomSliderSteps / 10;
        const double ratio = ZoomAtSlider(step) / ZoomAtSlider(0);
        for (int at = 0; at + step <= kZoomSliderSteps; at += step / 2)
            QVERIFY2(qFuzzyCompare(ZoomAtSlider(at + step) / ZoomAtSlider(at), ratio),
                     qPrintable(QString::number(at)));
        for (int at = 0; at <= kZoomSliderSteps; ++at)
            QCOMPARE(SliderAtZoom(ZoomAtSlider(at)), at);
        QCOMPARE(SliderAtZoom(0.5), 0);
        QCOMPARE(SliderAtZoom(qQNaN()), 0);
        QCOMPARE(SliderAtZoom(1e9), kZoomSliderSteps);
    }

    // The dialog's slider zooms the trim by that scale, and a zoom set otherwise (the wheel)
    // moves the slider to its place.
    void dialogSliderZooms()
    {
        QImage photo(400, 300, QImage::Format_RGB32);
        photo.fill(Qt::darkGreen);
        TrimDialog dialog(nullptr, photo, QSizeF(100, 100), PhotoTrim());
        auto* slider = dialog.findChild<QSlider*>(QStringLiteral("ZoomSlider"));
        QVERIFY(slider);
        QCOMPARE(slider->minimum(), 0);
        QCOMPARE(slider->maximum(), kZoomSliderSteps);
        QCOMPARE(slider->value(), 0);
        slider->setValue(kZoomSliderSteps * 8 / 100);
        QVERIFY2(dialog.trim().zoom < 1.3, qPrintable(QString::number(dialog.trim().zoom)));
        slider->setValue(kZoomSliderSteps / 2);
        QVERIFY(qFuzzyCompare(dialog.trim().zoom, std::sqrt(kMaxTrimZoom)));
        dialog.setZoom(2.0);
        QCOMPARE(slider->value(), SliderAtZoom(2.0));
        QCOMPARE(dialog.trim().zoom, 2.0);
    }
};

QTEST_MAIN(TestTrimDialog)
#include "tst_trimdialog.moc"
