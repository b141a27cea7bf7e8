#include <gtest/gtest.h>

#include "core/host/HostNames.h"
#include "support/QStringPrinter.h"

namespace {

struct Case {
    const char* folder;
    QString hostName;
    const char* expected;  // nullptr: refused
};

TEST(HostNamesTest, LocalPathsStayInsideTheChosenFolder) {
    const Case cases[] = {
        {"/home/u/in", "r.txt", "/home/u/in/r.txt"},
        {"/home/u/in/", "r.txt", "/home/u/in/r.txt"},
        {"/", "r.txt", "/r.txt"},
        {"/home/u/in", "pub/x/r.txt", "/home/u/in/pub/x/r.txt"},
        {"/home/u/in", "docs/", "/home/u/in/docs/"},
        {"/home/u/in", " -lead #%?\tand trail  ", "/home/u/in/ -lead #%?\tand trail  "},
        {"/home/u/in", "a\\..\\b", "/home/u/in/a\\..\\b"},
        {"/home/u/in", "..x", "/home/u/in/..x"},
        // Bytes that were not UTF-8 on the server become their Latin-1 letters here.
        {"/home/u/in", QStringLiteral("caf") + QChar(0xdce9), "/home/u/in/caf\u00e9"},
        {"/home/u/in", "..", nullptr},
        {"/home/u/in", ".", nullptr},
        {"/home/u/in", "../evil", nullptr},
        {"/home/u/in", "a/../../evil", nullptr},
        {"/home/u/in", "/etc/passwd", nullptr},
        {"/home/u/in", "a//b", nullptr},
        {"/home/u/in", "", nullptr},
        {"/home/u/in", "/", nullptr},
        {"/home/u/in", QStringLiteral("nul") + QChar(u'\0'), nullptr},
        {"relative/in", "r.txt", nullptr},
        {"", "r.txt", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " + " + c.hostName.toStdString());
        QString path = QStringLiteral("unchanged");
        QString error;
        const bool ok =
            LocalPathForHostName(QString::fromUtf8(c.folder), c.hostName, &path, &error);
        if (c.expected == nullptr) {
            EXPECT_FALSE(ok) << path.toStdString();
            EXPECT_EQ(path, QStringLiteral("unchanged"));
            EXPECT_TRUE(error.contains(QStringLiteral("nothing was written")))
                << error.toStdString();
        } else {
            EXPECT_TRUE(ok) << error.toStdString();
            EXPECT_EQ(path, QString::fromUtf8(c.expected));
        }
    }
}

// Whatever bytes a server sends as a name come back out byte for byte; valid UTF-8 reads
// as the text it is.
TEST(HostNamesTest, NamesRoundTripByteForByte) {
    const QByteArray names[] = {
        "plain",
        "caf\xc3\xa9",
        "\xf0\x9f\x98\x80 four bytes",
        "\xef\xbb\xbf"
        "bom",
        "caf\xe9",       // Latin-1
        "\xc0\xaf",      // overlong "/"
        "\xed\xa0\x80",  // an encoded surrogate
        "cut \xe2\x82",  // a sequence cut short
        "\xff\xfe\x80",  // bytes UTF-8 never uses
        "\xed\xb3\xa9",  // the encoding of U+DCE9 itself
    };
    for (const QByteArray& bytes : names) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        const QString name = DecodeHostName(bytes);
        EXPECT_EQ(EncodeHostName(name), bytes);
        // fromUtf8 drops a leading byte-order mark; in a name it is one more letter.
        if (bytes.isValidUtf8() && !bytes.startsWith("\xef\xbb\xbf")) {
            EXPECT_EQ(name, QString::fromUtf8(bytes));
        }
    }
    EXPECT_EQ(DecodeHostName("caf\xe9"), QStringLiteral("caf") + QChar(0xdce9));
}

}  // namespace
