// The report module of the program (slot dmUdskrifter): the farm-gate dataset, the stored choice
// of the ordering dialog
// (tbl_valgte_udskrifter and the "VALGT_UDSKRIFT_PERIODE" row of tbl_diverse), what the sections
// read while they print, and the one object of every section class, made on first use and kept
// until the program ends.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "evledger/balances/farm_gate_dataset.h"
#include "evledger/reports/report_environment.h"
#include "evledger/shell/ev_chain.h"
#include "evledger/shell/ev_instances.h"
#include "platform/dao/dao_query.h"

namespace kv {

class TqrEv;
class TSectionClasses;

class TdmUdskrifter : public TEvInstance {
public:
    // Binds the datasets to dmEvMain's property database; raises when dmEvMain is missing.
    explicit TdmUdskrifter(TEvApplication& app);
    ~TdmUdskrifter() override;

    TReportEnvironment Env;
    // The farm-gate totals of the member's three latest periods, on the session's current period.
    TFarmGateDataset FarmGate;
    TClientDataSet& cdsNSBedriftUdskrift = FarmGate.cdsNSBedriftUdskrift;
    // f_vau_id (the node's absolute index, key) and f_vau_valgt; each post is applied at once.
    TEvChain ValgteUdskrifter{"ValgteUdskrifter"};
    TClientDataSet& cdsValgteUdskrifter() { return ValgteUdskrifter.cds; }
    TDAOQuery qryValgtUdskriftPeriode{"qryValgtUdskriftPeriode"};

    // The object of the class, made the first time; nullptr for a class not registered.
    TqrEv* Section(const std::string& className);
    // The classes Section makes its objects from: the registered ones unless a test gives others.
    void UseSectionClasses(const TSectionClasses& classes) { classes_ = &classes; }

private:
    const TSectionClasses* classes_;
    std::map<std::string, std::unique_ptr<TqrEv>> sections_;
};

} // namespace kv
