/*
 * Turns FTP listings into host entries. ParseListFields picks a dialect for one line, testing
 * cheap first-field shapes before trying parsers in a fixed order. ParseFtpListing splits the raw
 * bytes into decoded lines and keeps state across lines: MLSD facts go to a FactLines accumulator
 * that Finish closes, a lone VMS name waits for its fields on the next line, and MVS headers
 * change how the lines below them are read.
 */
#include "core/ftp/listing/FtpListParser.h"

#include "core/ftp/listing/DosListing.h"
#include "core/ftp/listing/ListingShapes.h"
#include "core/ftp/listing/MachineListing.h"
#include "core/ftp/listing/MainframeListing.h"
#include "core/ftp/listing/SmallListing.h"
#include "core/ftp/listing/UnixListing.h"
#include "core/ftp/listing/VmsListing.h"
#include "core/host/HostNames.h"

// Chooses the family of each line; the families live in files of their own.
using namespace FtpListLines;

namespace {

std::optional<HostEntry> ParseListFields(const Fields& f) {
    // Checked first because the first field and its first character are read below.
    if (f.Count() == 0) {
        return std::nullopt;
    }
    const QStringView first = f[0];
    const QChar lead = first.front();
    // The common dialects first: the first field alone picks them.
    if (IsUnixModeString(first) || IsFlagModeString(first)) {
        return ParseUnixLine(f);
    }
    if (IsDigit(lead)) {
        if (IsDosDate(first)) {
            return ParseDosLine(f);
        }
        if (AllDigits(first)) {
            // For an all-digit first field, these parsers are tried in order and the first to
            // accept the line wins.
            for (auto parse :
                 {ParseOs2Line, ParseVShellLine, ParseVxWorksLine, ParseNumericUnixLine}) {
                if (std::optional<HostEntry> entry = parse(f)) {
                    return entry;
                }
            }
        } else if (std::optional<HostEntry> entry = ParseOs9Line(f)) {
            return entry;
        }
        // MVS volume serials and AS/400 owners may start with a digit too: read on.
    }
    if (lead == QLatin1Char('+')) {
        return ParseEplfLine(f.Line());
    }
    // NetWare lines start with a lone "d" or "-" field; a line made of that field alone is not
    // taken as one.
    if (f.Count() > 1 && (first == QLatin1String("d") || first == QLatin1String("-"))) {
        return ParseNetWareLine(f);
    }
    if (IsFactList(first)) {
        return ParseFactLine(f.RestFrom(0));
    }
    for (auto parse : {ParseVmsLine, ParseAs400Line, ParseMvsDatasetLine, ParseMvsMemberLine}) {
        if (std::optional<HostEntry> entry = parse(f)) {
            return entry;
        }
    }
    return std::nullopt;
}

QString DecodeLine(const QByteArray& raw, qsizetype start, qsizetype end) {
    // Drops the CR of a CRLF ending; end already excludes the LF.
    if (end > start && raw[end - 1] == '\r') {
        --end;
    }
    return DecodeHostName(QByteArrayView(raw.constData() + start, end - start));
}

}  // namespace

std::optional<HostEntry> ParseMlsdLine(const QString& line) {
    return ParseFactLine(line);
}

std::optional<HostEntry> ParseListLine(const QString& line) {
    return ParseListFields(Fields(line));
}

HostListing ParseFtpListing(const QByteArray& raw, FtpListFormat format) {
    HostListing entries;
    FactLines facts;
    MvsHeader header = MvsHeader::None;
    QString pending;  // a VMS name whose fields follow on the next line
    qsizetype start = 0;
    while (start < raw.size()) {
        qsizetype end = raw.indexOf('\n', start);
        // The last line may lack a newline.
        if (end < 0) {
            end = raw.size();
        }
        const QString line = DecodeLine(raw, start, end);
        start = end + 1;
        if (format == FtpListFormat::Mlsd) {
            facts.Read(line, entries);
            continue;
        }
        // The line after a lone VMS name is first tried joined to it. If that fails, the pending
        // name is dropped and the line is parsed on its own.
        if (!pending.isEmpty()) {
            const QString joined = pending + QLatin1Char(' ') + line;
            pending.clear();
            if (std::optional<HostEntry> entry = ParseVmsLine(Fields(joined))) {
                entries.push_back(std::move(*entry));
                continue;
            }
        }
        const Fields fields(line);
        // A lone VMS-like name is held back only while no MVS header has been seen.
        if (fields.Count() == 1 && IsVmsName(fields[0]) && header == MvsHeader::None) {
            pending = fields[0].toString();
            continue;
        }
        if (fields.Count() > 0 && IsFactList(fields[0])) {
            facts.Read(fields.RestFrom(0), entries);
            continue;
        }
        std::optional<HostEntry> entry;
        if (const MvsHeader next = MvsHeaderOf(fields); next != MvsHeader::None) {
            header = next;
        } else if (header == MvsHeader::Members && fields.Count() > 0 &&
                   IsMvsMemberName(fields[0])) {
            // Below this header every line starts with a member's name, with or without
            // statistics after it.
            entry = NamedEntry(fields[0], false, false);
        } else {
            entry = ParseListFields(fields);
            // Below a data set header, a line that matches no full shape may still be a short data
            // set line.
            if (!entry && header == MvsHeader::Datasets) {
                entry = ParseMvsShortDatasetLine(fields);
            }
        }
        if (entry) {
            entries.push_back(std::move(*entry));
        }
    }
    facts.Finish(entries);
    return entries;
}
