// The bindump verb of kvhost.
#include "tools/kvhost/bin_dump.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "datalayer/general/missing_values.h"
#include "datalayer/transferfiles/xferev_fields.h"
#include "platform/code_page.h"
#include "platform/file_bytes.h"

namespace kv::kvhost {

namespace {

// Reads four bytes in the machine's own byte order. memcpy is used because the offset in the byte
// buffer need not be aligned for an int32_t. The caller must have checked that at + 4 lies within
// bytes.
int32_t Int(const std::string& bytes, size_t at) {
    int32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

// Turns one raw field into text by its kind. The caller guarantees that the whole field lies
// within the buffer. A Byte has no missing value here and always prints as a number.
std::string Value(const uint8_t* at, const XferevField& f) {
    char text[64];
    switch (f.kind) {
    case XferevFieldKind::Int: {
        int32_t v;
        std::memcpy(&v, at, 4);
        return IsMissingInt(v) ? "-" : std::to_string(v);
    }
    case XferevFieldKind::Real: {
        double v;
        std::memcpy(&v, at, 8);
        if (IsMissingFloat(v))
            return "-";
        // Fifteen digits keep a decimal such as 0.1 as 0.1; seventeen would print
        // 0.10000000000000001.
        std::snprintf(text, sizeof text, "%.15g", v);
        return text;
    }
    case XferevFieldKind::Byte:
        return std::to_string(*at);
    case XferevFieldKind::Date: {
        TDateRec d;
        std::memcpy(&d, at, sizeof d);
        if (IsMissingDate(d))
            return "-";
        std::snprintf(text, sizeof text, "%04d-%02u-%02u", d.year, unsigned(d.month), unsigned(d.day));
        return text;
    }
    case XferevFieldKind::Text:
        // A text that fills its field has no terminating zero, so the search for one stops at
        // f.size.
        return Cp1252ToUtf8(std::string(reinterpret_cast<const char*>(at),
                                        strnlen(reinterpret_cast<const char*>(at), f.size)));
    }
    return {};
}

} // namespace

int BinDumpMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 1) {
        err << "FEJL: brug: kvhost bindump FIL\n";
        return 2;
    }
    std::string bytes;
    if (ReadWholeFile(args[0], bytes) != 0 || bytes.size() < 32) {
        err << "FEJL: " << args[0] << " kan ikke læses som en tabelblok\n";
        return 2;
    }
    const int32_t recSize = Int(bytes, 4);
    const int32_t count = Int(bytes, 8);
    // The record size alone selects the file kind; -1 remains when none of the six has it.
    int file = -1;
    for (int i = 0; i < 6; ++i)
        if (XferevFiles[i].RecSize == recSize)
            file = i;
    // The order matters: a negative count is turned away before the cast to size_t would make it
    // huge, and the product is formed in size_t so that it cannot overflow 32 bits. With records
    // of 40 bytes and a count of 3, the file needs at least 32 + 120 = 152 bytes; extra bytes at
    // the end are accepted.
    if (file < 0 || count < 0 || bytes.size() < 32 + size_t(count) * size_t(recSize)) {
        err << "FEJL: " << args[0] << " er ingen overførselsfil (postlængde " << recSize << ", antal "
            << count << ")\n";
        return 2;
    }
    // The name has the header's last twelve bytes, 20 to 31, and may fill them without a
    // terminating zero.
    out << "Postlængde: " << recSize << "\nAntal: " << count << "\nAreal: " << Int(bytes, 12)
        << "\nTabelværdi: " << Int(bytes, 16)
        << "\nNavn: " << std::string(bytes.data() + 20, strnlen(bytes.data() + 20, 12)) << "\n";
    for (int32_t r = 0; r < count; ++r) {
        out << "--- " << r + 1 << "\n";
        const auto* rec = reinterpret_cast<const uint8_t*>(bytes.data()) + 32 + size_t(r) * size_t(recSize);
        for (const XferevField& f : XferevFields(file))
            out << f.name << "=" << Value(rec + f.offset, f) << "\n";
    }
    return 0;
}

} // namespace kv::kvhost
