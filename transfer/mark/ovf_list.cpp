// Building and writing a posting list.
#include "transfer/mark/ovf_list.h"

#include <cmath>
#include <cstring>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "platform/delphi_format.h"
#include "transfer/common/transfer_file.h"

namespace kv {

// The kind fixes the record size for the list's whole life, 144 bytes for budget and 176 for
// control. AddRec gets only an untyped pointer, so AddPost must hand it the struct of the same
// kind.
TOvfList::TOvfList(TOvfKind kind)
    : kind_(kind), table_(kind == TOvfKind::Budget ? sizeof(TBudgetPostRec) : sizeof(TKontrolPostRec),
                          RAMTableModeNotifying, kind == TOvfKind::Budget ? "BPL" : "KPL", 1) {}

void TOvfList::AddPost(int32_t kontoNr, int32_t hostAar, int32_t prodgren, int32_t postType,
                       const TDateRec& fra, const TDateRec& til, const std::string& text, double maengde1,
                       double maengde2, double beloeb) {
    // Filled by position in TPostHead's order, not the parameters': Prodgren comes before HostAar
    // and Beloeb before the quantities. A swap of two neighbours of one type would still compile.
    const TPostHead head{kontoNr, prodgren, postType, hostAar, fra, til, beloeb, maengde1, maengde2};
    if (kind_ == TOvfKind::Budget) {
        // The empty braces zero the reserve fields, which go into the file with the rest.
        TBudgetPostRec rec{};
        rec.Head = head;
        table_.AddRec(&rec);
    } else {
        TKontrolPostRec rec{};
        rec.Head = head;
        PutFieldText(rec.Tekst, text);
        table_.AddRec(&rec);
    }
}

void TOvfList::AddSum(int32_t hostAar, int32_t prodgren, int32_t postType, double value) {
    if (IsMissingFloat(value) || value == 0)
        return;
    // NaN gets this far because it compares unequal to 0.
    if (!std::isfinite(value))
        throw EKvFatalErr(Format("Sum %0:d for produktionsgren %1:d i høståret %2:d er ikke et endeligt tal. "
                                 "Der skrives ingen fil",
                                 {postType, prodgren, hostAar}));
    const TDateRec first{static_cast<int16_t>(hostAar), 1, 1};
    const TDateRec last{static_cast<int16_t>(hostAar), 12, 31};
    // A sum belongs to no account, so KontoNr is 0, and the value goes into Beloeb even when it is
    // an area or a yield.
    AddPost(0, hostAar, prodgren, postType, first, last, "", 0, 0, value);
}

void TOvfList::SaveToFile(const std::string& fileName) {
    table_.TrimCapacity();
    SaveTransferFile(table_, fileName);
}

} // namespace kv
