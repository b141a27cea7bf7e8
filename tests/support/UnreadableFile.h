#pragma once

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

// Makes an existing file unreadable to the calling thread while the object lives: mode 000
// for an ordinary user. Root reads any file, so as root the file (and the right to change
// it back) goes to user nobody and this thread's file access is checked as nobody's; the
// file's folder is opened to nobody too, so that a program that wrongly rewrites the file
// could. The destructor gives back the thread's own access, the owner and the modes.
class UnreadableFile {
public:
    static constexpr uid_t kNobody = 65534;

    explicit UnreadableFile(const QString& path)
        : path_(QFile::encodeName(path)),
          folder_(QFile::encodeName(QFileInfo(path).absolutePath())),
          asRoot_(::geteuid() == 0) {
        struct stat info {};
        ::stat(folder_.constData(), &info);
        folderMode_ = info.st_mode & 07777;
        if (asRoot_) {
            ::chmod(folder_.constData(), 0777);
            ::chown(path_.constData(), kNobody, kNobody);
        }
        ::chmod(path_.constData(), 0);
        if (asRoot_) {
            ::setfsuid(kNobody);
            ::setfsgid(kNobody);
        }
    }
    ~UnreadableFile() {
        if (asRoot_) {
            ::setfsuid(0);
            ::setfsgid(0);
            ::chown(path_.constData(), 0, 0);
            ::chmod(folder_.constData(), folderMode_);
        }
        ::chmod(path_.constData(), 0600);
    }
    UnreadableFile(const UnreadableFile&) = delete;
    UnreadableFile& operator=(const UnreadableFile&) = delete;

    // The file's mode bits as the file system holds them now.
    mode_t Mode() const {
        struct stat info {};
        ::stat(path_.constData(), &info);
        return info.st_mode & 07777;
    }

private:
    QByteArray path_;
    QByteArray folder_;
    bool asRoot_;
    mode_t folderMode_ = 0700;
};
