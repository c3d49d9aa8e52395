#include <QtTest>

#include "PartRecords.h"
#include "model/document/PartClipboard.h"
#include "model/document/PartStrings.h"

// A part through the clipboard: the bytes it travels as, what is refused coming back, its
// text description, and where a pasted copy lands.

namespace
{

PartRecord text(const QString& s, int left, int top)
{
    return TextPartRecord(s, {.place = {left, top, 80, 20}});
}

} // namespace

class TestPartClipboard : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip()
    {
        PartRecord rec = text(QStringLiteral("2027年1月"), 12, 34);
        rec.Font1.Size = 36;
        const QByteArray bytes = PartClipboardBytes(rec);
        const std::optional<PartRecord> back = PartFromClipboardBytes(bytes);
        QVERIFY(back);
        QVERIFY(SameRecord(*back, rec));
        QCOMPARE(PartDescription(rec), QStringLiteral("文字 「2027年1月」 (12, 34) 80×20"));
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = PartClipboardBytes(text(QStringLiteral("a"), 0, 0));
        const PartRecord frame = FramePartRecord(QSize(80, 20), 0, 0);
        PartRecord negative = text(QStringLiteral("a"), 0, 0);
        negative.Width = -1;
        QByteArray otherTag = good;
        otherTag[0] = 'X';
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("short") << good.left(good.size() - 1);
        QTest::newRow("long") << good + '\0';
        QTest::newRow("other tag") << otherTag;
        QTest::newRow("frame") << PartClipboardBytes(frame);
        QTest::newRow("negative size") << PartClipboardBytes(negative);
        // No text or path the program holds has a NUL; a document's reader refuses one too.
        const QString withNul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
        PartRecord nulText = text(QStringLiteral("a"), 0, 0);
        nulText.Extras.insert(QLatin1String(kTextKey), withNul);
        PartRecord nulPath = ImagePartRecord(QStringLiteral("a.jpg"), 0, 0, 80, 60);
        nulPath.Extras.insert(QLatin1String(kPathKey), withNul + QStringLiteral(".jpg"));
        QTest::newRow("text with a NUL") << PartClipboardBytes(nulText);
        QTest::newRow("path with a NUL") << PartClipboardBytes(nulPath);
    }
    void refused()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!PartFromClipboardBytes(bytes));
    }

    void pastePosition()
    {
        Document doc = BlankDocument();
        const PartRecord rec = text(QStringLiteral("a"), 50, 60);
        QCOMPARE(PastePosition(doc, 0, rec), QPoint(50, 60)); // not on the page: its own place
        doc.add(0, text(QStringLiteral("other"), 50, 60));
        QCOMPARE(PastePosition(doc, 0, rec), QPoint(50, 60)); // another part there
        doc.add(0, rec);
        QCOMPARE(PastePosition(doc, 0, rec), QPoint(60, 70));
        PartRecord moved = rec;
        moved.Left = 60;
        moved.Top = 70;
        doc.add(0, moved);
        QCOMPARE(PastePosition(doc, 0, rec), QPoint(70, 80)); // pasted twice: steps on
        QCOMPARE(PastePosition(doc, 1, rec), QPoint(50, 60)); // another page
    }
};

QTEST_GUILESS_MAIN(TestPartClipboard)
#include "tst_partclipboard.moc"
