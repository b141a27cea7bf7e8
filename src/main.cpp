#include <QApplication>

#include "core/settings/SettingsStore.h"
#include "gui/app/CTransferApp.h"
#include "gui/base/MessageBoxMessenger.h"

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
