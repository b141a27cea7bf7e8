#include "gui/base/AccessibleNames.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

#include "core/settings/Ids.h"

namespace {

struct Name {
    int id;
    const char* name;
};

const Name kButtonNames[] = {
    {Ids::kOpenSession, "Open Session"},       {Ids::kCloseSession, "Close Session"},
    {Ids::kNewSession, "New Session"},         {Ids::kEditSession, "Edit Session"},
    {Ids::kSaveSession, "Save Session"},       {Ids::kClientOpen, "Open Local File"},
    {Ids::kClientRename, "Rename Local File"}, {Ids::kClientDelete, "Delete Local File"},
    {Ids::kClientQueue, "Queue Local Items"},  {Ids::kClientTransfer, "Transfer Queue"},
    {Ids::kHostOpen, "Open Remote File"},      {Ids::kHostRename, "Rename Remote File"},
    {Ids::kHostDelete, "Delete Remote File"},  {Ids::kHostQueue, "Queue Remote Items"},
    {Ids::kHostTransfer, "Transfer Queue"},    {Ids::kQueueSelectAll, "Select All"},
    {Ids::kQueueClear, "Clear Queue"},
};

const Name kControlNames[] = {
    {Ids::kSessionSelector, "Session"}, {Ids::kClientTree, "Client"},
    {Ids::kHostTree, "Host"},           {Ids::kQueueList, "Transfer Queue"},
    {Ids::kStatusLine, "Status"},       {Ids::kProgressBar, "Progress"},
};

}  // namespace

QString AccessibleNames::ForButton(int id, const QString& caption) {
    for (const Name& entry : kButtonNames) {
        if (entry.id == id) {
            return QString::fromLatin1(entry.name);
        }
    }
    return caption;
}

void AccessibleNames::SetName(QWidget* widget, const QString& name) {
    widget->setAccessibleName(name);
    if (auto* box = qobject_cast<QComboBox*>(widget);
        box != nullptr && box->lineEdit() != nullptr) {
        box->lineEdit()->setAccessibleName(name);
    }
}

void AccessibleNames::NameMainControls(QWidget* parent) {
    for (const Name& entry : kControlNames) {
        if (auto* control = parent->findChild<QWidget*>(QString::number(entry.id))) {
            SetName(control, QString::fromLatin1(entry.name));
        }
    }
    // The menu bar's own button for the menus that do not fit a narrow window.
    if (auto* more = parent->findChild<QAbstractButton*>(QStringLiteral("qt_menubar_ext_button"))) {
        more->setAccessibleName(QStringLiteral("More Menus"));
        more->setToolTip(QStringLiteral("More Menus"));
    }
}
