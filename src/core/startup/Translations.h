#pragma once

#include <QLocale>

class QCoreApplication;

// Puts the program's texts, and Qt's own (the buttons of message boxes, the file dialogs),
// into the language of locale when Ostrel has a translation for it; English otherwise.
// Returns whether Ostrel's own translation was found. Call once, after the application
// object exists and before the first window.
bool InstallTranslations(QCoreApplication& application, const QLocale& locale = QLocale::system());
