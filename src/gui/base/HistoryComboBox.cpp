#include "gui/base/HistoryComboBox.h"

#include <QLineEdit>

HistoryComboBox::HistoryComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    // Enter belongs to the dialog's default button, not to growing the list.
    setInsertPolicy(QComboBox::NoInsert);
    // No completion: what is typed is what OK stores (account names can differ in case).
    setCompleter(nullptr);
}

void HistoryComboBox::showPopup() {
    emit DropDown();
    QComboBox::showPopup();
}

void HistoryComboBox::hidePopup() {
    QComboBox::hidePopup();
    emit CloseUp();
}

void HistoryComboBox::SetEntries(const QStringList& entries) {
    const QString text = currentText();
    const int cursor = lineEdit()->cursorPosition();
    clear();
    addItems(entries);
    setCurrentIndex(-1);
    setEditText(text);
    lineEdit()->setCursorPosition(cursor);
}
