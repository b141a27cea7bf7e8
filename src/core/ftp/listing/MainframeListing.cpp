/*
 * Recognises the listing lines of IBM AS/400 and MVS systems from lines already cut into Fields.
 * Each parser returns nullopt unless the line fits its shape, so a caller can try one parser after
 * another. AS/400 lines reuse the DOS date check. MvsHeaderOf classifies a header line, so that
 * the lines below it can be read as data sets or as members.
 */
#include "core/ftp/listing/MainframeListing.h"

#include <algorithm>

#include "core/ftp/listing/DosListing.h"

namespace FtpListLines {
namespace {

// Only the shape is checked ("2006/03/20": slashes at 4 and 7, digits between); month and day
// ranges are not.
bool IsMvsDate(QStringView text) {
    return text.size() == 10 && text[4] == QLatin1Char('/') && text[7] == QLatin1Char('/') &&
           AllDigits(text.left(4)) && AllDigits(text.mid(5, 2)) && AllDigits(text.mid(8, 2));
}

}  // namespace

std::optional<HostEntry> ParseAs400Line(const Fields& f) {
    // The object type must be "*" and at least one more character, each of which is checked below
    // to be an uppercase A to Z ("*FILE", "*DIR").
    if (f.Count() < 6 || !AllDigits(f[1]) || !IsDosDate(f[2]) || !IsClock(f[3]) ||
        f[4].size() < 2 || f[4][0] != QLatin1Char('*')) {
        return std::nullopt;
    }
    for (const QChar c : f[4].mid(1)) {
        if (c < QLatin1Char('A') || c > QLatin1Char('Z')) {
            return std::nullopt;
        }
    }
    // Only "*DIR" and "*LIB" are folders here, though a name written with a trailing "/" becomes
    // one too. RestFrom keeps the blanks inside the name.
    const bool isDirectory = f[4] == QLatin1String("*DIR") || f[4] == QLatin1String("*LIB");
    return SlashMarkedEntry(f.RestFrom(5), isDirectory, Number(f[1]));
}

std::optional<HostEntry> ParseMvsDatasetLine(const Fields& f) {
    // Eight to ten fields leave room for middle columns that run together. "**NONE**" is accepted
    // where the date stands.
    if (f.Count() < 8 || f.Count() > 10 ||
        !(IsMvsDate(f[2]) || f[2] == QLatin1String("**NONE**"))) {
        return std::nullopt;
    }
    // The organisation and the name are counted from the end, since the middle columns vary in
    // number.
    const QStringView organisation = f[f.Count() - 2];
    static const char16_t* const kOrganisations[] = {u"PS", u"PO", u"PO-E", u"DA", u"IS", u"VS"};
    if (std::none_of(std::begin(kOrganisations), std::end(kOrganisations),
                     [&](const char16_t* known) { return organisation == QStringView(known); })) {
        return std::nullopt;
    }
    // The name is the last field alone, so it can hold no blanks.
    return NamedEntry(f[f.Count() - 1], organisation.startsWith(QLatin1String("PO")), false);
}

std::optional<HostEntry> ParseMvsShortDatasetLine(const Fields& f) {
    const QStringView line = f.Line();
    // Each short shape is known by its exact field count and fixed words, and its name is the last
    // field.
    if (f.Count() == 2 && f[0] == QLatin1String("Migrated")) {
        return NamedEntry(f[1], false, false);
    }
    if (f.Count() == 3 && f[0] == QLatin1String("Pseudo") && f[1] == QLatin1String("Directory")) {
        return NamedEntry(f[2], true, false);
    }
    if (f.Count() == 4 && f[2] == QLatin1String("VSAM")) {
        return NamedEntry(f[3], false, false);
    }
    if (f.Count() == 3 && f[1] == QLatin1String("Tape")) {
        return NamedEntry(f[2], false, false);
    }
    // This fallback matches on a phrase anywhere in the line, so it runs only after the exact
    // shapes.
    if (f.Count() > 1 && (line.contains(QLatin1String("Not Direct Access Device")) ||
                          line.contains(QLatin1String("Error determining attributes")))) {
        return NamedEntry(f[f.Count() - 1], false, false);
    }
    return std::nullopt;
}

bool IsMvsMemberName(QStringView text) {
    // A name of up to eight characters, from letters, digits and "@#$", that does not start with a
    // digit.
    if (text.isEmpty() || text.size() > 8 || IsDigit(text[0])) {
        return false;
    }
    for (const QChar c : text) {
        if (!IsAsciiLetter(c) && !IsDigit(c) && !QStringView(u"@#$").contains(c)) {
            return false;
        }
    }
    return true;
}

std::optional<HostEntry> ParseMvsMemberLine(const Fields& f) {
    // With fewer than five fields the version is empty, which fails the size test before f[2] and
    // f[3] are read. A version needs two digits, ".", two digits ("01.00").
    const QStringView version = f.Count() > 4 ? f[1] : QStringView();
    if (version.size() != 5 || version[2] != QLatin1Char('.') || !AllDigits(version.left(2)) ||
        !AllDigits(version.mid(3)) || !IsMvsDate(f[2]) || !IsMvsDate(f[3]) ||
        !IsMvsMemberName(f[0])) {
        return std::nullopt;
    }
    return NamedEntry(f[0], false, false);
}

MvsHeader MvsHeaderOf(const Fields& f) {
    // Only the first two words of a header are compared.
    if (f.Count() >= 2 && f[0] == QLatin1String("Volume") && f[1] == QLatin1String("Unit")) {
        return MvsHeader::Datasets;
    }
    if (f.Count() >= 2 && f[0] == QLatin1String("Name") &&
        (f[1] == QLatin1String("VV.MM") || f[1] == QLatin1String("Size"))) {
        return MvsHeader::Members;
    }
    return MvsHeader::None;
}

}  // namespace FtpListLines
