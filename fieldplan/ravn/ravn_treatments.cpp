// A crop's treatments read from the field database's year buffers into the working lists.
#include <string>
#include <vector>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/normbuffers/conversion_classes.h"
#include "datalayer/propertybuffers/sub_field_chain.h"
#include "fieldplan/ravn/ravn_conversion.h"

namespace kv {

namespace {

// The records of the year in buffer order.
template <class Rec> std::vector<Rec> YearRecords(ODBCTableNo table, int32_t year) {
    auto* buffer = BufferOf<TDBBYear>(SlotOfTable(table));
    if (buffer == nullptr)
        throw EKvFatalErr(std::string("RAVN-konvertering: tabellen ") + ODBCTableNames[table] +
                          " er ikke indlæst");
    std::vector<Rec> records(static_cast<size_t>(buffer->RecCountForYear(year)));
    for (size_t i = 0; i < records.size(); ++i)
        buffer->Get(static_cast<int32_t>(i + 1), year, &records[i]);
    return records;
}

} // namespace

bool TRavnConversion::ClassifyTreatments(const fr::TRec_M_MARKAFGR& crop, TSubFieldWorkLists& lists) {
    const int32_t year = Context.HostAar;
    const auto treatments = YearRecords<fr::TRec_M_BEHANDLING>(M_BEHANDLING, year);
    const auto packages = YearRecords<fr::TRec_M_MARKFORBRUGSPAKKE>(M_MARKFORBRUGSPAKKE, year);
    const auto consumptions = YearRecords<fr::TRec_M_MARKFORBRUG>(M_MARKFORBRUG, year);
    if (!machines_)
        machines_ = std::make_unique<TDBBLKMaskiner>();
    const TDateRec machineDate = NormDateToDate(801, year - 1);
    const TMachineLookup machine = [&](const std::string& ref) -> std::optional<fr::TRec_LK_MASKINER> {
        fr::TRec_LK_MASKINER rec;
        try {
            machines_->GetByNormRefInherited(ref, machineDate, &rec);
        } catch (const EKvMissingData&) {
            return std::nullopt;
        }
        return rec;
    };
    return kv::ClassifyTreatments(
        crop, {treatments, packages, consumptions}, machine, SubFieldLabel(),
        [this](int kind, const std::string& text) { WriteConvLog(kind, text); }, lists);
}

} // namespace kv
