#include <exception>

#include <QApplication>
#include <QMessageBox>

#include "ui/AppSetup.h"
#include "ui/TMain.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    SetUpApplication(app);
    try {
        TMain window;
        window.show();
        const QStringList args = QApplication::arguments();
        if (args.size() > 1) window.OpenAtStart(args.at(1));
        return app.exec();
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Pelmora"), QString::fromUtf8(e.what()));
        return 0;
    }
}
