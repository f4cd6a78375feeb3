// The program's 45 instances (data modules and forms) in their order of creation, the interface
// the registration areas offer the period rules, and the application object that creates them in
// that order, each through the factory a library registered for its slot, and frees them in
// reverse.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kv {

enum class EvSlot {
    dmEjdKonvert1,
    dmEvMain,
    dmNormerAndet,
    dmNormerHusdyr,
    dmNormerAfgroeder,
    dmGrundoplysninger,
    dmDatagrundlagRegnskabspraksis,
    dmArealOgProduktion,
    dmTekniskeAnlaeg,
    dmBesaetning,
    dmKoebBeholdningFoderHalm,
    dmKoebAfGrovfoder,
    dmKoebBeholdningHandelsGoedning,
    dmKoebOrganiskGoedning,
    dmAmmoniakTilHalm,
    dmKoebAfDyr,
    dmKoebBeholdningUdSaed,
    dmSalgBeholdningAfgroeder,
    dmSalgBeholdningGrovfoder,
    dmSalgDyr,
    dmSalgMaelk,
    dmSalgAeg,
    dmSalgBeholdningOrganinskGoedning,
    dmKoebKvaelstoffiksering,
    dmDepositionVanding,
    dmPesticiderBehandlingsindex,
    dmPesticiderAktivstof,
    dmEnergiEl,
    dmEnergiFossil,
    dmEnergiHalmTrae,
    dmReferencetal,
    dmVandMarkvanding,
    dmVandStaldMark,
    dmUdskrifter,
    frmEvMain,
    frmEjendomUdlaesDest,
    dmAffald,
    dmFoderOpfodret,
    dmGrovfoderOpfodret,
    dmStroeelse,
    dmUdbragtHusdyrgoedning,
    dmXferevRaadata,
    dmXferevNormer,
    dmUdskrifterStaldOgMark,
    dmOversaettelse,
};
inline constexpr int EvSlotCount = 45;

// The instance's name ("dmEvMain") and its class ("TdmEvMain").
const char* EvSlotName(EvSlot slot);
std::string EvSlotClassName(EvSlot slot);

class TEvInstance {
public:
    virtual ~TEvInstance() = default;
};

// What a registration area's data module offers when periods are deleted and stocks carried.
class TEvAreaModule : public TEvInstance {
public:
    // Deletes the area's rows of the period (its "SletPeriode" queries).
    virtual void SletPeriode(int periodeId) = 0;
    // The stock-keeping areas: carry the end stocks of the previous period into the period, and
    // cut the carried lines of a period loose from the period they came from.
    virtual bool KeepsStocks() const { return false; }
    virtual void HentBeholdninger(int periodeId, int forrigePeriodeId) {
        (void)periodeId;
        (void)forrigePeriodeId;
    }
    virtual void SletBeholdningerPeriode(int periodeId) { (void)periodeId; }
    // Recomputes and stores the current period's totals from the lines in the database, after
    // lines were written behind the area's back; raises on failure. Areas without totals do nothing.
    virtual void RecomputeKons() {}
};

class TEvApplication;
using EvInstanceFactory = std::function<std::unique_ptr<TEvInstance>(TEvApplication& app)>;

class TEvApplication {
public:
    TEvApplication() = default;
    // Frees the main form first, with its pages, which use the data modules to the last; then the
    // other instances in reverse order of their slots.
    ~TEvApplication();
    TEvApplication(const TEvApplication&) = delete;
    TEvApplication& operator=(const TEvApplication&) = delete;

    // The factory of a slot; a slot without one stays empty (its area has not come yet).
    void SetFactory(EvSlot slot, EvInstanceFactory factory);
    // Creates the slots from the first not yet created up to and without `until`, in order; a
    // factory that raises leaves its slot empty, is reported through onError and creation goes on.
    void CreateUpTo(EvSlot until);
    // Creates the slots from the first not yet created up to and with last.
    void CreateThrough(EvSlot last);
    void CreateRest();
    // Whether the slot's factory raised: the slot stays empty although its area is there.
    bool CreationFailed(EvSlot slot) const { return failed_[std::size_t(slot)]; }
    // Puts an instance made elsewhere (the main form) in its slot.
    void Adopt(EvSlot slot, std::unique_ptr<TEvInstance> instance);
    std::function<void(const std::string& text)> onError;

    TEvInstance* Get(EvSlot slot) const { return slots_[std::size_t(slot)].get(); }
    template <class T> T* As(EvSlot slot) const { return dynamic_cast<T*>(Get(slot)); }
    // The order in which the slots were filled (for tests).
    const std::vector<EvSlot>& CreationOrder() const { return order_; }

private:
    void Create(int index);
    std::array<std::unique_ptr<TEvInstance>, EvSlotCount> slots_;
    std::array<EvInstanceFactory, EvSlotCount> factories_;
    std::array<bool, EvSlotCount> failed_{};
    std::vector<EvSlot> order_;
    int next_ = 0;
};

} // namespace kv
