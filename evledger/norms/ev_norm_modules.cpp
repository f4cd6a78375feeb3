// The norm modules' factories.
#include "evledger/norms/ev_norm_modules.h"

#include "platform/platform_errors.h"

namespace kv {

// The two callbacks are copied into the factories and called when a module is made, not at
// registration.
void SetNormFactories(TEvApplication& app, std::function<TDAODatabase&(TEvApplication&)> normDb,
                      std::function<TEvSession&(TEvApplication&)> session) {
    app.SetFactory(EvSlot::dmNormerAndet, [normDb, session](TEvApplication& a) {
        return std::make_unique<TdmNormerAndet>(normDb(a), session(a));
    });
    // Livestock and crops are built on the other-norms module, so that slot must be filled before
    // theirs; otherwise this raises.
    auto andet = [](TEvApplication& a) -> TdmNormerAndet& {
        TdmNormerAndet* m = a.As<TdmNormerAndet>(EvSlot::dmNormerAndet);
        if (!m) {
            throw Exception("dmNormerAndet mangler");
        }
        return *m;
    };
    app.SetFactory(EvSlot::dmNormerHusdyr, [normDb, session, andet](TEvApplication& a) {
        return std::make_unique<TdmNormerHusdyr>(normDb(a), session(a), andet(a));
    });
    app.SetFactory(EvSlot::dmNormerAfgroeder, [normDb, session, andet](TEvApplication& a) {
        auto crops = std::make_unique<TdmNormerAfgroeder>(normDb(a), session(a), andet(a));
        // Closes the circle between the two modules. The crop module is on the heap, so the
        // reference stays valid when the pointer is handed over.
        andet(a).SetCropNorms(*crops);
        return crops;
    });
}

// The set holds references into the slots and must not outlive the modules.
TNormModuleSet NormModulesOf(TEvApplication& app) {
    auto* andet = app.As<TdmNormerAndet>(EvSlot::dmNormerAndet);
    auto* husdyr = app.As<TdmNormerHusdyr>(EvSlot::dmNormerHusdyr);
    auto* afgroeder = app.As<TdmNormerAfgroeder>(EvSlot::dmNormerAfgroeder);
    if (!andet || !husdyr || !afgroeder) {
        throw Exception("Normmodulerne mangler");
    }
    return {*andet, *husdyr, *afgroeder};
}

} // namespace kv
