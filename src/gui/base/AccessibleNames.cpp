/*
 * Gives the main window's controls their spoken names. Two tables pair an id with an untranslated
 * text, and each text is translated in the "AccessibleNames" context only when it is looked up.
 * ForButton picks a picture button's name from the first table. NameMainControls finds each
 * control of the second table by its id, used as the object name, and also names the menu bar's
 * button for menus that do not fit.
 */
#include "gui/base/AccessibleNames.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QWidget>

#include "core/settings/Ids.h"

namespace {

struct Name {
    int id;
    const char* name;
};

// QT_TRANSLATE_NOOP only marks these texts for extraction; the lookups translate them. The texts
// must stay in the same context string the lookups use.
const Name kButtonNames[] = {
    {Ids::kOpenSession, QT_TRANSLATE_NOOP("AccessibleNames", "Open Session")},
    {Ids::kCloseSession, QT_TRANSLATE_NOOP("AccessibleNames", "Close Session")},
    {Ids::kNewSession, QT_TRANSLATE_NOOP("AccessibleNames", "New Session")},
    {Ids::kEditSession, QT_TRANSLATE_NOOP("AccessibleNames", "Edit Session")},
    {Ids::kSaveSession, QT_TRANSLATE_NOOP("AccessibleNames", "Save Session")},
    {Ids::kClientOpen, QT_TRANSLATE_NOOP("AccessibleNames", "Open Local File")},
    {Ids::kClientRename, QT_TRANSLATE_NOOP("AccessibleNames", "Rename Local File")},
    {Ids::kClientDelete, QT_TRANSLATE_NOOP("AccessibleNames", "Delete Local File")},
    {Ids::kClientQueue, QT_TRANSLATE_NOOP("AccessibleNames", "Queue Local Items")},
    {Ids::kClientTransfer, QT_TRANSLATE_NOOP("AccessibleNames", "Transfer Queue")},
    {Ids::kHostOpen, QT_TRANSLATE_NOOP("AccessibleNames", "Open Remote File")},
    {Ids::kHostRename, QT_TRANSLATE_NOOP("AccessibleNames", "Rename Remote File")},
    {Ids::kHostDelete, QT_TRANSLATE_NOOP("AccessibleNames", "Delete Remote File")},
    {Ids::kHostQueue, QT_TRANSLATE_NOOP("AccessibleNames", "Queue Remote Items")},
    {Ids::kHostTransfer, QT_TRANSLATE_NOOP("AccessibleNames", "Transfer Queue")},
    {Ids::kQueueSelectAll, QT_TRANSLATE_NOOP("AccessibleNames", "Select All")},
    {Ids::kQueueClear, QT_TRANSLATE_NOOP("AccessibleNames", "Clear Queue")},
};

const Name kControlNames[] = {
    {Ids::kSessionSelector, QT_TRANSLATE_NOOP("AccessibleNames", "Session")},
    {Ids::kClientTree, QT_TRANSLATE_NOOP("AccessibleNames", "Client")},
    {Ids::kHostTree, QT_TRANSLATE_NOOP("AccessibleNames", "Host")},
    {Ids::kQueueList, QT_TRANSLATE_NOOP("AccessibleNames", "Transfer Queue")},
    {Ids::kStatusLine, QT_TRANSLATE_NOOP("AccessibleNames", "Status")},
    {Ids::kProgressBar, QT_TRANSLATE_NOOP("AccessibleNames", "Progress")},
};

}  // namespace

// This is a linear search where the first matching id wins. An id that is not in the table gets
// caption back unchanged.
QString AccessibleNames::ForButton(int id, const QString& caption) {
    for (const Name& entry : kButtonNames) {
        if (entry.id == id) {
            return QCoreApplication::translate("AccessibleNames", entry.name);
        }
    }
    return caption;
}

void AccessibleNames::SetName(QWidget* widget, const QString& name) {
    widget->setAccessibleName(name);
    // A combo box that is not editable has no line edit, so only the box itself is named.
    if (auto* box = qobject_cast<QComboBox*>(widget);
        box != nullptr && box->lineEdit() != nullptr) {
        box->lineEdit()->setAccessibleName(name);
    }
}

void AccessibleNames::NameMainControls(QWidget* parent) {
    for (const Name& entry : kControlNames) {
        // Each control's object name is its id in decimal; id 1005, for example, is found as
        // "1005". findChild searches every level below parent, and an id with no matching widget
        // is skipped.
        if (auto* control = parent->findChild<QWidget*>(QString::number(entry.id))) {
            SetName(control, QCoreApplication::translate("AccessibleNames", entry.name));
        }
    }
    // The menu bar's own button for the menus that do not fit a narrow window.
    if (auto* more = parent->findChild<QAbstractButton*>(QStringLiteral("qt_menubar_ext_button"))) {
        const QString name = QCoreApplication::translate("AccessibleNames", "More Menus");
        more->setAccessibleName(name);
        // The button shows no text of its own, so the tooltip gives a sighted user the same name.
        more->setToolTip(name);
    }
}
