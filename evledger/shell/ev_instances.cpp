// The program's instances and the application object.
#include "evledger/shell/ev_instances.h"

#include <exception>

namespace kv {

namespace {

// Indexed by the slot's number, so the names must stand in the order of the EvSlot values. A name
// left out would shift those after it and leave a null pointer at the end.
const char* const kNames[EvSlotCount] = {
    "dmEjdKonvert1",
    "dmEvMain",
    "dmNormerAndet",
    "dmNormerHusdyr",
    "dmNormerAfgroeder",
    "dmGrundoplysninger",
    "dmDatagrundlagRegnskabspraksis",
    "dmArealOgProduktion",
    "dmTekniskeAnlaeg",
    "dmBesaetning",
    "dmKoebBeholdningFoderHalm",
    "dmKoebAfGrovfoder",
    "dmKoebBeholdningHandelsGoedning",
    "dmKoebOrganiskGoedning",
    "dmAmmoniakTilHalm",
    "dmKoebAfDyr",
    "dmKoebBeholdningUdSaed",
    "dmSalgBeholdningAfgroeder",
    "dmSalgBeholdningGrovfoder",
    "dmSalgDyr",
    "dmSalgMaelk",
    "dmSalgAeg",
    "dmSalgBeholdningOrganinskGoedning",
    "dmKoebKvaelstoffiksering",
    "dmDepositionVanding",
    "dmPesticiderBehandlingsindex",
    "dmPesticiderAktivstof",
    "dmEnergiEl",
    "dmEnergiFossil",
    "dmEnergiHalmTrae",
    "dmReferencetal",
    "dmVandMarkvanding",
    "dmVandStaldMark",
    "dmUdskrifter",
    "frmEvMain",
    "frmEjendomUdlaesDest",
    "dmAffald",
    "dmFoderOpfodret",
    "dmGrovfoderOpfodret",
    "dmStroeelse",
    "dmUdbragtHusdyrgoedning",
    "dmXferevRaadata",
    "dmXferevNormer",
    "dmUdskrifterStaldOgMark",
    "dmOversaettelse",
};

} // namespace

const char* EvSlotName(EvSlot slot) {
    return kNames[int(slot)];
}

std::string EvSlotClassName(EvSlot slot) {
    return std::string("T") + kNames[int(slot)];
}

TEvApplication::~TEvApplication() {
    // The main form's slot lies before the data modules of the later areas (waste, feed, bedding,
    // manure spread): freed in slot order it would close its pages on freed datasets.
    slots_[std::size_t(EvSlot::frmEvMain)].reset();
    // The remaining instances go in falling slot order, whatever order they were created in. The
    // main form's slot is already empty by now.
    for (int i = EvSlotCount - 1; i >= 0; --i) {
        slots_[std::size_t(i)].reset();
    }
}

void TEvApplication::SetFactory(EvSlot slot, EvInstanceFactory factory) {
    factories_[std::size_t(slot)] = std::move(factory);
}

void TEvApplication::Create(int index) {
    // A filled slot is kept, so an adopted instance is not replaced, and a slot without a factory
    // is passed over silently.
    if (slots_[std::size_t(index)] || !factories_[std::size_t(index)]) {
        return;
    }
    try {
        slots_[std::size_t(index)] = factories_[std::size_t(index)](*this);
    } catch (const std::exception& e) {
        // The exception stops here: the slot stays empty and marked, and the calling loop goes on
        // with the next one.
        failed_[std::size_t(index)] = true;
        if (onError) {
            onError(e.what());
        }
    }
    // A factory may also return null; the slot is then neither marked as failed nor listed in
    // order_.
    if (slots_[std::size_t(index)]) {
        order_.push_back(EvSlot(index));
    }
}

void TEvApplication::CreateUpTo(EvSlot until) {
    // next_ is shared by the three loops and only moves forward. From 0 with until at 3, slots 0
    // to 2 are created and next_ ends at 4. If next_ has already passed until, nothing happens.
    for (; next_ < int(until); ++next_) {
        Create(next_);
    }
    if (next_ == int(until)) {
        ++next_; // the slot itself is filled by whoever stopped here
    }
}

void TEvApplication::CreateThrough(EvSlot last) {
    for (; next_ <= int(last); ++next_) {
        Create(next_);
    }
}

void TEvApplication::CreateRest() {
    for (; next_ < EvSlotCount; ++next_) {
        Create(next_);
    }
}

void TEvApplication::Adopt(EvSlot slot, std::unique_ptr<TEvInstance> instance) {
    // Frees any instance the slot held before. Passing null just empties the slot.
    slots_[std::size_t(slot)] = std::move(instance);
    if (slots_[std::size_t(slot)]) {
        order_.push_back(slot);
    }
}

} // namespace kv
