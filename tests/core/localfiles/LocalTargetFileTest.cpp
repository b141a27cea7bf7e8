#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include "core/editor/TextFiles.h"
#include "core/host/LocalTransferFiles.h"
#include "core/session/SessionFileIo.h"
#include "support/FileSizeLimit.h"
#include "support/LocalFiles.h"
#include "support/QStringPrinter.h"

// Every way Ostrel writes a whole local file (a Get's target, an editor save, a session
// save) meets the same targets: only regular files are written, links that lead nowhere
// are refused, names are checked before anything is written.

namespace {

struct Outcome {
    bool ok = false;
    int code = 0;
    QString text;
};

using Writer = std::function<Outcome(const QString& path, const QByteArray& bytes)>;

Outcome ByGet(const QString& path, const QByteArray& bytes) {
    LocalDownloadFile file(path, LocalDownloadFile::Writes::Inline);
    HostError error;
    Outcome outcome;
    outcome.ok = file.Open(&error) && file.Write(bytes.constData(), size_t(bytes.size())) &&
                 file.Commit(&error);
    outcome.code = error.code;
    outcome.text = error.text;
    return outcome;
}

// A Resume of a smaller target: the bytes are added to its end.
Outcome ByResume(const QString& path, const QByteArray& bytes) {
    LocalDownloadFile file(path, LocalDownloadFile::Writes::Inline);
    HostError error;
    Outcome outcome;
    outcome.ok = file.OpenToContinue(&error) &&
                 file.Write(bytes.constData(), size_t(bytes.size())) && file.Commit(&error);
    outcome.code = error.code;
    outcome.text = error.text;
    return outcome;
}

Outcome ByEditorSave(const QString& path, const QByteArray& bytes) {
    TextFileError error;
    Outcome outcome;
    outcome.ok = SaveTextFile(path, bytes, &error);
    outcome.code = error.code;
    outcome.text = error.text;
    return outcome;
}

Outcome BySessionSave(const QString& path, const QByteArray& bytes) {
    SessionFileIo::FileError error;
    Outcome outcome;
    outcome.ok = SessionFileIo::SaveFileAtomically(path, bytes, &error);
    outcome.code = error.code;
    outcome.text = error.text;
    return outcome;
}

const struct {
    const char* name;
    Writer write;
    bool saves;    // writes its bytes all at once, so may write in place
    bool appends;  // adds to what the target holds, in place
} kWriters[] = {
    {"Get", ByGet, false, false},
    {"editor save", ByEditorSave, true, false},
    {"session save", BySessionSave, true, false},
    {"resumed Get", ByResume, false, true},
};

bool MakeSocket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (fd < 0 || size_t(name.size()) >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

mode_t TypeOf(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & S_IFMT : 0;
}

QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// A folder in which no new name can be made while its files stay writable: by its mode,
// or, for root, whom modes do not stop, by the immutable attribute.
class ClosedFolder {
public:
    explicit ClosedFolder(const QString& path) : path_(path) {
        if (::geteuid() != 0) {
            closed_ = ::chmod(QFile::encodeName(path).constData(), 0555) == 0;
            return;
        }
        fd_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        if (fd_ >= 0 && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            closed_ = ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
        }
    }
    ~ClosedFolder() {
        if (fd_ >= 0) {
            int flags = 0;
            if (::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
                flags &= ~FS_IMMUTABLE_FL;
                ::ioctl(fd_, FS_IOC_SETFLAGS, &flags);
            }
            ::close(fd_);
        } else {
            ::chmod(QFile::encodeName(path_).constData(), 0755);
        }
    }
    bool Closed() const { return closed_; }

private:
    QString path_;
    int fd_ = -1;
    bool closed_ = false;
};

// A chosen folder and one outside it.
struct Folders {
    Folders() {
        QDir(dir_.path()).mkpath("chosen");
        QDir(dir_.path()).mkpath("outside");
    }
    QString Chosen(const QString& name = QString()) const {
        return dir_.filePath("chosen") + (name.isEmpty() ? QString() : "/" + name);
    }
    QString Outside(const QString& name) const { return dir_.filePath("outside/" + name); }

    QTemporaryDir dir_;
};

class LocalTargetTest : public ::testing::Test, protected Folders {};

// What must not be written, named by the row itself or reached through a link in the
// chosen folder: each writer refuses it with a reason that says what it is, and leaves it
// as it was; nothing is made outside the chosen folder, and no temporary file is left.
TEST_F(LocalTargetTest, OnlyRegularFilesAreWrittenAndDanglingLinksAreRefused) {
    const struct {
        const char* name;
        std::function<bool(Folders&, QString*)> make;  // the target path
        const char* reason;
        int code;
        mode_t typeAfter;  // of the thing named by `lookAt` after the attempt
        const char* lookAt;
    } cases[] = {
        {"FIFO named by the row",
         [](Folders& t, QString* p) {
             *p = t.Chosen("fifo");
             return ::mkfifo(QFile::encodeName(*p).constData(), 0644) == 0;
         },
         "is a FIFO", EINVAL, S_IFIFO, "chosen/fifo"},
        {"FIFO through a link",
         [](Folders& t, QString* p) {
             *p = t.Chosen("link");
             return ::mkfifo(QFile::encodeName(t.Outside("fifo")).constData(), 0644) == 0 &&
                    QFile::link(t.Outside("fifo"), *p);
         },
         "is a FIFO", EINVAL, S_IFIFO, "outside/fifo"},
        {"socket",
         [](Folders& t, QString* p) {
             *p = t.Chosen("sock");
             return MakeSocket(*p);
         },
         "is a socket", EINVAL, S_IFSOCK, "chosen/sock"},
        {"folder",
         [](Folders& t, QString* p) {
             *p = t.Chosen("sub");
             return QDir().mkdir(*p);
         },
         "Is a directory", EISDIR, S_IFDIR, "chosen/sub"},
        {"dangling link",
         [](Folders& t, QString* p) {
             *p = t.Chosen("dangling");
             return QFile::link(t.Outside("made-by-ostrel"), *p);
         },
         "not writing through dangling link", ENOENT, 0, "outside/made-by-ostrel"},
        {"link to a link that leads nowhere",
         [](Folders& t, QString* p) {
             *p = t.Chosen("twice");
             return QFile::link(t.Outside("hop"), *p) &&
                    QFile::link(t.Outside("made-by-ostrel"), t.Outside("hop"));
         },
         "not writing through dangling link", ENOENT, 0, "outside/made-by-ostrel"},
    };
    for (const auto& writer : kWriters) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(writer.name) + ": " + c.name);
            Folders fixture;
            QString target;
            ASSERT_TRUE(c.make(fixture, &target));
            const QStringList before = Entries(fixture.Chosen());

            const Outcome outcome = writer.write(target, "new content");
            EXPECT_FALSE(outcome.ok);
            EXPECT_EQ(outcome.code, c.code);
            EXPECT_TRUE(outcome.text.contains(QLatin1String(c.reason)))
                << outcome.text.toStdString();
            EXPECT_TRUE(outcome.text.contains(QFileInfo(target).fileName()))
                << outcome.text.toStdString();
            EXPECT_EQ(TypeOf(fixture.dir_.filePath(c.lookAt)), c.typeAfter);
            EXPECT_EQ(Entries(fixture.Chosen()), before) << "a temporary file was left";
        }
    }
}

// A device node, made where the test may: one named by the row stays a device.
TEST_F(LocalTargetTest, ADeviceNodeIsNotReplaced) {
    const QString device = Chosen("null");
    if (::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        GTEST_SKIP() << "cannot make a device node here";
    }
    for (const auto& writer : kWriters) {
        const Outcome outcome = writer.write(device, "new content");
        EXPECT_FALSE(outcome.ok) << writer.name;
        EXPECT_TRUE(outcome.text.contains("is a character device")) << outcome.text.toStdString();
        EXPECT_EQ(TypeOf(device), mode_t(S_IFCHR)) << writer.name;
    }
}

// A link to an existing regular file is written through, as before: the file it leads to
// gets the content and the link stays a link.
TEST_F(LocalTargetTest, ALinkToARegularFileIsWrittenThrough) {
    for (const auto& writer : kWriters) {
        ASSERT_TRUE(WriteLocal(Outside("real.txt"), "old"));
        QFile::remove(Chosen("link"));
        ASSERT_TRUE(QFile::link(Outside("real.txt"), Chosen("link")));
        const Outcome outcome = writer.write(Chosen("link"), QByteArray(writer.name));
        EXPECT_TRUE(outcome.ok) << writer.name << ": " << outcome.text.toStdString();
        EXPECT_EQ(ReadLocal(Outside("real.txt")),
                  (writer.appends ? QByteArray("old") : QByteArray()) + writer.name);
        EXPECT_EQ(TypeOf(Chosen("link")), mode_t(S_IFLNK));
        EXPECT_EQ(Entries(Chosen()), QStringList{"link"});
    }
}

// Names the system cannot take are refused before anything is written (for a Get, at
// Open, which comes before the transfer), and the reason stays readable: the path is
// shortened in its middle, so the message keeps the system's words.
TEST_F(LocalTargetTest, NamesBeyondTheSystemsLimitsAreRefusedFirst) {
    const QString longName = QString(10000, QLatin1Char('n'));
    const QString nameOf256 = QString(256, QLatin1Char('m'));
    for (const QString& path : {Chosen(longName), Chosen(nameOf256),
                                Chosen(QString(300, QLatin1Char('d')) + "/file.txt")}) {
        LocalDownloadFile get(path);
        HostError error;
        EXPECT_FALSE(get.Open(&error));
        EXPECT_EQ(error.code, ENAMETOOLONG);
        EXPECT_TRUE(error.text.endsWith(": File name too long")) << error.text.toStdString();
        EXPECT_LT(error.text.size(), 300);
        for (const auto& writer : kWriters) {
            const Outcome outcome = writer.write(path, "x");
            EXPECT_FALSE(outcome.ok) << writer.name;
            EXPECT_EQ(outcome.code, ENAMETOOLONG) << writer.name;
        }
        EXPECT_TRUE(Entries(Chosen()).isEmpty()) << Entries(Chosen()).join(",").toStdString();
    }
    // Every message about a local file keeps to the length the server's texts keep to.
    TextFileError error{ENAMETOOLONG, Chosen(longName) + ": File name too long"};
    EXPECT_LT(SaveFailedText(error).size(), 320);
    EXPECT_LT(OpenFailedText(error).size(), 320);
}

// A writable file in a folder that takes no new name: the saves write it in place, and a
// resumed download adds to it; a download, which may fail half-way, does not. Only when
// writing in place then fails does the reason say the file was not written as a whole.
TEST_F(LocalTargetTest, AWritableFileInAClosedFolderIsSavedInPlace) {
    ASSERT_TRUE(WriteLocal(Chosen("notes.txt"), "old"));
    ClosedFolder closed(Chosen());
    if (!closed.Closed()) {
        GTEST_SKIP() << "cannot close a folder to new names here";
    }
    for (const auto& writer : kWriters) {
        const Outcome outcome = writer.write(Chosen("notes.txt"), QByteArray(writer.name));
        EXPECT_EQ(outcome.ok, writer.saves || writer.appends)
            << writer.name << ": " << outcome.text.toStdString();
        EXPECT_FALSE(outcome.text.contains("in place")) << outcome.text.toStdString();
        if (writer.saves) {
            EXPECT_EQ(ReadLocal(Chosen("notes.txt")), QByteArray(writer.name));
        } else if (writer.appends) {
            EXPECT_TRUE(ReadLocal(Chosen("notes.txt")).endsWith(writer.name));
        }
    }
    EXPECT_EQ(Entries(Chosen()), QStringList{"notes.txt"});

    // A full disk, as a file size limit makes it, half-way through writing in place.
    Outcome outcome;
    {
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.Ok());
        outcome = ByEditorSave(Chosen("notes.txt"), QByteArray(64 * 1024, 'x'));
    }
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.code, EFBIG);
    EXPECT_TRUE(outcome.text.contains("written in place")) << outcome.text.toStdString();
}

// The folder of a download is moved away and another put in its place while the file
// arrives: the temporary file is committed into, or removed from, the folder opened at
// the start, and nothing lands in the folder that now has the name.
TEST_F(LocalTargetTest, AFolderSwappedDuringADownloadGetsNothingAndKeepsNothing) {
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "committed" : "discarded");
        const QString folder = dir_.filePath("swap");
        const QString movedTo = dir_.filePath(commit ? "moved-c" : "moved-d");
        ASSERT_TRUE(QDir().mkdir(folder));
        {
            LocalDownloadFile file(folder + "/big.bin");
            ASSERT_TRUE(file.Open(nullptr));
            ASSERT_TRUE(file.Write("part one", 8));
            ASSERT_EQ(::rename(QFile::encodeName(folder).constData(),
                               QFile::encodeName(movedTo).constData()),
                      0);
            ASSERT_TRUE(QFile::link(Outside(""), folder));
            ASSERT_TRUE(file.Write(" and two", 8));
            if (commit) {
                EXPECT_TRUE(file.Commit(nullptr));
            }
        }
        EXPECT_EQ(Entries(Outside("")), QStringList{}) << "landed through the swapped name";
        EXPECT_EQ(Entries(movedTo), commit ? QStringList{"big.bin"} : QStringList{})
            << "a temporary file was left behind";
        if (commit) {
            EXPECT_EQ(ReadLocal(movedTo + "/big.bin"), "part one and two");
        }
        ASSERT_TRUE(QFile::remove(folder));
    }
}

}  // namespace
