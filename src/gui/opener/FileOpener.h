#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Opens a file, or an address such as a web page, with the application the desktop
// associates with it: what Open with the default application, opening a host file
// after fetching it, and the Help commands (the user guide) all use.
//
// Windows hold a FileOpener& and never start a program themselves, so tests hand in
// a recording opener and no test starts a real application.
class FileOpener {
public:
    virtual ~FileOpener() = default;
    // target is a local path or an address with a scheme ("https://..."). Returns true
    // when an application was started for it. User-interface thread only.
    virtual bool OpenWithDefaultApplication(const QString& target) = 0;
};

// The desktop's own opener (QDesktopServices, that is xdg-open). When that cannot be
// started, the target goes to the default handler of web pages ("text/html"), read from
// its desktop entry and started with an argument list, never through a shell.
class DesktopFileOpener : public FileOpener {
public:
    // How the pieces reach the system; each has a default that uses the real one.
    struct System {
        std::function<bool(const QString& target)> openWithDesktop;
        // The desktop id of the text/html handler ("firefox-esr.desktop"), or empty.
        std::function<QString()> defaultHtmlHandler;
        std::function<bool(const QString& program, const QStringList& arguments)> start;
        QString dataHome;      // $XDG_DATA_HOME or ~/.local/share
        QStringList dataDirs;  // $XDG_DATA_DIRS or /usr/local/share:/usr/share
    };
    static System RealSystem();

    DesktopFileOpener();
    explicit DesktopFileOpener(System system);

    bool OpenWithDefaultApplication(const QString& target) override;

private:
    System system_;
    QString htmlHandlerExec_;  // looked up once per run
    bool htmlHandlerLooked_ = false;
};
