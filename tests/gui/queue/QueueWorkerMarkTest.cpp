#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

#include "core/queue/QueueModel.h"
#include "core/settings/PasswordScrambler.h"
#include "core/settings/SettingsKeys.h"
#include "gui/worker/CFtpWorkerDlg.h"
#include "support/EventWait.h"
#include "support/FtpTestServer.h"
#include "support/LocalFiles.h"
#include "support/QStringPrinter.h"
#include "support/ScriptedMessenger.h"
#include "support/TempSettings.h"

// A real worker marks the queue row it was handed, through the list's model, even when
// that row has moved and rows above it were deleted meanwhile; a deleted row gets no mark.

namespace {

TEST(QueueWorkerMarkTest, MovedRowGetsItsOwnMarkAndDeletedRowNone) {
    QString whyNot;
    auto server = FtpTestServer::Start(FtpTestServer::Config{}, &whyNot);
    ASSERT_TRUE(server) << whyNot.toStdString();
    ASSERT_TRUE(server->WriteFile("b.bin", QByteArray(200 * 1024, 'b')));
    ASSERT_TRUE(server->WriteFile("c.bin", QByteArray(1024, 'c')));
    TempSettings settings;
    settings.Store().Write(Settings::LastServer, server->ServerText());
    settings.Store().Write(Settings::LastUser, server->User());
    settings.Store().Write(Settings::LastPass,
                           PasswordScrambler::EncodeForStore(server->Password()));
    ScriptedMessenger messenger;
    QTemporaryDir local;

    QueueModel model;
    QTreeView list;
    list.setModel(&model);
    for (const char* name : {"a.bin", "b.bin", "c.bin"}) {
        model.Append("Get", local.filePath(name), name);
    }
    CFtpWorkerDlg worker(settings.Store(), messenger);

    // The worker's mark comes back as a queued call, so these moves happen before it.
    model.SetItemStatus(1, "Transfer of Files...");
    worker.StartQueueTransfer("Get", local.filePath("b.bin"), "b.bin", 1, &list);
    ASSERT_TRUE(worker.IsBusy());
    model.MoveToBottom({1});  // a, c, b
    model.Remove({0});        // c, b
    ASSERT_TRUE(WaitUntil([&] { return !worker.IsBusy(); }));
    EXPECT_EQ(model.ItemText(1, 3), "b.bin");
    EXPECT_EQ(model.ItemText(1, 0), "Success");
    EXPECT_EQ(model.ItemText(0, 0), "Pending");
    EXPECT_EQ(ReadLocal(local.filePath("b.bin")).size(), 200 * 1024);

    // The running row is deleted: nothing else is marked.
    model.SetItemStatus(0, "Transfer of Files...");
    worker.StartQueueTransfer("Get", local.filePath("c.bin"), "c.bin", 0, &list);
    ASSERT_TRUE(worker.IsBusy());
    model.Remove({0});
    ASSERT_TRUE(WaitUntil([&] { return !worker.IsBusy(); }));
    ASSERT_EQ(model.ItemCount(), 1);
    EXPECT_EQ(model.ItemText(0, 0), "Success");
    EXPECT_EQ(model.ItemText(0, 3), "b.bin");
    EXPECT_TRUE(messenger.Texts().isEmpty()) << messenger.Texts().join("|").toStdString();
}

}  // namespace
