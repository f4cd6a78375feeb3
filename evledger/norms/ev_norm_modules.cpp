// The norm modules' factories.
#include "evledger/norms/ev_norm_modules.h"

#include "platform/platform_errors.h"

namespace kv {

void SetNormFactories(TEvApplication& app, std::function<TDAODatabase&()> normDb, TEvSession& session) {
    app.SetFactory(EvSlot::dmNormerAndet,
                   [normDb, &session](TEvApplication&) { return std::make_unique<TdmNormerAndet>(normDb(), session); });
    auto andet = [](TEvApplication& a) -> TdmNormerAndet& {
        TdmNormerAndet* m = a.As<TdmNormerAndet>(EvSlot::dmNormerAndet);
        if (!m) {
            throw Exception("dmNormerAndet mangler");
        }
        return *m;
    };
    app.SetFactory(EvSlot::dmNormerHusdyr, [normDb, &session, andet](TEvApplication& a) {
        return std::make_unique<TdmNormerHusdyr>(normDb(), session, andet(a));
    });
    app.SetFactory(EvSlot::dmNormerAfgroeder, [normDb, &session, andet](TEvApplication& a) {
        auto crops = std::make_unique<TdmNormerAfgroeder>(normDb(), session, andet(a));
        andet(a).SetCropNorms(*crops);
        return crops;
    });
}

} // namespace kv
