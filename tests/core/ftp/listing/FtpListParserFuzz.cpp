// The listing parser's fuzz target: any bytes, read as both listing formats. Built into
// ftp_list_parser_fuzz_test, which feeds it a bounded number of generated listings, and,
// with -DOSTREL_FUZZ=ON under clang, into a libFuzzer program (ftp_list_parser_fuzzer).

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/ftp/listing/FtpListParser.h"

namespace {

// What every listing must give, whatever its bytes: no more entries than lines, a usable
// name for each (in a machine listing, never one of blanks alone), and no size below -1
// (none).
void CheckListing(const QByteArray& raw, FtpListFormat format, const HostListing& entries) {
    if (entries.size() > static_cast<size_t>(raw.count('\n')) + 1) {
        std::abort();
    }
    for (const HostEntry& entry : entries) {
        if (entry.name.isEmpty() || entry.name.contains(QLatin1Char('/')) ||
            entry.name.contains(QChar(0)) || entry.name.contains(QLatin1Char('\r')) ||
            entry.name.contains(QLatin1Char('\n')) || entry.size < -1 ||
            (format == FtpListFormat::Mlsd &&
             entry.name.count(QLatin1Char(' ')) == entry.name.size())) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray raw =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const FtpListFormat format : {FtpListFormat::List, FtpListFormat::Mlsd}) {
        CheckListing(raw, format, ParseFtpListing(raw, format));
    }
    return 0;
}
