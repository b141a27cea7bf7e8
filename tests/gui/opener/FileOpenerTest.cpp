/*
 * Tests DesktopFileOpener with its System hooks replaced by lambdas that record calls in a
 * Recorder, so nothing is started. The desktop opener is tried first. When it fails, the default
 * HTML handler's name is queried and its entry is read from "applications" under the data
 * directory. Its Exec program is then started with the target as its own argument.
 */
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "gui/opener/FileOpener.h"
#include "support/LocalFiles.h"
#include "support/QStringPrinter.h"

// The desktop opener with the system replaced: nothing is started for real.

namespace {

// desktopWorks is what the fake desktop opener returns; queries counts handler lookups.
struct Recorder {
    QStringList opened;
    QList<QStringList> started;
    int queries = 0;
    bool desktopWorks = true;
};

// The lambdas hold r by reference, so r must outlive every call through this System.
DesktopFileOpener::System FakeSystem(Recorder& r, const QString& dataDir) {
    DesktopFileOpener::System system;
    system.openWithDesktop = [&r](const QString& target) {
        r.opened << target;
        return r.desktopWorks;
    };
    system.defaultHtmlHandler = [&r] {
        ++r.queries;
        return QStringLiteral("web.desktop");
    };
    system.start = [&r](const QString& program, const QStringList& arguments) {
        r.started << (QStringList{program} + arguments);
        return true;
    };
    system.dataDirs = {dataDir};
    return system;
}

}  // namespace

TEST(FileOpenerTest, DesktopOpenerFirstThenTheWebBrowsersEntryWithoutAShell) {
    QTemporaryDir data;
    ASSERT_TRUE(QDir(data.path()).mkpath("applications"));
    ASSERT_TRUE(WriteLocal(data.filePath("applications/web.desktop"),
                           "[Desktop Entry]\nExec=\"/opt/Web Browser/web\" --new-tab %u\n"));
    Recorder r;
    DesktopFileOpener opener(FakeSystem(r, data.path()));
    EXPECT_TRUE(opener.OpenWithDefaultApplication("/home/u/a.pdf"));
    EXPECT_EQ(r.opened, QStringList{"/home/u/a.pdf"});
    EXPECT_TRUE(r.started.isEmpty());

    r.desktopWorks = false;
    // A space and a semicolon must reach the program unchanged, as one argument.
    const QString odd = "/home/u/x y; echo z.bin";
    EXPECT_TRUE(opener.OpenWithDefaultApplication(odd));
    EXPECT_TRUE(opener.OpenWithDefaultApplication("/home/u/second.bin"));
    ASSERT_EQ(r.started.size(), 2);
    EXPECT_EQ(r.started[0], (QStringList{"/opt/Web Browser/web", "--new-tab", odd}));
    // The handler is looked up once.
    EXPECT_EQ(r.queries, 1);

    // An empty target fails.
    EXPECT_FALSE(opener.OpenWithDefaultApplication(QString()));
}

TEST(FileOpenerTest, NothingStartedWhenNoHandlerIsKnown) {
    QTemporaryDir empty;
    Recorder r;
    r.desktopWorks = false;
    // The data directory has no entry for the handler, so the fallback has nothing to start.
    DesktopFileOpener opener(FakeSystem(r, empty.path()));
    EXPECT_FALSE(opener.OpenWithDefaultApplication("/home/u/a.bin"));
    EXPECT_TRUE(r.started.isEmpty());
}
