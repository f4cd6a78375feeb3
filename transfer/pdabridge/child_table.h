// A child table of the treatment hierarchy (packages under treatments, consumptions under
// packages): its year buffer and the columns the 1-based sequence numbers use.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/normbuffers/norm_env.h"
#include "datalayer/normbuffers/opt_id_stamp.h"
#include "datalayer/propertybuffers/year_buffer.h"
#include "fieldplan/keyfigures/dyrk_func.h"
#include "platform/delphi_format.h"

namespace kv {

// The position of the record of id (its first column) among the year's records: index when it
// holds that record, looked up by id when index is MissingInt; EKvMissingData with missing
// otherwise.
inline int32_t CheckedPosition(TDBBYear& buffer, int32_t id, int32_t index, int32_t year,
                               const std::string& missing) {
    if (IsMissingInt(index))
        index = YearPositionOfId(buffer, id, year);
    else if (index < 1 || index > buffer.RecCountForYear(year) ||
             *static_cast<const int32_t*>(buffer.RecForYear(index, year)) != id)
        index = MissingInt;
    if (IsMissingInt(index))
        throw EKvMissingData(missing);
    return index;
}

template <class Rec> struct TChildTable {
    TDBBYear& Buffer;
    ODBCTableNo Table;
    int32_t Rec::*Id;
    int32_t Rec::*Father;
    int32_t Rec::*LobeNr;
    const char* What;

    // The positions of the year's records under the father.
    std::vector<int32_t> Under(int32_t fatherId, int32_t year) const {
        std::vector<int32_t> positions;
        for (int32_t i = 1; i <= Buffer.RecCountForYear(year); ++i)
            if (Record(i, year).*Father == fatherId)
                positions.push_back(i);
        return positions;
    }
    const Rec& Record(int32_t index, int32_t year) const {
        return *static_cast<const Rec*>(Buffer.RecForYear(index, year));
    }
    // The record's position in its year; EKvMissingData with text when it is not there.
    int32_t IndexOf(const Rec& rec, int32_t year, const std::string& text) const {
        for (int32_t i = 1; i <= Buffer.RecCountForYear(year); ++i)
            if (Record(i, year).*Id == rec.*Id)
                return i;
        throw EKvMissingData(text);
    }
    // Moves every child at position from or later by step (+1 up, -1 down): up from the last,
    // down from the first, each by an update.
    void Shift(int32_t fatherId, int32_t year, int32_t from, int32_t step) const {
        std::vector<Rec> moving;
        for (int32_t i : Under(fatherId, year))
            if (Record(i, year).*LobeNr >= from)
                moving.push_back(Record(i, year));
        std::sort(moving.begin(), moving.end(), [&](const Rec& a, const Rec& b) {
            return step > 0 ? a.*LobeNr > b.*LobeNr : a.*LobeNr < b.*LobeNr;
        });
        for (Rec rec : moving) {
            rec.*LobeNr += step;
            SetOptIdStamp(Table, &rec);
            if (!Buffer.UpdateForYear(
                    &rec, IndexOf(rec, year, NormEnv().Tr("¤0 Databasefejl. Løbenummer kan ikke flyttes")),
                    year))
                throw EKvFatalErr(Format(NormEnv().Tr("¤0 Databasefejl. Kunne ikke flytte %0:s med ID: %1:d"),
                                         {What, rec.*Id}));
        }
    }
    // Inserts rec under its father at its own sequence number, or last when that is missing.
    void InsertAt(Rec& rec, int32_t year, const std::string& failure) const {
        const int32_t count = static_cast<int32_t>(Under(rec.*Father, year).size());
        int32_t position = rec.*LobeNr;
        if (IsMissingInt(position) || position > count + 1)
            position = count + 1;
        if (position < 1)
            position = 1;
        Shift(rec.*Father, year, position, +1);
        rec.*LobeNr = position;
        SetOptIdStamp(Table, &rec);
        if (!Buffer.InsertForYear(&rec, year))
            throw EKvFatalErr(failure);
    }
    // Deletes the record after moving the later children down.
    void Remove(const Rec& rec, int32_t year, const std::string& missing) const {
        const Rec stored = Record(IndexOf(rec, year, missing), year);
        Shift(stored.*Father, year, stored.*LobeNr + 1, -1);
        if (!Buffer.DeleteForYear(IndexOf(stored, year, missing), year))
            throw EKvFatalErr(Format(NormEnv().Tr("¤0 Databasefejl. Kunne ikke slette %0:s med ID: %1:d"),
                                     {What, stored.*Id}));
    }
    // Updates the stored record at index (MissingInt: found by id) with rec, keeping its
    // sequence number.
    void Update(Rec rec, int32_t index, int32_t year, const std::string& missing) const {
        index = CheckedPosition(Buffer, rec.*Id, index, year, missing);
        rec.*LobeNr = Record(index, year).*LobeNr;
        SetOptIdStamp(Table, &rec);
        if (!Buffer.UpdateForYear(&rec, index, year))
            throw EKvFatalErr(missing);
    }
};

} // namespace kv
