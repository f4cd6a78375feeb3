// What the field database made of the handheld's records: a record the handheld created keeps
// its own id there until the handheld gets the property's fresh data, so a handheld that is not
// told that its changes came in offers the same record again at the next docking. Kept in the
// property's field database with the import, so it is saved exactly when the import is, and
// kept for one handheld file: the file the handheld is given next may use the same ids for
// records of its own.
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

    // The rows of the handheld's link plan in the working field database of member that belong
    // to the handheld file named fileIdentity. Rows kept for another file are never matched;
    // the first row this import keeps replaces them.
    THandheldIdentities(ODBCdbCl& markdb, std::string member, int32_t plan, std::string fileIdentity);

    // The name of the handheld file whose administration row (M_ADMEJDDATA) carries stamp: the
    // desktop stamps the row when it makes the file, to the millisecond.
    static std::string FileIdentity(const TTimeStampRec& stamp);

    // kind "BHD", "MFP" or "MFB".
    std::optional<THeld> Find(const std::string& kind, int32_t handheldId) const;
    // The record of the handheld's id is fieldId, written now; raises when it cannot be kept.
    void Remember(const std::string& kind, int32_t handheldId, int32_t fieldId);
    // The record is gone from the field database: its handheld id names nothing any more.
    void Forget(const std::string& kind, int32_t handheldId);

private:
    static std::string Text(const std::string& kind, int32_t handheldId);
    fr::TRec_M_DIVERSEPARAMETRE* Row(const std::string& text);
    // The rows of another file go; the row naming this one takes their place.
    void TakeOverForThisFile();

    ODBCdbCl& markdb_;
    std::string member_;
    int32_t plan_;
    std::string fileIdentity_;
    bool forThisFile_ = false;
    std::vector<fr::TRec_M_DIVERSEPARAMETRE> rows_;
};

} // namespace kv
