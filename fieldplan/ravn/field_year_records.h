// The field registry's buffer of a table, the records of a field-database buffer and of a year
// buffer of one harvest year copied out in buffer order (record number = position from 1), and a year's
// treatments, packages and consumptions copied out together.
#pragma once

#include <string>
#include <vector>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/propertybuffers/year_buffer.h"
#include "fieldplan/ravn/treatment_classification.h"

namespace kv {

// EKvFatalErr while the field buffers are not created.
template <class T> T& FieldBuffer(ODBCTableNo table) {
    T* buffer = BufferOf<T>(SlotOfTable(table));
    if (buffer == nullptr)
        throw EKvFatalErr(std::string("RAVN-konvertering: tabellen ") + ODBCTableNames[table] +
                          " er ikke indlæst");
    return *buffer;
}

template <class Rec> std::vector<Rec> FieldYearRecords(ODBCTableNo table, int32_t year) {
    TDBBYear& buffer = FieldBuffer<TDBBYear>(table);
    std::vector<Rec> records(static_cast<size_t>(buffer.RecCountForYear(year)));
    for (size_t i = 0; i < records.size(); ++i)
        buffer.Get(static_cast<int32_t>(i + 1), year, &records[i]);
    return records;
}

// Every record of a field-database buffer of the property, in buffer order.
template <class Rec> std::vector<Rec> FieldRecords(ODBCTableNo table) {
    TExDbBuffer& buffer = FieldBuffer<TExDbBuffer>(table);
    std::vector<Rec> records(static_cast<size_t>(buffer.RecCount()));
    for (size_t i = 0; i < records.size(); ++i)
        buffer.Get(static_cast<int32_t>(i + 1), &records[i]);
    return records;
}

struct TYearTreatmentBuffers {
    explicit TYearTreatmentBuffers(int32_t year)
        : Year(year), Treatments(FieldYearRecords<fr::TRec_M_BEHANDLING>(M_BEHANDLING, year)),
          Packages(FieldYearRecords<fr::TRec_M_MARKFORBRUGSPAKKE>(M_MARKFORBRUGSPAKKE, year)),
          Consumptions(FieldYearRecords<fr::TRec_M_MARKFORBRUG>(M_MARKFORBRUG, year)) {}
    TYearTreatmentRecords Records() const { return {Treatments, Packages, Consumptions}; }

    int32_t Year;
    std::vector<fr::TRec_M_BEHANDLING> Treatments;
    std::vector<fr::TRec_M_MARKFORBRUGSPAKKE> Packages;
    std::vector<fr::TRec_M_MARKFORBRUG> Consumptions;
};

} // namespace kv
