/*
 * Builds the session editor, fills it from the settings store and writes it back when OK is
 * pressed. BuildControls makes the fields, tab order and connections; LoadSettings then reads each
 * stored value into its field. The history lists of the server and user boxes are loaded only when
 * their drop-downs open. OnOk checks the number fields, then the server text, and only when all
 * checks pass writes every field and both history entries. Choosing a known server replaces the
 * server text and clears the account fields.
 */
#include "gui/dialogs/CSessionEditorDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "core/dialogs/SessionEditorRules.h"
#include "core/queue/ExistingTarget.h"
#include "core/settings/Ids.h"
#include "core/settings/Messenger.h"
#include "core/settings/PasswordScrambler.h"
#include "core/settings/SessionLimits.h"
#include "core/settings/SessionPassword.h"
#include "core/settings/SettingsStore.h"
#include "core/settings/SpeedLimits.h"
#include "gui/base/AccessibleNames.h"
#include "gui/base/HistoryComboBox.h"
#include "gui/dialogs/OstrelArt.h"
#include "gui/dialogs/UpDownControl.h"

namespace {
// Gives a widget its numeric id as object name and returns it, so it can be made and named in one
// expression.
template <typename W>
W* Named(W* widget, int id) {
    widget->setObjectName(QString::number(id));
    return widget;
}

// The choices for a target that exists, as the combo box offers them.
struct ExistingTargetItem {
    ExistingTargetChoice choice;
    const char* text;
};
// Entries appear in the combo box in this order; each one's item data is its choice word, which is
// what the store keeps.
constexpr ExistingTargetItem kExistingTargetItems[] = {
    {ExistingTargetChoice::Ask, QT_TRANSLATE_NOOP("CSessionEditorDlg", "Ask")},
    {ExistingTargetChoice::Overwrite, QT_TRANSLATE_NOOP("CSessionEditorDlg", "Overwrite")},
    {ExistingTargetChoice::OverwriteIfDifferent,
     QT_TRANSLATE_NOOP("CSessionEditorDlg", "Overwrite If Different")},
    {ExistingTargetChoice::Resume, QT_TRANSLATE_NOOP("CSessionEditorDlg", "Resume")},
    {ExistingTargetChoice::Rename, QT_TRANSLATE_NOOP("CSessionEditorDlg", "Rename")},
    {ExistingTargetChoice::Skip, QT_TRANSLATE_NOOP("CSessionEditorDlg", "Skip")},
};

// The validator admits only digits and lets the field be empty, so no sign or letter can be typed;
// the range is checked only at OK, by CheckNumberField.
QLineEdit* DigitsOnlyEdit(QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    return edit;
}
}  // namespace

CSessionEditorDlg::CSessionEditorDlg(SettingsStore& store, Messenger& messenger, QWidget* parent)
    : QDialog(parent), store_(store), messenger_(messenger) {
    setObjectName(QString::number(Ids::kSessionEditorDialog));
    setWindowTitle(tr("Ostrel - Session Editor"));
    setWindowIcon(OstrelArt::AppIcon());
    // The controls must exist before LoadSettings puts the stored values into them.
    BuildControls();
    LoadSettings();
}

void CSessionEditorDlg::BuildControls() {
    using namespace SessionEditorRules;

    server_ = Named(new HistoryComboBox(this), Ids::kEditorServer);
    knownServers_ = Named(new QComboBox(this), Ids::kEditorKnownServers);
    knownServers_->addItems(KnownFtpServers());
    // Starts with nothing chosen, so the box shows no server until the user picks one.
    knownServers_->setCurrentIndex(-1);
    user_ = Named(new HistoryComboBox(this), Ids::kEditorUser);
    password_ = Named(new QLineEdit(this), Ids::kEditorPassword);
    password_->setEchoMode(QLineEdit::Password);
    homeFolder_ = Named(new QLineEdit(this), Ids::kEditorHomeFolder);
    connections_ = Named(DigitsOnlyEdit(this), Ids::kEditorConnections);
    connectionsUpDown_ = Named(new UpDownControl(connections_, this), Ids::kEditorConnectionsSpin);
    connectionsUpDown_->SetRange(kMinConnections, kMaxConnections);
    timeout_ = Named(DigitsOnlyEdit(this), Ids::kEditorTimeout);
    timeoutUpDown_ = Named(new UpDownControl(timeout_, this), Ids::kEditorTimeoutSpin);
    timeoutUpDown_->SetRange(kMinTimeout, kMaxTimeout);
    downloadLimit_ = Named(DigitsOnlyEdit(this), Ids::kEditorDownloadLimit);
    downloadLimit_->setToolTip(tr("Download limit of the whole run, 0 for none"));
    uploadLimit_ = Named(DigitsOnlyEdit(this), Ids::kEditorUploadLimit);
    uploadLimit_->setToolTip(tr("Upload limit of the whole run, 0 for none"));
    existingTarget_ = Named(new QComboBox(this), Ids::kEditorExistingTarget);
    for (const ExistingTargetItem& item : kExistingTargetItems) {
        // Item data is the word written to the store at OK and found again by findData in
        // LoadSettings.
        existingTarget_->addItem(tr(item.text), ChoiceWord(item.choice));
    }
    existingTarget_->setToolTip(
        tr("What a transfer does with a file that is already there, unless asked each time"));

    // Both buttons show their pictures instead of their captions.
    ok_ = Named(new QPushButton(this), Ids::kEditorOk);
    ok_->setIcon(OstrelArt::ThemeIcon("dialog-ok", QStyle::SP_DialogOkButton));
    ok_->setAccessibleName(tr("Ok"));
    ok_->setDefault(true);
    cancel_ = Named(new QPushButton(this), Ids::kEditorCancel);
    cancel_->setIcon(OstrelArt::ThemeIcon("dialog-cancel", QStyle::SP_DialogCancelButton));
    cancel_->setAccessibleName(tr("Cancel"));
    cancel_->setToolTip(tr("Cancel"));
    for (QPushButton* button : {ok_, cancel_}) {
        button->setIconSize(QSize(24, 24));
        button->setMinimumSize(48, 36);
    }

    knownServers_->setToolTip(tr("Known FTP Servers Listed"));
    timeoutUpDown_->setToolTip(tr("Maximum Transfer Timeout."));
    timeout_->setToolTip(tr("Maximum Transfer Timeout."));
    connectionsUpDown_->setToolTip(tr("Maximum FTP Worker Limit"));
    connections_->setToolTip(tr("Maximum FTP Worker Limit"));
    user_->setToolTip(tr("FTP Server Account Name"));
    password_->setToolTip(tr("FTP Server Account Password"));
    server_->setToolTip(tr("Recent FTP Servers Listed"));
    ok_->setToolTip(tr("Save Settings and Connect"));

    auto* grid = new QGridLayout(this);
    // Each field is named by its label, without the colon: an editable combo box would
    // otherwise be announced by the text in it.
    const auto label = [this](const char* text, QWidget* buddy) {
        auto* l = new QLabel(tr(text), this);
        l->setBuddy(buddy);
        QString name = l->text();
        if (name.endsWith(QLatin1Char(':'))) {
            name.chop(1);
        }
        AccessibleNames::SetName(buddy, name);
        return l;
    };
    grid->addWidget(label(QT_TR_NOOP("FTP Server:"), server_), 0, 0);
    grid->addWidget(server_, 0, 1, 1, 3);
    grid->addWidget(label(QT_TR_NOOP("(Other Servers)"), knownServers_), 1, 0);
    grid->addWidget(knownServers_, 1, 1, 1, 3);
    grid->addWidget(label(QT_TR_NOOP("User Name:"), user_), 2, 0);
    grid->addWidget(user_, 2, 1, 1, 3);
    grid->addWidget(label(QT_TR_NOOP("Password:"), password_), 3, 0);
    grid->addWidget(password_, 3, 1, 1, 3);
    grid->addWidget(label(QT_TR_NOOP("FTP Home Folder:"), homeFolder_), 4, 0);
    grid->addWidget(homeFolder_, 4, 1, 1, 3);

    const auto numberWithArrows = [this](QLineEdit* edit, UpDownControl* arrows) {
        auto* box = new QHBoxLayout;
        box->setSpacing(0);
        edit->setMaximumWidth(80);
        box->addWidget(edit);
        box->addWidget(arrows);
        box->addStretch();
        return box;
    };
    grid->addWidget(label(QT_TR_NOOP("Connections:"), connections_), 5, 0);
    // Runs after the label call on the line above has set the edit's accessible name, so the
    // arrows are named after the field; run before it, they would read an empty name.
    connectionsUpDown_->NameArrows(connections_->accessibleName());
    grid->addLayout(numberWithArrows(connections_, connectionsUpDown_), 5, 1);
    grid->addWidget(label(QT_TR_NOOP("Timeout (m):"), timeout_), 5, 2);
    timeoutUpDown_->NameArrows(timeout_->accessibleName());
    grid->addLayout(numberWithArrows(timeout_, timeoutUpDown_), 5, 3);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    grid->addWidget(label(QT_TR_NOOP("Download (kB/s):"), downloadLimit_), 6, 0);
    grid->addWidget(downloadLimit_, 6, 1);
    grid->addWidget(label(QT_TR_NOOP("Upload (kB/s):"), uploadLimit_), 6, 2);
    grid->addWidget(uploadLimit_, 6, 3);
    grid->addWidget(label(QT_TR_NOOP("If a File Exists:"), existingTarget_), 7, 0);
    grid->addWidget(existingTarget_, 7, 1, 1, 3);
    grid->addLayout(buttons, 8, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    // Each widget is chained to the next, from the server box down to Cancel.
    QWidget* order[] = {server_,      knownServers_,   user_,    password_,
                        homeFolder_,  connections_,    timeout_, downloadLimit_,
                        uploadLimit_, existingTarget_, ok_,      cancel_};
    for (size_t i = 0; i + 1 < std::size(order); ++i) {
        setTabOrder(order[i], order[i + 1]);
    }

    // Reading the history only when the list opens means entries added since the dialog was built
    // are shown.
    connect(server_, &HistoryComboBox::DropDown, this,
            [this] { LoadHistoryList(QLatin1String(Settings::kServerHistory), server_); });
    connect(user_, &HistoryComboBox::DropDown, this,
            [this] { LoadHistoryList(QLatin1String(Settings::kUserHistory), user_); });
    // activated is emitted only for a choice made by the user, so the setCurrentIndex(-1) calls in
    // OnKnownServerChosen do not call it again.
    connect(knownServers_, &QComboBox::activated, this, &CSessionEditorDlg::OnKnownServerChosen);
    connect(ok_, &QPushButton::clicked, this, &CSessionEditorDlg::OnOk);
    connect(cancel_, &QPushButton::clicked, this, &CSessionEditorDlg::reject);
}

void CSessionEditorDlg::LoadSettings() {
    server_->setEditText(store_.Read(Settings::LastServer));
    user_->setEditText(store_.Read(Settings::LastUser));
    password_->setText(SessionPassword::Read(store_));
    homeFolder_->setText(store_.Read(Settings::FtpHomeDir));
    connectionsUpDown_->SetPosition(store_.ReadNumber(Settings::Members));
    // The time-out and speed readers stand between the store and the fields, so the value shown is
    // what they return, not the raw stored text.
    timeoutUpDown_->SetPosition(
        SessionLimits::ReadTimeoutMinutes(store_, Settings::TimeoutInEditor));
    downloadLimit_->setText(
        QString::number(SpeedLimits::ReadKilobytesPerSecond(store_, Settings::DownloadLimit)));
    uploadLimit_->setText(
        QString::number(SpeedLimits::ReadKilobytesPerSecond(store_, Settings::UploadLimit)));
    // An unknown word reads as "Ask", as the transfers read it.
    existingTarget_->setCurrentIndex(existingTarget_->findData(
        ChoiceWord(ChoiceFromWord(store_.Read(Settings::ExistingTarget)))));
    server_->setFocus();
}

void CSessionEditorDlg::LoadHistoryList(const QString& prefix, HistoryComboBox* combo) {
    combo->SetEntries(store_.HistoryEntries(prefix));
}

void CSessionEditorDlg::AddHistoryEntry(const QString& prefix, const QString& value) {
    store_.HistoryAdd(prefix, value);
}

void CSessionEditorDlg::OnKnownServerChosen(int index) {
    // A negative index, or an item with empty text, leaves every field as it is.
    const QString host = index >= 0 ? knownServers_->itemText(index) : QString();
    if (host.isEmpty()) {
        return;
    }
    // Clearing the history selection first keeps the typed host from being mixed with a chosen
    // entry.
    server_->setCurrentIndex(-1);
    server_->setEditText(host);
    // The list goes back to showing no choice, so it reads as its "(Other Servers)" label again.
    knownServers_->setCurrentIndex(-1);
    // A different server: the account of the previous one does not apply to it.
    user_->setCurrentIndex(-1);
    user_->clearEditText();
    password_->clear();
    homeFolder_->clear();
    ok_->setFocus();
}

// An empty message from the rules means the text is an integer from low to high. Otherwise the
// message is shown, and the field is focused and selected so the user can retype it at once.
bool CSessionEditorDlg::CheckNumberField(QLineEdit* field, int low, int high) {
    const QString message =
        SessionEditorRules::CheckIntegerInRange(field->text(), low, high, nullptr);
    if (message.isEmpty()) {
        return true;
    }
    messenger_.Warn(message);
    field->setFocus();
    field->selectAll();
    return false;
}

void CSessionEditorDlg::OnOk() {
    using namespace SessionEditorRules;
    const QString server = server_->currentText();
    const QString user = user_->currentText();
    const QString password = password_->text();
    // The home folder is normalised before any check, and this normalised text is what gets
    // stored.
    const QString homeFolder = NormaliseHomeFolder(homeFolder_->text());

    // The checks stop at the first failing field, so only one warning appears and only that field
    // takes focus; the numbers are checked before the server text.
    if (!CheckNumberField(connections_, kMinConnections, kMaxConnections) ||
        !CheckNumberField(timeout_, kMinTimeout, kMaxTimeout) ||
        !CheckNumberField(downloadLimit_, 0, SpeedLimits::kMaxKilobytesPerSecond) ||
        !CheckNumberField(uploadLimit_, 0, SpeedLimits::kMaxKilobytesPerSecond)) {
        return;
    }
    if (server.isEmpty()) {
        messenger_.Warn(ServerRequiredMessage());
        server_->setFocus();
        return;
    }
    // A server text with a password in it is refused, so that the password is not kept in the
    // server history.
    if (ServerTextHasPassword(server)) {
        messenger_.Warn(PasswordInServerMessage());
        server_->setFocus();
        return;
    }
    // The store is written only from here on, after every check has passed; a failed check or
    // Cancel leaves all stored values as they were.
    store_.Write(Settings::LastServer, server);
    store_.Write(Settings::LastUser, user);
    SessionPassword::Write(store_, password);
    store_.Write(Settings::FtpHomeDir, homeFolder);
    // The numbers are stored as typed; by now each is digits only and within its checked range.
    store_.Write(Settings::Members, connections_->text());
    store_.Write(Settings::TimeoutInEditor, timeout_->text());
    store_.Write(Settings::DownloadLimit, downloadLimit_->text());
    store_.Write(Settings::UploadLimit, uploadLimit_->text());
    // The item data, that is the choice word, not the translated caption.
    store_.Write(Settings::ExistingTarget, existingTarget_->currentData().toString());
    // Both histories are added after the settings are written, the user name even when it is
    // empty.
    AddHistoryEntry(QLatin1String(Settings::kServerHistory), server);
    AddHistoryEntry(QLatin1String(Settings::kUserHistory), user);
    // Closes the dialog, and exec() returns the OK code.
    done(Ids::kIdOk);
}

// Cancel, Esc and the close box all end here with the Cancel code and write nothing.
void CSessionEditorDlg::reject() {
    done(Ids::kIdCancel);
}
