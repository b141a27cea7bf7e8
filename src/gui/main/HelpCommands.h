#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class CommandTable;
class FileOpener;
class Messenger;

// Help's Topics (57670), Finder (57667), Index (57666) and Internet Support (32776): each
// opens the user guide that ships with Ostrel (guide/index.html in the data folders) with
// the desktop's default application. A guide that cannot be found, or that no program
// can show, is said so in a message, never passed over in silence.
class HelpCommands {
public:
    // Where the guide is looked for, in order; DataFiles::SearchFolders() unless set.
    using Folders = std::function<QStringList()>;

    HelpCommands(Messenger& messenger, std::function<FileOpener&()> opener,
                 Folders folders = nullptr);

    void Register(CommandTable& commands);
    void OpenGuide();

    static QString GuideName() { return QStringLiteral("guide/index.html"); }

private:
    Messenger& messenger_;
    std::function<FileOpener&()> opener_;
    Folders folders_;
};
