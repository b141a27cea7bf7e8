/*
 * Creates the Qt application and sets its names, then builds the transfer application on a
 * settings store and a message-box messenger and calls InitInstance.
 */
#include <QApplication>

#include "app/CTransferApp.h"
#include "app/MessageBoxMessenger.h"
#include "app/SettingsStore.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ostrel"));
    QApplication::setOrganizationName(QStringLiteral("Corvane"));

    SettingsStore store;
    MessageBoxMessenger messenger;
    CTransferApp app(store, messenger);
    app.InitInstance();
    return 0;
}
