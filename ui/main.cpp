#include <cstdio>
#include <cstring>

#include <QApplication>

#include "model/files/ProgramVersion.h"
#include "ui/AppSetup.h"
#include "ui/DocumentCommands.h"
#include "ui/MainWindow.h"

namespace
{
constexpr const char* kUsage =
    "Usage: pelmora [DOCUMENT.pmr]\n"
    "       pelmora --version | --help\n"
    "\n"
    "Opens the Pelmora window, with DOCUMENT.pmr when one is named.\n"
    "Qt's own options (-platform, -style, -display ...) are accepted too.\n";

// True when the first argument asks for what needs no window, which is then printed.
bool answeredWithoutWindow(int argc, char* argv[])
{
    if (argc < 2) return false;
    if (std::strcmp(argv[1], "--version") == 0) {
        const QByteArray line = VersionLine(QStringLiteral("pelmora")).toUtf8();
        std::printf("%s\n", line.constData());
        return true;
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::fputs(kUsage, stdout);
        return true;
    }
    return false;
}
} // namespace

int main(int argc, char* argv[])
{
    // Answered before the application object exists, which would need a display.
    if (answeredWithoutWindow(argc, argv)) return 0;

    QApplication app(argc, argv);
    SetUpApplication(app);
    MainWindow window;
    window.show();
    const QStringList args = QApplication::arguments();
    // Work left by a run that did not end normally comes first; a document named on the
    // command line opens only when that is declined.
    const bool restored = window.documents().offerRecovery();
    if (args.size() > 1 && !restored) window.documents().openAtStart(args.at(1));
    return app.exec();
}
