// Walking the closed-norm file's blocks to the livestock-parameter one.
#include "maintenance/converters/closed_livestock_norms.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "datalayer/buffers/table_block_header.h"
#include "datalayer/catalogue/table_records.h"
#include "datalayer/general/kv_exceptions.h"

namespace kv::upg {

namespace {

using TNormRecord = gen6::TRec_M_HUSDYRPRODPARAM;
// Records are copied byte for byte from the file, so the struct must keep exactly the stored size;
// a changed field or packing stops the build here.
static_assert(sizeof(TNormRecord) == 700);

} // namespace

// An absent file gives nullopt, while a file without an HPP block gives an empty list, so callers
// can tell the two apart.
std::optional<std::vector<TClosedLivestockNorm>> ReadClosedLivestockNorms(const std::filesystem::path& file) {
    std::error_code error;
    // The error_code form does not throw: a path that cannot be examined counts as no file.
    if (!std::filesystem::is_regular_file(file, error))
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    if (!in.eof() && in.fail())
        throw EKvFatalErr("Fejl ved læsning af " + file.string());
    std::vector<TClosedLivestockNorm> norms;
    size_t pos = 0;
    // Each block names its table by the column prefix.
    while (pos + TableBlockHeader::Size <= bytes.size()) {
        TableBlockHeader::TBytes raw;
        std::memcpy(raw.data(), bytes.data() + pos, raw.size());
        const TableBlockHeader h = TableBlockHeader::Decode(raw);
        pos += TableBlockHeader::Size;
        // Checked before any of the block is read. With pos at 100 after the header and 700
        // allocated bytes, a file of 750 bytes is rejected, as 800 lies past its end.
        if (!h.IsConsistent() || pos + static_cast<size_t>(h.AllocBytes) > bytes.size())
            throw EKvFatalErr("Filen " + file.string() + " er ødelagt");
        if (h.NameText() == "HPP") {
            if (h.RecSize != static_cast<int32_t>(sizeof(TNormRecord)))
                throw EKvFatalErr("Filen " + file.string() + " er til en anden version af programmet: " +
                                  "husdyrnormerne har poster på " + std::to_string(h.RecSize) + " byte");
            for (int32_t i = 0; i < h.Count; ++i) {
                TNormRecord r;
                // Record i starts i * 700 bytes into the block, so record 2 is at offset 1400.
                // Copying avoids reading a struct from an address that may not be aligned for it.
                std::memcpy(&r, bytes.data() + pos + static_cast<size_t>(i) * sizeof r, sizeof r);
                norms.push_back(
                    {r.HPP_NORMNR, r.HPP_NORMTID, r.HPP_PARAM1DEF, r.HPP_PARAM2DEF, r.HPP_PARAM9DEF});
            }
            // The first HPP block ends the search; blocks after it are neither read nor checked.
            return norms;
        }
        // Skips by the allocated size that was checked above, so pos never passes the end of the
        // bytes.
        pos += static_cast<size_t>(h.AllocBytes);
    }
    return norms;
}

// The date must match exactly; no earlier start date is tried. The result points into norms, so it
// is valid only while that vector lives unchanged; null means no match.
const TClosedLivestockNorm* FindClosedLivestockNorm(const std::vector<TClosedLivestockNorm>& norms,
                                                    int32_t livestockType, const TDateRec& start) {
    for (const TClosedLivestockNorm& n : norms)
        if (n.NormNr == livestockType && n.NormTid.year == start.year && n.NormTid.month == start.month &&
            n.NormTid.day == start.day)
            return &n;
    return nullptr;
}

} // namespace kv::upg
