/*
 * Brings each period's stored requirement percentages in line with the computed ones, inside one
 * transaction. A period is read first and skipped when its rows already match; otherwise it is
 * updated, and inserted when the update found no row. The flag set along the way becomes the
 * return value.
 */
#include "evledger/reports/requirement_writeback.h"

#include "evledger/registration/registration_area.h"
#include "platform/dao/dao_database.h"
#include "platform/dao/dao_query.h"

namespace kv {

bool WriteUtilisationRequirements(TDAODatabase& db, const std::vector<TPeriodRequirements>& periods) {
    // An empty list counts as unchanged and returns before a query is set up or a transaction
    // begun.
    if (periods.empty())
        return true;
    TDAOQuery update("qryUdnKravOpdater");
    update.SetDatabase(&db);
    update.SetSQL("UPDATE tbl_udbr_husdyrgoedn_kons SET f_uhk_udn_krav_husdyrgdn = :krav_husdyr, "
                  "f_uhk_udn_krav_anden_org_gdn = :krav_anden WHERE f_uhk_per_id = :per_id");
    TDAOQuery insert("qryUdnKravIndsaet");
    insert.SetDatabase(&db);
    insert.SetSQL("INSERT INTO tbl_udbr_husdyrgoedn_kons (f_uhk_per_id, f_uhk_udn_krav_husdyrgdn, "
                  "f_uhk_udn_krav_anden_org_gdn) VALUES (:per_id, :krav_husdyr, :krav_anden)");
    TDAOQuery stored("qryUdnKravGemte");
    stored.SetDatabase(&db);
    stored.SetSQL("SELECT f_uhk_udn_krav_husdyrgdn AS husdyr, f_uhk_udn_krav_anden_org_gdn AS anden FROM "
                  "tbl_udbr_husdyrgoedn_kons WHERE f_uhk_per_id = :per_id");
    bool unchanged = true;
    InTransaction(db, [&] {
        for (const TPeriodRequirements& p : periods) {
            stored.ParamByName("per_id").SetAsInteger(p.periodId);
            stored.Open();
            // A period without a row starts as not holding, so it goes on to the write. With
            // several rows, one NULL or differing value is enough to rewrite them all; the
            // comparison is exact, with no rounding tolerance.
            bool holds = !stored.Eof();
            for (; !stored.Eof(); stored.Next()) {
                const Variant manure = stored.FieldByName("husdyr").Value();
                const Variant other = stored.FieldByName("anden").Value();
                holds = holds && !manure.IsNull() && !other.IsNull() && manure.AsFloat() == p.manure &&
                        other.AsFloat() == p.otherOrganic;
            }
            stored.Close();
            // Rows that hold the requirements already are not written again: the file's change
            // stamp stays, and with it what the program knows to be up to date.
            if (holds) {
                continue;
            }
            unchanged = false;
            // Both statements use the same three parameter names, so one loop binds them; the
            // insert is bound even when it does not run.
            for (TDAOQuery* q : {&update, &insert}) {
                q->ParamByName("per_id").SetAsInteger(p.periodId);
                q->ParamByName("krav_husdyr").SetAsFloat(p.manure);
                q->ParamByName("krav_anden").SetAsFloat(p.otherOrganic);
            }
            update.ExecSQL();
            // No affected row means the period has no totals row yet, so the values bound above
            // are inserted.
            if (update.RowsAffected() == 0) {
                insert.ExecSQL();
            }
        }
    });
    return unchanged;
}

} // namespace kv
