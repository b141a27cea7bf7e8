/*
 * Table-driven checks of the session editor's pure rules. They cover trimming of the home folder,
 * integer fields with ranges and their messages, finding a password written into the server text,
 * and the list of known servers. Each table row is traced with its input, so a failing row names
 * itself.
 */
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "support/QStringPrinter.h"

#include "core/dialogs/SessionEditorRules.h"

namespace {

using namespace SessionEditorRules;

TEST(SessionEditorRulesTest, HomeFolderLosesOneBackslashAtEachEnd) {
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {
        {"\\pub\\", "pub"}, {"\\\\pub", "\\pub"}, {"pub\\\\", "pub\\"},
        {"/pub/", "/pub/"}, {"\\", ""},           {"", ""},
        {"\\\\", ""},       {"pub", "pub"},       {"\\pub/files\\", "pub/files"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NormaliseHomeFolder(QString::fromLatin1(c.typed)), QString::fromLatin1(c.stored))
            << c.typed;
    }
}

// An empty message means the text was accepted, and the parsed value is written out. Any rejected
// row expects the value to stay 0.
TEST(SessionEditorRulesTest, NumberFieldsAreCheckedAgainstTheirRanges) {
    const QString connections = QStringLiteral("Please enter an integer between 10 and 50.");
    const QString timeout = QStringLiteral("Please enter an integer between 2 and 7200.");
    const QString notInteger = QStringLiteral("Please enter an integer.");
    const struct {
        const char* text;
        int low;
        int high;
        QString message;
        int value;
    } cases[] = {
        {"5", 10, 50, connections, 0},      {"0", 10, 50, connections, 0},
        {"", 10, 50, connections, 0},       {"9", 10, 50, connections, 0},
        {"10", 10, 50, QString(), 10},      {"50", 10, 50, QString(), 50},
        {"51", 10, 50, connections, 0},     {"99999999999", 10, 50, connections, 0},
        {" 12 ", 10, 50, QString(), 12},    {"-20", 10, 50, connections, 0},
        {"1", 2, 7200, timeout, 0},         {"2", 2, 7200, QString(), 2},
        {"7200", 2, 7200, QString(), 7200}, {"7201", 2, 7200, timeout, 0},
        {"abc", 2, 7200, notInteger, 0},    {"12x", 2, 7200, notInteger, 0},
        {"-", 2, 7200, notInteger, 0},
    };
    for (const auto& c : cases) {
        int value = 0;
        EXPECT_EQ(CheckIntegerInRange(QString::fromLatin1(c.text), c.low, c.high, &value),
                  c.message)
            << '"' << c.text << '"';
        EXPECT_EQ(value, c.value) << '"' << c.text << '"';
    }
}

TEST(SessionEditorRulesTest, MissingServerMessageNamesAnExampleHost) {
    EXPECT_EQ(
        ServerRequiredMessage(),
        QStringLiteral("A server name (for example, ftp.gnu.org) or IP address is required."));
}

// A password is found when the part before the last @ holds a colon, even with an empty user or an
// @ inside the password. A bare user@host or the colons of an IPv6 address or a port do not count.
TEST(SessionEditorRulesTest, ServerTextWithAPasswordIsFound) {
    const struct {
        const char* server;
        bool hasPassword;
    } cases[] = {
        {"bob:pw@ftp.example.org", true},
        {"ftp://bob:pw@ftp.example.org:21", true},
        {"bob:p@ss@ftp.example.org", true},
        {":pw@ftp.example.org", true},
        {"ftp.example.org", false},
        {"ftp.example.org:2121", false},
        {"ftp://ftp.example.org:21/pub", false},
        {"bob@ftp.example.org:21", false},
        {"[::1]:21", false},
        {"fe80::1", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ServerTextHasPassword(QString::fromLatin1(c.server)), c.hasPassword) << c.server;
    }
}

// The known servers are exactly 100 lower-case host names, each with at least one dot.
TEST(SessionEditorRulesTest, KnownServersAreHundredHostNamesInAlphabeticalOrder) {
    const QStringList& servers = KnownFtpServers();
    ASSERT_EQ(servers.size(), 100);
    const QRegularExpression hostName(QStringLiteral("^[a-z0-9-]+(\\.[a-z0-9-]+)+$"));
    for (int i = 0; i < servers.size(); ++i) {
        EXPECT_TRUE(hostName.match(servers[i]).hasMatch()) << servers[i].toStdString();
        if (i > 0) {
            // The comparison is strict, so a duplicate fails just as an out-of-order pair does.
            EXPECT_LT(servers[i - 1], servers[i]) << "order or duplicate at " << i;
        }
    }
}

}  // namespace
