// Creating and freeing the conversion's buffer set.
#include "fieldplan/ravn/conv_buffers.h"

#include <cstring>
#include <stdexcept>

#include "datalayer/catalogue/catalogue.h"
#include "datalayer/general/user_message_hooks.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "fieldplan/ravn/link_buffers.h"
#include "fieldplan/ravn/ravn_tables.h"

namespace kv {

namespace {

// The position in ConvBufferTables is also the index in buffers_, so both must keep the same
// order. The search is linear, and a table outside the set raises out_of_range instead of giving
// an index that could be used by mistake.
size_t PositionOf(ODBCTableNo table) {
    for (size_t i = 0; i < ConvBufferCount; ++i)
        if (ConvBufferTables[i] == table)
            return i;
    throw std::out_of_range(std::string("not a table of the conversion's buffer set: ") +
                            ODBCTableNames[table]);
}

// Builds the buffer class that belongs to a table. The class named here must agree with the type
// callers give to Of, which casts without a check at run time.
std::unique_ptr<TExDbBuffer> MakeBuffer(ODBCTableNo table) {
    switch (table) {
// Each use expands to a case that returns, so no case falls through to the next.
#define KV_CONV(Table, Class)                                                                                \
    case Table:                                                                                              \
        return std::make_unique<Class>();
        KV_CONV(AAD_EJENDOM, TDBBRAVN_Ejendom)
        KV_CONV(AAD_AFGRAESNING, TDBBRavnAfgraesning)
        KV_CONV(AAD_AFGROEDER, TDBBRavnAfgroeder)
        KV_CONV(AAD_AKTIVSTOF, TDBBRavnAktivstof)
        KV_CONV(AAD_AREALSPECIFIKATION, TDBBRavnArealspecifikation)
        KV_CONV(AAD_BE_UDBIND, TDBBRavnUdbinding)
        KV_CONV(AAD_DE, TDBBRavnDe)
        KV_CONV(AAD_DELOPLAND_FORH, TDBBRavnDeloplandForh)
        KV_CONV(AAD_DRIFTSPER, TDBBRavnDriftsperiode)
        KV_CONV(AAD_DRIFTSSPECIFIKATION, TDBBRavnDriftsspecifikation)
        KV_CONV(AAD_ENSILAGE, TDBBRavnEnsilage)
        KV_CONV(AAD_FJERNET, TDBBRavnFjernet)
        KV_CONV(AAD_GNSUDBYTTEGRP, TDBBRavnGnsUdbytteGrp)
        KV_CONV(AAD_GOEDNAFTAL, TDBBRavnGoedningsaftale)
        KV_CONV(AAD_GOEDNINGSANALYSE, TDBBRavnGoedningsanalyse)
        KV_CONV(AAD_GOEDNPROD, TDBBRavnGoedningsproduktion)
        KV_CONV(AAD_GROENAREAL, TDBBRavnGroenareal)
        KV_CONV(AAD_HANDGOEDN, TDBBTabRavnHandelsgoedning)
        KV_CONV(AAD_HUSDGOEDN, TDBBRavnHusdyrgoedning)
        KV_CONV(AAD_HUSDYRHOLD, TDBBRavnHusdyrhold)
        KV_CONV(AAD_JBANALYSE, TDBBRavnJBAnalyse)
        KV_CONV(AAD_JBPROEVE, TDBBRavnJBProeve)
        KV_CONV(AAD_KORRNHUSDGDN, TDBBRavnKorrNHusdGdn)
        KV_CONV(AAD_LAGEROPGOERELSE, TDBBRavnLageropgoerelse)
        KV_CONV(AAD_MARKER, TDBBRavnMarker)
        KV_CONV(AAD_EFTERAFGROEDEAREAL, TDBBRavnEfterAfgroedeAreal)
        KV_CONV(AAD_MARKKRON, TDBBRavnMarkkronologi)
        KV_CONV(AAD_MARKOPERA, TDBBRavnMarkoperation)
        KV_CONV(AAD_MARKSTATION, TDBBRavnMarkstation)
        KV_CONV(AAD_MARKVANDING, TDBBRavnMarkvanding)
        KV_CONV(AAD_NORMER, TDBBRavnNormer)
        KV_CONV(AAD_OPBEV_KAP, TDBBRavnOpbevaringskapacitet)
        KV_CONV(AAD_PLANTEVAERN, TDBBRavnPlantevaern)
        KV_CONV(AAD_PRODFORHOLD, TDBBProduktionsforhold)
        KV_CONV(AAD_PUNKTKILDER, TDBBRavnPunktkilder)
        KV_CONV(AAD_TILLEDNING, TDBBRavnTilledning)
        KV_CONV(LK_BEHANDLING, TDBBKonvTabBehandling)
        KV_CONV(LK_EJENDOM, TDBBKonvTabEjendom)
        KV_CONV(LK_HUSDYRPRODPARAM, TDBBKonvTabHusdyrProdParam)
        KV_CONV(LK_MARK, TDBBKonvTabMark)
        KV_CONV(LK_UDBYTTE, TDBBKonvTabUdbytte)
        KV_CONV(LK_GDNLAGER, TDBBKonvTabGdnLager)
        KV_CONV(LK_HUSDYRHOLD, TDBBKonvTabHusDyrHold)
        KV_CONV(LK_GDNAFTALE, TDBBKonvTabGdnAftale)
        KV_CONV(LK_GDNUDBRINGNING, TDBBKonvTabGdnUdbringning)
        KV_CONV(LK_GOEDNINGSTYPER, TDBBKonvTabGoedningsTyper)
        KV_CONV(LK_JORDBUNDSPROEVE, TDBBKonvTabJBProeve)
        KV_CONV(NT_NORM_N_FIX, TDBBNormTabN_Fix)
        KV_CONV(NT_NORM_NFJERNET, TDBBNormTabNFjernet)
        KV_CONV(NT_NORM_NYTTIG, TDBBNormTabNyttig)
        KV_CONV(NT_NORM_KORR_NYTTIG, TDBBNormTabKorrNyttig)
        KV_CONV(LK_AFGROEDETYPE, TDBBLKAfgroedeType)
        KV_CONV(KO_HUSDYRTYPE_KV, TDBBLKHusdyrType)
        KV_CONV(KO_KV3_PARAMETER, TDBBWMT_KV3_Parameter)
        KV_CONV(KO_RAVN_PARAMETER, TDBBWMT_RAVN_Parameter)
        KV_CONV(KO_BEDRLEDER, TDBBWMT_BedrLeder)
        KV_CONV(KO_VIRKMIDDEL, TDBBWMT_VirkMiddel)
#undef KV_CONV
    default:
        // Reached when a table is added to ConvBufferTables but gets no case above; the compiler
        // does not catch that, and the error first shows when the buffers are created.
        throw std::out_of_range("no buffer class for a table of the conversion's set");
    }
}

// Goes by the first four characters of the table's name. Tables with the prefixes LK_, NT_ and KO_
// are therefore reached through the set alone.
bool IsConversionVariable(ODBCTableNo table) {
    return std::strncmp(ODBCTableNames[table], "AAD_", 4) == 0;
}

} // namespace

// The array would free the buffers by itself, but the conversion variables would then be left
// pointing at freed memory.
TConvBufferSet::~TConvBufferSet() {
    FreeConvBuffers();
}

// Can be called again at any time: existing buffers keep their address and contents, and only
// empty places are filled. If one creation raises, those made before it remain, and a later call
// continues from there.
void TConvBufferSet::CreateConvBuffers() {
    for (size_t i = 0; i < ConvBufferCount; ++i) {
        if (buffers_[i] != nullptr)
            continue;
        const ODBCTableNo table = ConvBufferTables[i];
        buffers_[i] = MakeBuffer(table);
        // The variable only borrows the pointer; ownership stays with buffers_, so the variable is
        // valid no longer than the buffer in the set.
        if (IsConversionVariable(table))
            ConversionBufferVar(table) = buffers_[i].get();
    }
}

void TConvBufferSet::FreeConvBuffers() {
    for (size_t i = 0; i < ConvBufferCount; ++i) {
        const ODBCTableNo table = ConvBufferTables[i];
        // The comparison matters when two sets exist: the one created last owns the variable's
        // value, and freeing the older one must not clear it. The variable is cleared before the
        // reset below, so a look-up never meets a freed buffer.
        if (IsConversionVariable(table) && ConversionBufferVar(table) == buffers_[i].get())
            ConversionBufferVar(table) = nullptr;
        buffers_[i].reset();
    }
}

// The caller gets a borrowed pointer and must not delete it or keep it past FreeConvBuffers.
TExDbBuffer* TConvBufferSet::Buffer(ODBCTableNo table) const {
    return buffers_[PositionOf(table)].get();
}

// Two failures are kept apart: a table outside the set raises out_of_range in PositionOf, while a
// table of the set without a buffer ends in KvSysError. That call must not return, since the
// pointer is dereferenced right after it.
TExDbBuffer& TConvBufferSet::Existing(ODBCTableNo table) const {
    TExDbBuffer* buffer = Buffer(table);
    if (buffer == nullptr)
        KvSysError(std::string("Intern fejl: konverteringens buffer til ") + ODBCTableNames[table] +
                   " er ikke oprettet");
    return *buffer;
}

} // namespace kv
