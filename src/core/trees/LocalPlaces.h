#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The places the client tree offers under its root: the whole file system "/", the
// user's home folder and the mounted volumes, each a full path ending in "/".

// Where the running system lists its mounts.
inline constexpr char kSystemMountTable[] = "/proc/self/mounts";

// The mount points, in table order and without repeats, of the volumes that live on a
// real device (a source under /dev/). Loop devices and squashfs images (snap packages
// mount one per package) are left out, as are pseudo and network file systems. Mount
// points are decoded ("\040" is a blank) and end in "/".
QStringList MountedVolumes(const QByteArray& mountTable);

// "/", then homePath, then the mounted volumes read from mountTablePath; each appears
// once and only when it is a folder that can be opened. An unreadable table gives no
// volumes.
QStringList LocalPlaces(const QString& mountTablePath, const QString& homePath);
