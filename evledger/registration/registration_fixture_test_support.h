// A fresh property and norm database for the registration tests, opened as the program opens
// them, with the session's current period and the messages the program would show.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "evledger/shell/ev_instances.h"
#include "evledger/shell/ev_session.h"
#include "platform/dao/dao_database.h"
#include "platform/dataset/variant.h"
#include "testing/temp_folder.h"

namespace kv {

// The ids of the shared norm rows below.
inline constexpr int DepositionMunicipality = 100000001;
inline constexpr int ReferenceBarley = 100000001;
inline constexpr int ReferenceNormGroup = 100000001;
inline constexpr int ReferenceMunicipality = 100000001;

class RegistrationFixture : public ::testing::Test {
protected:
    void SetUp() override;

    // A period of member 1 from start to end; its id.
    int AddPeriod(TDateTime start, TDateTime end, int previous = 0);
    // Makes the period current.
    void UsePeriod(int id);
    // A statement with its parameters bound by position (:p1, :p2, ...).
    void Exec(TDAODatabase& db, const std::string& sql, const std::vector<Variant>& args = {});
    // The first column of the first row; NULL when there is none.
    Variant Scalar(TDAODatabase& db, const std::string& sql, const std::vector<Variant>& args = {});
    // A norm row valid from start (open end) at level 1; returns its id.
    void AddNorm(const std::string& table, const std::string& tag, int id,
                 const std::vector<std::pair<std::string, Variant>>& values, TDateTime start = 0,
                 TDateTime end = -1);
    // The field areas' norms: irrigation water of 10.8 mg N, 0.1 mg P, 4 mg K, 5 mg Mg and 15 mg S
    // per litre; a deposition of 15 kg N and 9 kg S per ha; the municipality "Ærø"
    // (DepositionMunicipality) on that deposition.
    void AddWaterAndDepositionNorms();
    // The reference figures' norms: spring barley (ReferenceBarley) in norm group 1 on
    // "JB 1-4, uvandet" (ReferenceNormGroup) with an N surplus of 45 kg per ha (61 without catch
    // crops) in climate area 2; the member in "Ærø" (ReferenceMunicipality) of climate area 2, and
    // 15 kg N deposition in period1.
    void AddReferenceNorms();
    // What an application's factories are handed in a test: this fixture's databases and session.
    std::function<TDAODatabase&(TEvApplication&)> FixturePropertyDb();
    std::function<TDAODatabase&(TEvApplication&)> FixtureNormDb();
    std::function<TEvSession&(TEvApplication&)> FixtureSession();

    kvtest::TempFolder folder{"kv_evreg_"};
    TDAODatabase dbEvEjendom{"dbEvEjendom"};
    TDAODatabase dbEvNormer{"dbEvNormer"};
    TEvSession session;
    std::vector<std::string> messages;
    int period1 = 0;
};

} // namespace kv
