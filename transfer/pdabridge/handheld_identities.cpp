// The handheld's record identities in the field database's link rows.
#include "transfer/pdabridge/handheld_identities.h"

#include <algorithm>
#include <cmath>

#include "datalayer/buffers/init_record.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/normbuffers/norm_env.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "datalayer/normbuffers/opt_id_stamp.h"
#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/odbc_statement.h"
#include "transfer/pdabridge/handheld_identity_rows.h"
#include "transfer/pdabridge/transfer_tables.h"

namespace kv {

THandheldIdentities::THandheldIdentities(ODBCdbCl& markdb, std::string member, int32_t plan)
    : markdb_(markdb), member_(std::move(member)), plan_(plan),
      rows_(ReadAllRows<fr::TRec_M_DIVERSEPARAMETRE>(
          markdb, M_DIVERSEPARAMETRE,
          "where DVP_PARAMETERGRUPPE = " + std::to_string(HandheldLinkGroup) +
              " and DVP_PLANNR = " + std::to_string(plan) +
              " and DVP_PARAMETERNR >= " + std::to_string(FirstHandheldIdentityNumber))) {}

std::string THandheldIdentities::Text(const std::string& kind, int32_t handheldId) {
    return kind + " " + std::to_string(handheldId);
}

fr::TRec_M_DIVERSEPARAMETRE* THandheldIdentities::Row(const std::string& text) {
    auto it = std::find_if(rows_.begin(), rows_.end(), [&](const fr::TRec_M_DIVERSEPARAMETRE& r) {
        return FieldText(r.DVP_TEKST) == text;
    });
    return it == rows_.end() ? nullptr : &*it;
}

std::optional<THandheldIdentities::THeld> THandheldIdentities::Find(const std::string& kind,
                                                                    int32_t handheldId) const {
    const std::string text = Text(kind, handheldId);
    for (const auto& r : rows_)
        if (FieldText(r.DVP_TEKST) == text)
            return THeld{static_cast<int32_t>(std::lround(r.DVP_VAERDI)), r.DVP_OPTID};
    return std::nullopt;
}

void THandheldIdentities::Remember(const std::string& kind, int32_t handheldId, int32_t fieldId) {
    const std::string text = Text(kind, handheldId);
    ODBCSTMT stmt(markdb_);
    if (fr::TRec_M_DIVERSEPARAMETRE* held = Row(text)) {
        const fr::TRec_M_DIVERSEPARAMETRE key = *held;
        SetOptIdStamp(M_DIVERSEPARAMETRE, held);
        held->DVP_VAERDI = fieldId;
        stmt.SQLUpdateKeyed(M_DIVERSEPARAMETRE, held, &key);
    } else {
        int32_t number = FirstHandheldIdentityNumber;
        for (const auto& r : rows_)
            number = std::max(number, r.DVP_PARAMETERNR + 1);
        fr::TRec_M_DIVERSEPARAMETRE rec{};
        InitRecord(TCatalogueGeneration{FieldGeneration}, M_DIVERSEPARAMETRE, &rec);
        PutFieldText(rec.DVP_EJENDOM_ID, member_);
        rec.DVP_PARAMETERGRUPPE = HandheldLinkGroup;
        rec.DVP_PARAMETERNR = number;
        rec.DVP_PLANNR = plan_;
        SetOptIdStamp(M_DIVERSEPARAMETRE, &rec);
        PutFieldText(rec.DVP_TEKST, text);
        rec.DVP_VAERDI = fieldId;
        stmt.SQLInsert(M_DIVERSEPARAMETRE, &rec);
        rows_.push_back(rec);
    }
    if (!stmt.Succeeded())
        throw EKvFatalErr("Kunne ikke gemme hvad " + text + " fra håndholdt PC blev til i markdatabasen");
}

} // namespace kv
