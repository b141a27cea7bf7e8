#include "core/startup/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool InstallTranslations(QCoreApplication& application, const QLocale& locale) {
    // The translators live as long as the application: it only keeps pointers to them.
    auto* own = new QTranslator(&application);
    // The locale's languages in the user's order (LANGUAGE first), each also without
    // its country: "de_AT" finds ostrel_de.
    const bool found = own->load(locale, QStringLiteral("ostrel"), QStringLiteral("_"),
                                 QStringLiteral(":/translations"));
    if (!found) {
        delete own;
        return false;
    }
    QCoreApplication::installTranslator(own);
    auto* qt = new QTranslator(&application);
    if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qt);
    } else {
        delete qt;
    }
    return true;
}
