#pragma once

#include <QString>
#include <QStringList>

// Reading the desktop's application entries (".desktop" files), for starting the
// default web browser on a file when the desktop's own opener fails. Pure functions
// apart from FindDesktopEntry and ReadExecLine, which read files.

// The program and its arguments for an Exec line, with file as the last argument.
// Quoting follows the Desktop Entry rules ("..." with \", \`, \$ and \\ escapes);
// field codes (%f %F %u %U %i %c %k and the deprecated ones) are dropped and "%%" is a
// "%". The result is an argument list for starting the program directly, never a shell
// command line, so nothing in the file name can add arguments or commands. Empty when
// the line holds no program or its quoting is broken.
QStringList ExecArguments(const QString& execLine, const QString& file);

// The path of the entry named desktopId ("firefox-esr.desktop") in the "applications"
// folders of dataHome and then of dataDirs, in order; empty when there is none. A "-" in
// the id may stand for a sub-folder ("kde4-konqueror.desktop" as kde4/konqueror.desktop).
QString FindDesktopEntry(const QString& desktopId, const QString& dataHome,
                         const QStringList& dataDirs);

// The Exec value of the [Desktop Entry] group of the file; empty when there is none.
QString ReadExecLine(const QString& desktopFile);
