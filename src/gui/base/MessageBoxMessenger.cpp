#include "gui/base/MessageBoxMessenger.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QThread>

#include "gui/base/CertificateQuestion.h"
#include "gui/base/MessageText.h"

int MessageBoxMessenger::Show(const QString& text, MessageButtons buttons, MessageIcon icon) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() == app->thread()) {
        return ShowOnUiThread(text, buttons, icon);
    }
    int result = kResultCancel;
    QMetaObject::invokeMethod(
        app, [&] { result = ShowOnUiThread(text, buttons, icon); }, Qt::BlockingQueuedConnection);
    return result;
}

TrustAnswer MessageBoxMessenger::ShowTrustQuestion(const QString& question) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() == app->thread()) {
        return AskCertificateTrust(QApplication::activeWindow(), question);
    }
    TrustAnswer answer = TrustAnswer::No;
    QMetaObject::invokeMethod(
        app, [&] { answer = AskCertificateTrust(QApplication::activeWindow(), question); },
        Qt::BlockingQueuedConnection);
    return answer;
}

bool MessageBoxMessenger::ShowSecretQuestion(const QString& prompt, QString* secret) {
    const auto ask = [&] {
        bool given = false;
        *secret = QInputDialog::getText(QApplication::activeWindow(), QStringLiteral("Ostrel"),
                                        ShownText(prompt), QLineEdit::Password, QString(), &given);
        return given;
    };
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() == app->thread()) {
        return ask();
    }
    bool given = false;
    QMetaObject::invokeMethod(app, [&] { given = ask(); }, Qt::BlockingQueuedConnection);
    return given;
}

int MessageBoxMessenger::ShowOnUiThread(const QString& text, MessageButtons buttons,
                                        MessageIcon icon) {
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(QStringLiteral("Ostrel"));
    box.setTextFormat(Qt::PlainText);
    box.setText(MessageText::Shown(text));
    switch (icon) {
        case MessageIcon::Exclamation:
            box.setIcon(QMessageBox::Warning);
            break;
        case MessageIcon::Question:
            box.setIcon(QMessageBox::Question);
            break;
        case MessageIcon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case MessageIcon::Stop:
            box.setIcon(QMessageBox::Critical);
            break;
    }
    if (buttons == MessageButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    const int answer = box.exec();
    switch (answer) {
        case QMessageBox::Yes:
            return kResultYes;
        case QMessageBox::No:
            return kResultNo;
        case QMessageBox::Ok:
            return kResultOk;
        default:
            return buttons == MessageButtons::YesNo ? kResultNo : kResultOk;
    }
}
