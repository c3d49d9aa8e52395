#include <QtTest>

#include <QClipboard>
#include <QLabel>
#include <QMimeData>

#include "model/files/Cp932.h"
#include "model/document/PartClipboard.h"
#include "PartRecords.h"
#include "PictureFiles.h"
#include "TestSupport.h"
#include "render/PictureLoader.h"
#include "ui/PictureFileDialog.h"

#include <sys/stat.h>

// Copying a part and pasting or duplicating it in the window: within a page, across pages,
// what the clipboard holds for other programs, and the page's part limit.

using Kind = ScriptedModalUi::Kind;

namespace
{

PartRecord text(const QString& s, int left, int top)
{
    return TextPartRecord(s, {.place = {left, top, 0, 0},
                              .font = MakeFont(QStringLiteral("ＭＳ Ｐゴシック"), 12, 0x000000)});
}

QPoint placeOf(MainWindow& w, int page, int slot)
{
    return QPoint(w.document().part(page, slot).Left, w.document().part(page, slot).Top);
}

} // namespace

class TestCopyPaste : public QObject
{
    Q_OBJECT

private slots:
    // A photo whose file is a device, a FIFO or a link to a device shows the error picture
    // when placed, pasted and duplicated; nothing blocks or reads without end. The picture
    // dialog's preview of such a name shows nothing.
    void photosThatAreNoFiles_data()
    {
        QTest::addColumn<QString>("name"); // in the fixture's folder, or absolute
        QTest::newRow("/dev/zero") << QStringLiteral("/dev/zero");
        QTest::newRow("link to /dev/zero") << QStringLiteral("zero.jpg");
        QTest::newRow("FIFO") << QStringLiteral("fifo.jpg");
    }

    void photosThatAreNoFiles()
    {
        QFETCH(QString, name);
        MainFixture f;
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), f.path(QStringLiteral("zero.jpg"))));
        QVERIFY(::mkfifo(QFile::encodeName(f.path(QStringLiteral("fifo.jpg"))).constData(), 0600) ==
                0);
        const QString photo = name.startsWith(u'/') ? name : f.path(name);
        PartControl* placed =
            placeRecord(*f.main, 0, ImagePartRecord(photo, QRect(20, 20, 64, 48)));
        QVERIFY(placed);
        f.main->photos().waitForAll();
        QCOMPARE(placed->picture().image, ErrorPicture());
        f.main->parts().copy(1);
        QCOMPARE(f.main->parts().paste(), 2);
        QCOMPARE(f.main->parts().duplicate(1), 3);
        f.main->photos().waitForAll();
        for (int slot : {2, 3})
            QCOMPARE(f.main->control(0, slot)->picture().image, ErrorPicture());

        PictureFileDialog dialog(nullptr, QStringLiteral("画像"));
        dialog.showPreview(photo);
        auto* preview = dialog.findChild<QLabel*>(QStringLiteral("PicturePreview"));
        QVERIFY(preview);
        QVERIFY(preview->pixmap().isNull());
    }

    // The window keeps a photo at the size it shows it, whatever its format: 8000 x 8000
    // pixels of a run-length BMP shown 200 x 150 are held as 200 x 150.
    void photosHeldAtTheirShownSize()
    {
        MainFixture f;
        const QString bmp = f.path(QStringLiteral("runs.bmp"));
        QFile file(bmp);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(RunLengthBmp(8000, 8000));
        file.close();
        PartControl* placed =
            placeRecord(*f.main, 0, ImagePartRecord(bmp, QRect(20, 20, 200, 150)));
        QVERIFY(placed);
        f.main->photos().waitForAll();
        QCOMPARE(placed->picture().image.size(), QSize(200, 150));
        // The one red row at the bottom is averaged into the last shown row.
        QVERIFY(qRed(placed->picture().image.pixel(100, 149)) > 0);
        QCOMPARE(placed->picture().image.pixel(100, 10), qRgb(0, 0, 255));
    }

    void copyAndPaste()
    {
        MainFixture f;
        placeRecord(*f.main, 0, text(QStringLiteral("2027年1月"), 40, 30));
        f.main->parts().copy(1);
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral("文字 「2027年1月」 (40, 30) ") +
                     QStringLiteral("%1×%2")
                         .arg(f.main->document().part(0, 1).Width)
                         .arg(f.main->document().part(0, 1).Height));

        // On the same page the copy steps aside, again for each further paste.
        QCOMPARE(f.main->parts().paste(), 2);
        QCOMPARE(placeOf(*f.main, 0, 2), QPoint(50, 40));
        QCOMPARE(f.main->parts().paste(), 3);
        QCOMPARE(placeOf(*f.main, 0, 3), QPoint(60, 50));
        QVERIFY(f.main->controller().isModified());

        // On another page it keeps its place, and its control shows it there.
        f.main->setActivePage(4);
        QCOMPARE(f.main->parts().paste(), 1);
        QCOMPARE(placeOf(*f.main, 4, 1), QPoint(40, 30));
        QVERIFY(f.main->control(4, 1));
        QCOMPARE(ReadCp932Field(f.main->document().part(4, 1).Text, kTextSize),
                 QStringLiteral("2027年1月"));

        // Duplicating: 10 px further right and down, on top.
        QCOMPARE(f.main->parts().duplicate(1), 2);
        QCOMPARE(placeOf(*f.main, 4, 2), QPoint(50, 40));
    }

    // The 編集 menu's items (Ctrl+C, Ctrl+V, Ctrl+D, 削除) work on the selected part; a
    // pasted copy is selected, and each is one step that undo takes back.
    void editMenuOnSelection()
    {
        MainFixture f;
        placeRecord(*f.main, 0, text(QStringLiteral("タイトル"), 40, 30));
        QApplication::clipboard()->clear();
        f.main->actions().action(Act::Copy)->trigger(); // nothing selected: nothing copied
        QVERIFY(!f.main->parts().clipboardPart());
        selectControl(*f.main, f.main->control(0, 1));
        f.main->actions().action(Act::Copy)->trigger();
        QVERIFY(f.main->parts().clipboardPart());

        f.main->setActivePage(3);
        f.main->actions().action(Act::Paste)->trigger();
        QCOMPARE(f.main->document().count(3), 2);
        QCOMPARE(selectedControl(*f.main), f.main->control(3, 1));
        f.main->actions().action(Act::Duplicate)->trigger();
        QCOMPARE(placeOf(*f.main, 3, 2), QPoint(50, 40));
        QCOMPARE(selectedControl(*f.main), f.main->control(3, 2));
        QCOMPARE(f.main->actions().action(Act::Undo)->text(), QStringLiteral("元に戻す: 複製"));

        f.ui.yesNo = {true};
        f.main->actions().action(Act::Remove)->trigger();
        QCOMPARE(f.ui.last(Kind::Question)->text,
                 QStringLiteral("このｱｲﾃﾑを削除してもいいですか？"));
        QCOMPARE(f.main->document().count(3), 2);
        f.main->actions().action(Act::Undo)->trigger(); // the delete
        f.main->actions().action(Act::Undo)->trigger(); // the duplicate
        f.main->actions().action(Act::Undo)->trigger(); // the paste
        QCOMPARE(f.main->document().count(3), 1);
    }

    void nothingToPaste()
    {
        MainFixture f;
        QApplication::clipboard()->setText(QStringLiteral("ただの文字"));
        QCOMPARE(f.main->parts().paste(), -1);
        QCOMPARE(f.main->document().count(0), 1);
        QVERIFY(!f.main->controller().isModified());
    }

    void pageLimit()
    {
        MainFixture f;
        for (int i = 1; i < kSlotsPerPage; ++i)
            placeRecord(*f.main, 0, text(QString::number(i), i, i));
        f.main->parts().copy(1);
        QCOMPARE(f.main->parts().paste(), -1);
        QCOMPARE(f.main->parts().duplicate(1), -1);
        QCOMPARE(f.ui.count(Kind::Warning), 2);
        QCOMPARE(f.main->document().count(0), kSlotsPerPage);
    }
};

QTEST_MAIN(TestCopyPaste)
#include "tst_copypaste.moc"
