#pragma once

#include "core/ftp/listing/ListingShapes.h"

// IBM's larger systems: AS/400 objects, MVS (z/OS) data sets and the members of
// partitioned data sets.

namespace FtpListLines {

// IBM AS/400: "QSYS  77824 02/23/00 15:09:55 *DIR name/" (owner, size, date, time,
// object type, name).
std::optional<HostEntry> ParseAs400Line(const Fields& f);

// "B10142 3390   2006/03/20  2   31  F       80    80  PS   MDI.OKL.WORK" (volume,
// unit, last referred, extents, tracks used, record format, record length, block size,
// organisation, name). The middle columns run together or hold "????" on some systems,
// so the line is known by its date and its organisation. Partitioned data sets ("PO",
// "PO-E") hold members: folders.
std::optional<HostEntry> ParseMvsDatasetLine(const Fields& f);

// Data set lines that say less, read only below the data set header: migrated, VSAM,
// pseudo folders (the qualifiers above deeper names), and data sets off disk.
std::optional<HostEntry> ParseMvsShortDatasetLine(const Fields& f);

// Member names: one to eight letters, digits or national characters, not starting with
// a digit.
bool IsMvsMemberName(QStringView text);

// "COMMNDJ2  01.00 1998/08/07 1998/08/07 11:26     1     1     0 TODD" (name, version,
// created, changed, ...): the statistics of a member, which tell the line apart.
std::optional<HostEntry> ParseMvsMemberLine(const Fields& f);

// What a listing's header line says about the lines below it: MVS data sets
// ("Volume Unit ...") or members of a partitioned data set ("Name VV.MM ...").
enum class MvsHeader { None, Datasets, Members };
MvsHeader MvsHeaderOf(const Fields& f);

}  // namespace FtpListLines
