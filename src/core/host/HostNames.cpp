/*
 * Holds the rules for names a server sends: which listing names are kept, how raw name bytes
 * become text and back, and how such a name becomes a path under a local folder. DecodeHostName
 * and EncodeHostName are inverses: bytes that are not valid UTF-8 travel as U+DC80..U+DCFF, which
 * LocalName turns into U+0080..U+00FF when a local path is built. Messages about refused names
 * show at most 200 characters of each name.
 */
#include "core/host/HostNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>

namespace {

// Long names are cut in messages; the start says enough.
constexpr qsizetype kShownNameLength = 200;

QString Shown(const QString& text) {
    return text.size() > kShownNameLength ? text.left(kShownNameLength) + QStringLiteral("...")
                                          : text;
}

QString LocalName(QString component) {
    for (QChar& c : component) {
        // An escaped byte U+DC00 + b becomes U+0000 + b: a raw 0xE9 held as U+DCE9 turns into
        // U+00E9, "é".
        if (c.unicode() >= 0xdc80 && c.unicode() <= 0xdcff) {
            c = QChar(static_cast<char16_t>(c.unicode() - 0xdc00));
        }
    }
    return component;
}

}  // namespace

bool IsUsableEntryName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
        return false;
    }
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c.unicode() < 0x20 || c.unicode() == 0x7f) {
            return false;
        }
    }
    return true;
}

QString DecodeHostName(QByteArrayView bytes) {
    // Nearly every name is valid UTF-8: Qt's decoder does those fast.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom |
                                                     QStringDecoder::Flag::Stateless);
    // ConvertInitialBom keeps a leading byte order mark as U+FEFF instead of dropping it, so the
    // name encodes back to the same bytes.
    QString valid = decoder.decode(bytes);
    if (!decoder.hasError()) {
        return valid;
    }
    // On any error the whole name is decoded again byte by byte, so its valid sequences still come
    // out as their characters.
    QString name;
    name.reserve(bytes.size());
    qsizetype i = 0;
    const qsizetype n = bytes.size();
    const auto byte = [&](qsizetype at) { return static_cast<unsigned char>(bytes[at]); };
    while (i < n) {
        const unsigned char lead = byte(i);
        if (lead < 0x80) {
            name += QChar(lead);
            ++i;
            continue;
        }
        // The length and the smallest value of a sequence by its lead byte; overlong
        // forms, surrogates and values past U+10FFFF are not valid UTF-8.
        int length = 0;
        char32_t value = 0;
        char32_t minimum = 0;
        // Leads 0x80..0xC1 and 0xF5..0xFF leave length 0 and are escaped: continuation bytes
        // cannot lead, C0 and C1 only start overlong two-byte forms, and F5 and up start values
        // past U+10FFFF.
        if (lead >= 0xc2 && lead <= 0xdf) {
            length = 2, value = lead & 0x1f, minimum = 0x80;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            length = 3, value = lead & 0x0f, minimum = 0x800;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            length = 4, value = lead & 0x07, minimum = 0x10000;
        }
        bool valid = length > 0 && i + length <= n;
        for (int k = 1; valid && k < length; ++k) {
            valid = (byte(i + k) & 0xc0) == 0x80;
            value = (value << 6) | (byte(i + k) & 0x3f);
        }
        // E0 80 80 decodes to 0, below the 0x800 minimum, and ED A0 80 to the surrogate U+D800;
        // both are refused.
        valid =
            valid && value >= minimum && value <= 0x10ffff && !(value >= 0xd800 && value <= 0xdfff);
        if (!valid) {
            // Only the lead byte is escaped and the scan moves on by one, so each following byte
            // is judged again on its own: "caf" and a lone 0xE9 end in U+DCE9.
            name += QChar(static_cast<char16_t>(0xdc00 + lead));
            ++i;
            continue;
        }
        const char32_t codePoint[] = {value};
        name += QString::fromUcs4(codePoint, 1);
        i += length;
    }
    return name;
}

QByteArray EncodeHostName(const QString& name) {
    const bool hasRawBytes = std::any_of(name.begin(), name.end(), [](QChar c) {
        return c.unicode() >= 0xdc80 && c.unicode() <= 0xdcff;
    });
    if (!hasRawBytes) {
        return name.toUtf8();
    }
    QByteArray bytes;
    bytes.reserve(name.size());
    const qsizetype n = name.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = name[i].unicode();
        if (c >= 0xdc80 && c <= 0xdcff) {
            bytes += static_cast<char>(c - 0xdc00);  // a byte that was not UTF-8
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && name[i + 1].isLowSurrogate()) {
            bytes += QStringView(name).mid(i, 2).toUtf8();
            ++i;
        } else {
            bytes += QStringView(name).mid(i, 1).toUtf8();
        }
    }
    return bytes;
}

bool LocalPathForHostName(const QString& folder, const QString& hostName, QString* localPath,
                          QString* error) {
    const auto fail = [&](const QString& why) {
        if (error != nullptr) {
            *error = why;
        }
        return false;
    };
    if (!folder.startsWith(QLatin1Char('/'))) {
        return fail(QCoreApplication::translate(
                        "HostNames", "\"%1\" is not an absolute local folder; nothing was written.")
                        .arg(Shown(folder)));
    }
    const QString refused =
        QCoreApplication::translate("HostNames",
                                    "The host name \"%1\" does not name a file inside %2; "
                                    "nothing was written.")
            .arg(Shown(hostName), Shown(folder));
    QStringList components = hostName.split(QLatin1Char('/'));
    // A trailing '/' marks a folder: "pub/x/" splits into "pub", "x" and an empty last part, which
    // is dropped here, and the '/' is restored at the end. A leading "/", a "//", "" and "/" all
    // leave an empty component, which is refused below.
    const bool isFolder = components.size() > 1 && components.last().isEmpty();
    if (isFolder) {
        components.removeLast();
    }
    QString path = QDir::cleanPath(folder);
    // Ending base in '/' keeps the check below from taking a sibling such as "/home/u/dl2" for
    // folder "/home/u/dl".
    const QString base = path == QLatin1String("/") ? path : path + QLatin1Char('/');
    for (const QString& component : components) {
        if (component.isEmpty() || component == QLatin1String(".") ||
            component == QLatin1String("..") || component.contains(QChar(u'\0'))) {
            return fail(refused);
        }
        // Only the root folder already ends in '/'; any other path gets one before each component.
        if (!path.endsWith(QLatin1Char('/'))) {
            path += QLatin1Char('/');
        }
        path += LocalName(component);
    }
    // What the components allow already keeps the path inside; this says it once more in
    // the terms that matter, so a later change of the rules cannot quietly break it.
    if (!QDir::cleanPath(path).startsWith(base) || QDir::cleanPath(path).size() <= base.size()) {
        return fail(refused);
    }
    if (isFolder) {
        path += QLatin1Char('/');
    }
    if (localPath != nullptr) {
        *localPath = path;
    }
    return true;
}
