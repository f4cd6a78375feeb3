// The query-provider-client chain of the data modules.
#include "evledger/shell/ev_chain.h"

#include "evledger/shell/hand_resolver.h"

namespace kv {

TEvChain::TEvChain(const std::string& stem) : qry("qry" + stem), prv("prv" + stem), cds("cds" + stem) {}

void TEvChain::Wire(TDAODatabase& db, const std::string& sql) {
    qry.SetDatabase(&db);
    qry.SetSQL(sql);
    prv.DataSet = &qry;
    // The handler holds this, so the chain must stay where it is while the provider is in use; the
    // deleted copy operations help to keep it there.
    prv.OnUpdateData = [this](TDataSetProvider&, TClientDataSet&) { FilterSourceOnKey(qry, cds); };
    prv.BeforeUpdateRecord = [](TDataSetProvider& p, TDataSet& source, TClientDataSet& delta,
                                TUpdateKind kind,
                                bool& applied) { ApplyUpdateRecord(p, source, delta, applied, kind); };
    cds.SetProvider(&prv);
}

void TEvChain::ApplyAfterPost() {
    cds.AfterPost = [](TDataSet& ds) {
        auto& c = static_cast<TClientDataSet&>(ds);
        c.ApplyUpdates(-1);
        // Records that could not be stored stay in the change log. Refreshing is left out then, so
        // that these edits remain available.
        if (c.ChangeCount() == 0) {
            c.Refresh();
        }
    };
}

} // namespace kv
