// The import run's change watcher.
#include "transfer/pdabridge/change_watcher.h"

#include <string>

#include "datalayer/buffers/ex_db_buffer.h"
#include "datalayer/catalogue/catalogue.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/normbuffers/buffer_variables.h"

namespace kv {

// The array's length is part of its type: a 61st entry does not compile, but a removed one would
// leave a zero-valued element at the end without an error. Change the count here and in the header
// together with the list.
const std::array<ODBCTableNo, 60> WatchedTables = {
    M_ADMEJDDATA,
    M_ADMEJDDATA2,
    M_AFGRREGISTRERING,
    M_AFSATGDN,
    M_ANDREFORBRUG,
    M_BEHANDLING,
    M_BI_ANDRE,
    M_BI_UKRUDT,
    M_BMAKTIV,
    M_BMKUNDER,
    M_BMOPGAVETYPE,
    M_BMPRODSAET,
    M_BMPRODSAETAKTIV,
    M_BMVAERDI,
    M_BONITET,
    M_DELMARK,
    M_DELMARKAAR,
    M_EJENDOMINFO,
    M_EJENDOMAAR,
    M_FROAVLSDATA,
    M_GDNLAGER,
    M_GRAESNINGSPERIODE,
    M_HANDGDN,
    M_HANDGDN_PAA_EJENDOM,
    M_HANDGDN_REGNSKAB,
    M_HUSDYRGDN_REGNSKAB,
    M_HUSDYRGDNHAEND,
    M_HUSDYRHOLD,
    M_JORDBUNDSANALYSE,
    M_MARK,
    M_MARK_N_MIN,
    M_MARKAFGR,
    M_MARKBLOK,
    M_MARKFORBRUG,
    M_MARKFORBRUGSPAKKE,
    M_MARKPROBLEMER,
    M_MARKAAR,
    M_MASKINER,
    M_MASKINTILKNYTNING,
    M_MIDDELHANDNAVN,
    M_N_DELING,
    M_NAVNLISTE,
    M_NODVFODERAREAL,
    M_ORDNING,
    M_PRISER,
    M_PROBLEM,
    M_PROBLEMTYPE,
    M_PRODUKTIONSGRENE,
    M_PRODUKTIONSPROFIL,
    M_SORTER,
    M_STDAFGR,
    M_STDBEHANDLING,
    M_STDMARKFBPAKKE,
    M_STDMARKFORBRUG,
    M_STDN_DELING,
    M_STDPLAN,
    M_STDPROBLEM,
    M_STDUDBLINIE,
    M_UDTAGORDNING,
    M_AARSJUSTERING,
};

// One notifier serves all the watched buffers. Its handler holds this object's address, so the
// watcher must stay where it was built, which the deleted copy operations ensure.
TNotifdbb::TNotifdbb(TNotificationSystem* system) : notifier_(std::make_unique<TNotifier>(system)) {
    notifier_->OnPropagate = [this](TNotifier&) {
        Changed = true;
        // Stamped anew at each change, while Changed is only ever set here and never cleared.
        StampRecord(stamp_);
        // False is the answer that lets the change travel on to the other listeners.
        return false;
    };
    // The handler is in place before the first buffer gets the listener, so no change can arrive
    // without one.
    for (ODBCTableNo table : WatchedTables) {
        TExDbBuffer* buffer = BufferVar(SlotOfTable(table));
        // The first table in list order without a buffer ends the construction, and the error
        // names it.
        if (buffer == nullptr)
            throw EKvFatalErr(std::string("TNotifdbb: tabellen ") + ODBCTableNames[table] +
                              " er ikke oprettet");
        buffer->Notifier().AddListener(notifier_.get());
    }
}

TNotifdbb::~TNotifdbb() = default;

} // namespace kv
