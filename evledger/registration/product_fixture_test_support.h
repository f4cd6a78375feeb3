// The sales areas' tests: a crop product, a roughage feed, goods kinds of groups 5 and 6, and the
// crop and roughage sale areas over fresh databases.
#pragma once

#include <memory>

#include "evledger/norms/ev_norm_modules.h"
#include "evledger/registration/dm_salg_beholdning_afgroeder.h"
#include "evledger/registration/dm_salg_beholdning_grovfoder.h"
#include "evledger/registration/registration_fixture_test_support.h"

namespace kv {

class ProductAreas : public RegistrationFixture {
protected:
    // Wheat: 85 % DM, 110 g protein and 3.5 g P per kg DM. Silage: 1.2 kg DM per FE, 150 g protein
    // and 3 g P per kg DM. Barley has no DM per FE.
    static constexpr int Wheat = 100000001;
    static constexpr int Silage = 100000001;
    static constexpr int Barley = 100000002;
    static constexpr int Grain = 100000001;
    static constexpr int Hay = 100000002;

    void SetUp() override;
    Variant KonsOf(const std::string& table, const std::string& column, int period = 0);

    std::unique_ptr<TEvNormModules> norms;
    std::unique_ptr<TdmSalgBeholdningAfgroeder> crops;
    std::unique_ptr<TdmSalgBeholdningGrovfoder> roughage;
};

} // namespace kv
