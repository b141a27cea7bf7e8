/*
 * Tests how libcurl's debug callback data is turned into log lines. Header traffic becomes Sent or
 * Received lines with their line ends removed, and every occurrence of the password is replaced by
 * asterisks, in a reply too. Of libcurl's text, the TLS summary line is rewritten and a few
 * connection lines are kept, while other text and all data traffic yield nothing.
 */
#include <gtest/gtest.h>

#include "core/ftp/CurlDebugLog.h"
#include "support/QStringPrinter.h"

namespace {

// What libcurl's debug callback hands over, and what the log keeps of it: commands and
// replies whole, the password masked, one line per TLS handshake, file data and
// libcurl's own chatter dropped.
TEST(CurlDebugLogTest, KeepsTheConversationAndMasksThePassword) {
    // The password contains a space, so the mask must replace the whole string, not a word.
    const QString password = QStringLiteral("pw 123");
    const struct {
        curl_infotype type;
        const char* data;
        LogLine::Kind kind;
        // A null text marks input that must yield no line at all.
        const char* text;  // nullptr: nothing kept
    } cases[] = {
        {CURLINFO_HEADER_OUT, "USER ostrel\r\n", LogLine::Kind::Sent, "USER ostrel"},
        {CURLINFO_HEADER_OUT, "PASS pw 123\r\n", LogLine::Kind::Sent, "PASS ****"},
        {CURLINFO_HEADER_IN, "230 Login successful.\r\n", LogLine::Kind::Received,
         "230 Login successful."},
        {CURLINFO_HEADER_IN, "530 pw 123 is wrong\r\n", LogLine::Kind::Received,
         "530 **** is wrong"},
        {CURLINFO_TEXT, "SSL connection using TLSv1.3 / TLS_AES_256_GCM_SHA384\n",
         LogLine::Kind::Info, "TLS: TLSv1.3 / TLS_AES_256_GCM_SHA384"},
        {CURLINFO_TEXT, "Connected to 127.0.0.1 (127.0.0.1) port 2121 (#0)\n",
         LogLine::Kind::Info, "Connected to 127.0.0.1 (127.0.0.1) port 2121 (#0)"},
        {CURLINFO_TEXT, "Failed to connect to 127.0.0.1 port 9: Connection refused\n",
         LogLine::Kind::Info, "Failed to connect to 127.0.0.1 port 9: Connection refused"},
        {CURLINFO_TEXT, "TLSv1.3 (OUT), TLS handshake, Client hello (1):\n",
         LogLine::Kind::Info, nullptr},
        {CURLINFO_TEXT, "Entry path is '/'\n", LogLine::Kind::Info, nullptr},
        {CURLINFO_TEXT, "sa_addr inet_ntop() failed with errno 97: Address family\n",
         LogLine::Kind::Info, nullptr},
        {CURLINFO_TEXT, "  Trying 127.0.0.1:2121...\n", LogLine::Kind::Info, nullptr},
        {CURLINFO_DATA_IN, "file bytes PASS x", LogLine::Kind::Info, nullptr},
        {CURLINFO_SSL_DATA_OUT, "\x16\x03\x01", LogLine::Kind::Info, nullptr},
    };
    for (const auto& c : cases) {
        const QList<CurlLogLine> lines = CurlDebugLines(c.type, QByteArrayView(c.data), password);
        if (c.text == nullptr) {
            EXPECT_TRUE(lines.isEmpty()) << c.data;
            continue;
        }
        // Each kept input yields exactly one line, with its trailing CR LF or LF removed.
        ASSERT_EQ(lines.size(), 1) << c.data;
        EXPECT_EQ(lines[0].kind, c.kind) << c.data;
        EXPECT_EQ(lines[0].text, QString::fromLatin1(c.text));
    }
}

TEST(CurlDebugLogTest, SeveralLinesInOneCallBecomeSeveralLogLines) {
    // A multi-line reply is split at each CR LF into separate Received lines, and a continuation
    // line keeps its leading space. With an empty password nothing is masked.
    const QList<CurlLogLine> lines = CurlDebugLines(
        CURLINFO_HEADER_IN, QByteArrayView("211-Features:\r\n MDTM\r\n211 End\r\n"), QString());
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1].text, QStringLiteral(" MDTM"));
    EXPECT_EQ(lines[2].text, QStringLiteral("211 End"));
}

}  // namespace
