#include "ui/AppSetup.h"

#include <memory>

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "render/PartFonts.h"

void SetUpApplication(QApplication& app)
{
    QApplication::setApplicationName(QStringLiteral("Pelmora"));
    InstallQtJapanese(app);
    RegisterFontSubstitutions();
}

bool InstallQtJapanese(QApplication& app)
{
    // One translator per application is enough; a second call keeps the first.
    if (app.findChild<QTranslator*>(QStringLiteral("qtbase_ja"))) return true;
    auto translator = std::make_unique<QTranslator>();
    translator->setObjectName(QStringLiteral("qtbase_ja"));
    if (!translator->load(QStringLiteral("qtbase_ja"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    // The application owns the translator from here on.
    translator->setParent(&app);
    QApplication::installTranslator(translator.release());
    // Standard dialogs take some texts from the locale (day names, number formats).
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    return true;
}
