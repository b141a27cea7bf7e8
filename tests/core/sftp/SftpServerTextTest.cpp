#include <gtest/gtest.h>

#include "core/sftp/SftpServerText.h"
#include "support/QStringPrinter.h"

TEST(SftpServerTextTest, ReadsWhatUsersType) {
    struct Case {
        const char* text;
        bool valid;
        const char* host;
        int port;
    };
    const Case cases[] = {
        {"sftp://example.org", true, "example.org", 22},
        {"SFTP://example.org:2222", true, "example.org", 2222},
        {"sftp://example.org/", true, "example.org", 22},
        {"  sftp://10.0.0.1:22  ", true, "10.0.0.1", 22},
        {"sftp://[::1]:2022", true, "::1", 2022},
        {"sftp://[fe80::1]", true, "fe80::1", 22},
        {"sftp://", false, "", 22},
        {"sftp://host:0", false, "", 22},
        {"sftp://host:65536", false, "", 22},
        {"sftp://host:+22", false, "", 22},
        {"sftp://host:x", false, "", 22},
        {"sftp://user@host", false, "", 22},
        {"sftp://host/path", false, "", 22},
        {"sftp://ho st", false, "", 22},
        {"sftp://[::1", false, "", 22},
        {"sftp://[::1]x", false, "", 22},
        {"ftp://host", false, "", 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const SftpEndpoint endpoint = ParseSftpServerText(QString::fromUtf8(c.text));
        EXPECT_EQ(endpoint.valid, c.valid);
        if (c.valid) {
            EXPECT_EQ(endpoint.host, QString::fromUtf8(c.host));
            EXPECT_EQ(endpoint.port, c.port);
        }
    }
    EXPECT_TRUE(IsSftpServerText(QStringLiteral("Sftp://x")));
    EXPECT_FALSE(IsSftpServerText(QStringLiteral("ftp://x")));
    EXPECT_FALSE(IsSftpServerText(QStringLiteral("x")));
}
