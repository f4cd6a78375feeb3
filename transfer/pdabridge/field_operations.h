// The toolkit over the field database's treatment hierarchy: treatments, consumption packages
// and consumptions created with fresh ids, stamps and sequence numbers, updated and deleted with
// their children; the withdrawal event that a consumption from a manure store carries; and the
// machine consumption that goes with a spread, sown or sprayed input.
//
// Positions (Index) are record positions within a harvest year; MissingInt looks the record up
// by id and year first. A given position must hold the record of that id. The look-ups of a
// consumption's package, treatment and crop and of a crop's consumptions are SkafMFPogBHD,
// SkafMAFindex and SkafMFBListe of fieldplan/keyfigures/dyrk_func.h, which the toolkit uses.
#pragma once

#include <climits>
#include <cstdint>

#include "datalayer/general/missing_values.h"
#include "datalayer/normbuffers/field_records.h"
#include "transfer/pdabridge/child_table.h"

namespace kv {

class TDBBBehandling;
class TDBBHusdyrGdnHaend;
class TDBBProblem;
class THusdyrGdnHaendAgent;
class TTransferKeyFigures;
class TUniqueIds;

// What a creation adds to the hierarchy.
enum TFbThKind : int32_t { fbthNyBehandling = 0, fbthNyPakke = 1, fbthNytForbrug = 2 };

// Passed as MachinePos to TilfojForbrug: no automatic machine consumption.
constexpr int32_t NoMachineConsumption = INT32_MAX;

class TFieldOperations {
public:
    // The agent, when there is one, is told of the stores whose withdrawals a deletion or a move
    // of an event leaves to be booked again.
    TFieldOperations(TUniqueIds& ids, TTransferKeyFigures& figures, THusdyrGdnHaendAgent* agent = nullptr);

    // A new id and stamp; the crop := markAfgrId; inserted for BHD_HOSTAAR.
    void TilfojBehandling(int32_t markAfgrId, fr::TRec_M_BEHANDLING& treatment);
    // Stamped and written over the stored treatment of its id and year; a changed date or area
    // fills the withdrawal events of its store consumptions again.
    void RetBehandling(const fr::TRec_M_BEHANDLING& treatment, int32_t index);
    // Each package with its problems and consumptions, then the treatment.
    void SletBehandling(int32_t id, int32_t index, int32_t year);

    // Kind 0 creates the treatment first (the package first in it), kind 1 puts the package in the
    // treatment of MFP_BEHANDLING_ID at its MFP_LOBENR; kind 2 is a caller's fault and raises.
    void TilfojFBPakke(TFbThKind kind, int32_t markAfgrId, fr::TRec_M_BEHANDLING& treatment,
                       fr::TRec_M_MARKFORBRUGSPAKKE& package);
    // Stamped and written over the stored package, which keeps its MFP_LOBENR.
    void RetFBPakke(const fr::TRec_M_MARKFORBRUGSPAKKE& package, int32_t index);
    // The later packages move down; the package's problems and consumptions (a store
    // consumption with its event) go, then the package; with deleteEmptyParent a treatment left
    // without packages goes too.
    void SletFBPakke(int32_t id, int32_t index, int32_t year, bool deleteEmptyParent);

    // Kind 2 puts the consumption in the package of MFB_FORBRUGSPAKKE_ID at its MFB_LOBENR; kinds
    // 0 and 1 create its package first. Then the automatic machine consumption, unless machinePos
    // is NoMachineConsumption; machinePos answers the machine consumption's id (MissingInt: none).
    void TilfojForbrug(TFbThKind kind, int32_t markAfgrId, fr::TRec_M_BEHANDLING& treatment,
                       int32_t& machinePos, fr::TRec_M_MARKFORBRUG& consumption,
                       fr::TRec_M_MARKFORBRUGSPAKKE& package);
    // A consumption of manure from the store MFB_FORBRUGSSPEC on the treatment's date, created as
    // TilfojForbrug creates one (with the automatic machine consumption unless machinePos is
    // NoMachineConsumption) together with its withdrawal event, whose id becomes
    // MFB_FORBRUGSTYPEREF and whose GHN_EXTRADATA is eventNumber when useEventNumber, else the
    // store's GLG_NUDNYTVAERDI. A store that does not exist on that date is reported in an error
    // box and nothing at all is created: false.
    bool TilfojGdnForbrug(TFbThKind kind, int32_t markAfgrId, fr::TRec_M_BEHANDLING& treatment,
                          int32_t eventNumber, bool useEventNumber, fr::TRec_M_MARKFORBRUG& consumption,
                          fr::TRec_M_MARKFORBRUGSPAKKE& package, int32_t machinePos = MissingInt);
    // The automatic machine consumption of a stored consumption, as its creation adds it: none
    // when its treatment holds one of that machine already. The new machine consumption's id, or
    // MissingInt.
    int32_t TilfojMaskinForbrug(int32_t consumptionId, int32_t year);
    // Stamped and written over the stored consumption, which keeps its MFB_LOBENR.
    void RetForbrug(const fr::TRec_M_MARKFORBRUG& consumption, int32_t index);
    // A store consumption's event goes first (a missing one is reported and the deletion goes
    // on); the later consumptions move down; with deleteEmptyParent a package left empty goes
    // too, and then a treatment left without packages.
    void SletForbrug(int32_t id, int32_t index, int32_t year, bool deleteEmptyParent);
    // A store consumption deleted with its event; a package left empty goes, then the treatment's
    // spreading packages (types 25 and 55) when it holds no fertiliser or store manure any more,
    // then the treatment when it holds no package.
    void SletGdnForbrug(int32_t id, int32_t year);
    // The withdrawal event of a store consumption filled again from its store, its treatment's
    // date and area and its amount (GHN_EXTRADATA := eventNumber only when useEventNumber); a
    // missing event is reported in an error box and left.
    void RetGdnHaendelse(const fr::TRec_M_BEHANDLING& treatment, const fr::TRec_M_MARKFORBRUG& consumption,
                         bool useEventNumber, int32_t eventNumber);
    // Every problem row of the year that refers to the package.
    void SletProblemer(int32_t id, int32_t year);

private:
    void AddMachineConsumption(int32_t markAfgrId, fr::TRec_M_BEHANDLING& treatment, int32_t& machinePos,
                               const fr::TRec_M_MARKFORBRUG& input,
                               const fr::TRec_M_MARKFORBRUGSPAKKE& package);
    // The package of a new consumption of kind 2, or the treatment a new package of kind 1 goes
    // into, as the creation will find them; EKvMissingData as the creation raises it.
    fr::TRec_M_MARKFORBRUGSPAKKE ExistingPackage(int32_t id, int32_t year);
    fr::TRec_M_BEHANDLING ExistingTreatment(int32_t id, int32_t year);
    // The withdrawal event of a store consumption by its MFB_FORBRUGSTYPEREF, in the harvest year
    // of the treatment's date or else in the year it was booked in, with its position and year;
    // MissingInt after the error box when it is not there.
    int32_t StoredEvent(const fr::TRec_M_BEHANDLING& treatment, const fr::TRec_M_MARKFORBRUG& consumption,
                        int32_t& year, fr::TRec_M_HUSDYRGDNHAEND& event);
    // The event of the consumption deleted, its store noted for the agent; a missing one is
    // reported in an error box.
    void DeleteEvent(const fr::TRec_M_BEHANDLING& treatment, const fr::TRec_M_MARKFORBRUG& consumption);
    // The consumption's row, its event first for a store package.
    void DeleteConsumption(const fr::TRec_M_MARKFORBRUG& consumption,
                           const fr::TRec_M_MARKFORBRUGSPAKKE& package,
                           const fr::TRec_M_BEHANDLING& treatment, int32_t year);
    void NoteStoreChange(int32_t storeId, const TDateRec& day);

    TUniqueIds& ids_;
    TTransferKeyFigures& figures_;
    THusdyrGdnHaendAgent* agent_;
    TDBBBehandling& treatments_;
    TChildTable<fr::TRec_M_MARKFORBRUGSPAKKE> packages_;
    TChildTable<fr::TRec_M_MARKFORBRUG> consumptions_;
    TDBBProblem& problems_;
    TDBBHusdyrGdnHaend& events_;
};

// False when the field database's setting (group 10, number 0, plan 0) is 0: no machine
// consumption goes with an input.
bool MachineConsumptionAllowed();

} // namespace kv
