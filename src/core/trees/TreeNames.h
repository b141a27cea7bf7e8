#pragma once

#include <QString>

// What the texts of tree items mean, for the client and the host tree alike. An item
// holds only its text and its image: a folder's text ends in a separator, and an item's
// path is the texts from below the root down to it, joined as they are.

// The client tree's root stands for the computer, not for a folder: its text is no path.
inline constexpr char kClientRootText[] = QT_TRANSLATE_NOOP("ClientTree", "My Computer");

// Image indexes of the shared image list that the trees use.
inline constexpr int kImageComputer = 0;
inline constexpr int kImageDrive = 1;
inline constexpr int kImageFolder = 2;
inline constexpr int kImageFile = 3;

// A local item text names a folder (or a place such as "/") when it ends in "/".
bool IsLocalFolderText(const QString& text);

// A host item text names a folder when it ends in "/" or "\\"; some servers list their
// folders with a backslash.
bool IsHostFolderText(const QString& text);

// Image index of a file by its name's extension (shared image list roles).
int ImageForFileName(const QString& name);

// The last component of a path: the text after its last "/", the whole path when it has
// none, empty for an empty path and for one that ends in "/". A backslash is an ordinary
// character of Linux and server file names, so it never splits a name.
QString NamePart(const QString& path);
