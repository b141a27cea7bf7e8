/*
 * Builds the main window's controls under one parent and keeps them in byId, keyed by the number
 * that also becomes each widget's object name. Create makes the buttons from three definition
 * tables in table order, then adds the labels, session selector, file trees, queue view, status
 * line and progress bar. A click on any button sends that button's own number through the given
 * CommandSink. Create sets no pictures: LoadPictures sets them later from the same tables, and
 * SetButtonPicture records each icon number on its button so that ButtonPicture can read it back.
 * Control and Button find controls by number once Create has run.
 */
#include "gui/base/MainControls.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>

#include "core/queue/QueueItem.h"
#include "core/settings/Ids.h"
#include "gui/base/AccessibleNames.h"
#include "gui/base/HistoryComboBox.h"
#include "gui/base/IconLibrary.h"
#include "gui/base/TreeSorting.h"

namespace {

// Dynamic property that holds the icon number a button currently shows; Create sets it to 0 until
// a picture is loaded.
const char* const kPictureProperty = "pictureId";
constexpr int kButtonIconSize = 24;

// Push is a plain button, and DefaultPush also takes the Enter key. SwitchFirst and SwitchNext are
// checkable halves of a two-button switch; Create treats both alike, and the pairing into groups
// is made by id at the end of Create.
enum class Kind { Push, DefaultPush, SwitchFirst, SwitchNext };

// One button: its number, which serves as object name and command; its caption and tooltip, marked
// for translation but stored untranslated; the icon number LoadPictures gives it; and its kind.
struct ButtonDef {
    int id;
    const char* caption;
    const char* tooltip;
    int picture;
    Kind kind;
};

// Template order, which is also the keyboard focus order.
const ButtonDef kToolbarButtons[] = {
    {Ids::kOpenSession, QT_TRANSLATE_NOOP("MainControls", "Open"),
     QT_TRANSLATE_NOOP("MainControls", "Open Saved Session File"), Ids::kIconOpenSession,
     Kind::Push},
    {Ids::kCloseSession, QT_TRANSLATE_NOOP("MainControls", "Close"),
     QT_TRANSLATE_NOOP("MainControls", "Close Current Session File"), Ids::kIconCloseSession,
     Kind::Push},
    {Ids::kNewSession, QT_TRANSLATE_NOOP("MainControls", "Add"),
     QT_TRANSLATE_NOOP("MainControls", "Create a New Session"), Ids::kIconNewSession, Kind::Push},
    {Ids::kEditSession, QT_TRANSLATE_NOOP("MainControls", "Edit"),
     QT_TRANSLATE_NOOP("MainControls", "Edit FTP Session Settings"), Ids::kIconEditSession,
     Kind::Push},
    {Ids::kSaveSession, QT_TRANSLATE_NOOP("MainControls", "Save"),
     QT_TRANSLATE_NOOP("MainControls", "Save Session to File"), Ids::kIconSaveSession,
     Kind::DefaultPush},
    {Ids::kConnectButton, QT_TRANSLATE_NOOP("MainControls", "Connect"),
     QT_TRANSLATE_NOOP("MainControls", "Connect FTP Session"), Ids::kIconConnectIdle,
     Kind::SwitchFirst},
    {Ids::kDisconnectButton, QT_TRANSLATE_NOOP("MainControls", "Disconnect"),
     QT_TRANSLATE_NOOP("MainControls", "Disconnect FTP Session"), Ids::kIconDisconnectActive,
     Kind::SwitchNext},
};

// Get and Send form the direction switch, followed by the local and then the remote tree commands.
const ButtonDef kMiddleButtons[] = {
    {Ids::kGetButton, QT_TRANSLATE_NOOP("MainControls", "Get"),
     QT_TRANSLATE_NOOP("MainControls", "Transfer to Local System (Get)"), Ids::kIconGet,
     Kind::SwitchFirst},
    {Ids::kSendButton, QT_TRANSLATE_NOOP("MainControls", "Send"),
     QT_TRANSLATE_NOOP("MainControls", "Transfer to Remote System (Put)"), Ids::kIconSend,
     Kind::SwitchNext},
    {Ids::kClientOpen, QT_TRANSLATE_NOOP("MainControls", "Open"),
     QT_TRANSLATE_NOOP("MainControls", "Open Local File"), Ids::kIconClientOpen, Kind::Push},
    {Ids::kClientRename, QT_TRANSLATE_NOOP("MainControls", "Rename"),
     QT_TRANSLATE_NOOP("MainControls", "Rename Local File"), Ids::kIconClientRename, Kind::Push},
    {Ids::kClientDelete, QT_TRANSLATE_NOOP("MainControls", "Delete"),
     QT_TRANSLATE_NOOP("MainControls", "Delete Local File"), Ids::kIconClientDelete, Kind::Push},
    {Ids::kClientQueue, QT_TRANSLATE_NOOP("MainControls", "Q"),
     QT_TRANSLATE_NOOP("MainControls", "Add Selected Local Items to Queue"), Ids::kIconClientQueue,
     Kind::Push},
    {Ids::kClientTransfer, QT_TRANSLATE_NOOP("MainControls", "Q"),
     QT_TRANSLATE_NOOP("MainControls", "Transfer Queue"), Ids::kIconClientTransfer, Kind::Push},
    {Ids::kHostOpen, QT_TRANSLATE_NOOP("MainControls", "Open"),
     QT_TRANSLATE_NOOP("MainControls", "Open Remote File"), Ids::kIconHostOpen, Kind::Push},
    {Ids::kHostRename, QT_TRANSLATE_NOOP("MainControls", "Rename"),
     QT_TRANSLATE_NOOP("MainControls", "Rename Remote File"), Ids::kIconHostRename, Kind::Push},
    {Ids::kHostDelete, QT_TRANSLATE_NOOP("MainControls", "Delete"),
     QT_TRANSLATE_NOOP("MainControls", "Delete Remote File"), Ids::kIconHostDelete, Kind::Push},
    {Ids::kHostQueue, QT_TRANSLATE_NOOP("MainControls", "Q"),
     QT_TRANSLATE_NOOP("MainControls", "Add Selected Remote Items to Queue"), Ids::kIconHostQueue,
     Kind::Push},
    {Ids::kHostTransfer, QT_TRANSLATE_NOOP("MainControls", "Q"),
     QT_TRANSLATE_NOOP("MainControls", "Transfer Queue"), Ids::kIconHostTransfer, Kind::Push},
};

const ButtonDef kQueueButtons[] = {
    {Ids::kQueueTransfer, QT_TRANSLATE_NOOP("MainControls", "Transfer"),
     QT_TRANSLATE_NOOP("MainControls", "Transfer All Queued Items So Marked"),
     Ids::kIconQueueTransfer, Kind::Push},
    {Ids::kQueueCancelTransfer, QT_TRANSLATE_NOOP("MainControls", "Cancel Transfer"),
     QT_TRANSLATE_NOOP("MainControls", "Cancel Transfer of Queued Items"), Ids::kIconQueueCancel,
     Kind::Push},
    {Ids::kQueueSelectAll, QT_TRANSLATE_NOOP("MainControls", "Transfer"),
     QT_TRANSLATE_NOOP("MainControls", "Select All Queued Items"), Ids::kIconQueueSelectAll,
     Kind::Push},
    {Ids::kQueueClear, QT_TRANSLATE_NOOP("MainControls", "Transfer"),
     QT_TRANSLATE_NOOP("MainControls", "Clear All Contents From Queue"), Ids::kIconQueueClear,
     Kind::Push},
};

// The text in the user's language.
QString Text(const char* text) {
    // Looks the text up in the MainControls context, the same one the QT_TRANSLATE_NOOP marks use;
    // text with no translation, such as "...", comes back unchanged.
    return QCoreApplication::translate("MainControls", text);
}

// The number becomes the decimal object name, so 1690 becomes "1690"; Create reads it back with
// toInt, and KeyboardAccess finds the views by it with findChild.
void Name(QWidget* widget, int id) {
    widget->setObjectName(QString::number(id));
}

QTreeWidget* CreateTree(QWidget* parent, int id, const char* tooltip) {
    auto* tree = new QTreeWidget(parent);
    Name(tree, id);
    tree->setToolTip(Text(tooltip));
    // Name, size and modification time; the name takes the room that is left.
    tree->setColumnCount(3);
    tree->setHeaderLabels({QCoreApplication::translate("MainControls", "Name"),
                           QCoreApplication::translate("MainControls", "Size"),
                           QCoreApplication::translate("MainControls", "Modified")});
    // Column 0 stretches and the other two can be resized by the user, so the name column takes up
    // any change in width; last-section stretch is off so that column 2 does not take that room
    // instead.
    QHeaderView* head = tree->header();
    head->setStretchLastSection(false);
    head->setSectionResizeMode(0, QHeaderView::Stretch);
    head->setSectionResizeMode(1, QHeaderView::Interactive);
    head->setSectionResizeMode(2, QHeaderView::Interactive);
    // The starting widths come from sample text in the tree's own font, so they scale with it:
    // twelve grouped digits for the size, and a date and time with two spaces of margin.
    const QFontMetrics metrics(tree->font());
    head->resizeSection(1, metrics.horizontalAdvance(QStringLiteral("000,000,000,000")));
    head->resizeSection(2, metrics.horizontalAdvance(QStringLiteral("0000-00-00 00:00  ")));
    TreeSorting::Attach(tree);
    tree->setRootIsDecorated(true);
    tree->setIconSize(QSize(16, 16));
    // The view emits customContextMenuRequested for the window's handler; KeyboardAccess emits the
    // same signal for keyboard requests.
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    return tree;
}

QLabel* CreateLabel(QWidget* parent, int id, const char* caption) {
    auto* label = new QLabel(Text(caption), parent);
    Name(label, id);
    return label;
}

}  // namespace

// The icon and its number are set together, so ButtonPicture matches whatever picture was last set
// through here.
void SetButtonPicture(QAbstractButton* button, int iconId) {
    button->setIcon(IconLibrary::Icon(iconId));
    button->setProperty(kPictureProperty, iconId);
}

// toInt gives 0 when the property is missing or not a number, the same value Create stores before
// any picture is loaded.
int ButtonPicture(const QAbstractButton* button) {
    return button->property(kPictureProperty).toInt();
}

void MainControls::Create(QWidget* parent, const CommandSink& send) {
    // A generic lambda, so that one body serves all three tables despite their different lengths.
    auto addButtons = [&](const auto& defs) {
        for (const ButtonDef& def : defs) {
            auto* button = new QPushButton(parent);
            Name(button, def.id);
            button->setAccessibleName(AccessibleNames::ForButton(def.id, Text(def.caption)));
            button->setAccessibleDescription(Text(def.tooltip));
            button->setToolTip(Text(def.tooltip));
            button->setIconSize(QSize(kButtonIconSize, kButtonIconSize));
            button->setProperty(kPictureProperty, 0);
            if (def.kind == Kind::DefaultPush) {
                button->setDefault(true);
            }
            if (def.kind == Kind::SwitchFirst || def.kind == Kind::SwitchNext) {
                // Push-like radio buttons: they hold a position and never take over the
                // Enter key from the default button.
                button->setCheckable(true);
                button->setAutoDefault(false);
            }
            // The id and send are copied into the lambda, so each button sends its own number;
            // parent is the connection's context, so the connection ends when parent is destroyed.
            const int id = def.id;
            QObject::connect(button, &QPushButton::clicked, parent, [send, id] { send(id); });
            // A repeated id would leave only the later button in byId.
            byId[def.id] = button;
        }
    };

    addButtons(kToolbarButtons);
    QLabel* sessionLabel =
        CreateLabel(parent, Ids::kSessionLabel, QT_TRANSLATE_NOOP("MainControls", "Session:"));
    // The list holds the session history, filled by the session commands at each
    // drop-down; typing a name and pressing Enter must not add it (Enter saves the
    // session).
    sessionSelector = new HistoryComboBox(parent);
    Name(sessionSelector, Ids::kSessionSelector);
    sessionSelector->setToolTip(Text(QT_TRANSLATE_NOOP("MainControls", "Saved Session Selector")));

    QLabel* clientLabel =
        CreateLabel(parent, Ids::kClientLabel, QT_TRANSLATE_NOOP("MainControls", "Client"));
    clientTree = CreateTree(parent, Ids::kClientTree,
                            QT_TRANSLATE_NOOP("MainControls", "Local File System Tree"));
    QLabel* hostLabel =
        CreateLabel(parent, Ids::kHostLabel, QT_TRANSLATE_NOOP("MainControls", "Host"));
    hostTree = CreateTree(parent, Ids::kHostTree,
                          QT_TRANSLATE_NOOP("MainControls", "Remote File System Tree"));

    directionLabel =
        CreateLabel(parent, Ids::kDirectionLabel, QT_TRANSLATE_NOOP("MainControls", "Send Files"));
    addButtons(kMiddleButtons);
    addButtons(kQueueButtons);

    queueList = new QTreeView(parent);
    Name(queueList, Ids::kQueueList);
    queueList->setToolTip(Text(QT_TRANSLATE_NOOP("MainControls", "Queued Items")));
    queueList->setRootIsDecorated(false);
    queueList->setUniformRowHeights(true);
    queueList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    queueList->setIconSize(QSize(16, 16));
    // Every column keeps the width the layout gives it.
    queueList->header()->setStretchLastSection(false);
    queueList->setContextMenuPolicy(Qt::CustomContextMenu);

    statusLine = CreateLabel(parent, Ids::kStatusLine, "...");
    progressBar = new QProgressBar(parent);
    Name(progressBar, Ids::kProgressBar);
    progressBar->setToolTip(Text(QT_TRANSLATE_NOOP("MainControls", "Progress Indicator")));
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressBar->setTextVisible(false);

    // The remaining controls enter byId by their object name parsed back to a number, so Name must
    // already have run on each of them.
    for (QWidget* widget : std::initializer_list<QWidget*>{
             sessionLabel, sessionSelector, clientLabel, clientTree, hostLabel, hostTree,
             directionLabel, queueList, statusLine, progressBar}) {
        byId[widget->objectName().toInt()] = widget;
    }

    // at throws if any of these ids is missing from byId. QButtonGroup is exclusive by default, so
    // checking one button of a pair unchecks the other.
    connectButton = static_cast<QPushButton*>(byId.at(Ids::kConnectButton));
    disconnectButton = static_cast<QPushButton*>(byId.at(Ids::kDisconnectButton));
    getButton = static_cast<QPushButton*>(byId.at(Ids::kGetButton));
    sendButton = static_cast<QPushButton*>(byId.at(Ids::kSendButton));
    connectionSwitch = new QButtonGroup(parent);
    connectionSwitch->addButton(connectButton);
    connectionSwitch->addButton(disconnectButton);
    directionSwitch = new QButtonGroup(parent);
    directionSwitch->addButton(getButton);
    directionSwitch->addButton(sendButton);
}

// Must run after Create, because Button looks each id up in byId. It also returns Connect to the
// kIconConnectIdle picture and Disconnect to kIconDisconnectActive.
void MainControls::LoadPictures() {
    auto load = [this](const auto& defs) {
        for (const ButtonDef& def : defs) {
            SetButtonPicture(Button(def.id), def.picture);
        }
    };
    load(kToolbarButtons);
    load(kMiddleButtons);
    load(kQueueButtons);
}

void MainControls::InsertQueueColumns() {
    // Starting widths of 50, 50, 100 and 100 pixels for columns 0 to 3; any further column keeps
    // the header's default width.
    const int widths[4] = {50, 50, 100, 100};
    for (int column = 0; column < 4; ++column) {
        queueList->setColumnWidth(column, widths[column]);
    }
    queueList->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

// Measures each status word as the style would size an item cell, using the list's font with its
// icon on the left. It returns the widest, so a status column of this width fits every state.
int MainControls::StatusColumnWidth() const {
    using namespace QueueWords;
    const QString words[] = {kPending,  kTransferring,    kRemovingFile, kRemovingDirectory,
                             kRenaming, kMakingDirectory, kOpening,      kSuccess,
                             kFailed,   kCanceled};
    QStyleOptionViewItem option;
    option.initFrom(queueList);
    option.font = queueList->font();  // the style lays the text out in this one
    option.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    option.decorationSize = queueList->iconSize();
    option.decorationPosition = QStyleOptionViewItem::Left;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    int width = 0;
    for (const QString& word : words) {
        option.text = word;
        width = std::max(
            width, queueList->style()
                       ->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), queueList)
                       .width());
    }
    return width;
}

// Gives null for an unknown id rather than throwing, unlike the byId.at calls in Create.
QWidget* MainControls::Control(int id) const {
    const auto it = byId.find(id);
    return it == byId.end() ? nullptr : it->second;
}

// Null also when the control with that id is not a button, such as one of the labels.
QAbstractButton* MainControls::Button(int id) const {
    return qobject_cast<QAbstractButton*>(Control(id));
}
