/*
 * Builds the main dialog, keeping the store and messenger by reference.
 */
#include "ui/main/CMainDlg.h"

CMainDlg::CMainDlg(SettingsStore& store, Messenger& messenger, QWidget* parent)
    : QDialog(parent), store_(store), messenger_(messenger) {
    setWindowTitle(QStringLiteral("Ostrel"));
}
