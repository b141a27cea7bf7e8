#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include "core/settings/DataFiles.h"
#include "support/GuidePictures.h"
#include "support/LocalFiles.h"
#include "support/QStringPrinter.h"

// Checks the tree that `cmake --install` wrote into OSTREL_INSTALL_PREFIX (the fixture
// test install_into_prefix runs before this one).
namespace {

QString Prefix() {
    return qEnvironmentVariable("OSTREL_INSTALL_PREFIX");
}

QString AppId() {
    return qEnvironmentVariable("OSTREL_APP_ID");
}

QString Installed(const QString& relative) {
    return Prefix() + QLatin1Char('/') + relative;
}

// One key of the [Desktop Entry] group, read as a desktop file reader would.
QString DesktopKey(const QString& key) {
    const QString text = QString::fromUtf8(
        ReadLocal(Installed(QStringLiteral("share/applications/%1.desktop").arg(AppId()))));
    const QRegularExpression line(QStringLiteral("^%1=(.*)$").arg(QRegularExpression::escape(key)),
                                  QRegularExpression::MultilineOption);
    return line.match(text).captured(1);
}

// The program path of an Exec value: unquoted, with the desktop file's escapes undone.
QString ExecProgram(QString exec) {
    exec.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    if (exec.startsWith(QLatin1Char('"'))) {
        QString program;
        for (qsizetype i = 1; i < exec.size() && exec[i] != QLatin1Char('"'); ++i) {
            if (exec[i] == QLatin1Char('\\') && i + 1 < exec.size()) {
                ++i;
            }
            program += exec[i];
        }
        return program;
    }
    return exec.section(QLatin1Char(' '), 0, 0);
}

TEST(InstallTest, EveryFileLandsWhereTheDesktopLooksForIt) {
    ASSERT_FALSE(Prefix().isEmpty());
    const QFileInfo program(Installed(QStringLiteral("bin/ostrel")));
    EXPECT_TRUE(program.isFile() && program.isExecutable());
    EXPECT_EQ(
        ReadLocal(Installed(QStringLiteral("share/ostrel/tips.txt"))),
        ReadLocal(qEnvironmentVariable("OSTREL_SOURCE_DIR") + QStringLiteral("/data/tips.txt")));

    // The desktop entry starts the installed program and names an installed icon.
    EXPECT_EQ(QFileInfo(ExecProgram(DesktopKey(QStringLiteral("Exec")))).canonicalFilePath(),
              program.canonicalFilePath());
    EXPECT_EQ(DesktopKey(QStringLiteral("Icon")), AppId());
    EXPECT_TRUE(DesktopKey(QStringLiteral("Path")).isEmpty())
        << "the program finds its data without being started in a particular folder";

    // The metainfo launches that desktop entry.
    const QString metainfo = QString::fromUtf8(
        ReadLocal(Installed(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(AppId()))));
    EXPECT_TRUE(metainfo.contains(
        QStringLiteral("<launchable type=\"desktop-id\">%1.desktop</launchable>").arg(AppId())));
    EXPECT_TRUE(metainfo.contains(QStringLiteral("<id>%1</id>").arg(AppId())));

    // Both say in German what Ostrel is, for a desktop in German.
    EXPECT_EQ(DesktopKey(QStringLiteral("Comment[de]")),
              QStringLiteral("Dateien zu und von FTP-Servern übertragen"));
    EXPECT_TRUE(metainfo.contains(QStringLiteral(
        "<summary xml:lang=\"de\">Dateien zu und von FTP-Servern übertragen</summary>")));
}

TEST(InstallTest, TheIconComesAsSvgAndAtTheUsualSizes) {
    const QString hicolor = Installed(QStringLiteral("share/icons/hicolor"));
    QXmlStreamReader svg(ReadLocal(hicolor + QStringLiteral("/scalable/apps/%1.svg").arg(AppId())));
    ASSERT_TRUE(svg.readNextStartElement()) << svg.errorString().toStdString();
    EXPECT_EQ(svg.name(), QStringLiteral("svg"));
    int paths = 0;
    while (!svg.atEnd()) {
        if (svg.readNext() == QXmlStreamReader::StartElement &&
            svg.name() == QStringLiteral("path")) {
            ++paths;
        }
    }
    EXPECT_FALSE(svg.hasError()) << svg.errorString().toStdString();
    EXPECT_EQ(paths, 3);  // the bird and the two arrows

    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QImage png(hicolor + QStringLiteral("/%1x%1/apps/%2.png").arg(size).arg(AppId()));
        ASSERT_FALSE(png.isNull()) << size;
        EXPECT_EQ(png.size(), QSize(size, size));
        // Transparent corners around an opaque disc.
        EXPECT_EQ(qAlpha(png.pixel(0, 0)), 0) << size;
        EXPECT_EQ(qAlpha(png.pixel(size / 2, size / 2)), 255) << size;
    }
}

TEST(InstallTest, TheGuideIsOnePageWithEveryPictureItShows) {
    const QString guide = Installed(QStringLiteral("share/ostrel/guide"));
    const QString page = QString::fromUtf8(ReadLocal(guide + QStringLiteral("/index.html")));
    ASSERT_TRUE(page.contains(QStringLiteral("<title>Ostrel User Guide</title>")));
    const QRegularExpression source(QStringLiteral("<img [^>]*src=\"([^\"]+)\""));
    for (auto it = source.globalMatch(page); it.hasNext();) {
        const QString picture = it.next().captured(1);
        EXPECT_FALSE(picture.contains(QLatin1Char(':')))
            << "only files beside the page: " << picture.toStdString();
        const QImage image(guide + QLatin1Char('/') + picture);
        EXPECT_FALSE(image.isNull()) << picture.toStdString();
        // Each picture says what its window showed; none may show an error.
        const std::optional<GuidePictures::Record> record = GuidePictures::Load(image);
        if (!record) {
            ADD_FAILURE() << picture.toStdString()
                          << " does not say what it shows: make it again with "
                             "ostrel_guide_screenshots";
            continue;
        }
        EXPECT_EQ(GuidePictures::ErrorShown(*record), QString()) << picture.toStdString();
    }
}

// The installed program looks in the folder it is started in, beside itself, then in the
// data folder of its own prefix, which need not be the prefix the build was configured for.
TEST(InstallTest, TheInstalledProgramFindsItsTipsAndGuideFromAnyFolder) {
    QTemporaryDir elsewhere;
    const QString before = QDir::currentPath();
    QDir::setCurrent(elsewhere.path());
    const QStringList folders = DataFiles::SearchFoldersFor(Installed(QStringLiteral("bin")));
    for (const QString& name : {QStringLiteral("tips.txt"), QStringLiteral("guide/index.html")}) {
        const QString found = DataFiles::Find(name, folders);
        EXPECT_EQ(QFileInfo(found).canonicalFilePath(),
                  QFileInfo(Installed(QStringLiteral("share/ostrel/") + name)).canonicalFilePath())
            << name.toStdString();
    }
    QDir::setCurrent(before);
}

// A desktop that knows only the installed prefix: its data folders, fresh configuration
// and user folders, and GNOME's way of asking for a file's type (through GIO).
class DesktopOfThePrefix {
public:
    QString Run(const QString& program, const QStringList& arguments) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_DIRS"), Installed(QStringLiteral("share")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home_.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           home_.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_CONFIG_DIRS"),
                           home_.filePath(QStringLiteral("config-dirs")));
        environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
        environment.insert(QStringLiteral("HOME"), home_.path());
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        if (!process.waitForFinished(60000)) {
            return QStringLiteral("(did not end)");
        }
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }
    QString Home() const { return home_.path(); }

private:
    QTemporaryDir home_;
};

// A session file is of Ostrel's type, by its name, and opens in Ostrel; so do ftp://,
// ftps://, ftpes:// and sftp:// links.
TEST(InstallTest, SessionFilesAndFtpLinksOpenInOstrel) {
    const QString desktopId = AppId() + QStringLiteral(".desktop");
    const QString type = QStringLiteral("application/x-ostrel-session");
    DesktopOfThePrefix desktop;
    for (const QString& name : {QStringLiteral("work.xfr"), QStringLiteral("OLD.XFR")}) {
        const QString path = desktop.Home() + QLatin1Char('/') + name;
        WriteLocal(path, "//  Ostrel Session File\r\n");
        EXPECT_EQ(desktop.Run(QStringLiteral("xdg-mime"), {QStringLiteral("query"),
                                                           QStringLiteral("filetype"), path}),
                  type)
            << name.toStdString();
    }
    EXPECT_TRUE(desktop.Run(QStringLiteral("gio"), {QStringLiteral("mime"), type})
                    .contains(desktopId));
    // The desktop's default for each scheme, as GIO answers it from the prefix's handler
    // cache. (xdg-mime's own search splits a prefix with a blank in it.)
    for (const char* scheme : {"ftp", "ftps", "ftpes", "sftp"}) {
        const QString handler = QStringLiteral("x-scheme-handler/") + QLatin1String(scheme);
        const QString answer =
            desktop.Run(QStringLiteral("gio"), {QStringLiteral("mime"), handler});
        EXPECT_TRUE(
            answer.section(QLatin1Char('\n'), 0, 0).endsWith(QStringLiteral(": ") + desktopId))
            << scheme << ": " << answer.toStdString();
    }
    // Links and files reach the program as addresses, any number of them.
    EXPECT_TRUE(DesktopKey(QStringLiteral("Exec")).endsWith(QStringLiteral(" %U")));
}

// The manual page is where man looks, for this version, and names every option the
// program takes, every address form and the files and variables it uses.
TEST(InstallTest, TheManualPageDescribesTheCommandLine) {
    QProcess gzip;
    gzip.start(QStringLiteral("gzip"),
               {QStringLiteral("-dc"), Installed(QStringLiteral("share/man/man1/ostrel.1.gz"))});
    ASSERT_TRUE(gzip.waitForFinished(60000));
    const QString page = QString::fromUtf8(gzip.readAllStandardOutput());
    ASSERT_FALSE(page.isEmpty());
    EXPECT_TRUE(page.contains(QStringLiteral("\"Ostrel %1\"").arg(QStringLiteral(OSTREL_VERSION))));
    for (const char* text : {"\\-\\-help", "\\-\\-version", "ftp://", "ftps://", "ftpes://", "sftp://",
                             "FILE.xfr", "EXIT STATUS", "Ostrel.ini", "XDG_CONFIG_HOME",
                             "LANGUAGE", "keyring"}) {
        EXPECT_TRUE(page.contains(QString::fromUtf8(text))) << text;
    }
}

}  // namespace
