#include <QAbstractButton>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QTimer>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "gui/base/MessageBoxMessenger.h"
#include "support/ModalDriver.h"
#include "support/QStringPrinter.h"

namespace {

// Shows text in a real box and returns what the box holds, answering OK.
struct ShownBox {
    QString text;
    Qt::TextFormat format = Qt::AutoText;
};

ShownBox ShowInBox(const QString& text) {
    ShownBox seen;
    OnNextModal([&seen](QDialog& dialog) {
        auto* box = qobject_cast<QMessageBox*>(&dialog);
        if (box == nullptr) {
            ADD_FAILURE() << "the modal window is not a message box";
            dialog.done(-1);
            return;
        }
        seen.text = box->text();
        seen.format = box->textFormat();
        box->button(QMessageBox::Ok)->click();
    });
    MessageBoxMessenger messenger;
    EXPECT_EQ(messenger.Warn(text), kResultOk);
    return seen;
}

// Server replies and file names reach the box as they came; markup in them must show as
// the characters it is made of.
TEST(MessageBoxMessengerTest, TextFromOutsideShowsAsPlainText) {
    const QString name = QStringLiteral("<b>big</b><img src=\"http://example.org/x.png\">&amp;");
    const ShownBox shown = ShowInBox("Unable to delete " + name + "\r\nfrom the host.");
    EXPECT_EQ(shown.format, Qt::PlainText);
    EXPECT_EQ(shown.text, "Unable to delete " + name + "\nfrom the host.");
}

TEST(MessageBoxMessengerTest, VeryLongTextsAreCutInTheirMiddle) {
    const QString longName(10000, QLatin1Char('n'));
    const ShownBox shown = ShowInBox("Unable to open \"" + longName + "end\".\r\nTry again?");
    EXPECT_EQ(shown.format, Qt::PlainText);
    const QStringList lines = shown.text.split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].size(), MessageBoxMessenger::kMaxLineLength);
    EXPECT_TRUE(lines[0].startsWith("Unable to open \"nnn")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith("nnnend\".")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QChar(0x2026)));
    EXPECT_EQ(lines[1], QStringLiteral("Try again?"));

    // Thousands of lines keep the first and the last ones.
    QStringList many;
    for (int i = 0; i < 5000; ++i) {
        many << QString::number(i);
    }
    const QStringList shownLines = ShowInBox(many.join("\r\n")).text.split('\n');
    EXPECT_EQ(shownLines.size(), MessageBoxMessenger::kMaxLines);
    EXPECT_EQ(shownLines.front(), QStringLiteral("0"));
    EXPECT_EQ(shownLines.back(), QStringLiteral("4999"));
    EXPECT_TRUE(shownLines.contains(QString(QChar(0x2026))));
}

TEST(MessageBoxMessengerTest, CuttingKeepsSurrogatePairsWhole) {
    // U+1F4C1 throughout: every cut falls next to a pair, never inside one.
    QString line;
    for (int i = 0; i < 300; ++i) {
        line += QString::fromUcs4(U"\U0001F4C1");
    }
    for (const QString& text : {line, "x" + line}) {
        const QString shown = MessageBoxMessenger::ShownText(text);
        EXPECT_LE(shown.size(), MessageBoxMessenger::kMaxLineLength);
        EXPECT_TRUE(shown.isValidUtf16());
    }
}

// A key's passphrase asked from a worker thread: the line shows dots, OK hands the text
// to the worker, Cancel hands nothing.
TEST(MessageBoxMessengerTest, SecretQuestionFromAWorkerHidesWhatIsTyped) {
    MessageBoxMessenger messenger;
    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "OK" : "Cancel");
        QString secret;
        std::atomic<bool> given = false;
        std::atomic<bool> done = false;
        std::thread worker([&] {
            given = messenger.AskSecret(QStringLiteral("Enter the passphrase for the key /k:"), &secret);
            done = true;
        });
        // The dialog runs its own loop inside the wait below, so a timer answers it.
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) {
                return;
            }
            answer.stop();
            auto* line = dialog->findChild<QLineEdit*>();
            ASSERT_NE(line, nullptr);
            EXPECT_EQ(line->echoMode(), QLineEdit::Password);
            line->setText(QStringLiteral("s3cret words"));
            accept ? dialog->accept() : dialog->reject();
        });
        answer.start(20);
        const QDeadlineTimer deadline(60000);
        while (!done && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        ASSERT_TRUE(done) << "the worker's question never ended";
        worker.join();
        EXPECT_EQ(given, accept);
        EXPECT_EQ(secret, accept ? QStringLiteral("s3cret words") : QString());
    }
}

}  // namespace
