/*
 * Tests the trust questions shown as message boxes. AskCertificateTrust turns each of its three
 * buttons into its TrustAnswer and Escape into TrustAnswer::No, and AskConnectWithoutTls returns
 * true only for its own button. Both boxes must show their text as plain characters, with "\r\n"
 * shown as "\n". The last test sends MessageBoxMessenger::AskTrust from a std::thread and expects
 * the box on the user-interface thread while the worker blocks for the answer. OnNextModal hands
 * the next modal dialog to a callback, and ButtonNamed finds the button to click by its visible
 * text.
 */
#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "gui/base/CertificateQuestion.h"
#include "gui/base/MessageBoxMessenger.h"
#include "gui/base/TlsQuestion.h"
#include "support/EventWait.h"
#include "support/ModalDriver.h"

namespace {

// Compares each button's text with the UTF-8 name exactly. When nothing matches, it records a
// non-fatal failure and returns nullptr, so every caller checks the result before clicking.
QAbstractButton* ButtonNamed(QDialog& box, const char* text) {
    for (QAbstractButton* button : box.findChildren<QAbstractButton*>()) {
        if (button->text() == QString::fromUtf8(text)) {
            return button;
        }
    }
    ADD_FAILURE() << "no button " << text;
    return nullptr;
}

// A nullptr button stands for pressing Escape, and it must give the same answer as the refusing
// button, TrustAnswer::No.
TEST(CertificateQuestionTest, EachButtonGivesItsAnswerAndEscapeRefuses) {
    const struct {
        const char* button;  // nullptr: Escape
        TrustAnswer answer;
    } cases[] = {
        {kTrustOnceButton, TrustAnswer::Once},
        {kTrustAlwaysButton, TrustAnswer::Always},
        {kDontTrustButton, TrustAnswer::No},
        {nullptr, TrustAnswer::No},
    };
    for (const auto& c : cases) {
        // A nullptr cannot be streamed as text, so the trace names that case "Escape".
        SCOPED_TRACE(c.button != nullptr ? c.button : "Escape");
        QString shownText;
        // The callback reads the box's text before it answers, because the answer ends the box.
        OnNextModal([&](QDialog& box) {
            shownText = static_cast<QMessageBox&>(box).text();
            EXPECT_EQ(static_cast<QMessageBox&>(box).textFormat(), Qt::PlainText);
            if (c.button != nullptr) {
                if (QAbstractButton* button = ButtonNamed(box, c.button)) {
                    button->click();
                }
            } else {
                QTest::keyClick(&box, Qt::Key_Escape);
            }
        });
        // "<b>x</b>" would be drawn in bold by a rich-text box. Comparing the shown text with the
        // literal proves the markup stays as typed, and that the "\r\n" became a single "\n".
        EXPECT_EQ(AskCertificateTrust(nullptr, "Subject:  CN=<b>x</b>\r\nLine two"), c.answer);
        EXPECT_EQ(shownText, "Subject:  CN=<b>x</b>\nLine two");
    }
}

// The question about a server that spoke TLS before and does not now: only its own button
// connects; Escape and the default do not.
TEST(CertificateQuestionTest, OnlyConnectWithoutTlsConnectsToAServerThatDroppedTls) {
    // The empty-string case presses Return. It expects false, so the box's default button must not
    // be the one that connects.
    const struct {
        const char* button;  // nullptr: Escape; "": Enter on the default button
        bool connect;
    } cases[] = {
        {kConnectWithoutTlsButton, true},
        {kDontConnectButton, false},
        {nullptr, false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button != nullptr ? c.button : "Escape");
        OnNextModal([&](QDialog& box) {
            EXPECT_EQ(static_cast<QMessageBox&>(box).textFormat(), Qt::PlainText);
            if (c.button == nullptr) {
                QTest::keyClick(&box, Qt::Key_Escape);
            } else if (c.button[0] == '\0') {
                QTest::keyClick(&box, Qt::Key_Return);
            } else if (QAbstractButton* button = ButtonNamed(box, c.button)) {
                button->click();
            }
        });
        EXPECT_EQ(AskConnectWithoutTls(nullptr, "host:21 offered TLS before"), c.connect);
    }
}

// A worker's question is carried to the user-interface thread and its answer back; the
// worker waits, the user-interface thread does not.
TEST(CertificateQuestionTest, AWorkersQuestionIsAskedOnTheUserInterfaceThread) {
    // The messenger lives on the main thread, and the worker below calls it from another thread.
    MessageBoxMessenger messenger;
    // The box opens once the worker's call has arrived: look for it until it does.
    QTimer poll;
    // The slot has no answer to give until the worker's call has opened the box, so it returns
    // early while no modal widget exists.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        // The timer stops before the click, so a later tick cannot answer a second time.
        poll.stop();
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        if (QAbstractButton* button = ButtonNamed(*box, kTrustAlwaysButton)) {
            button->click();
        }
    });
    poll.start(10);
    // done is written by the worker and polled by the main thread, so it is atomic. answer is
    // plain because it is read only after join().
    std::atomic<bool> done{false};
    TrustAnswer answer = TrustAnswer::No;
    std::thread worker([&] {
        answer = messenger.AskTrust("The certificate of host:21 ...");
        done = true;
    });
    // join() comes before ASSERT_TRUE, because leaving a still-joinable std::thread to be
    // destroyed would call std::terminate.
    const bool answered = WaitUntil([&] { return done.load(); });
    worker.join();
    ASSERT_TRUE(answered);
    EXPECT_EQ(answer, TrustAnswer::Always);
}

}  // namespace
