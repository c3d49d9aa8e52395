#include <QApplication>

#include "ui/AppSetup.h"
#include "ui/TMain.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    SetUpApplication(app);
    TMain window;
    window.show();
    const QStringList args = QApplication::arguments();
    if (args.size() > 1) window.OpenAtStart(args.at(1));
    return app.exec();
}
