/*
 * Builds a warning box with three custom buttons and maps the clicked button to a TrustAnswer. Any
 * outcome other than the two trust buttons, including Escape or closing the box, is a refusal.
 */
#include "gui/base/CertificateQuestion.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

#include "gui/base/MessageText.h"

TrustAnswer AskCertificateTrust(QWidget* parent, const QString& question) {
    QMessageBox box(parent);
    box.setWindowTitle(QStringLiteral("Ostrel"));
    box.setIcon(QMessageBox::Warning);
    // Subject and issuer are the server's words: plain text, never markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(MessageText::Shown(question));
    // Fingerprints are compared character by character; let the user select and copy them.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPushButton* once =
        box.addButton(QCoreApplication::translate("CertificateQuestion", kTrustOnceButton),
                      QMessageBox::AcceptRole);
    QPushButton* always =
        box.addButton(QCoreApplication::translate("CertificateQuestion", kTrustAlwaysButton),
                      QMessageBox::AcceptRole);
    QPushButton* no =
        box.addButton(QCoreApplication::translate("CertificateQuestion", kDontTrustButton),
                      QMessageBox::RejectRole);
    // Pressing Enter without moving focus refuses, as Escape does.
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    if (box.clickedButton() == once) {
        return TrustAnswer::Once;
    }
    if (box.clickedButton() == always) {
        return TrustAnswer::Always;
    }
    // This is also reached when clickedButton is null or is the refusing button.
    return TrustAnswer::No;
}
