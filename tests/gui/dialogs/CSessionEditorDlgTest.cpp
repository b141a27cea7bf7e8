/*
 * Tests the session editor dialog against a temporary settings store and a ScriptedMessenger that
 * records every message. The fixture builds and shows one editor and keeps pointers to its fields,
 * found by their Ids. Most tests type into the fields with keystrokes, press OK or leave, and then
 * read the store's values, its history slots, or the file's raw bytes. OK must check, in a fixed
 * order, that the server field is filled and holds no account, and that each number is in range. A
 * refusal shows one warning, focuses the field at fault, keeps the dialog open and writes no file.
 * Cancel, Escape and the close box write nothing.
 */
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include "core/settings/Ids.h"
#include "core/settings/PasswordScrambler.h"
#include "gui/base/HistoryComboBox.h"
#include "gui/dialogs/CSessionEditorDlg.h"
#include "gui/dialogs/UpDownControl.h"
#include "support/ModalDriver.h"
#include "support/QStringPrinter.h"
#include "support/ScriptedMessenger.h"
#include "support/TempSettings.h"

namespace {

// The password is distinctive, so searching the file's bytes or the shown messages for it finds
// any copy kept in clear.
const QString kPassword = QStringLiteral("s3cret!pw");

class SessionEditorTest : public ::testing::Test {
protected:
    // Members are built before SetUp runs, so temp and messenger already exist when the dialog
    // takes them.
    void SetUp() override {
        dlg = std::make_unique<CSessionEditorDlg>(temp.Store(), messenger);
        // These pointers lead into dlg's children and stay valid only while dlg lives.
        server = Child<HistoryComboBox>(*dlg, Ids::kEditorServer);
        known = Child<QComboBox>(*dlg, Ids::kEditorKnownServers);
        user = Child<HistoryComboBox>(*dlg, Ids::kEditorUser);
        password = Child<QLineEdit>(*dlg, Ids::kEditorPassword);
        home = Child<QLineEdit>(*dlg, Ids::kEditorHomeFolder);
        connections = Child<QLineEdit>(*dlg, Ids::kEditorConnections);
        timeout = Child<QLineEdit>(*dlg, Ids::kEditorTimeout);
        ok = Child<QPushButton>(*dlg, Ids::kEditorOk);
        cancel = Child<QPushButton>(*dlg, Ids::kEditorCancel);
        // The dialog is shown so that focus and visibility can be tested; after a refused OK it
        // must still be visible.
        dlg->show();
    }

    // Clears the field, then sends real keystrokes, so the validators and signals see the text as
    // a user would type it. Any widget that is not a combo box is treated as a line edit.
    static void Type(QWidget* field, const QString& text) {
        if (auto* combo = qobject_cast<QComboBox*>(field)) {
            combo->clearEditText();
        } else {
            qobject_cast<QLineEdit*>(field)->clear();
        }
        QTest::keyClicks(field, text);
    }

    // Every value passes the checks: 12 is within 10–50 and 30 within 2–7200. The home folder
    // "\pub\" is expected to be stored as "pub".
    void FillValid() {
        Type(server, "ftp.example.org");
        Type(user, "anonymous");
        Type(password, kPassword);
        Type(home, "\\pub\\");
        Type(connections, "12");
        Type(timeout, "30");
    }

    // Returns an empty array while the file does not exist, so snapshots taken before the first
    // write compare as empty.
    QByteArray StoreBytes() const {
        QFile file(temp.Path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void ExpectNoPasswordShown() const {
        for (const QString& text : messenger.Texts()) {
            EXPECT_FALSE(text.contains(kPassword));
        }
    }

    // Members are destroyed in reverse order, so dlg goes before the messenger and store it refers
    // to.
    TempSettings temp;
    ScriptedMessenger messenger;
    std::unique_ptr<CSessionEditorDlg> dlg;
    HistoryComboBox* server;
    QComboBox* known;
    HistoryComboBox* user;
    QLineEdit* password;
    QLineEdit* home;
    QLineEdit* connections;
    QLineEdit* timeout;
    QPushButton* ok;
    QPushButton* cancel;
};

TEST_F(SessionEditorTest, FreshStoreShowsEmptyFieldsTenConnectionsAndFiveMinutes) {
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Ostrel - Session Editor"));
    EXPECT_EQ(server->currentText(), QString());
    EXPECT_EQ(user->currentText(), QString());
    EXPECT_EQ(password->text(), QString());
    EXPECT_EQ(home->text(), QString());
    EXPECT_EQ(connections->text(), QStringLiteral("10"));
    EXPECT_EQ(timeout->text(), QStringLiteral("5"));
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(known->count(), 100);
    // With the known-servers list at -1, no known server starts chosen.
    EXPECT_EQ(known->currentIndex(), -1);
    EXPECT_EQ(dlg->focusWidget(), server);
}

TEST_F(SessionEditorTest, OkStoresEverySettingAndBothHistories) {
    FillValid();
    ok->click();
    EXPECT_EQ(dlg->result(), Ids::kIdOk);
    EXPECT_FALSE(dlg->isVisible());
    SettingsStore& store = temp.Store();
    EXPECT_EQ(store.Read(Settings::LastServer), QStringLiteral("ftp.example.org"));
    EXPECT_EQ(store.Read(Settings::LastUser), QStringLiteral("anonymous"));
    EXPECT_EQ(store.Read(Settings::LastPass), PasswordScrambler::EncodeForStore(kPassword));
    EXPECT_NE(store.Read(Settings::LastPass), kPassword);
    // The leading and trailing backslashes are dropped: "\pub\" becomes "pub".
    EXPECT_EQ(store.Read(Settings::FtpHomeDir), QStringLiteral("pub"));
    EXPECT_EQ(store.Read(Settings::Members), QStringLiteral("12"));
    EXPECT_EQ(store.Read(Settings::TimeoutInEditor), QStringLiteral("30"));
    EXPECT_EQ(store.HistoryEntries("SERVER"), QStringList{"ftp.example.org"});
    EXPECT_EQ(store.HistoryEntries("USER"), QStringList{"anonymous"});
    EXPECT_FALSE(StoreBytes().contains(kPassword.toUtf8()));
    EXPECT_TRUE(messenger.Texts().isEmpty());

    // The next editor shows what was stored, the password decoded again.
    CSessionEditorDlg again(store, messenger);
    EXPECT_EQ(Child<QLineEdit>(again, Ids::kEditorPassword)->text(), kPassword);
    EXPECT_EQ(Child<QLineEdit>(again, Ids::kEditorConnections)->text(), QStringLiteral("12"));
    EXPECT_EQ(Child<QLineEdit>(again, Ids::kEditorHomeFolder)->text(), QStringLiteral("pub"));
}

// An empty message means OK is accepted. The connections check comes before the time-out check, so
// "51"/"7201" reports only the connections range. The bounds are inclusive: "50", "2" and "7200"
// pass, while "51", "1" and "7201" fail.
TEST_F(SessionEditorTest, NumbersOutOfRangeAreRefusedAndNothingIsWritten) {
    const QString connectionsRange = QStringLiteral("Please enter an integer between 10 and 50.");
    const QString timeoutRange = QStringLiteral("Please enter an integer between 2 and 7200.");
    const struct {
        const char* connections;
        const char* timeout;
        QString message;  // empty: accepted
    } cases[] = {
        {"5", "30", connectionsRange}, {"0", "30", connectionsRange},
        {"", "30", connectionsRange},  {"51", "30", connectionsRange},
        {"50", "30", QString()},       {"10", "1", timeoutRange},
        {"10", "7201", timeoutRange},  {"10", "7200", QString()},
        {"10", "2", QString()},        {"51", "7201", connectionsRange},
    };
    // Each case gets its own store and messenger, so QFile::exists and Texts() reflect only that
    // case.
    for (const auto& c : cases) {
        TempSettings fresh;
        ScriptedMessenger shown;
        CSessionEditorDlg editor(fresh.Store(), shown);
        editor.show();
        Type(Child<QComboBox>(editor, Ids::kEditorServer), "ftp.example.org");
        Type(Child<QLineEdit>(editor, Ids::kEditorPassword), kPassword);
        auto* connectionsField = Child<QLineEdit>(editor, Ids::kEditorConnections);
        auto* timeoutField = Child<QLineEdit>(editor, Ids::kEditorTimeout);
        Type(connectionsField, QString::fromLatin1(c.connections));
        Type(timeoutField, QString::fromLatin1(c.timeout));
        // This guards that keystrokes reached the field unchanged, including the empty and "0"
        // entries.
        ASSERT_EQ(connectionsField->text(), QString::fromLatin1(c.connections));
        Child<QPushButton>(editor, Ids::kEditorOk)->click();

        const std::string what = std::string(c.connections) + "/" + c.timeout;
        if (c.message.isEmpty()) {
            EXPECT_EQ(editor.result(), Ids::kIdOk) << what;
            EXPECT_TRUE(shown.Texts().isEmpty()) << what;
            EXPECT_EQ(fresh.Store().Read(Settings::Members), QString::fromLatin1(c.connections));
            EXPECT_EQ(fresh.Store().Read(Settings::TimeoutInEditor),
                      QString::fromLatin1(c.timeout));
        } else {
            EXPECT_TRUE(editor.isVisible()) << what;
            EXPECT_EQ(shown.Texts(), QStringList{c.message}) << what;
            EXPECT_EQ(shown.Messages().front().icon, MessageIcon::Exclamation);
            // Focus moves to the field whose range was broken, which is the connections field for
            // "51"/"7201".
            EXPECT_EQ(editor.focusWidget(),
                      c.message == connectionsRange ? connectionsField : timeoutField)
                << what;
            // A refused OK must not create the settings file at all.
            EXPECT_FALSE(QFile::exists(fresh.Path())) << what;
        }
    }
}

TEST_F(SessionEditorTest, EmptyServerIsRefusedAndNothingIsWritten) {
    FillValid();
    Type(server, "");
    ok->click();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(messenger.Texts(),
              QStringList{"A server name (for example, ftp.gnu.org) or IP address is required."});
    EXPECT_EQ(messenger.Messages().front().icon, MessageIcon::Exclamation);
    EXPECT_EQ(dlg->focusWidget(), server);
    // The other fields keep what was typed after the refusal.
    EXPECT_EQ(user->currentText(), QStringLiteral("anonymous")) << "fields stay as typed";
    EXPECT_FALSE(QFile::exists(temp.Path()));
    ExpectNoPasswordShown();
}

// An account typed into the server field would keep the password in clear as
// "LastServer" and in the server history.
TEST_F(SessionEditorTest, ServerWithAPasswordIsRefusedAndNothingIsWritten) {
    FillValid();
    // The account is in URL form, with the fixture's password between "bob:" and "@".
    Type(server, "ftp://bob:" + kPassword + "@ftp.example.org");
    ok->click();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(messenger.Texts(),
              QStringList{"The server name must not contain a user name and password. Please "
                          "enter them in the User Name and Password fields."});
    EXPECT_EQ(messenger.Messages().front().icon, MessageIcon::Exclamation);
    EXPECT_EQ(dlg->focusWidget(), server);
    EXPECT_FALSE(QFile::exists(temp.Path()));
    // The refusal message must not quote the password back.
    ExpectNoPasswordShown();

    // Moved to its own fields, the same account is accepted.
    messenger.Clear();
    Type(server, "ftp.example.org");
    Type(user, "bob");
    ok->click();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_TRUE(messenger.Texts().isEmpty());
    // The password field still holds kPassword, and it must reach the file only scrambled.
    EXPECT_FALSE(StoreBytes().contains(kPassword.toUtf8()));
}

TEST_F(SessionEditorTest, CancelEscAndCloseBoxWriteNothing) {
    temp.Store().Write(Settings::LastServer, "before.example.org");
    temp.Store().WriteString("SERVERS", "SERVER0", "before.example.org");
    // This snapshot of the raw bytes is compared after all three ways of leaving.
    const QByteArray before = StoreBytes();
    const std::function<void(CSessionEditorDlg&)> ways[] = {
        [](CSessionEditorDlg& d) { Child<QPushButton>(d, Ids::kEditorCancel)->click(); },
        [](CSessionEditorDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); },
        [](CSessionEditorDlg& d) { d.close(); },
    };
    for (const auto& leave : ways) {
        CSessionEditorDlg editor(temp.Store(), messenger);
        // The callback runs once exec() has opened the editor. It changes two fields before
        // leaving, so any stray write would alter the bytes.
        OnNextModal([&](QDialog&) {
            Type(Child<QComboBox>(editor, Ids::kEditorServer), "changed.example.org");
            Type(Child<QLineEdit>(editor, Ids::kEditorConnections), "20");
            leave(editor);
        });
        EXPECT_EQ(editor.exec(), Ids::kIdCancel);
    }
    EXPECT_EQ(StoreBytes(), before);
    EXPECT_TRUE(messenger.Texts().isEmpty());
}

TEST_F(SessionEditorTest, EnterAcceptsAndKeepsTheTypedLetterCase) {
    // The user history already holds "bob", so typing "Bob" tests case handling.
    temp.Store().WriteString("USERS", "USER0", "bob");
    CSessionEditorDlg editor(temp.Store(), messenger);
    auto* userField = Child<HistoryComboBox>(editor, Ids::kEditorUser);
    OnNextModal([&](QDialog&) {
        Type(Child<QComboBox>(editor, Ids::kEditorServer), "ftp.example.org");
        // Dropping the list down fills it from the store, so the typed "Bob" has to survive beside
        // a history entry that differs only in case.
        userField->showPopup();  // the list now holds "bob"
        userField->hidePopup();
        Type(userField, "Bob");
        QTest::keyClick(userField, Qt::Key_Return);
    });
    EXPECT_EQ(editor.exec(), Ids::kIdOk);
    EXPECT_EQ(temp.Store().Read(Settings::LastUser), QStringLiteral("Bob"));
    // LastUser keeps "Bob" as typed, yet no second entry is added for the same name in another
    // case.
    EXPECT_EQ(temp.Store().HistoryEntries("USER"), QStringList{"bob"});
}

TEST_F(SessionEditorTest, ServerDifferingOnlyInCaseGetsNoSecondHistoryEntry) {
    // The history entry keeps its own spelling, while LastServer gets the newly typed one.
    temp.Store().WriteString("SERVERS", "SERVER0", "FTP.Example.ORG");
    FillValid();
    ok->click();
    EXPECT_EQ(temp.Store().HistoryEntries("SERVER"), QStringList{"FTP.Example.ORG"});
    EXPECT_EQ(temp.Store().Read(Settings::LastServer), QStringLiteral("ftp.example.org"));
}

TEST_F(SessionEditorTest, FullServerHistoryReplacesSlotZero) {
    // All 100 slots, SERVER0 to SERVER99, are full, so the new server overwrites SERVER0 and
    // leaves the other 99 untouched.
    for (int k = 0; k < 100; ++k) {
        temp.Store().WriteString("SERVERS", QString("SERVER%1").arg(k), QString("host%1").arg(k));
    }
    FillValid();
    ok->click();
    EXPECT_EQ(temp.Store().ReadString("SERVERS", "SERVER0", ""), QStringLiteral("ftp.example.org"));
    EXPECT_EQ(temp.Store().ReadString("SERVERS", "SERVER1", ""), QStringLiteral("host1"));
    EXPECT_EQ(temp.Store().ReadString("SERVERS", "SERVER99", ""), QStringLiteral("host99"));
}

TEST_F(SessionEditorTest, HistoryListsAreRefilledOnDropDownInSlotOrder) {
    // SERVER1 is empty here. The list skips the gap and keeps slot order (zeta before alpha), not
    // alphabetical order.
    temp.Store().WriteString("SERVERS", "SERVER0", "zeta.example.org");
    temp.Store().WriteString("SERVERS", "SERVER2", "alpha.example.org");
    temp.Store().WriteString("USERS", "USER5", "carol");
    Type(server, "typed.example.org");
    server->showPopup();
    server->hidePopup();
    ASSERT_EQ(server->count(), 2);
    EXPECT_EQ(server->itemText(0), QStringLiteral("zeta.example.org"));
    EXPECT_EQ(server->itemText(1), QStringLiteral("alpha.example.org"));
    // Filling the list must not replace the text the user typed.
    EXPECT_EQ(server->currentText(), QStringLiteral("typed.example.org"));

    temp.Store().WriteString("SERVERS", "SERVER1", "later.example.org");
    server->showPopup();
    server->hidePopup();
    EXPECT_EQ(server->count(), 3) << "each drop-down reads the store again";

    // The only user entry sits in slot USER5, so the list has one item and the field stays empty.
    user->showPopup();
    user->hidePopup();
    ASSERT_EQ(user->count(), 1);
    EXPECT_EQ(user->itemText(0), QStringLiteral("carol"));
    EXPECT_EQ(user->currentText(), QString());
}

TEST_F(SessionEditorTest, ChoosingAKnownServerClearsTheAccount) {
    FillValid();
    const int index = known->findText("ftp.gnu.org");
    ASSERT_GE(index, 0);

    // Opening and closing the list without a choice changes nothing.
    known->showPopup();
    known->hidePopup();
    EXPECT_EQ(server->currentText(), QStringLiteral("ftp.example.org"));
    EXPECT_EQ(user->currentText(), QStringLiteral("anonymous"));

    known->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the test
    // emits it itself.
    emit known->activated(index);
    EXPECT_EQ(server->currentText(), QStringLiteral("ftp.gnu.org"));
    EXPECT_EQ(user->currentText(), QString());
    EXPECT_EQ(password->text(), QString());
    EXPECT_EQ(home->text(), QString());
    // The known list returns to no choice, and focus moves to OK.
    EXPECT_EQ(known->currentIndex(), -1);
    EXPECT_EQ(dlg->focusWidget(), ok);
    EXPECT_EQ(connections->text(), QStringLiteral("12")) << "numbers are kept";
    EXPECT_FALSE(QFile::exists(temp.Path()));
}

TEST_F(SessionEditorTest, ArrowsStayInRangeButTypingIsFree) {
    // The up/down arrows change the connections field and keep it within 10–50, but typed text is
    // not limited to that range.
    auto* arrows = Child<UpDownControl>(*dlg, Ids::kEditorConnectionsSpin);
    const struct {
        const char* typed;
        int key;
        const char* shown;
    } cases[] = {
        {"12", Qt::Key_Up, "13"},   {"12", Qt::Key_Down, "11"}, {"50", Qt::Key_Up, "50"},
        {"10", Qt::Key_Down, "10"}, {"5", Qt::Key_Up, "10"},    {"77", Qt::Key_Down, "50"},
    };
    for (const auto& c : cases) {
        Type(connections, QString::fromLatin1(c.typed));
        EXPECT_EQ(connections->text(), QString::fromLatin1(c.typed)) << "typing is not limited";
        QTest::keyClick(connections, static_cast<Qt::Key>(c.key));
        EXPECT_EQ(connections->text(), QString::fromLatin1(c.shown)) << c.typed;
    }
    Type(connections, "20");
    // Step(+1) acts like the Up key: "20" becomes "21".
    arrows->Step(+1);
    EXPECT_EQ(connections->text(), QStringLiteral("21"));
    // The letter is dropped as it is typed, so "2a0" ends as "20".
    Type(connections, "2a0");
    EXPECT_EQ(connections->text(), QStringLiteral("20")) << "only digits are taken";
}

TEST_F(SessionEditorTest, UnreadableStoredNumbersStartWithinTheRange) {
    // An unreadable count starts at the lowest connections, 10, and a too-large time-out starts at
    // the top of its range, 7200.
    temp.Store().Write(Settings::Members, "lots");
    temp.Store().Write(Settings::TimeoutInEditor, "99999");
    CSessionEditorDlg editor(temp.Store(), messenger);
    EXPECT_EQ(Child<QLineEdit>(editor, Ids::kEditorConnections)->text(), QStringLiteral("10"));
    EXPECT_EQ(Child<QLineEdit>(editor, Ids::kEditorTimeout)->text(), QStringLiteral("7200"));
    // A time-out that is no number shows the editor's default, not the lowest minutes.
    temp.Store().Write(Settings::TimeoutInEditor, "soon");
    CSessionEditorDlg again(temp.Store(), messenger);
    EXPECT_EQ(Child<QLineEdit>(again, Ids::kEditorTimeout)->text(), QStringLiteral("5"));
}

// The run's speed limits: none by default, kept in the settings file on OK, refused
// when out of range like the other numbers.
TEST_F(SessionEditorTest, SpeedLimitsAreShownStoredAndChecked) {
    // Both speed limits start at "0", and each must be within 0–1000000.
    auto* download = Child<QLineEdit>(*dlg, Ids::kEditorDownloadLimit);
    auto* upload = Child<QLineEdit>(*dlg, Ids::kEditorUploadLimit);
    EXPECT_EQ(download->text(), QStringLiteral("0"));
    EXPECT_EQ(upload->text(), QStringLiteral("0"));
    FillValid();
    Type(download, "2000");
    Type(upload, "99999999");
    ok->click();
    EXPECT_EQ(messenger.Texts(),
              QStringList{QStringLiteral("Please enter an integer between 0 and 1000000.")});
    // The upload field holds the value out of range, so it takes the focus and nothing is written;
    // download's 2000 was fine.
    EXPECT_EQ(dlg->focusWidget(), upload);
    EXPECT_FALSE(QFile::exists(temp.Path()));
    Type(upload, "300");
    ok->click();
    EXPECT_EQ(dlg->result(), Ids::kIdOk);
    EXPECT_EQ(temp.Store().Read(Settings::DownloadLimit), QStringLiteral("2000"));
    EXPECT_EQ(temp.Store().Read(Settings::UploadLimit), QStringLiteral("300"));
    CSessionEditorDlg again(temp.Store(), messenger);
    EXPECT_EQ(Child<QLineEdit>(again, Ids::kEditorDownloadLimit)->text(), QStringLiteral("2000"));
}

}  // namespace

namespace {

// What a transfer does with a target that exists: "Ask" and the five answers, named by
// its label, kept in the settings file on OK as the word the transfers read.
TEST_F(SessionEditorTest, ExistingTargetChoiceIsShownStoredAndNamed) {
    // Six choices in a fixed order, starting on "Ask".
    auto* choice = Child<QComboBox>(*dlg, Ids::kEditorExistingTarget);
    QStringList texts;
    for (int i = 0; i < choice->count(); ++i) {
        texts << choice->itemText(i);
    }
    EXPECT_EQ(texts, QStringList({"Ask", "Overwrite", "Overwrite If Different", "Resume", "Rename",
                                  "Skip"}));
    EXPECT_EQ(choice->currentText(), QStringLiteral("Ask"));
    EXPECT_EQ(choice->accessibleName(), QStringLiteral("If a File Exists"));
    // A label must name the combo as its buddy, so that the label's shortcut key moves focus to
    // the choice.
    bool hasBuddy = false;
    for (const QLabel* label : dlg->findChildren<QLabel*>()) {
        hasBuddy = hasBuddy || label->buddy() == choice;
    }
    EXPECT_TRUE(hasBuddy);

    // Chosen from the keyboard, as a user would.
    FillValid();
    choice->setFocus();
    // End selects the last item, "Skip", which is stored as the word "Skip".
    QTest::keyClick(choice, Qt::Key_End);
    EXPECT_EQ(choice->currentText(), QStringLiteral("Skip"));
    ok->click();
    EXPECT_EQ(dlg->result(), Ids::kIdOk);
    EXPECT_EQ(temp.Store().Read(Settings::ExistingTarget), QStringLiteral("Skip"));

    // Each stored word comes back as its text; a word no version wrote reads as "Ask".
    const struct {
        const char* stored;
        const char* shown;
    } cases[] = {{"OverwriteIfDifferent", "Overwrite If Different"},
                 {"Resume", "Resume"},
                 {"Sometimes", "Ask"}};
    for (const auto& c : cases) {
        temp.Store().Write(Settings::ExistingTarget, QString::fromLatin1(c.stored));
        CSessionEditorDlg again(temp.Store(), messenger);
        EXPECT_EQ(Child<QComboBox>(again, Ids::kEditorExistingTarget)->currentText(),
                  QString::fromLatin1(c.shown))
            << c.stored;
    }
}

}  // namespace
