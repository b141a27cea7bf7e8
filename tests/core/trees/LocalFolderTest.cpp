/*
 * Tests the listing of one local folder for the client tree and the list of places (root, home and
 * mounted volumes) offered as its starting points. The fixture fills a temporary folder with
 * folders, hidden entries, a backslash inside a name, symbolic links to a file, to a folder and to
 * nowhere, a FIFO and a bound Unix socket, so the listing meets every kind of entry it must sort
 * or drop. MountedVolumes is checked on mount-table text directly; LocalPlaces on a table file
 * written into the fixture, whose mount points may be missing, unreadable or a plain file.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "core/trees/LocalFolder.h"
#include "core/trees/LocalPlaces.h"
#include "support/LocalFiles.h"
#include "support/QStringPrinter.h"

namespace {

// A folder with every kind of entry the client tree meets.
class LocalFolderTest : public ::testing::Test {
protected:
    // Any failed ASSERT here stops the test before its body runs.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        QDir root(dir_.path());
        for (const char* folder : {"beta", "Alpha", ".config", "gamma"}) {
            ASSERT_TRUE(root.mkdir(QString::fromLatin1(folder)));
        }
        for (const char* file : {"b.txt", "A.txt", ".profile", "a\\b.txt", "zeta", "with blank"}) {
            ASSERT_TRUE(WriteLocal(Path(file), "x"));
        }
        // Symbolic links: the file link should be listed with the files, the folder link with the
        // folders, and the broken link nowhere.
        ASSERT_TRUE(QFile::link(Path("b.txt"), Path("link-to-file")));
        ASSERT_TRUE(QFile::link(Path("gamma"), Path("link-to-folder")));
        ASSERT_TRUE(QFile::link(Path("missing"), Path("broken-link")));
        // The FIFO and the socket are special files that appear in neither list.
        ASSERT_EQ(::mkfifo(QFile::encodeName(Path("fifo")).constData(), 0600), 0);
        socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray socketPath = QFile::encodeName(Path("socket"));
        // sun_path has a fixed size; the path must be strictly shorter so that the zeroed tail of
        // address{} ends it with a NUL.
        ASSERT_LT(socketPath.size(), static_cast<qsizetype>(sizeof(address.sun_path)));
        std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
        // Binding is what creates the socket entry in the folder.
        ASSERT_EQ(::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    }
    void TearDown() override {
        // socket_ stays -1 when SetUp stopped before the socket was made.
        if (socket_ >= 0) {
            ::close(socket_);
        }
    }
    QString Path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

    // The temporary folder and everything in it are removed when the fixture is destroyed.
    QTemporaryDir dir_;
    int socket_ = -1;
};

TEST_F(LocalFolderTest, FoldersAndFilesEachSortedWithoutSpecialFiles) {
    // The trailing '/' marks the path as a folder.
    const LocalFolderListing listing = ListLocalFolder(dir_.path() + QLatin1Char('/'));
    ASSERT_TRUE(listing.ok);
    // Folders, the link to a folder included, and files, the link to a file included, come in two
    // separate lists with hidden names in them; the broken link, FIFO and socket are in neither.
    EXPECT_EQ(listing.folders,
              QStringList({".config", "Alpha", "beta", "gamma", "link-to-folder"}));
    EXPECT_EQ(listing.files, QStringList({".profile", "A.txt", "a\\b.txt", "b.txt", "link-to-file",
                                          "with blank", "zeta"}));
}

TEST_F(LocalFolderTest, AFolderThatCannotBeOpenedListsNothing) {
    // A missing folder and a path naming a file both give ok false and empty lists.
    const LocalFolderListing missing = ListLocalFolder(Path("missing/"));
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.folders.isEmpty() && missing.files.isEmpty());
    EXPECT_FALSE(ListLocalFolder(Path("b.txt")).ok);
}

TEST(LocalPlaces, MountTableGivesRealVolumesDecodedOnce) {
    // Only real volumes are kept: the proc, tmpfs, squashfs and nfs4 lines and the line with too
    // few fields are left out, the repeated sdb1 line appears once, and the escapes \040, \011 and
    // \134 each decode once into a blank, a tab and a backslash; each result ends with '/' and the
    // table's order is kept.
    const QByteArray table =
        "/dev/sda2 / ext4 rw,relatime 0 0\n"
        "proc /proc proc rw 0 0\n"
        "tmpfs /run tmpfs rw 0 0\n"
        "/dev/sdb1 /media/u/My\\040Disk vfat rw 0 0\n"
        "/dev/loop3 /snap/core/123 squashfs ro 0 0\n"
        "/dev/sdc1 /opt/image squashfs ro 0 0\n"
        "server:/export /mnt/nfs nfs4 rw 0 0\n"
        "/dev/mapper/vg-home /home ext4 rw 0 0\n"
        "/dev/sdb1 /media/u/My\\040Disk vfat rw 0 0\n"
        "/dev/sdd1 /media/tab\\011and\\134slash ext4 rw 0 0\n"
        "broken line\n";
    EXPECT_EQ(MountedVolumes(table),
              QStringList({"/", "/media/u/My Disk/", "/home/", "/media/tab\tand\\slash/"}));
}

TEST_F(LocalFolderTest, PlacesAreRootHomeAndOpenableVolumes) {
    QDir root(dir_.path());
    ASSERT_TRUE(root.mkdir(QStringLiteral("home")));
    ASSERT_TRUE(root.mkdir(QStringLiteral("My Disk")));
    ASSERT_TRUE(root.mkdir(QStringLiteral("closed")));
    // Mode 0 makes the folder unopenable for an ordinary user; it is set back to 0700 after the
    // check so the temporary folder can be removed.
    ASSERT_EQ(::chmod(QFile::encodeName(Path("closed")).constData(), 0), 0);
    const QString home = Path("home");
    QString blank = Path("My Disk");
    // The blank is written as \040, as a mount table has it, so LocalPlaces must decode it to find
    // the folder.
    blank.replace(QLatin1Char(' '), QStringLiteral("\\040"));
    // %4 is a file and %5 does not exist, so neither is a place; %3 is the home folder, also
    // passed as the home argument.
    const QString table = QStringLiteral(
                              "/dev/sda2 / ext4 rw 0 0\n"
                              "/dev/sdb1 %1 vfat rw 0 0\n"
                              "/dev/sdb2 %2 ext4 rw 0 0\n"
                              "/dev/sdb3 %3 ext4 rw 0 0\n"
                              "/dev/sda1 %4 ext4 rw 0 0\n"
                              "/dev/sdb4 %5 ext4 rw 0 0\n")
                              .arg(blank, Path("closed"), home, Path("b.txt"), Path("nowhere"));
    ASSERT_TRUE(WriteLocal(Path("mounts"), table.toUtf8()));
    const QStringList places = LocalPlaces(Path("mounts"), home);
    // Root first, then home, then the volumes that can be opened in table order; home is listed
    // once though it is also in the table.
    QStringList expected{"/", home + "/", Path("My Disk") + "/"};
    // Root reads every folder, so the closed one counts for it.
    if (::geteuid() == 0) {
        expected << Path("closed") + "/";
    }
    EXPECT_EQ(places, expected);
    ::chmod(QFile::encodeName(Path("closed")).constData(), 0700);

    // Without a readable table there are still the root and the home folder.
    EXPECT_EQ(LocalPlaces(Path("no-such-table"), home), QStringList({"/", home + "/"}));
}

}  // namespace
