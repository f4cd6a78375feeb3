// The creations of the field database's treatment hierarchy: treatments, consumption packages
// and consumptions with fresh ids, stamps and sequence numbers, and the machine consumption that
// goes with a spread, sown or sprayed input.
#pragma once

#include <climits>
#include <cstdint>

#include "datalayer/normbuffers/field_records.h"
#include "transfer/pdabridge/child_table.h"

namespace kv {

class TDBBBehandling;
class TUniqueIds;

// What a creation adds to the hierarchy.
enum TFbThKind : int32_t { fbthNyBehandling = 0, fbthNyPakke = 1, fbthNytForbrug = 2 };

// Passed as MachinePos to TilfojForbrug: no automatic machine consumption.
constexpr int32_t NoMachineConsumption = INT32_MAX;

class TFieldOperations {
public:
    explicit TFieldOperations(TUniqueIds& ids);

    // A new id and stamp; the crop := markAfgrId; inserted for BHD_HOSTAAR.
    void TilfojBehandling(int32_t markAfgrId, fr::TRec_M_BEHANDLING& treatment);
    // Kind 0 creates the treatment first (the package first in it), kind 1 puts the package in the
    // treatment of MFP_BEHANDLING_ID at its MFP_LOBENR; kind 2 is a caller's fault and raises.
    void TilfojFBPakke(TFbThKind kind, int32_t markAfgrId, fr::TRec_M_BEHANDLING& treatment,
                       fr::TRec_M_MARKFORBRUGSPAKKE& package);
    // Kind 2 puts the consumption in the package of MFB_FORBRUGSPAKKE_ID at its MFB_LOBENR; kinds
    // 0 and 1 create its package first. Then the automatic machine consumption, unless machinePos
    // is NoMachineConsumption; machinePos answers the machine consumption's id (MissingInt: none).
    void TilfojForbrug(TFbThKind kind, int32_t markAfgrId, fr::TRec_M_BEHANDLING& treatment,
                       int32_t& machinePos, fr::TRec_M_MARKFORBRUG& consumption,
                       fr::TRec_M_MARKFORBRUGSPAKKE& package);

private:
    void AddMachineConsumption(int32_t markAfgrId, fr::TRec_M_BEHANDLING& treatment, int32_t& machinePos,
                               const fr::TRec_M_MARKFORBRUG& input,
                               const fr::TRec_M_MARKFORBRUGSPAKKE& package);

    TUniqueIds& ids_;
    TDBBBehandling& treatments_;
    TChildTable<fr::TRec_M_MARKFORBRUGSPAKKE> packages_;
    TChildTable<fr::TRec_M_MARKFORBRUG> consumptions_;
};

// False when the field database's setting (group 10, number 0, plan 0) is 0: no machine
// consumption goes with an input.
bool MachineConsumptionAllowed();

} // namespace kv
