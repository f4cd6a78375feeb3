// Loading the tidy-up's buffers.
#include "maintenance/tidyup/tidy_buffers.h"

#include "framework/core/translate.h"

namespace kv {

namespace {

constexpr uint16_t BlockSize = 100;
constexpr int32_t ReadDelta = 100;

} // namespace

TTidyBuffers::TTidyBuffers(TConnVar connection, TODBCLayer& layer)
    : DelmarkAar(connection, M_DELMARKAAR, Translate("¤3 Delmarkår "), BlockSize, layer),
      Afgroede(connection, M_MARKAFGR, Translate("¤3 Afgrøde   "), BlockSize, layer),
      Behandling(connection, M_BEHANDLING, Translate("¤3 Behandling"), BlockSize, layer),
      ForbrugPK(connection, M_MARKFORBRUGSPAKKE, Translate("¤3 ForbrugPK "), BlockSize, layer),
      Forbrug(connection, M_MARKFORBRUG, Translate("¤3 Forbrug   "), BlockSize, layer),
      Problem(connection, M_PROBLEM, Translate("¤3 Problem   "), BlockSize, layer),
      HusdyrGdn(connection, M_HUSDYRGDNHAEND, Translate("¤3 HusdyrGdn "), BlockSize, layer),
      NDeling(connection, M_N_DELING, Translate("¤3 NDeling   "), BlockSize, layer),
      AfgrReg(connection, M_AFGRREGISTRERING, Translate("¤3 AfgrReg   "), BlockSize, layer) {
    for (TDBBuffer* buffer : {&DelmarkAar, &Afgroede, &Behandling, &ForbrugPK, &Forbrug, &Problem, &HusdyrGdn,
                              &NDeling, &AfgrReg})
        buffer->ReadODBC("", ReadDelta);
}

} // namespace kv
