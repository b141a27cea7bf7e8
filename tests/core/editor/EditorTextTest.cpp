#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "core/editor/EditorText.h"
#include "core/editor/TextFiles.h"
#include "support/LocalFiles.h"
#include "support/QStringPrinter.h"

// How the editor reads file bytes into text and writes them back.

namespace {

struct DecodeCase {
    const char* name;
    QByteArray bytes;
    QString text;
    LineEnd lineEnd;
    TextEncoding encoding;
};

}  // namespace

// Each kind of file is shown with '\n' line ends and saved back byte for byte (zero bytes
// are the one thing a load drops).
TEST(EditorTextTest, DecodesAndSavesEachFileAsItWasStored) {
    const DecodeCase cases[] = {
        {"LF", "one\ntwo\n", "one\ntwo\n", LineEnd::Lf, TextEncoding::Utf8},
        {"CR LF", "one\r\ntwo\r\n", "one\ntwo\n", LineEnd::CrLf, TextEncoding::Utf8},
        {"CR only", "one\rtwo", "one\ntwo", LineEnd::Cr, TextEncoding::Utf8},
        {"no line end", "one", "one", LineEnd::Lf, TextEncoding::Utf8},
        {"empty", "", "", LineEnd::Lf, TextEncoding::Utf8},
        {"UTF-8", "gr\xc3\xbc\xc3\x9f\n", QString::fromUtf8("gr\xc3\xbc\xc3\x9f\n"), LineEnd::Lf,
         TextEncoding::Utf8},
        {"Latin-1", "gr\xfc\xdf\r\n", QString::fromLatin1("gr\xfc\xdf\n"), LineEnd::CrLf,
         TextEncoding::Latin1},
    };
    for (const DecodeCase& c : cases) {
        const EditorText decoded = DecodeEditorText(c.bytes);
        EXPECT_EQ(decoded.text, c.text) << c.name;
        EXPECT_EQ(decoded.lineEnd, c.lineEnd) << c.name;
        EXPECT_EQ(decoded.encoding, c.encoding) << c.name;
        EXPECT_EQ(EncodeEditorText(decoded.text, decoded.lineEnd, decoded.encoding), c.bytes)
            << c.name;
    }
}

// A large file is decoded a piece at a time; the pieces make the same text, with the
// same notes, whatever their size.
TEST(EditorTextTest, PiecesGiveWhatTheWholeDecodeGives) {
    const QByteArray files[] = {
        "one\ntwo\r\nthree\rfour\n", "gr\xc3\xbc\xc3\x9f\r\nzw\xc3\xb6lf\r\n",
        "gr\xfc\xdf\nlatin\n",       QByteArray("a\0b\r\n\r\nc", 9),
        "no line end at all",        "",
    };
    for (const QByteArray& bytes : files) {
        const EditorText whole = DecodeEditorText(bytes);
        for (const qsizetype size : {1, 3, 7, 1000}) {
            EditorTextPieces pieces(bytes, size);
            QString text;
            QString piece;
            while (pieces.Next(&piece)) {
                text += piece;
            }
            const EditorText& notes = pieces.Notes();
            const std::string trace = bytes.toStdString() + " in pieces of " + std::to_string(size);
            EXPECT_EQ(text, whole.text) << trace;
            EXPECT_EQ(pieces.BytesDone(), bytes.size()) << trace;
            EXPECT_EQ(notes.lineEnd, whole.lineEnd) << trace;
            EXPECT_EQ(notes.encoding, whole.encoding) << trace;
            EXPECT_EQ(notes.zeroBytes, whole.zeroBytes) << trace;
            EXPECT_EQ(notes.mixedLineEnds, whole.mixedLineEnds) << trace;
        }
    }
}

TEST(EditorTextTest, DropsZeroBytesAndKeepsCharactersLatin1CannotHold) {
    EXPECT_EQ(DecodeEditorText(QByteArray("a\0b\n", 4)).text, QString("ab\n"));
    // What a save could not give back is noted: zero bytes, line ends of several kinds.
    const struct {
        QByteArray bytes;
        bool zeroBytes;
        bool mixed;
    } notes[] = {
        {QByteArray("a\0b\n", 4), true, false},
        {"a\r\nb\r\n", false, false},
        {"a\r\nb\n", false, true},
        {"a\nb\rc", false, true},
        {"a\rb\r\n", false, true},
        {"one line", false, false},
    };
    for (const auto& n : notes) {
        const EditorText decoded = DecodeEditorText(n.bytes);
        EXPECT_EQ(decoded.zeroBytes, n.zeroBytes) << n.bytes.toStdString();
        EXPECT_EQ(decoded.mixedLineEnds, n.mixed) << n.bytes.toStdString();
    }
    // A Latin-1 file given a character outside Latin-1 is written as UTF-8, not with "?".
    const QString text = QString::fromLatin1("\xfc") + QChar(0x20ac);
    EXPECT_EQ(EncodeEditorText(text, LineEnd::Lf, TextEncoding::Latin1), text.toUtf8());
    // Host text arrives decoded: only its line ends change.
    const EditorText host = NormaliseEditorText("a\r\nb\r\n");
    EXPECT_EQ(host.text, QString("a\nb\n"));
    EXPECT_EQ(host.lineEnd, LineEnd::CrLf);
}

TEST(TextFilesTest, ReadsReadOnlyFilesAndRefusesWhatCouldBlockOrFlood) {
    QTemporaryDir dir;
    const QString readOnly = dir.filePath("ro.txt");
    ASSERT_TRUE(WriteLocal(readOnly, "kept\n"));
    ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0444), 0);
    QByteArray bytes;
    TextFileError error;
    ASSERT_TRUE(ReadTextFile(readOnly, &bytes, &error)) << error.text.toStdString();
    EXPECT_EQ(bytes, QByteArray("kept\n"));

    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Would block for ever without a writer if it were opened as a file.
    EXPECT_FALSE(ReadTextFile(fifo, &bytes, &error));
    EXPECT_EQ(OpenFailedText(error),
              QString("Open file operation failed.\r\n\r\nCode:  22\r\n\r\nNot a regular file"));

    const QString large = dir.filePath("large.log");
    QFile sparse(large);
    ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
    ASSERT_TRUE(sparse.resize(kMaxEditorFileBytes + 1));
    sparse.close();
    EXPECT_FALSE(ReadTextFile(large, &bytes, &error));
    EXPECT_EQ(OpenFailedText(error),
              QString("Open file operation failed.\r\n\r\nCode:  27\r\n\r\nFile too large"));

    EXPECT_FALSE(ReadTextFile(dir.filePath("missing"), &bytes, &error));
    EXPECT_EQ(error.code, ENOENT);
    EXPECT_FALSE(ReadTextFile(dir.path(), &bytes, &error));
    EXPECT_EQ(error.code, EISDIR);
}

TEST(TextFilesTest, SaveReplacesTheFileWholeOrNotAtAll) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    ASSERT_TRUE(WriteLocal(path, "old text\n"));
    TextFileError error;
    ASSERT_TRUE(SaveTextFile(path, "new\n", &error)) << error.text.toStdString();
    EXPECT_EQ(ReadLocal(path), QByteArray("new\n"));
    // Saving through a link keeps the link and writes the file it points to.
    const QString link = dir.filePath("link.txt");
    ASSERT_TRUE(QFile::link(path, link));
    ASSERT_TRUE(SaveTextFile(link, "via link\n", &error));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadLocal(path), QByteArray("via link\n"));

    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes into read-only folders";
    }
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0555), 0);
    EXPECT_FALSE(SaveTextFile(path, "lost\n", &error));
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    EXPECT_EQ(SaveFailedText(error),
              QString("Save file operation failed.\r\n\r\nCode:  13\r\n\r\nPermission denied"));
    EXPECT_EQ(ReadLocal(path), QByteArray("via link\n"));
}
