// The calculation record of the fertiliser-need calculation: one field crop of one year with the
// rows the field-level norm rules read.
#pragma once

#include <array>
#include <cstdint>

#include "datalayer/general/missing_values.h"
#include "datalayer/normbuffers/field_records.h"

namespace kv {

struct TBeregnPost {
    int32_t Aar = 0;
    int32_t Termin = 0;
    int32_t DelmarkNr = 0;
    int32_t DelmarkId = 0;
    int32_t MarkNr = 0;
    int32_t MarkId = 0;
    int32_t PostNr = 0;
    const fr::TRec_M_DELMARKAAR* DelmarkAar = nullptr;
    fr::TRec_M_DELMARK Delmark{};
    fr::TRec_M_MARKAAR MarkAar{};
    fr::TRec_M_MARKAFGR MarkAfgr{};
    fr::TRec_M_STDAFGR StdAfgr{};
    fr::TRec_M_N_AFGRTYPE NAfgrType{};
    std::array<fr::TRec_M_BONITET, 4> Bonitet{};
    // The crop that grew before it on the same ground; nil when none.
    const TBeregnPost* Forfrugt = nullptr;
    char OrgNIndberet = ' ';
    std::array<double, 4> MarkKapacitet{};
    std::array<double, 4> VisnePunkt{};
    std::array<double, 4> Behov{MissingFloat, MissingFloat, MissingFloat, MissingFloat};
    double Areal = 0;
    double PloejelagsFaktor = 0;
    int32_t JBNummerLag1 = 0;
    int32_t JBGruppe = 0;
    int32_t NOptimeringSlutMaaned = 0;
    int32_t GruppeFoersteNr = 0;
    int32_t GruppeSidsteNr = 0;
    int32_t BeregnAar = 0;
    int32_t RodLag = 0;
    int32_t MarkAfgrPos = 0;
    int32_t DelmarkAarPos = 0;
    bool Altid = false;
    bool IAar = false;
};

} // namespace kv
