// What the field database made of the handheld's records: a record the handheld created keeps
// its own id there until the handheld gets the property's fresh data, so a handheld that is not
// told that its changes came in offers the same record again at the next docking. Kept in the
// property's field database with the import, so it is saved exactly when the import is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "datalayer/normbuffers/field_records.h"

namespace kv {

class ODBCdbCl;

class THandheldIdentities {
public:
    struct THeld {
        int32_t FieldId = 0;
        // When the import last wrote the record: a later stamp is a change made in the field database.
        TTimeStampRec Written{};
    };

    // The rows of the handheld's link plan in the working field database of member.
    THandheldIdentities(ODBCdbCl& markdb, std::string member, int32_t plan);

    // kind "BHD", "MFP" or "MFB".
    std::optional<THeld> Find(const std::string& kind, int32_t handheldId) const;
    // The record of the handheld's id is fieldId, written now; raises when it cannot be kept.
    void Remember(const std::string& kind, int32_t handheldId, int32_t fieldId);

private:
    static std::string Text(const std::string& kind, int32_t handheldId);
    fr::TRec_M_DIVERSEPARAMETRE* Row(const std::string& text);

    ODBCdbCl& markdb_;
    std::string member_;
    int32_t plan_;
    std::vector<fr::TRec_M_DIVERSEPARAMETRE> rows_;
};

} // namespace kv
