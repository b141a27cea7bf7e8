#pragma once

#include <limits>
#include <vector>

#include "core/ftp/listing/ListingShapes.h"

// Listings meant for programs: MLSD facts (RFC 3659), in an MLSD listing or in answer to
// LIST, and EPLF.

namespace FtpListLines {

// "type=file;size=12;modify=20200101000000;" with every fact a name, "=" and a value.
bool IsFactList(QStringView facts);

// The lines of facts of one listing (MLSD, or MLSD facts in answer to LIST). RFC 3659
// puts one blank between the facts and the name, and a name may start with blanks of its
// own; some servers put more than one blank there. The listing as a whole tells which:
// where any line has a single blank, every line is read as the RFC says; where every line
// has more, the fewest blanks any line has are padding, and a line with still more gives
// no entry, since its name may as well start with blanks as not.
class FactLines {
public:
    // Appends the entry that one line names, if any (not the folder itself, nor its
    // parent); an entry whose name waits for the whole listing is settled by Finish.
    void Read(QStringView line, HostListing& entries);
    // Settles the names that waited, after the last line; drops those entries that the
    // listing rules out.
    void Finish(HostListing& entries);

private:
    struct Waiting {
        size_t index;
        qsizetype blanks;
    };
    std::vector<Waiting> waiting_;
    // The fewest blanks after the facts of any line with a name, cdir and pdir included.
    qsizetype fewestBlanks_ = std::numeric_limits<qsizetype>::max();
};

// A machine listing's time, as MLSD's "modify" fact and MDTM's reply give it:
// "YYYYMMDDHHMMSS" in UTC with optional fractions of a second; invalid when it is not one.
QDateTime MachineTime(QStringView value);

// One line of facts read on its own, as FactLines reads a listing of that one line.
std::optional<HostEntry> ParseFactLine(QStringView line);

// EPLF (Bernstein): "+i8388621.48594,m825718503,r,s280,up755\tname". Facts separated by
// commas, a tab, the name. "/" marks a folder, "s" gives the size.
std::optional<HostEntry> ParseEplfLine(QStringView line);

}  // namespace FtpListLines
