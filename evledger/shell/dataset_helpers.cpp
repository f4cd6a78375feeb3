// Data-module helpers.
#include "evledger/shell/dataset_helpers.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/dao/dao_database.h"
#include "platform/dao/dao_query.h"
#include "platform/dataset/client_data_set.h"
#include "platform/number_text.h"

namespace kv {

namespace {

// Trims whitespace at both ends and upper-cases what is left, so " par_x " becomes "PAR_X"; text
// of blanks alone ends up empty. The characters pass as unsigned char because std::isspace and
// std::toupper are undefined for negative values, which a plain char above 127 may give.
std::string UpperTrim(std::string s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) {
        s.pop_back();
    }
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), [](unsigned char c) { return !std::isspace(c); }));
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

} // namespace

int32_t NextNormId(TDAODatabase& normDb, const std::string& counterName) {
    // Inside a transaction the caller has begun, the draw joins it: the new counter value then
    // stands or falls with the caller's commit, and nothing is committed or rolled back here.
    const bool own = !normDb.InTransaction();
    if (own) {
        normDb.StartTransaction();
    }
    try {
        TDAOQuery q("qryNormDiverse");
        q.SetDatabase(&normDb);
        // If several rows carry the name, the lowest rowid wins, and the update below goes by that
        // rowid, so the row that was read is the one advanced.
        q.SetSQL("SELECT rowid AS row_no, f_div_vaerdi FROM tbl_norm_diverse "
                 "WHERE f_div_beskrivelse = :navn COLLATE NOCASE ORDER BY rowid LIMIT 1");
        q.ParamByName("navn").SetAsString(counterName);
        q.Open();
        int32_t id = 0;
        if (!q.IsEmpty()) {
            const std::string text = q.FieldByName("f_div_vaerdi").AsString();
            // INT32_MAX is refused because id + 1 below would overflow. The throw passes through
            // the catch, which ends a transaction begun here.
            if (!TryStrToInt(text, id) || id == INT32_MAX) {
                throw EDatabaseError("Tælleren " + counterName + " i normdatabasen holder ikke et id: '" + text + "'");
            }
            TDAOQuery set("qrySetNormDiverse");
            set.SetDatabase(&normDb);
            set.SetSQL("UPDATE tbl_norm_diverse SET f_div_vaerdi = :vaerdi WHERE rowid = :row_no");
            // The row holds the next id to hand out: with "1000001" stored, the caller gets
            // 1000001 and "1000002" is written.
            set.ParamByName("vaerdi").SetAsString(std::to_string(id + 1));
            set.ParamByName("row_no").Value = q.FieldByName("row_no").Value();
            set.ExecSQL();
        }
        q.Close();
        if (own) {
            normDb.Commit();
        }
        return id;
    } catch (...) {
        if (own && normDb.InTransaction()) {
            normDb.Rollback();
        }
        throw;
    }
}

int FindRecNo(TClientDataSet& cds, const std::string& fieldName, const Variant& value) {
    if (!cds.Active()) {
        cds.Open();
    }
    const TField& f = cds.FieldByName(fieldName);
    for (cds.First(); !cds.Eof(); cds.Next()) {
        if (SameValue(f.Value(), value)) {
            return cds.RecNo();
        }
    }
    return 0;
}

// Matches anywhere in the name, not just at its end: "_NIV_ID" finds f_enh_niv_id. Field order
// decides between several matches, and a blank text matches the first field.
TField* FindFieldBySuffix(const std::string& text, const TDataSet& ds) {
    const std::string want = UpperTrim(text);
    for (int i = 0; i < ds.FieldCount(); ++i) {
        std::string name = ds.Fields(i).FieldName();
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
        if (name.find(want) != std::string::npos) {
            return &ds.Fields(i);
        }
    }
    return nullptr;
}

TParam* FindQueryParam(TDAOQuery& query, const std::string& name, uint8_t exact) {
    for (int i = 0; i < query.Params.Count(); ++i) {
        TParam& p = query.Params.Items(i);
        // A value of exact other than 1 takes the relaxed comparison, which trims and upper-cases
        // both names.
        if (exact == 1 ? p.Name == name : UpperTrim(p.Name) == UpperTrim(name)) {
            return &p;
        }
    }
    return nullptr;
}

void OpenNormQuery(TDAOQuery& query, bool tablesBannerShown) {
    query.Close();
    TParam* start = query.Params.FindParam("par_periode_startdato");
    TParam* slut = query.Params.FindParam("par_periode_slutdato");
    if (start && slut) {
        const bool bothNull = start->IsNull() && slut->IsNull();
        auto zero = [](const TParam* p) { return !p->IsNull() && p->Value.IsNumeric() && p->Value.AsFloat() == 0.0; };
        // One bound NULL and the other zero meets neither test, so such a pair is opened as it
        // stands unless the banner is shown.
        if (bothNull || (zero(start) && zero(slut)) || tablesBannerShown) {
            const TDateTime now = Now();
            slut->SetAsDateTime(now + 365000);
            start->SetAsDateTime(now - 365000);
        }
    }
    query.Open();
}

void PostWhenChanged(TDataSet& ds, const std::function<void(TDataSet&)>& set) {
    std::vector<Variant> before;
    // A record in insert state has no earlier values to compare: before stays empty, changed
    // starts out true, the loop is skipped and the record is posted.
    const bool edited = ds.State() == TDataSetState::dsEdit;
    if (edited) {
        for (int i = 0; i < ds.FieldCount(); ++i) {
            before.push_back(ds.Fields(i).Value());
        }
    }
    set(ds);
    bool changed = !edited;
    for (int i = 0; !changed && i < ds.FieldCount(); ++i) {
        const TField& f = ds.Fields(i);
        // Only fkData fields count, so a difference in another kind of field does not cause a
        // post.
        changed = f.FieldKind() == TFieldKind::fkData && !SameValue(before[std::size_t(i)], f.Value());
    }
    if (changed) {
        ds.Post();
    } else {
        ds.Cancel();
    }
}

} // namespace kv
