// Finding the BI dose of a pesticide consumption through its package, treatment, crop and product.
#include "fieldplan/keyfigures/be_index_middel.h"

#include <cstring>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/undef_arithmetic.h"
#include "datalayer/general/yes_no.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/normbuffers/norm_classes_fixed.h"
#include "datalayer/normbuffers/norm_classes_open.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "datalayer/propertybuffers/sub_field_chain.h"
#include "fieldplan/keyfigures/dyrk_func.h"
#include "fieldplan/keyfigures/host_aar.h"
#include "framework/core/translate.h"
#include "platform/delphi_format.h"

namespace kv {

namespace {

// Works out a consumption's BI dose and index by climbing from consumption to package, treatment
// and crop, then looking up the crop and product norms. Value either restores a kept answer or
// clears the result fields and recalculates, which leads through Recalculate to Compute and, for
// some dosing types, FindBiDose. The results pass between these methods in member fields. Compute
// fills them as it goes, so an early return leaves the later ones missing.
template <class T> T& Buf(ODBCTableNo table) {
    T* b = BufferOf<T>(SlotOfTable(table));
    if (b == nullptr)
        throw EKvFatalErr(std::string("ntBeIndexMiddel: tabellen ") + ODBCTableNames[table] +
                          " er ikke indlæst");
    return *b;
}

std::string S(int32_t v) {
    return std::to_string(v);
}

// Gives a sortable number relative to year: for 2024, 15 April 2024 is 415 and 20 September 2023
// is -10000 + 920 = -9080, so autumn dates of the year before sort first.
int32_t DateCode(const TDateRec& d, int32_t year) {
    return (d.year - year) * 10000 + d.month * 100 + d.day;
}

} // namespace

// Buf raises EKvFatalErr for a table that is not loaded, so these buffers must exist before the
// figure is made.
TntBeIndexMiddel::TntBeIndexMiddel(TKeyFigureEngine& engine, std::string name)
    : TNoegleTal(engine, std::move(name)) {
    for (ODBCTableNo t : {M_MARKAFGR, M_BEHANDLING, M_MARKFORBRUG, M_MARKFORBRUGSPAKKE, M_MIDDELHANDNAVN,
                          M_STDAFGR, M_PCPAFGR, M_BIHSPEC, M_BI_UKRUDT, M_BI_ANDRE})
        Subscribe(Buf<TKvBuffer>(t));
}

// Returns the dose, not the index the other overload returns. The product norm's own dose can come
// back even when no index was computed.
double TntBeIndexMiddel::Value(int32_t forbrugId, int32_t aar) {
    Value(forbrugId, TBehandlingsFilter::Alle, aar);
    return biDosis_;
}

double TntBeIndexMiddel::Value(int32_t forbrugId, TBehandlingsFilter filter, int32_t aar) {
    forbrugId_ = forbrugId;
    aar_ = aar;
    filter_ = filter;
    answers_.Answer(
        *this, {forbrugId, filter, aar},
        [&](const TDose& kept) {
            // Every field of TDose has to be restored here, or a kept answer would be mixed with
            // values from the consumption asked for before.
            index_ = kept.Index;
            middelRef_ = kept.MiddelRef;
            maengde_ = kept.Maengde;
            anvendtMaengde_ = kept.AnvendtMaengde;
            pcpAfgrId_ = kept.PcpAfgrId;
            dato_ = kept.Dato;
            anvendelse_ = kept.Anvendelse;
            biDosis_ = kept.BiDosis;
        },
        // A treatment the filter rejects leaves the figure dirty, and nothing is kept for it.
        [&] {
            // Compute has many early returns, so without this reset the previous consumption's
            // values would show through.
            middelRef_.clear();
            index_ = maengde_ = anvendtMaengde_ = biDosis_ = MissingFloat;
            pcpAfgrId_ = anvendelse_ = MissingInt;
            dato_ = MissingDate;
            RecalculateOrUndo([] {});
            // Filled by position, so the order must follow TDose's declaration; two swapped
            // doubles would still compile.
            return TDose{index_,     middelRef_, maengde_,    anvendtMaengde_,
                         pcpAfgrId_, dato_,      anvendelse_, biDosis_};
        });
    return index_;
}

// A zero, negative or missing year computes nothing. SetDirty comes after the base call so that a
// rejected treatment's mark is the last word.
void TntBeIndexMiddel::Recalculate() {
    rejected_ = false;
    if (aar_ > 0 && !IsMissingInt(aar_))
        Compute();
    TNoegleTal::Recalculate();
    if (rejected_)
        SetDirty();
}

void TntBeIndexMiddel::Compute() {
    const int32_t y = aar_;
    auto& consumptions = Buf<TDBBMarkForbrug>(M_MARKFORBRUG);
    auto& packages = Buf<TDBBMarkForbrugsPakke>(M_MARKFORBRUGSPAKKE);
    auto& treatments = Buf<TDBBBehandling>(M_BEHANDLING);
    auto& crops = Buf<TDBBMarkAfgr>(M_MARKAFGR);

    const int32_t mfbPos = YearPositionOfId(consumptions, forbrugId_, y);
    if (IsMissingInt(mfbPos)) {
        Log(Format(Translate("¤0 Forbrug ID %0:s Høstår %1:s ikke fundet"), {S(forbrugId_), S(y)}));
        return;
    }
    fr::TRec_M_MARKFORBRUG mfb;
    consumptions.Get(mfbPos, y, &mfb);
    const int32_t problem = mfb.MFB_OPTIONSVALG;
    const int32_t mfpPos = consumptions.GetFather(consumptions.FatherRef(), mfbPos, y);
    if (IsMissingInt(mfpPos)) {
        Log(Format(Translate("¤0 Forbrugspakke ID %0:s Høstår %1:s ikke fundet"),
                   {S(mfb.MFB_FORBRUGSPAKKE_ID), S(y)}));
        return;
    }
    fr::TRec_M_MARKFORBRUGSPAKKE mfp;
    packages.Get(mfpPos, y, &mfp);
    // Machine packages and types outside 50 to 80 are no error, so they end without a log line and
    // with every result missing.
    if (IsJa(mfp.MFP_MASKINPAKKE[0]) || mfp.MFP_FORBRUGSTYPENR < 50 || mfp.MFP_FORBRUGSTYPENR > 80)
        return;
    middelRef_ = FieldText(mfb.MFB_FORBRUGSTYPEREF);
    maengde_ = mfb.MFB_MAENGDE;
    anvendelse_ = mfp.MFP_FORBRUGSTYPENR;

    const int32_t bhdPos = packages.GetFather(packages.FatherRef(), mfpPos, y);
    // A missing treatment makes the crop position missing too, so both cases end in the crop
    // message below.
    const int32_t mafPos =
        IsMissingInt(bhdPos) ? MissingInt : treatments.GetFather(treatments.FatherRef(), bhdPos, y);
    if (!IsMissingInt(bhdPos)) {
        fr::TRec_M_BEHANDLING bhd;
        treatments.Get(bhdPos, y, &bhd);
        const bool registered = IsJaArr(bhd.BHD_REGISTRERET);
        // Product, amount and type are already set at this point; rejected_ tells Recalculate to
        // leave the figure dirty.
        if ((filter_ == TBehandlingsFilter::Registrerede && !registered) ||
            (filter_ == TBehandlingsFilter::Planlagte && registered)) {
            rejected_ = true;
            biDosis_ = MissingFloat;
            return;
        }
        dato_ = bhd.BHD_DATO;
    }
    if (IsMissingInt(mafPos)) {
        Log(Format(Translate("¤0 MarkAfgrøde %0:s Høstår %1:s findes ikke!"),
                   {S(mfb.MFB_MARKAFGR_ID), S(y)}));
        return;
    }
    fr::TRec_M_MARKAFGR maf;
    crops.Get(mafPos, y, &maf);
    // strnlen bounds the read, as a full field need not end in a null character.
    const std::string stdRef(maf.MAF_STDAFGRREF, strnlen(maf.MAF_STDAFGRREF, sizeof maf.MAF_STDAFGRREF));
    fr::TRec_M_STDAFGR saf;
    try {
        // The norm is looked up by HostAarStart of the harvest year, not by the treatment's date.
        Buf<TDBBStdAfgr>(M_STDAFGR).FindNorm(stdRef, HostAarStart(y), &saf);
        pcpAfgrId_ = saf.SAF_PCPAFGR_ID;
    } catch (const EKvMissingData&) {
        Log(Format(Translate("¤0 Ukendt normreference til StdAfgrøde \"%0:s\" Dato %1:s-%2:s-%3:s"),
                   {FieldText(maf.MAF_STDAFGRREF), S(dato_.year), S(dato_.month), S(dato_.day)}));
        return;
    }
    if (IsMissingInt(pcpAfgrId_))
        return;

    fr::TRec_M_MIDDELHANDNAVN mhn;
    try {
        Buf<TDBBMiddelHandNavn>(M_MIDDELHANDNAVN).FindNorm(middelRef_, HostAarStart(y), &mhn);
    } catch (const EKvMissingData&) {
        Log(Format(Translate("¤0 Ukendt normreference til MiddelHandNavn %0:s Dato %1:s-%2:s-%3:s"),
                   {middelRef_, S(dato_.year), S(dato_.month), S(dato_.day)}));
        return;
    }
    const int32_t doseringstype = mhn.MHN_DOSERINGSTYPE;
    // Type 2 may go on without a date because FindBiDose compares dates for type 1 only. Returning
    // here also leaves the dose missing.
    if (doseringstype == 9 || (IsMissingDate(dato_) && doseringstype != 2))
        return;
    const int32_t dateCode = DateCode(dato_, y);

    bool compute = false;
    // From group 90 up neither dose nor index is set. Below it the norm's dose is the starting
    // value, which FindBiDose may replace.
    if (mhn.MHN_MIDDELGRUPPENR < 90) {
        biDosis_ = mhn.MHN_MAENGDE;
        anvendtMaengde_ = IsNormFloat(maengde_) ? mhn.MHN_ANBMAENGDE : maengde_;
        fr::TRec_M_PCPAFGR pcp{};
        pcp.PCP_ID = pcpAfgrId_;
        int32_t index = 0;
        // Find answers true when no row matches; otherwise it has filled pcp from the row with
        // that key.
        if (Buf<TDBBPCPAfgr>(M_PCPAFGR).Find(&pcp, index))
            Log(Format(Translate("¤0 StdAfgrøde %0:s \"%1:s\": PCPAfgrøde %2:s findes ikke!"),
                       {FieldText(maf.MAF_STDAFGRREF), FieldText(saf.SAF_NAVN), S(pcpAfgrId_)}));
        else
            compute = IsJa(pcp.PCP_BEREGNBI[0]);
    }
    // The earlier range check lets through a type such as 55, which is stopped here: it gets no
    // index but keeps the norm's dose.
    if (compute && anvendelse_ != 50 && anvendelse_ != 60 && anvendelse_ != 70 && anvendelse_ != 80) {
        Log(Format(Translate("¤0 Kan ikke beregnes for anvendelse %0:s"), {S(anvendelse_)}));
        compute = false;
    }
    if (compute && doseringstype > 0)
        FindBiDose(doseringstype, problem, dateCode, mhn.MHN_NORMTID);
    // Must follow FindBiDose, which may change the divisor: 1.5 applied against a dose of 2.0
    // gives 0.75.
    if (compute)
        index_ = UndefDiv(anvendtMaengde_, biDosis_);
}

// First picks a M_BIHSPEC row by dosing type, then uses its problem number as part of the key into
// a BI table. If either search fails, biDosis_ keeps the norm's dose from Compute.
void TntBeIndexMiddel::FindBiDose(int32_t doseringstype, int32_t problem, int32_t dateCode,
                                  const TDateRec& productDate) {
    auto& specs = Buf<TDBBBIHSpec>(M_BIHSPEC);
    // The BI table's row for the M_BIHSPEC row's problem; found, it sets the dose.
    auto tryRow = [&](const fr::TRec_M_BIHSPEC& spec) {
        int32_t index = 0;
        if (anvendelse_ == 50) {
            fr::TRec_M_BI_UKRUDT r{};
            PutFieldText(r.BIU_MIDDELHANDNAVNREF, middelRef_);
            // The key takes the found product norm's own MHN_NORMTID, not the treatment date, so
            // the dose belongs to that very norm row.
            r.BIU_MIDDELHANDNAVNTID = productDate;
            r.BIU_PCPAFGR_ID = pcpAfgrId_;
            r.BIU_SPRTID_ID = spec.BHS_SPTRNR_PROBL_ID;
            if (Buf<TDBBBI_Ukrudt>(M_BI_UKRUDT).Find(&r, index))
                return false;
            biDosis_ = r.BIU_BIDOS;
        } else {
            fr::TRec_M_BI_ANDRE r{};
            PutFieldText(r.BIA_MIDDELHANDNAVNREF, middelRef_);
            r.BIA_MIDDELHANDNAVNTID = productDate;
            r.BIA_PCPAFGR_ID = pcpAfgrId_;
            r.BIA_PROBLEM_NR = spec.BHS_SPTRNR_PROBL_ID;
            if (Buf<TDBBBI_Andre>(M_BI_ANDRE).Find(&r, index))
                return false;
            biDosis_ = r.BIA_BIDOS;
        }
        return true;
    };
    const int32_t n = specs.RecCount();
    // Records are numbered from 1, and the first fit in buffer order wins, so the order of the
    // rows decides between several.
    auto first = [&](auto&& fits) -> const fr::TRec_M_BIHSPEC* {
        for (int32_t i = 1; i <= n; ++i) {
            const auto* s = static_cast<const fr::TRec_M_BIHSPEC*>(specs.GetRecPtr(i));
            if (fits(*s))
                return s;
        }
        return nullptr;
    };
    // If the undated row has no dose in the BI table, the search goes on to the dated rows instead
    // of giving up.
    if (doseringstype == 1) {
        // A row without period names the problem before any dated row.
        if (const auto* s =
                first([](const auto& r) { return r.BHS_NORMDOSISTYPE == 1 && IsMissingInt(r.BHS_DATOFRA); });
            s != nullptr && tryRow(*s))
            return;
        const auto* dated = first([&](const auto& r) {
            if (r.BHS_NORMDOSISTYPE != 1 || IsMissingInt(r.BHS_DATOFRA) || IsMissingInt(r.BHS_DATOTIL))
                return false;
            // Both ends count: a period from 1 March to 30 April of aar_ is 301 to 430, so 15
            // April (415) fits.
            return DateCode(NormDateToDate(r.BHS_DATOFRA, aar_), aar_) <= dateCode &&
                   dateCode <= DateCode(NormDateToDate(r.BHS_DATOTIL, aar_), aar_);
        });
        if (dated != nullptr)
            tryRow(*dated);
        return;
    }
    // Neither date nor problem matters for type 2; the first row of the type is taken.
    if (doseringstype == 2) {
        if (const auto* s = first([](const auto& r) { return r.BHS_NORMDOSISTYPE == 2; }))
            tryRow(*s);
        return;
    }
    // The remaining types need a row that also matches the problem chosen on the consumption,
    // MFB_OPTIONSVALG.
    const auto* s = first([&](const auto& r) {
        return r.BHS_NORMDOSISTYPE == doseringstype && r.BHS_SPTRNR_PROBL_ID == problem;
    });
    if (s != nullptr)
        tryRow(*s);
}

} // namespace kv
