/*
 * Checks that ParseServerText turns what a user types into an endpoint: whether it is valid, its
 * host and port, and which TLS mode the scheme selects. The first test walks a table of typed
 * texts, each paired with the host and port expected, or with a null host when the text must be
 * refused. The second pairs schemes with a security mode and the port that mode falls back to.
 * Each case runs under SCOPED_TRACE with its text, so a failure names the input.
 */
#include <gtest/gtest.h>

#include "core/ftp/FtpTypes.h"

namespace {

// One typed text and what parsing must give; port is only read when host is not null.
struct ServerText {
    const char* typed;
    const char* host;  // nullptr: not a server Ostrel can connect to
    int port;
};

// Accepted forms include trimmed blanks, bracketed or bare IPv6 and a path after a scheme; a bare
// path, user info, blanks, CR LF, a fragment, an http scheme and ports 0, 65536 or with trailing
// characters are all refused.
const ServerText kServerTexts[] = {
    {"ftp.example.org", "ftp.example.org", 21},
    {"  ftp.example.org  ", "ftp.example.org", 21},
    {"ftp.example.org:2121", "ftp.example.org", 2121},
    {"192.0.2.7", "192.0.2.7", 21},
    {"[2001:db8::1]:990", "2001:db8::1", 990},
    {"[::1]", "::1", 21},
    {"2001:db8::1", "2001:db8::1", 21},
    {"ftp://ftp.example.org", "ftp.example.org", 21},
    {"FTP://ftp.example.org:21/pub/dir", "ftp.example.org", 21},
    {"ftp://[::1]:2121/", "::1", 2121},
    {"bücher.example", "bücher.example", 21},
    {"", nullptr, 0},
    {"ftp://", nullptr, 0},
    {"host:0", nullptr, 0},
    {"host:65536", nullptr, 0},
    {"host:21x", nullptr, 0},
    {"host:", nullptr, 0},
    {"[::1", nullptr, 0},
    {"[not-v6]:21", nullptr, 0},
    {"user@host", nullptr, 0},
    {"host name", nullptr, 0},
    {"host/evil", nullptr, 0},
    {"host\r\nQUIT", nullptr, 0},
    {"host#frag", nullptr, 0},
    {"http://host", nullptr, 0},
};

TEST(FtpTypesTest, ParsesEveryUsualFormOfServerText) {
    for (const ServerText& c : kServerTexts) {
        SCOPED_TRACE(c.typed);
        const FtpEndpoint endpoint = ParseServerText(QString::fromUtf8(c.typed));
        EXPECT_EQ(endpoint.valid, c.host != nullptr);
        // Host and port are compared only for accepted texts, since the table holds none for
        // refused ones.
        if (c.host != nullptr) {
            EXPECT_EQ(endpoint.host, QString::fromUtf8(c.host));
            EXPECT_EQ(endpoint.port, c.port);
        }
    }
}

// Only ftps changes the default port, from 21 to 990, and a typed port such as 9990 still wins.
TEST(FtpTypesTest, TheSchemeChoosesTlsAndItsDefaultPort) {
    const struct {
        const char* typed;
        FtpSecurity security;
        int port;
    } cases[] = {
        {"ftp.example.org", FtpSecurity::WhenOffered, 21},
        {"ftp://ftp.example.org", FtpSecurity::WhenOffered, 21},
        {"ftpes://ftp.example.org", FtpSecurity::Required, 21},
        {"FTPES://[::1]:2121/", FtpSecurity::Required, 2121},
        {"ftps://ftp.example.org", FtpSecurity::Implicit, 990},
        {"ftps://ftp.example.org:9990/pub", FtpSecurity::Implicit, 9990},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const FtpEndpoint endpoint = ParseServerText(QString::fromUtf8(c.typed));
        EXPECT_TRUE(endpoint.valid);
        EXPECT_EQ(endpoint.security, c.security);
        EXPECT_EQ(endpoint.port, c.port);
    }
    // A scheme with no host is refused, as is sftp, which is none of the three accepted schemes.
    EXPECT_FALSE(ParseServerText("ftps://").valid);
    EXPECT_FALSE(ParseServerText("sftp://host").valid);
}

}  // namespace
