// The waste section's lines.
#include "evledger/reports/waste_data.h"

#include "platform/number_text.h"

namespace kv {

// Works by moving the dataset's own cursor and leaves it at Eof, so a caller that reads the
// dataset again must position it first. A dataset without rows gives an empty vector, not an
// error.
std::vector<TWasteLine> ReadWasteLines(TDataSet& waste, const FormatSettings& fs) {
    std::vector<TWasteLine> lines;
    for (waste.First(); !waste.Eof(); waste.Next()) {
        TWasteLine l;
        l.Type = waste.FieldByName("lf_aff_affaldstype").AsString();
        l.Storage = waste.FieldByName("lf_aff_opbevaring").AsString();
        l.Disposal = waste.FieldByName("lf_aff_bortskaffelse").AsString();
        l.Amount = FormatFloat("#,#", waste.FieldByName("f_aff_maengde_pr_aar").AsFloat(), fs);
        l.Unit = waste.FieldByName("lf_aff_enhed").AsString();
        lines.push_back(std::move(l));
    }
    return lines;
}

} // namespace kv
