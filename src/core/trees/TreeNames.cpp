/*
 * Tests tree texts for folder marks and picks a file's image by its extension. A local folder ends
 * in "/", and a host folder ends in "/" or "\". ImageForFileName runs through a fixed extension
 * table in order; a later match replaces an earlier one, and the spreadsheet test runs at one
 * table row.
 */
#include "core/trees/TreeNames.h"

namespace {

struct ExtensionImage {
    const char* extension;
    int image;
};

// Tested in this order; a later match replaces an earlier one.
constexpr ExtensionImage kExtensionImages[] = {
    {".txt", 7},  {".htm", 8},  {".html", 8}, {".jpg", 9},  {".bmp", 9},
    {".gif", 9},  {".avi", 9},  {".ocx", 10}, {".doc", 11}, {".mpg", 13},
    {".wav", 14}, {".mp3", 14}, {".hlp", 15}, {".chm", 15},
};
constexpr int kSpreadsheetImage = 12;
constexpr int kSpreadsheetRow = 9;  // ".xl" stands between ".doc" and ".mpg"

bool EndsWithNoCase(const QString& name, const char* extension) {
    return name.endsWith(QLatin1String(extension), Qt::CaseInsensitive);
}

// Spreadsheets: every extension that begins with "xl" (.xl, .xls, .xlsx, .xlsm, .xlt).
bool IsSpreadsheetName(const QString& name) {
    // Only the text after the last dot is tested: "a.tar.xlsx" tests "xlsx", and a name with no
    // dot is never a spreadsheet.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && name.mid(dot + 1).startsWith(QLatin1String("xl"), Qt::CaseInsensitive);
}

}  // namespace

bool IsLocalFolderText(const QString& text) {
    return text.endsWith(QLatin1Char('/'));
}

bool IsHostFolderText(const QString& text) {
    return text.endsWith(QLatin1Char('/')) || text.endsWith(QLatin1Char('\\'));
}

int ImageForFileName(const QString& name) {
    // The default when no table entry and no spreadsheet test matches.
    int image = kImageFile;
    int row = 0;
    for (const ExtensionImage& entry : kExtensionImages) {
        // Example: "Book.XLSX" ends in no table extension, so the spreadsheet image chosen at this
        // row stays.
        if (row == kSpreadsheetRow && IsSpreadsheetName(name)) {
            image = kSpreadsheetImage;
        }
        if (EndsWithNoCase(name, entry.extension)) {
            image = entry.image;
        }
        ++row;
    }
    return image;
}

QString NamePart(const QString& path) {
    // A path without "/" is returned whole; a path ending in "/" gives "", so "pub/x/" gives an
    // empty name.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}
