/*
 * Shows each window for real and reads its title back from the X server, so that anything the
 * platform adds to the title is caught. A title travels from the widget through Qt's xcb plugin
 * into a window property, and the helpers fetch that property over Qt's own connection. Setup must
 * run first: it skips the whole run on another platform, prepares the application and points the
 * program folder at a temporary one. The last test sets an application-wide name to prove that the
 * method can see an added suffix, and clears it again.
 */
#include <QtTest>

#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>

#include <xcb/xcb.h>

#include "ScriptedModalUi.h"
#include "ui/PageSetupDialog.h"
#include "render/PartFonts.h"
#include "ui/AppSetup.h"
#include "ui/FontColourDialog.h"
#include "ui/PictureFileDialog.h"
#include "ui/RenderPart.h"
#include "ui/CalendarDialog.h"
#include "ui/PageCopyDialog.h"
#include "ui/DocumentCommands.h"
#include "ui/OutputCommands.h"
#include "ui/PageView.h"
#include "ui/PartCommands.h"
#include "ui/PartSelection.h"
#include "ui/PartTool.h"
#include "ui/PhotoLoader.h"
#include "ui/MainWindow.h"
#include "ui/WindowActions.h"
#include "ui/TextDialog.h"
#include "ui/AboutDialog.h"

// Window titles as the X server holds them (_NET_WM_NAME, set by Qt's xcb platform), which
// is what a window manager shows; windowTitle() never tells whether the platform added
// anything. Runs under xvfb-run with the xcb platform.

namespace
{

// The name is sent with its length and without a terminator. The 0 asks the server to create the
// atom if it does not exist yet. The reply is allocated by xcb and must be freed by the caller; a
// failed request gives a null reply, which free() accepts, and the result is XCB_ATOM_NONE.
xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return a;
}

// The title the platform gave the window of `w`.
QString platformTitle(QWidget* w)
{
    // The interface is null when Qt does not run on X11. The marker text then makes the comparison
    // fail with a readable reason.
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) return QStringLiteral("<no X11>");
    xcb_connection_t* c = x11->connection();
    // window() finds the top-level window, since a child widget carries no title of its own. The
    // first 0 leaves the property in place after reading, and 4096 counts 32-bit units, so up to
    // 16 KiB of title is fetched.
    xcb_get_property_cookie_t cookie =
        xcb_get_property(c, 0, xcb_window_t(w->window()->winId()), atom(c, "_NET_WM_NAME"),
                         atom(c, "UTF8_STRING"), 0, 4096);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    QString title;
    // The property's bytes need not end in a zero, so the length is passed along. A null reply
    // leaves the title empty.
    if (reply)
        title = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply)),
                                  xcb_get_property_value_length(reply));
    free(reply);
    return title;
}

QString shownTitle(QWidget* w)
{
    // The window must be on screen before its property is read; pending events are then handled so
    // that late title changes are included.
    w->show();
    if (!QTest::qWaitForWindowExposed(w)) return QStringLiteral("<not exposed>");
    QApplication::processEvents();
    return platformTitle(w);
}

} // namespace

class TestX11Titles : public QObject
{
    Q_OBJECT

    QTemporaryDir Folder;

private slots:
    void initTestCase()
    {
        // A skip in initTestCase() skips all the test functions, not just this one.
        if (QGuiApplication::platformName() != u"xcb")
            QSKIP("needs the xcb platform (run under xvfb-run)");
        SetUpApplication(*qApp);
        SetProgramFolder(Folder.path());
    }

    void dialogTitles()
    {
        ScriptedModalUi ui;
        PageSetup setup;
        CalendarDialog cale(nullptr, ui);
        TextDialog stri(nullptr, ui);
        PageCopyDialog copy(nullptr, 0);
        PageSetupDialog sett(nullptr, ui, setup, Folder.path());
        AboutDialog vers(nullptr, ui);
        FontColourDialog font(DefaultPartFont());
        PictureFileDialog picture(nullptr, QStringLiteral("画像としてｲﾒｰｼﾞの保存"));
        QColorDialog colour;
        // The colour dialog is compared with its own windowTitle(), because its text comes from
        // Qt's translation; this still detects anything the platform appends.
        const QList<std::pair<QWidget*, QString>> windows{
            {&cale, QStringLiteral("ｶﾚﾝﾀﾞｰ")},
            {&stri, QStringLiteral("文字")},
            {&copy, QStringLiteral("ﾍﾟｰｼﾞｺﾋﾟｰ")},
            {&sett, QStringLiteral("ﾍﾟｰｼﾞ設定")},
            {&vers, QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報")},
            {&font, QStringLiteral("ﾌｫﾝﾄ")},
            {&picture, QStringLiteral("画像としてｲﾒｰｼﾞの保存")},
            {&colour, colour.windowTitle()},
        };
        for (const auto& [window, title] : windows) {
            QCOMPARE(shownTitle(window), title);
            window->close();
        }
        QVERIFY(!colour.windowTitle().contains(u"Select")); // Qt's own title, in Japanese
    }

    void messageBoxAndMainWindow()
    {
        QString title;
        // The timer is set before the box opens because showWarning() blocks until the box is
        // closed. It fires inside the box's own event loop, reads the title and closes the box,
        // which lets the call return.
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            QVERIFY(box);
            title = shownTitle(box);
            box->close();
        });
        QtModalUi ui;
        ui.showWarning(nullptr, QStringLiteral("このﾍﾟｰｼﾞには部品がありません。"));
        QCOMPARE(title, QStringLiteral("確認"));

        MainWindow::Options options;
        options.ui = &ui;
        // The settings path lies in the temporary folder, so the run neither reads nor changes a
        // user's settings.
        options.settingsPath = Folder.filePath(QStringLiteral("pelmora.ini"));
        MainWindow main(options);
        QCOMPARE(shownTitle(&main), QStringLiteral("Pelmora"));
        main.close();
    }

    void displayNameWouldBeAppended()
    {
        // What the titles are guarded against: with a display name set, the platform adds it.
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Pelmora"));
        QMessageBox box(QMessageBox::Warning, QStringLiteral("確認"), QStringLiteral("x"));
        const QString title = shownTitle(&box);
        box.close();
        // The name is cleared before the comparison, because a failing QCOMPARE returns at once
        // and would leave the suffix on windows shown later.
        QGuiApplication::setApplicationDisplayName(QString());
        QCOMPARE(title, QStringLiteral("確認 — Pelmora"));
    }
};

QTEST_MAIN(TestX11Titles)
#include "x11_titles.moc"
