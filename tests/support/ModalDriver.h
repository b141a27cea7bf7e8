#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

// Runs step on the modal dialog that the code under test is about to open, once that
// dialog's loop is running. A dialog still open long after the step is ended with -1 so a
// broken test fails instead of hanging.
inline void OnNextModal(std::function<void(QDialog&)> step) {
    QTimer::singleShot(0, qApp, [step] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            ADD_FAILURE() << "no modal dialog is open";
            return;
        }
        QPointer<QDialog> guarded(dialog);
        QTimer::singleShot(60000, dialog, [guarded] {
            if (guarded && guarded->isVisible()) {
                ADD_FAILURE() << "the dialog did not close";
                guarded->done(-1);
            }
        });
        step(*dialog);
    });
}

template <typename W>
W* Child(QWidget& parent, int id) {
    W* child = parent.findChild<W*>(QString::number(id));
    EXPECT_NE(child, nullptr) << "no control " << id;
    return child;
}
