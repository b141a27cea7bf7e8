/*
 * Tests the certificate trust question. QuestionText lays out the host, the problems, the
 * certificate fields and the SHA-256 fingerprint in a fixed form, and Key writes IPv6 hosts in
 * brackets. HeldMessenger keeps its trust question open until the test releases it. This shows
 * that threads asking about the same server while the question is open wait for it and share its
 * answer, and a different server gets a question of its own.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/ftp/CertificateTrust.h"
#include "core/ftp/FtpTls.h"
#include "core/settings/SyncEvent.h"
#include "support/ScriptedMessenger.h"

namespace {

// The host is given in mixed case and appears in lower case in the question text.
ServerCertificate Example() {
    ServerCertificate certificate;
    certificate.host = "FTP.Example.org";
    certificate.port = 990;
    certificate.subject = "CN=ftp.example.org";
    certificate.issuer = "CN=Example CA";
    certificate.notBefore = QDateTime(QDate(2026, 1, 2), QTime(3, 4), Qt::UTC);
    certificate.notAfter = QDateTime(QDate(2026, 7, 2), QTime(3, 4), Qt::UTC);
    certificate.sha256 =
        QByteArray::fromHex("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
    certificate.problems = {"It expired on 2026-07-02 03:04 UTC."};
    return certificate;
}

TEST(CertificateTrustTest, TheQuestionShowsWhatTheUserNeedsToDecide) {
    EXPECT_EQ(CertificateTrust::QuestionText(Example(), {}),
              "The certificate of ftp.example.org:990 is not vouched for by this system.\r\n\r\n"
              "It expired on 2026-07-02 03:04 UTC.\r\n\r\n"
              "Server:  ftp.example.org:990\r\n"
              "Subject:  CN=ftp.example.org\r\n"
              "Issuer:  CN=Example CA\r\n"
              "Valid from:  2026-01-02 03:04 UTC\r\n"
              "Valid until:  2026-07-02 03:04 UTC\r\n"
              "SHA-256 fingerprint:\r\n"
              "00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF:"
              "00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF\r\n\r\n"
              "Trust this certificate? Nothing, the password neither, is sent to the server "
              "before you do.");
    // An IPv6 literal is put in brackets so the colon before the port is unambiguous.
    EXPECT_EQ(CertificateTrust::Key("::1", 21), "[::1]:21");
}

// A messenger whose question stays open until the test lets it go.
class HeldMessenger : public Messenger {
public:
    // Plain messages are answered OK at once; only the trust question is held.
    int Show(const QString&, MessageButtons, MessageIcon) override { return kResultOk; }
    // Manual-reset events stay set once set, so every waiter passes, and so does any later wait.
    SyncEvent asked{SyncEvent::Mode::ManualReset};
    SyncEvent release{SyncEvent::Mode::ManualReset};
    std::atomic<int> questions{0};

protected:
    // The question is counted, announced through asked, and then blocks until release is set.
    TrustAnswer ShowTrustQuestion(const QString&) override {
        ++questions;
        asked.Set();
        release.Wait();
        return TrustAnswer::Once;
    }
};

// Workers meeting the same certificate together see one question and share its answer;
// a different server gets its own question.
TEST(CertificateTrustTest, WorkersAskingTogetherShareOneQuestion) {
    HeldMessenger messenger;
    std::vector<TrustAnswer> answers(4, TrustAnswer::No);
    std::vector<std::thread> workers;
    workers.emplace_back([&] { answers[0] = messenger.AskTrust("server A"); });
    // The first worker must be inside the question before the others start, so they join an open
    // question. The 60-second bound keeps a failure from hanging the run.
    ASSERT_TRUE(messenger.asked.WaitFor(std::chrono::seconds(60)));
    for (int i = 1; i < 3; ++i) {
        // i is captured by value; each thread needs its own slot index.
        workers.emplace_back([&, i] { answers[i] = messenger.AskTrust("server A"); });
    }
    messenger.release.Set();
    for (std::thread& worker : workers) {
        worker.join();
    }
    // After the question has closed, another ask for server A still gets Once and the question
    // count stays at 1.
    answers[3] = messenger.AskTrust("server A");
    EXPECT_EQ(messenger.questions, 1);
    EXPECT_EQ(answers, std::vector<TrustAnswer>(4, TrustAnswer::Once));
    // release is still set, so the new question for server B returns at once and raises the count
    // to 2.
    EXPECT_EQ(messenger.AskTrust("server B"), TrustAnswer::Once);
    EXPECT_EQ(messenger.questions, 2);
}

}  // namespace
