// Loading the tidy-up's tables.
#include "maintenance/tidyup/tidy_buffers.h"

#include "framework/core/translate.h"

namespace kv {

// Binds each table to the same connection and layer, then loads through ForEach, so constructing
// the object already does the reading. The labels are padded to ten characters after the prefix,
// and those spaces are part of the text handed to Translate.
TTidyBuffers::TTidyBuffers(TConnVar connection, TODBCLayer& layer, TTidyPace& pace)
    : DelmarkAar(connection, M_DELMARKAAR, Translate("¤3 Delmarkår "), layer),
      Afgroede(connection, M_MARKAFGR, Translate("¤3 Afgrøde   "), layer),
      Behandling(connection, M_BEHANDLING, Translate("¤3 Behandling"), layer),
      ForbrugPK(connection, M_MARKFORBRUGSPAKKE, Translate("¤3 ForbrugPK "), layer),
      Forbrug(connection, M_MARKFORBRUG, Translate("¤3 Forbrug   "), layer),
      Problem(connection, M_PROBLEM, Translate("¤3 Problem   "), layer),
      HusdyrGdn(connection, M_HUSDYRGDNHAEND, Translate("¤3 HusdyrGdn "), layer),
      NDeling(connection, M_N_DELING, Translate("¤3 NDeling   "), layer),
      AfgrReg(connection, M_AFGRREGISTRERING, Translate("¤3 AfgrReg   "), layer) {
    // Runs only once every member is constructed; an exception from Load therefore destroys them
    // all and leaves no TTidyBuffers object.
    ForEach([&](TTidyTable& table) { table.Load(pace); });
}

// Needs no pace, unlike loading.
void TTidyBuffers::Compact() {
    ForEach([](TTidyTable& table) { table.Compact(); });
}

// Delegates to each visited table's own CheckCount and returns nothing itself.
void TTidyBuffers::CheckCounts() {
    ForEach([](TTidyTable& table) { table.CheckCount(); });
}

} // namespace kv
