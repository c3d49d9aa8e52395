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
    // Work left by a run that did not end normally comes first; a document named on the
    // command line opens only when that is declined.
    const bool restored = window.OfferRecovery();
    if (args.size() > 1 && !restored) window.OpenAtStart(args.at(1));
    return app.exec();
}
