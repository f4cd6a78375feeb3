// Reading a field crop's consumptions.
#include "transfer/xferev/crop_consumptions.h"

#include "datalayer/propertybuffers/sub_field_chain.h"
#include "fieldplan/keyfigures/dyrk_func.h"
#include "fieldplan/keyfigures/table_buffer.h"

namespace kv {

// Joins each consumption of a crop with its package and treatment. SkafMFBListe picks the
// positions that match the mask and thereby sets the order of the result; each row is then read by
// position, and its id leads to the other two records.
std::vector<TCropConsumption> CropConsumptions(int32_t mafId, int32_t mafPos, int32_t mask, int32_t year) {
    auto& consumptions = TableBuffer<TDBBMarkForbrug>(M_MARKFORBRUG);
    std::vector<int32_t> positions;
    SkafMFBListe(mafId, mafPos, mask, year, positions);
    std::vector<TCropConsumption> list(positions.size());
    for (size_t i = 0; i < positions.size(); ++i) {
        TCropConsumption& c = list[i];
        consumptions.Get(positions[i], year, &c.Forbrug);
        SkafMFPogBHD(c.Forbrug.MFB_ID, positions[i], year, c.Pakke, c.Behandling);
    }
    return list;
}

} // namespace kv
