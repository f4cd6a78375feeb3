// The feed areas' tests: a few feed norms, goods kinds of groups 1 and 2, and every feed area
// over fresh databases.
#pragma once

#include <memory>

#include "evledger/norms/ev_norm_modules.h"
#include "evledger/registration/dm_foder_opfodret.h"
#include "evledger/registration/dm_grovfoder_opfodret.h"
#include "evledger/registration/dm_koeb_af_grovfoder.h"
#include "evledger/registration/dm_koeb_beholdning_foder_halm.h"
#include "evledger/registration/registration_fixture_test_support.h"

namespace kv {

class FeedAreas : public RegistrationFixture {
protected:
    // Feeds: Barley (87 % DM, 200 g protein, 4 g P and 5 mg Cu per kg DM), Soya (100 %, 125 g
    // protein), Silage (1.2 kg DM per FE, 150 g protein, 3 g P), Hay (0.4 kg DM per FE) and the
    // typed feed -1; goods kinds Concentrate (group 1) and Beets (group 2).
    static constexpr int Barley = 100000001;
    static constexpr int Soya = 100000002;
    static constexpr int Silage = 100000003;
    static constexpr int Hay = 100000004;
    static constexpr int Typed = -1;
    static constexpr int Concentrate = 100000001;
    static constexpr int Beets = 100000002;

    void SetUp() override;
    // The period's Kons value of a column; tableTag names the table and its period column.
    Variant KonsOf(const std::string& table, const std::string& periodColumn, const std::string& column,
                   int period = 0);
    static void OpenAll(TClientDataSet& detail, TClientDataSet& sum, TClientDataSet& kons);
    static void CloseAll(TClientDataSet& detail, TClientDataSet& sum, TClientDataSet& kons);

    std::unique_ptr<TEvNormModules> norms;
    std::unique_ptr<TdmKoebBeholdningFoderHalm> feedBought;
    std::unique_ptr<TdmKoebAfGrovfoder> roughageBought;
    std::unique_ptr<TdmFoderOpfodret> feedFed;
    std::unique_ptr<TdmGrovfoderOpfodret> roughageFed;
};

} // namespace kv
