// The balances' factories.
#include "evledger/balances/balance_factories.h"

#include "evledger/balances/dm_udskrifter_stald_og_mark.h"
#include "evledger/norms/dm_normer_husdyr.h"
#include "evledger/registration/dm_udbragt_husdyrgoedning.h"

namespace kv {

namespace {

// The engine that hands the manure-applied area its figure, and takes it back when it goes: the
// area is made before it and freed after it.
class TManureHookedEngine : public TdmUdskrifterStaldOgMark {
public:
    // applied may be null, and then no hook is set or cleared. The pointer is borrowed; the engine
    // never frees it.
    TManureHookedEngine(TDAODatabase& property, TDAODatabase& norm, TEvSession& session,
                        TdmNormerHusdyr& husdyr, TdmUdbragtHusdyrgoedning* applied)
        : TdmUdskrifterStaldOgMark(property, norm, session, husdyr), applied_(applied) {
        if (applied_) {
            // The function captures this engine by address, so it may be called only while the
            // engine lives; the destructor below ends that.
            applied_->HusdyrgoedningAbLager = [this](int periodeId) {
                return ManureExStorageOfPeriod(periodeId);
            };
        }
    }
    ~TManureHookedEngine() override {
        if (applied_) {
            applied_->HusdyrgoedningAbLager = nullptr;
        }
    }
    // A copy would clear the area's hook on its own destruction while the first engine was still
    // serving it.
    TManureHookedEngine(const TManureHookedEngine&) = delete;
    TManureHookedEngine& operator=(const TManureHookedEngine&) = delete;

private:
    TdmUdbragtHusdyrgoedning* applied_;
};

} // namespace

void SetBalanceFactories(TEvApplication& app, std::function<TDAODatabase&(TEvApplication&)> propertyDb,
                         std::function<TDAODatabase&(TEvApplication&)> normDb,
                         std::function<TEvSession&(TEvApplication&)> session) {
    // The three getters are copied into the factory and called only when it runs and finds the
    // livestock norms, not at registration.
    app.SetFactory(EvSlot::dmUdskrifterStaldOgMark,
                   [propertyDb, normDb, session](TEvApplication& a) -> std::unique_ptr<TEvInstance> {
                       TdmNormerHusdyr* husdyr = a.As<TdmNormerHusdyr>(EvSlot::dmNormerHusdyr);
                       if (!husdyr) {
                           return nullptr;
                       }
                       // The area is looked up once, here; null gives an engine that works without
                       // the hook.
                       return std::make_unique<TManureHookedEngine>(
                           propertyDb(a), normDb(a), session(a), *husdyr,
                           a.As<TdmUdbragtHusdyrgoedning>(EvSlot::dmUdbragtHusdyrgoedning));
                   });
}

} // namespace kv
