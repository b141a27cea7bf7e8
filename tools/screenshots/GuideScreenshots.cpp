// Takes the pictures of the user guide from the real windows, drawn offscreen, with a
// pyftpdlib server on loopback as the host. Run it again whenever a window changes:
//
//   build/tools/ostrel_guide_screenshots docs/guide/images
//
// The windows speak the language of the environment, as Ostrel does: the guide's
// pictures are taken with LANGUAGE=C, and with LANGUAGE=de the same pictures show the
// German texts, to check that nothing is cut.
//
// Every picture is taken at a fixed window size with the default font; only the server's
// port (a free one on each run) changes from one run to the next.
//
// Each picture carries, as PNG text, what its window showed ("Ostrel-Shown": title,
// labels, buttons) and the messages shown while it was taken ("Ostrel-Messages"). A
// picture that shows an error (a message, or one of the program's error texts) is not
// written, and the install test checks the installed pictures the same way.

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPixmap>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include <cstdio>
#include <functional>

#include "core/queue/QueueModel.h"
#include "core/settings/DataFiles.h"
#include "core/settings/Ids.h"
#include "core/settings/PasswordScrambler.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"
#include "core/sftp/HostKeyTrust.h"
#include "core/startup/Translations.h"
#include "gui/base/CertificateQuestion.h"
#include "gui/dialogs/CSessionEditorDlg.h"
#include "gui/dialogs/CTipDlg.h"
#include "gui/main/CMainDlg.h"
#include "gui/trees/TreeCommands.h"
#include "gui/trees/TreeDrops.h"
#include "gui/worker/CFtpWorkerDlg.h"
#include "support/FtpTestServer.h"
#include "support/GuidePictures.h"
#include "support/ScriptedMessenger.h"

namespace {

constexpr QSize kMainWindowSize(1000, 700);

// Runs the event loop until done() holds or capMs passes.
bool WaitFor(const std::function<bool()>& done, int capMs = 30000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > capMs) {
            return false;
        }
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

void Settle() {
    WaitFor([] { return false; }, 200);
}

// The texts a window shows: its kind and title, and its visible labels and buttons.
QStringList ShownTexts(const QWidget& window) {
    QStringList texts{QString::fromLatin1(window.metaObject()->className()), window.windowTitle()};
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (label->isVisible()) {
            texts << label->text();
        }
    }
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (button->isVisible() && !button->text().isEmpty()) {
            texts << button->text();
        }
    }
    return texts;
}

bool Save(QWidget& window, ScriptedMessenger& messenger, const QString& folder, const char* name,
          bool settle = true) {
    if (settle) {
        Settle();
    }
    const QString path = folder + QLatin1Char('/') + QLatin1String(name);
    QImage picture = window.grab().toImage();
    GuidePictures::Record record{ShownTexts(window), messenger.Texts()};
    messenger.Clear();
    if (const QString error = GuidePictures::ErrorShown(record); !error.isEmpty()) {
        std::fprintf(stderr, "%s shows an error, not written: %s\n", qPrintable(path),
                     qPrintable(error));
        return false;
    }
    GuidePictures::Store(record, picture);
    if (!picture.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("wrote %s\n", qPrintable(path));
    return true;
}

// The server's folder as the guide shows it.
bool FillServer(const FtpTestServer& server) {
    bool ok = true;
    for (const char* folder : {"pub", "pub/releases", "docs", "incoming"}) {
        ok = ok && server.MakeDirectory(QString::fromLatin1(folder));
    }
    const struct {
        const char* name;
        const char* text;
    } files[] = {
        {"README.txt", "Welcome to the example server.\n"},
        {"index.html", "<html><body>Example</body></html>\n"},
        {"docs/manual.html", "<html><body>Manual</body></html>\n"},
        {"docs/notes.txt", "Notes\n"},
        {"pub/photo.jpg", "not really a picture\n"},
        {"pub/song.mp3", "not really a song\n"},
        {"pub/releases/ostrel-1.0.tar.gz", "archive\n"},
    };
    for (const auto& file : files) {
        ok = ok && server.WriteFile(QString::fromLatin1(file.name), QByteArray(file.text));
    }
    // Files large enough to be seen moving under a speed limit.
    for (const char* name : {"pub/releases/ostrel-1.1.tar.gz", "pub/releases/ostrel-1.2.tar.gz",
                             "pub/releases/ostrel-1.3.tar.gz"}) {
        ok = ok && server.WriteFile(QString::fromLatin1(name), QByteArray(3 << 20, 'o'));
    }
    return ok;
}

bool FillHome(const QString& home) {
    bool ok = QDir().mkpath(home + QStringLiteral("/photos"));
    for (const char* name : {"report.pdf", "notes.txt", "index.html", "song.mp3"}) {
        QFile file(home + QLatin1Char('/') + QLatin1String(name));
        ok = ok && file.open(QIODevice::WriteOnly) && file.write("example\n") > 0;
    }
    return ok;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    InstallTranslations(application);
    if (argc != 2) {
        std::fprintf(stderr, "usage: ostrel_guide_screenshots <output folder>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);

    FtpTestServer::Config config;
    config.password = QStringLiteral("guide-password");
    QString whyNot;
    const auto server = FtpTestServer::Start(config, &whyNot);
    if (!server || !FillServer(*server)) {
        std::fprintf(stderr, "no FTP server: %s\n", qPrintable(whyNot));
        return 1;
    }

    QTemporaryDir settingsDir;
    SettingsStore store(settingsDir.filePath(QStringLiteral("Ostrel.conf")));
    store.Write(Settings::LastServer, server->ServerText());
    store.Write(Settings::LastUser, server->User());
    store.Write(Settings::LastPass, PasswordScrambler::EncodeForStore(server->Password()));
    store.Write(Settings::Members, QStringLiteral("10"));
    store.Write(Settings::TimeoutInEditor, QStringLiteral("5"));
    store.WriteInt(QString::fromLatin1(Settings::TipStartUp.section),
                   QString::fromLatin1(Settings::TipStartUp.name), 1);
    ScriptedMessenger messenger;

    bool ok = true;
    {
        CSessionEditorDlg editor(store, messenger);
        editor.show();
        ok = Save(editor, messenger, out, "session-editor.png") && ok;
        editor.reject();
    }
    {
        // The build keeps the tips beside the program, which is not this one's folder.
        CTipDlg tip(
            store, messenger,
            DataFiles::Find(QStringLiteral("tips.txt"), {QStringLiteral(OSTREL_BUILD_DATA_DIR)}));
        tip.show();
        ok = Save(tip, messenger, out, "tip-of-the-day.png") && ok;
        tip.reject();
    }

    {
        // The question about a host key never seen, as a worker puts it through the
        // messenger; a fixed key, so that the picture is the same on every run.
        SshHostKey key;
        key.host = QStringLiteral("files.example.org");
        key.port = 22;
        key.typeName = QStringLiteral("ED25519");
        key.fingerprint = QStringLiteral("SHA256:pW2ytcQqMx7tA4rNVnq1T3YLvq8j0vTt3kq9G5sQx0E");
        QTimer::singleShot(0, [&] {
            Settle();
            if (QWidget* box = QApplication::activeModalWidget()) {
                ok = Save(*box, messenger, out, "host-key-question.png", false) && ok;
                box->close();  // Don't Trust
            } else {
                ok = false;
            }
        });
        AskCertificateTrust(nullptr, HostKeyTrust::QuestionText(key, QString()));
    }

    // A home folder of a few files, at a fixed path so that the pictures name it the same
    // on every run; the mounted volumes of this machine are left out.
    const QString home = QStringLiteral("/tmp/ostrel-guide/ann");
    QDir(home).removeRecursively();
    if (!FillHome(home)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(home));
        return 1;
    }
    QTemporaryDir noMounts;
    const QString mountTable = noMounts.filePath(QStringLiteral("mounts"));
    QFile(mountTable).open(QIODevice::WriteOnly);

    CMainDlg main(store, messenger);
    main.SetSessionEditor([] { return Ids::kIdOk; });
    ClientTree& client = main.Trees().Client();
    client.SetHomePath(home);
    client.SetMountTable(mountTable);
    main.show();
    main.setWindowState(Qt::WindowNoState);
    main.resize(kMainWindowSize);
    client.LoadDriveList();
    QTreeWidget* local = main.ClientTree();
    const QList<QTreeWidgetItem*> homeItems =
        local->findItems(home + QLatin1Char('/'), Qt::MatchExactly | Qt::MatchRecursive);
    if (homeItems.size() == 1) {
        local->setCurrentItem(homeItems.first());
        client.ListClientFolder();
        client.CompleteListing();
    }
    QTreeWidget* host = main.HostTree();
    const auto listed = [&] {
        return host->topLevelItemCount() == 1 && host->topLevelItem(0)->childCount() > 0 &&
               main.Workers().FirstIdle() == 0;
    };
    if (!WaitFor(listed)) {
        std::fprintf(stderr, "the host listing did not arrive\n");
        return 1;
    }
    host->topLevelItem(0)->setExpanded(true);

    // A queue with a row in each state, as a run leaves it part way.
    QueueModel& queue = main.Queue();
    queue.Add(QStringLiteral("Send"), home + QStringLiteral("/report.pdf"),
              QStringLiteral("pub/report.pdf"));
    queue.Add(QStringLiteral("Get"), home + QStringLiteral("/README.txt"),
              QStringLiteral("README.txt"));
    queue.Add(QStringLiteral("Get"), home + QStringLiteral("/manual.html"),
              QStringLiteral("docs/manual.html"));
    queue.Append(QStringLiteral("Delete"), QString(), QStringLiteral("incoming/old.txt"));
    queue.SetItemStatus(0, QStringLiteral("Success"));
    queue.SetItemStatus(1, QStringLiteral("Transfer of Files..."));
    ok = Save(main, messenger, out, "main-window.png") && ok;

    // Files and a folder dropped from a file manager onto the host folder pub/.
    queue.Clear();
    QTreeWidgetItem* pub = nullptr;
    for (int i = 0; i < host->topLevelItem(0)->childCount(); ++i) {
        if (host->topLevelItem(0)->child(i)->text(0) == QLatin1String("pub/")) {
            pub = host->topLevelItem(0)->child(i);
        }
    }
    for (const char* photo : {"/photos/beach.jpg", "/photos/harbour.jpg"}) {
        QFile file(home + QLatin1String(photo));
        ok = file.open(QIODevice::WriteOnly) && file.write("example\n") > 0 && ok;
    }
    if (pub != nullptr) {
        host->setCurrentItem(pub);
        QMimeData dropped;
        dropped.setUrls({QUrl::fromLocalFile(home + QStringLiteral("/photos")),
                         QUrl::fromLocalFile(home + QStringLiteral("/report.pdf")),
                         QUrl::fromLocalFile(home + QStringLiteral("/song.mp3"))});
        main.Trees().Drops().DropOnHost(&dropped, host->visualItemRect(pub).center());
        // The dropped folder's files are queued as it is read.
        ok = WaitFor([&main] { return !main.Trees().Folders().IsBusy(); }) && ok;
    }
    ok = Save(main, messenger, out, "dropped-files.png") && ok;
    queue.Clear();

    // A run under a download limit, with the Log pane open: the status line shows the
    // run's totals, the pane the conversation.
    store.Write(Settings::DownloadLimit, QStringLiteral("600"));
    QTemporaryDir downloads;
    for (const char* version : {"1.1", "1.2", "1.3"}) {
        const QString name = QStringLiteral("ostrel-%1.tar.gz").arg(QLatin1String(version));
        queue.Add(QStringLiteral("Get"), downloads.filePath(name),
                  QStringLiteral("pub/releases/") + name);
    }
    main.OnCommand(Ids::kQueueShowLog);
    main.OnCommand(Ids::kQueueTransfer);
    const auto totalsShown = [&main] {
        const QString text = main.StatusLine()->text();
        return text.startsWith(QLatin1String("Files ")) && text.contains(QLatin1String(" left"));
    };
    if (!WaitFor(totalsShown)) {
        std::fprintf(stderr, "the run's totals did not show\n");
        ok = false;
    }
    WaitFor([] { return false; }, 1500);  // a few more lines and a settled speed
    ok = Save(main, messenger, out, "running-with-log.png", false) && ok;
    main.OnCommand(Ids::kQueueCancelTransfer);
    for (int i = 0; i < main.Workers().Count(); ++i) {
        main.Workers().Worker(i)->OnCommand(Ids::kWorkerCancel);
    }
    WaitFor([&main] { return main.Workers().FirstIdle() == 0 && !main.Runner().IsRunning(); });
    main.OnCommand(Ids::kQueueShowLog);
    queue.Clear();

    // A worker window as it looks while it moves a file.
    store.WriteString(QString::fromLatin1(Settings::kSettingsSection), QStringLiteral("BUTTON0"),
                      QStringLiteral("ON"));
    store.Write(Settings::DownloadLimit, QStringLiteral("300"));
    if (CFtpWorkerDlg* worker = main.Workers().Worker(0)) {
        worker->StartTransfer(QStringLiteral("Get"),
                              downloads.filePath(QStringLiteral("ostrel-1.1.tar.gz")),
                              QStringLiteral("pub/releases/ostrel-1.1.tar.gz"));
        auto* bar = worker->findChild<QProgressBar*>(QString::number(Ids::kWorkerProgress));
        WaitFor([bar] { return bar->format().contains(QLatin1String(" left")); });
        WaitFor([] { return false; }, 1200);
        ok = Save(*worker, messenger, out, "worker-window.png", false) && ok;
        worker->OnCommand(Ids::kWorkerCancel);
        WaitFor([worker] { return !worker->IsBusy(); });
    }
    store.Write(Settings::DownloadLimit, QStringLiteral("0"));

    main.done(Ids::kIdOk);
    QDir(QStringLiteral("/tmp/ostrel-guide")).removeRecursively();
    return ok ? 0 : 1;
}
