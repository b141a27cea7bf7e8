#pragma once

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

// A drag that enters the widget at position and is dropped there, as a file manager's
// would be: Qt hands a drop only to the widget that accepted the drag's entry. True when
// the drop was taken.
inline bool DragAndDrop(QWidget* viewport, const QPoint& position, const QMimeData* data) {
    QDragEnterEvent enter(position, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    if (!enter.isAccepted()) {
        return false;
    }
    QDropEvent drop(position, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    return drop.isAccepted();
}
