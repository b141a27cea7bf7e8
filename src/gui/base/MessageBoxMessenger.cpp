/*
 * Shows the messenger's message boxes and questions with Qt dialogs, always on the thread that
 * owns the application object. A call from any other thread is posted to that thread with a
 * blocking queued connection, so the caller waits until the box is answered. A call already on
 * that thread, or made with no application object, runs the box directly. Every text goes through
 * MessageText::Shown and is shown as plain text, and each dialog's result is turned into the
 * messenger's result codes or answer types.
 */
#include "gui/base/MessageBoxMessenger.h"

#include <QApplication>
#include <QCheckBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

#include "gui/base/CertificateQuestion.h"
#include "gui/base/MessageText.h"
#include "gui/base/TlsQuestion.h"

int MessageBoxMessenger::Show(const QString& text, MessageButtons buttons, MessageIcon icon) {
    QCoreApplication* app = QCoreApplication::instance();
    // With no application object there is nothing to post to, so the box runs here. On the
    // application's own thread, a blocking queued call would wait on itself.
    if (app == nullptr || QThread::currentThread() == app->thread()) {
        return ShowOnUiThread(text, buttons, icon);
    }
    // kResultCancel is returned only if the posted lambda never runs.
    int result = kResultCancel;
    // The lambda captures the locals by reference. This works because invokeMethod with
    // BlockingQueuedConnection returns only after the lambda has run on the application's thread.
    QMetaObject::invokeMethod(
        app, [&] { result = ShowOnUiThread(text, buttons, icon); }, Qt::BlockingQueuedConnection);
    return result;
}

// Same thread routing as Show, for the typed questions. The unanswered value is what the caller
// gets if the posted call does not run.
template <typename Answer>
Answer MessageBoxMessenger::OnUiThread(const std::function<Answer()>& ask, Answer unanswered) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() == app->thread()) {
        return ask();
    }
    Answer answer = unanswered;
    QMetaObject::invokeMethod(
        app, [&] { answer = ask(); }, Qt::BlockingQueuedConnection);
    return answer;
}

ChoiceAnswer MessageBoxMessenger::AskChoice(const QString& text, const QStringList& buttons,
                                            const QString& checkBox) {
    // A default ChoiceAnswer stands for an unanswered question.
    return OnUiThread<ChoiceAnswer>([&] { return AskChoiceOnUiThread(text, buttons, checkBox); },
                                    ChoiceAnswer{});
}

ChoiceAnswer MessageBoxMessenger::AskChoiceOnUiThread(const QString& text,
                                                      const QStringList& buttons,
                                                      const QString& checkBox) {
    // Each word becomes an ActionRole button whose objectName is the word itself. The first button
    // is the default, and the optional check box is parented to the box.
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(QStringLiteral("Ostrel"));
    box.setTextFormat(Qt::PlainText);
    box.setText(MessageText::Shown(text));
    box.setIcon(QMessageBox::Question);
    QList<QPushButton*> pushButtons;
    for (const QString& word : buttons) {
        pushButtons << box.addButton(word, QMessageBox::ActionRole);
        pushButtons.back()->setObjectName(word);
    }
    if (!pushButtons.isEmpty()) {
        box.setDefaultButton(pushButtons.front());
    }
    if (!checkBox.isEmpty()) {
        box.setCheckBox(new QCheckBox(checkBox, &box));
    }
    box.exec();
    ChoiceAnswer answer;
    // indexOf gives the clicked button's position in the list, or -1 when the box closed without
    // one of these buttons. For example, with {"Retry", "Skip"}, clicking Skip gives 1, and Escape
    // gives -1.
    answer.button =
        static_cast<int>(pushButtons.indexOf(qobject_cast<QPushButton*>(box.clickedButton())));
    // Without a requested check box, checked is always false.
    answer.checked = box.checkBox() != nullptr && box.checkBox()->isChecked();
    return answer;
}

TrustAnswer MessageBoxMessenger::ShowTrustQuestion(const QString& question) {
    // An unanswered trust question counts as No.
    return OnUiThread<TrustAnswer>(
        [&] { return AskCertificateTrust(QApplication::activeWindow(), question); },
        TrustAnswer::No);
}

bool MessageBoxMessenger::ShowConnectWithoutTlsQuestion(const QString& question) {
    // An unanswered question counts as not connecting.
    return OnUiThread<bool>(
        [&] { return ::AskConnectWithoutTls(QApplication::activeWindow(), question); }, false);
}

bool MessageBoxMessenger::ShowSecretQuestion(const QString& prompt, QString* secret) {
    return OnUiThread<bool>(
        [&] {
            // The secret is written into the caller's string on the application's thread. If the
            // posted call never runs, the string is left untouched and false is returned.
            bool given = false;
            *secret =
                QInputDialog::getText(QApplication::activeWindow(), QStringLiteral("Ostrel"),
                                      ShownText(prompt), QLineEdit::Password, QString(), &given);
            return given;
        },
        false);
}

int MessageBoxMessenger::ShowOnUiThread(const QString& text, MessageButtons buttons,
                                        MessageIcon icon) {
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(QStringLiteral("Ostrel"));
    box.setTextFormat(Qt::PlainText);
    box.setText(MessageText::Shown(text));
    // Each messenger icon maps to the matching QMessageBox icon.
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
    // Yes/No boxes default to Yes; every other button kind shows only OK.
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
            // Any other result, such as a box closed without pressing a button, counts as No for
            // Yes/No and as OK otherwise.
            return buttons == MessageButtons::YesNo ? kResultNo : kResultOk;
    }
}
