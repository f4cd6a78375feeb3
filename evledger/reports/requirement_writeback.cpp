#include "evledger/reports/requirement_writeback.h"

#include "evledger/registration/registration_area.h"
#include "platform/dao/dao_query.h"

namespace kv {

void WriteUtilisationRequirements(TDAODatabase& db, const std::vector<TPeriodRequirements>& periods) {
    if (periods.empty())
        return;
    TDAOQuery update("qryUdnKravOpdater");
    update.SetDatabase(&db);
    update.SetSQL("UPDATE tbl_udbr_husdyrgoedn_kons SET f_uhk_udn_krav_husdyrgdn = :krav_husdyr, "
                  "f_uhk_udn_krav_anden_org_gdn = :krav_anden WHERE f_uhk_per_id = :per_id");
    TDAOQuery insert("qryUdnKravIndsaet");
    insert.SetDatabase(&db);
    insert.SetSQL("INSERT INTO tbl_udbr_husdyrgoedn_kons (f_uhk_per_id, f_uhk_udn_krav_husdyrgdn, "
                  "f_uhk_udn_krav_anden_org_gdn) VALUES (:per_id, :krav_husdyr, :krav_anden)");
    InTransaction(db, [&] {
        for (const TPeriodRequirements& p : periods) {
            for (TDAOQuery* q : {&update, &insert}) {
                q->ParamByName("per_id").SetAsInteger(p.periodId);
                q->ParamByName("krav_husdyr").SetAsFloat(p.manure);
                q->ParamByName("krav_anden").SetAsFloat(p.otherOrganic);
            }
            update.ExecSQL();
            if (update.RowsAffected() == 0)
                insert.ExecSQL();
        }
    });
}

} // namespace kv
