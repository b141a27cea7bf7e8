#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "core/settings/Ids.h"
#include "core/settings/SettingsKeys.h"
#include "support/ScriptedMessenger.h"
#include "support/TempSettings.h"
#include "gui/main/CMainDlg.h"

// A main window on a private store, shown (so its start-up has run) and brought to a
// known client size.
class MainDlgFixture : public ::testing::Test {
protected:
    void Open(const QString& members = QStringLiteral("3")) {
        settings_.Store().Write(Settings::Members, members);
        dlg_ = std::make_unique<CMainDlg>(settings_.Store(), messenger_);
        dlg_->show();
        // Let the queued end of start-up (tip, session editor) run.
        QCoreApplication::processEvents();
    }

    // Resizes the window so that the area below the menu bar is width x height.
    void SetClientSize(int width, int height) {
        dlg_->setWindowState(Qt::WindowNoState);
        dlg_->resize(width, height + 100);
        const int top = dlg_->ClientRect().top();
        dlg_->resize(width, height + top);
        ASSERT_EQ(dlg_->ClientRect().size(), QSize(width, height));
    }

    QAbstractButton* Button(int id) const {
        return qobject_cast<QAbstractButton*>(dlg_->Control(id));
    }

    // The entry with the given command id in a menu or any of its submenus.
    static QAction* FindAction(QWidget* menu, int id) {
        return menu->findChild<QAction*>(QString::number(id));
    }

    // Records, in order, the ids that reach the command table for the given ids.
    void RecordCommands(std::initializer_list<int> ids) {
        for (int id : ids) {
            dlg_->Commands().Set(id, [this, id] { routed_.push_back(id); });
        }
    }

    QString Stored(const char* name) const {
        return settings_.Store().ReadString(QStringLiteral("Settings"), QString::fromLatin1(name),
                                            QStringLiteral("<missing>"));
    }

    mutable TempSettings settings_;
    ScriptedMessenger messenger_;
    std::unique_ptr<CMainDlg> dlg_;
    std::vector<int> routed_;
};
