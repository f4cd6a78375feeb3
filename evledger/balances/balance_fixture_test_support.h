// The balances' tests: fresh property and norm databases with the worked example's Kons,
// livestock and norm rows, and the engine and farm-gate dataset on them.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "evledger/balances/dm_udskrifter_stald_og_mark.h"
#include "evledger/balances/farm_gate_dataset.h"
#include "evledger/norms/ev_norm_modules.h"
#include "evledger/registration/registration_fixture_test_support.h"

namespace kv {

class BalanceFixture : public RegistrationFixture {
protected:
    void SetUp() override;

    // A period of member from start to end; its id.
    int AddMemberPeriod(int member, TDateTime start, TDateTime end);
    // One row of table for the period: its period column and the values given.
    void Row(const std::string& table, const std::string& periodColumn, int periodId,
             const std::vector<std::pair<std::string, Variant>>& values);
    // The worked example's rows (N only) for the period: feed, animals, milk, two livestock lines
    // of 60 and 40 DE, bedding, manure, fertiliser, seed, fixation, deposition, stocks, sales,
    // bought feed and roughage fed, 100 ha.
    void WorkedExample(int periodId);
    // The livestock norms of the worked example: animal types 1 (120 kg N per DE ex animal) and
    // 2 (80), stable system 1 (N effect 60 + 10 %), ex storage 100 and 60 kg N per DE in it,
    // valid from 2000 on.
    void WorkedNorms();
    // The whole content of the property database file, to show that nothing was written.
    std::string PropertyFileBytes() const;

    std::unique_ptr<TEvNormModules> norms;
    std::unique_ptr<TdmUdskrifterStaldOgMark> engine;
    std::unique_ptr<TFarmGateDataset> udskrifter;
};

} // namespace kv
