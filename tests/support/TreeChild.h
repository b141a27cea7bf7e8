#pragma once

#include <QString>
#include <QTreeWidgetItem>

// The child of item whose text is text, or nullptr (also for no item).
inline QTreeWidgetItem* ChildWithText(const QTreeWidgetItem* item, const QString& text) {
    for (int i = 0; item != nullptr && i < item->childCount(); ++i) {
        if (item->child(i)->text(0) == text) {
            return item->child(i);
        }
    }
    return nullptr;
}
