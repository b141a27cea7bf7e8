#include "gui/base/CertificateQuestion.h"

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
    QPushButton* once = box.addButton(QString::fromUtf8(kTrustOnceButton), QMessageBox::AcceptRole);
    QPushButton* always =
        box.addButton(QString::fromUtf8(kTrustAlwaysButton), QMessageBox::AcceptRole);
    QPushButton* no = box.addButton(QString::fromUtf8(kDontTrustButton), QMessageBox::RejectRole);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    if (box.clickedButton() == once) {
        return TrustAnswer::Once;
    }
    if (box.clickedButton() == always) {
        return TrustAnswer::Always;
    }
    return TrustAnswer::No;
}
