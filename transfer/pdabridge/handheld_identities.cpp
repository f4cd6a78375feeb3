// The handheld's record identities in the field database's link rows.
#include "transfer/pdabridge/handheld_identities.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/normbuffers/norm_env.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "datalayer/normbuffers/opt_id_stamp.h"
#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/odbc_statement.h"
#include "transfer/pdabridge/diverse_parameter_row.h"
#include "transfer/pdabridge/handheld_identity_rows.h"
#include "transfer/pdabridge/transfer_tables.h"

namespace kv {

namespace {

// Maps record ids from one handheld file to field database ids, held both as M_DIVERSEPARAMETRE
// rows and as a copy in rows_. Construction reads one plan's rows once, and lookups then use the
// copy without a query. Remember and Forget change database and copy together. If the stored rows
// name another file, the copy stays empty and the database is untouched until the first Remember
// replaces them.
std::string PlanRows(int32_t plan, int32_t fromNumber) {
    return "where DVP_PARAMETERGRUPPE = " + std::to_string(HandheldLinkGroup) +
           " and DVP_PLANNR = " + std::to_string(plan) +
           " and DVP_PARAMETERNR >= " + std::to_string(fromNumber);
}

} // namespace

THandheldIdentities::THandheldIdentities(ODBCdbCl& markdb, std::string member, int32_t plan,
                                         std::string fileIdentity)
    : markdb_(markdb), member_(std::move(member)), plan_(plan), fileIdentity_(std::move(fileIdentity)) {
    // Reading from the file row's number upward fetches that row and the identity rows in one
    // query.
    std::vector<fr::TRec_M_DIVERSEPARAMETRE> rows = ReadAllRows<fr::TRec_M_DIVERSEPARAMETRE>(
        markdb, M_DIVERSEPARAMETRE, PlanRows(plan, HandheldFileNumber));
    forThisFile_ = std::any_of(rows.begin(), rows.end(), [&](const fr::TRec_M_DIVERSEPARAMETRE& r) {
        return r.DVP_PARAMETERNR == HandheldFileNumber && FieldText(r.DVP_TEKST) == fileIdentity_;
    });
    // With no file row, or one naming another file, rows_ stays empty, so Find and Forget match
    // nothing.
    if (!forThisFile_)
        return;
    for (const auto& r : rows)
        if (r.DVP_PARAMETERNR >= FirstHandheldIdentityNumber)
            rows_.push_back(r);
}

std::string THandheldIdentities::FileIdentity(const TTimeStampRec& stamp) {
    char text[64];
    // The fraction is padded to nine digits, so 123 milliseconds, held as 123000000 nanoseconds,
    // ends the text in ".123000000" before the cut.
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02u:%02u:%02u.%09u", stamp.year, stamp.month, stamp.day,
                  stamp.hour, stamp.minute, stamp.second, stamp.fraction);
    // What DVP_TEKST holds; a stamp that no clock gives is cut alike on both sides.
    return std::string(text).substr(0, sizeof(fr::TRec_M_DIVERSEPARAMETRE::DVP_TEKST) - 1);
}

// Builds the lookup key exactly as it is stored in DVP_TEKST, for example "BHD 77".
std::string THandheldIdentities::Text(const std::string& kind, int32_t handheldId) {
    return kind + " " + std::to_string(handheldId);
}

// The pointer leads into rows_ itself, so a caller can change the row in place, but adding or
// erasing rows invalidates it.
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

void THandheldIdentities::TakeOverForThisFile() {
    ODBCSTMT stmt(markdb_);
    // The lower bound spares the link's own rows 0 to 3. The delete must come first because the
    // new file row reuses number 99.
    stmt.SQLExecDirect("delete from M_DIVERSEPARAMETRE " + PlanRows(plan_, HandheldFileNumber));
    fr::TRec_M_DIVERSEPARAMETRE file =
        DiverseParameterRow(member_, HandheldLinkGroup, HandheldFileNumber, plan_, fileIdentity_, 0);
    if (stmt.Succeeded())
        stmt.SQLInsert(M_DIVERSEPARAMETRE, &file);
    if (!stmt.Succeeded())
        throw EKvFatalErr("Kunne ikke gemme hvilken fil på håndholdt PC indlæsningen kom fra");
    // The members change only once both statements have succeeded; a failure throws before this.
    rows_.clear();
    forThisFile_ = true;
}

void THandheldIdentities::Remember(const std::string& kind, int32_t handheldId, int32_t fieldId) {
    if (!forThisFile_)
        TakeOverForThisFile();
    const std::string text = Text(kind, handheldId);
    ODBCSTMT stmt(markdb_);
    if (fr::TRec_M_DIVERSEPARAMETRE* held = Row(text)) {
        // Copies the row before its stamp and value change, so the update is given the old
        // contents as its key.
        const fr::TRec_M_DIVERSEPARAMETRE key = *held;
        SetOptIdStamp(M_DIVERSEPARAMETRE, held);
        held->DVP_VAERDI = fieldId;
        stmt.SQLUpdateKeyed(M_DIVERSEPARAMETRE, held, &key);
    } else {
        // Takes one more than the highest number in use: 100 when there are no rows, 103 after 100
        // and 102, leaving the gap unfilled.
        int32_t number = FirstHandheldIdentityNumber;
        for (const auto& r : rows_)
            number = std::max(number, r.DVP_PARAMETERNR + 1);
        fr::TRec_M_DIVERSEPARAMETRE rec =
            DiverseParameterRow(member_, HandheldLinkGroup, number, plan_, text, fieldId);
        stmt.SQLInsert(M_DIVERSEPARAMETRE, &rec);
        rows_.push_back(rec);
    }
    if (!stmt.Succeeded())
        throw EKvFatalErr("Kunne ikke gemme hvad " + text + " fra håndholdt PC blev til i markdatabasen");
}

void THandheldIdentities::Forget(const std::string& kind, int32_t handheldId) {
    const std::string text = Text(kind, handheldId);
    fr::TRec_M_DIVERSEPARAMETRE* held = Row(text);
    if (held == nullptr)
        return;
    ODBCSTMT stmt(markdb_);
    stmt.SQLDelete(M_DIVERSEPARAMETRE, held);
    if (!stmt.Succeeded())
        throw EKvFatalErr("Kunne ikke glemme hvad " + text + " fra håndholdt PC blev til i markdatabasen");
    // Erased last, since held points into rows_ and the delete still needs it; the pointer
    // difference is the row's index.
    rows_.erase(rows_.begin() + (held - rows_.data()));
}

} // namespace kv
