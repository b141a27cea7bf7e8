/*
 * Opens the bundled user guide for the four help commands. Register binds each command to
 * OpenGuide. OpenGuide looks the guide up in the search folders and, when none holds it, warns
 * with every path it tried. Otherwise it hands the absolute path to the file opener and warns
 * again if that fails. The folder list and the opener are both fetched through functions on each
 * call, so whatever they return at that moment is used.
 */
#include "gui/main/HelpCommands.h"

#include <QCoreApplication>
#include <QDir>

#include "core/settings/DataFiles.h"
#include "core/settings/Ids.h"
#include "core/settings/Messenger.h"
#include "gui/base/CommandTable.h"
#include "gui/opener/FileOpener.h"

HelpCommands::HelpCommands(Messenger& messenger, std::function<FileOpener&()> opener,
                           Folders folders)
    : messenger_(messenger), opener_(std::move(opener)), folders_(std::move(folders)) {
    // A null Folders, the default argument, falls back to the shipped search folders, so folders_
    // is always callable afterwards.
    if (!folders_) {
        folders_ = [] { return DataFiles::SearchFolders(); };
    }
}

void HelpCommands::Register(CommandTable& commands) {
    // The guide is one page with its contents at the top: the topics, the finder, the
    // index and the support page are all that page.
    for (const int id : {Ids::kHelpTopics, Ids::kHelpFinder, Ids::kHelpIndex, Ids::kHelpSupport}) {
        // Each handler captures this, so the table must not call it after this object is gone.
        commands.Set(id, [this] { OpenGuide(); });
    }
}

void HelpCommands::OpenGuide() {
    // Fetched once so that the search and the warning list the same folders in the same order.
    const QStringList folders = folders_();
    const QString guide = DataFiles::Find(GuideName(), folders);
    if (guide.isEmpty()) {
        QStringList looked;
        for (const QString& folder : folders) {
            // Rebuilds each path that was tried: folder /opt/app gives /opt/app/guide/index.html,
            // shown with native separators.
            looked << QDir::toNativeSeparators(QDir(folder).filePath(GuideName()));
        }
        messenger_.Warn(QCoreApplication::translate("HelpCommands",
                                                    "The user guide could not be found.\r\n\r\n"
                                                    "Ostrel looked for it in:\r\n%1")
                            .arg(looked.join(QStringLiteral("\r\n"))));
        return;
    }
    // A false return, meaning nothing was started, leads to the second warning, which names the
    // guide so the user can open it by hand.
    if (!opener_().OpenWithDefaultApplication(QDir(guide).absolutePath())) {
        messenger_.Warn(
            QCoreApplication::translate("HelpCommands",
                                        "The user guide could not be opened: no program "
                                        "to show web pages was found.\r\n\r\nThe "
                                        "guide is %1")
                .arg(QDir::toNativeSeparators(QDir(guide).absolutePath())));
    }
}
