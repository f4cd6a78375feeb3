// A documentation area: lists of the period (each line mostly a chosen norm text), stored line
// by line, deleted with their period and copied as a whole from the previous connected period.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "evledger/registration/period_copy.h"
#include "evledger/shell/ev_chain.h"
#include "evledger/shell/ev_instances.h"
#include "evledger/shell/ev_session.h"

namespace kv {

class TDAODatabase;
class TNormTable;

class TPeriodListArea : public TEvAreaModule {
public:
    ~TPeriodListArea() override;
    TPeriodListArea(const TPeriodListArea&) = delete;
    TPeriodListArea& operator=(const TPeriodListArea&) = delete;

    // Runs the lists' delete statements in their order.
    void SletPeriode(int periodeId) override;
    // Stores what the open lists hold, replaces every list of the period by the previous
    // connected period's (one transaction) and shows the lists again. False when there was no
    // such period (its message shown); a failure changes nothing and is raised.
    bool CopyFromPreviousPeriod();
    const std::vector<TPeriodTable>& CopyOrder() const { return copyOrder_; }

protected:
    TPeriodListArea(TDAODatabase& db, TEvSession& session);
    // Wires chain over table (narrowed by param to the current period), with the key and period
    // fields of tag (invisible, labelled keyLabel and "Periode ID"); the caller adds the rest.
    void AddList(TEvChain& chain, const std::string& table, const std::string& tag, const std::string& param,
                 const std::string& keyLabel, const std::string& deleteName);
    // A text look-up of idField into the norm texts, shown under label.
    static TField& TextLookup(TClientDataSet& cds, const std::string& name, const std::string& label,
                              int width, int tag, TDataSet& texts, const std::string& idField);
    // The order a copy takes the tables in, when it is not the order of the lists.
    void SetCopyOrder(std::vector<TPeriodTable> order) { copyOrder_ = std::move(order); }
    std::vector<TEvChain*> lists_;

    TDAODatabase& db_;
    TEvSession& session_;

private:
    struct TDeleteStatement;
    std::vector<std::unique_ptr<TDeleteStatement>> deletes_;
    std::vector<TPeriodTable> copyOrder_;
};

} // namespace kv
