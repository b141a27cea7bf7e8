/*
 * Builds and runs the modal box that asks whether to connect without TLS, with plain-text contents
 * and "Don't Connect" as both the default and the Escape button.
 */
#include "gui/base/TlsQuestion.h"

#include <QMessageBox>
#include <QPushButton>

#include "gui/base/MessageText.h"

bool AskConnectWithoutTls(QWidget* parent, const QString& question) {
    QMessageBox box(parent);
    box.setWindowTitle(QStringLiteral("Ostrel"));
    box.setIcon(QMessageBox::Warning);
    box.setTextFormat(Qt::PlainText);  // the server's name is the user's words, not markup
    box.setText(MessageText::Shown(question));
    box.addButton(QString::fromUtf8(kConnectWithoutTlsButton), QMessageBox::AcceptRole);
    QPushButton* dont =
        box.addButton(QString::fromUtf8(kDontConnectButton), QMessageBox::RejectRole);
    box.setDefaultButton(dont);
    box.setEscapeButton(dont);
    box.exec();
    // Escape yields the Don't Connect button, and closing can yield no button; either result means
    // not connecting.
    return box.clickedButton() != nullptr && box.clickedButton() != dont;
}
