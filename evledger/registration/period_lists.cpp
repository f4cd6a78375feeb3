// The documentation areas' lists.
#include "evledger/registration/period_lists.h"

#include "evledger/registration/registration_area.h"
#include "platform/dao/dao_database.h"
#include "platform/dao/dao_query.h"
#include "platform/dataset/database_error.h"

namespace kv {

// Handles a documentation area's lists on one pattern. AddList binds a chain to the rows of the
// session's current period and, in the same call, registers its table for copying and prepares its
// delete statement. Deleting a period and copying the previous one then walk those registers, so a
// list has to be added before either can reach its table.
struct TPeriodListArea::TDeleteStatement {
    explicit TDeleteStatement(const std::string& name) : qry(name) {}
    TDAOQuery qry;
};

TPeriodListArea::TPeriodListArea(TDAODatabase& db, TEvSession& session) : db_(db), session_(session) {}

TPeriodListArea::~TPeriodListArea() {
    for (TEvChain* c : lists_) {
        try {
            c->cds.BeforeClose = nullptr;
            if (c->cds.Active()) {
                c->cds.ApplyUpdates(0);
            }
        } catch (...) {
            // A refused line was shown when it was posted; closing never raises.
        }
    }
}

void TPeriodListArea::AddList(TEvChain& chain, const std::string& table, const std::string& tag,
                              const std::string& param, const std::string& keyLabel,
                              const std::string& deleteName) {
    const std::string per = "f_" + tag + "_per_id";
    chain.Wire(db_, "SELECT * FROM " + table + " WHERE " + per + " = :" + param);
    TClientDataSet& c = chain.cds;
    c.Params.CreateParam(TFieldType::ftInteger, param);
    AddKeyAndPeriod(c, tag);
    c.FieldByName("f_" + tag + "_id").DisplayLabel = keyLabel;
    // The period is read at each open, not at wiring, so a list that is closed and opened again
    // follows the session to another period.
    c.BeforeOpen = [this, &chain, param](TDataSet&) {
        chain.cds.Params.ParamByName(param).SetAsInteger(session_.CurrentPeriodId);
    };
    c.OnNewRecord = [this, per](TDataSet& ds) { ds.FieldByName(per).SetAsInteger(session_.CurrentPeriodId); };
    chain.ApplyAfterPost();
    lists_.push_back(&chain);
    // Copying follows the order of the AddList calls unless SetCopyOrder replaces it afterwards.
    copyOrder_.push_back({table, per});
    auto st = std::make_unique<TDeleteStatement>(deleteName);
    st->qry.SetDatabase(&db_);
    // The parameter has the same name here whatever param the list itself uses, so SletPeriode can
    // set all statements alike.
    st->qry.SetSQL("DELETE FROM " + table + " WHERE " + per + " = :par_per_id");
    deletes_.push_back(std::move(st));
}

TField& TPeriodListArea::TextLookup(TClientDataSet& cds, const std::string& name, const std::string& label,
                                    int width, int tag, TDataSet& texts, const std::string& idField) {
    TField& f = Design(cds.AddField<TStringField>(name, 50, TFieldKind::fkLookup), label, width, "", tag);
    f.LookupDataSet = &texts;
    f.LookupKeyFields = "f_tek_id";
    f.LookupResultField = "f_tek_tekst";
    f.KeyFields = idField;
    return f;
}

void TPeriodListArea::SletPeriode(int periodeId) {
    // One transaction spans the statements: if the third fails, the first two are undone as well.
    InTransaction(db_, [&] {
        for (auto& st : deletes_) {
            st->qry.ParamByName("par_per_id").SetAsInteger(periodeId);
            st->qry.ExecSQL();
        }
    });
}

bool TPeriodListArea::CopyFromPreviousPeriod() {
    for (TEvChain* c : lists_) {
        // ApplyUpdates returns the number of refused rows, so a single refusal stops the copy
        // before it touches a table.
        if (c->cds.Active() && c->cds.ChangeCount() > 0 && c->cds.ApplyUpdates(0) > 0) {
            throw EDatabaseError("Linjen kunne ikke gemmes");
        }
    }
    const bool copied = CopyTablesFromPreviousPeriod(db_, session_, copyOrder_);
    for (TEvChain* c : lists_) {
        if (c->cds.Active()) {
            c->cds.Refresh();
        }
    }
    return copied;
}

} // namespace kv
