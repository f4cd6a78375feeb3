// The tidy-up's steps: what is an orphan of what, and the lines each step writes.
#include "maintenance/tidyup/tidy_steps.h"

#include "datalayer/catalogue/table_records.h"
#include "datalayer/general/missing_values.h"
#include "maintenance/tidyup/orphan_rows.h"
#include "maintenance/tidyup/sequence_numbers.h"
#include "maintenance/tidyup/tidy_names.h"

namespace kv {

namespace {

using Crop = gen6::TRec_M_MARKAFGR;
using SubFieldYear = gen6::TRec_M_DELMARKAAR;
using Treatment = gen6::TRec_M_BEHANDLING;
using Package = gen6::TRec_M_MARKFORBRUGSPAKKE;
using Consumption = gen6::TRec_M_MARKFORBRUG;
using Problem = gen6::TRec_M_PROBLEM;
using ManureEvent = gen6::TRec_M_HUSDYRGDNHAEND;
using NDistribution = gen6::TRec_M_N_DELING;
using CropRegistration = gen6::TRec_M_AFGRREGISTRERING;

constexpr int32_t ManurePackageType = 40;
constexpr int32_t FieldApplicationType = 3;
constexpr int32_t FirstPossibleYear = 1970;
constexpr int32_t LastPossibleYear = 2069;

const auto Every = [](const auto&) { return true; };
const auto BelongsToCrop = [](int32_t cropId) { return cropId != 0; };

void ReportTreatment(const TTidyReport& report, const Treatment& t) {
    report.Line("¤0 Behandling slettet i %0:d. Dato: %1:s. Kommentar: %2:s.",
                {t.BHD_HOSTAAR, LineDate(t.BHD_DATO), LineText(t.BHD_KOMMENTAR)});
}

void ReportTreatmentTotal(const TTidyReport& report, int32_t count) {
    report.Total(count, "¤0 Ialt: %0:d behandling%1:s slettet", "er");
}

int32_t DeleteManureEventsOutsideYears(TTidyBuffers& b, const TTidyReport& report) {
    int32_t count = 0;
    for (int32_t i = b.HusdyrGdn.RecCount(); i >= 1; --i) {
        const int32_t year = RowOf<ManureEvent>(b.HusdyrGdn, i).GHN_AAR;
        if (year >= FirstPossibleYear && year <= LastPossibleYear)
            continue;
        DeleteTidyRow(b.HusdyrGdn, i);
        ++count;
    }
    report.Total(count, "¤0 Ialt: %0:d husdyrgødningshændelse%1:s fra før %2:d eller efter %3:d slettet", "r",
                 {FirstPossibleYear, LastPossibleYear});
    return count;
}

int32_t DeleteManureConsumptionsWithoutEvent(TTidyBuffers& b, const TTidyReport& report) {
    int32_t count = 0;
    for (int32_t p = b.ForbrugPK.RecCount(); p >= 1; --p) {
        const Package package = RowOf<Package>(b.ForbrugPK, p);
        if (package.MFP_FORBRUGSTYPENR != ManurePackageType)
            continue;
        count += DeleteOrphans<Consumption, ManureEvent>(
            b.Forbrug, b.HusdyrGdn,
            [&](const Consumption& c) {
                return c.MFB_FORBRUGSPAKKE_ID == package.MFP_ID && c.MFB_HOSTAAR == package.MFP_HOSTAAR;
            },
            [](const Consumption& c, const ManureEvent& e) {
                return e.GHN_ID == StrToIntOrMissing(c.MFB_FORBRUGSTYPEREF);
            },
            [&](const Consumption& c) { report.Line("¤0 Forbrug (husdyrgødning) slettet i %0:d.", {c.MFB_HOSTAAR}); });
    }
    report.Total(count, "¤0 Ialt: %0:d husdyrgødningsforbrug slettet.", "");
    return count;
}

int32_t DeletePackagesWithoutConsumptions(TTidyBuffers& b, const TTidyReport& report) {
    const int32_t count = DeleteOrphans<Package, Consumption>(
        b.ForbrugPK, b.Forbrug, Every,
        [](const Package& p, const Consumption& c) {
            return c.MFB_FORBRUGSPAKKE_ID == p.MFP_ID && c.MFB_HOSTAAR == p.MFP_HOSTAAR;
        },
        [&](const Package& p) {
            report.Line("¤0 Emne slettet i %0:d. Forbrugstype: %1:s.",
                        {p.MFP_HOSTAAR, ConsumptionTypeName(p.MFP_FORBRUGSTYPENR)});
        });
    report.Total(count, "¤0 Ialt: %0:d emne%1:s slettet.", "r");
    return count;
}

int32_t DeleteTreatmentsWithoutPackages(TTidyBuffers& b, const TTidyReport& report) {
    const int32_t count = DeleteOrphans<Treatment, Package>(
        b.Behandling, b.ForbrugPK, Every,
        [](const Treatment& t, const Package& p) {
            return p.MFP_BEHANDLING_ID == t.BHD_ID && p.MFP_HOSTAAR == t.BHD_HOSTAAR;
        },
        [&](const Treatment& t) { ReportTreatment(report, t); });
    ReportTreatmentTotal(report, count);
    return count;
}

int32_t DeleteCropsWithoutSubFieldYear(TTidyBuffers& b, const TTidyReport& report) {
    const int32_t count = DeleteOrphans<Crop, SubFieldYear>(
        b.Afgroede, b.DelmarkAar, Every,
        [](const Crop& c, const SubFieldYear& s) {
            return s.DMA_DELMARK_ID == c.MAF_DELMARK_ID && s.DMA_HOSTAAR == c.MAF_HOSTAAR;
        },
        [&](const Crop& c) { report.Line("¤0 Afgrøde slettet i %0:d.", {c.MAF_HOSTAAR}); });
    report.Total(count, "¤0 Ialt: %0:d afgrøde%1:s slettet", "r");
    return count;
}

int32_t DeleteNDistributionsWithoutCrop(TTidyBuffers& b, const TTidyReport& report) {
    const int32_t count = DeleteOrphans<NDistribution, Crop>(
        b.NDeling, b.Afgroede, Every,
        [](const NDistribution& n, const Crop& c) {
            return c.MAF_ID == n.NDL_MARKAFGR_ID && c.MAF_HOSTAAR == n.NDL_HOSTAAR;
        },
        [&](const NDistribution& n) {
            report.Line("¤0 NDeling slettet i %0:d. Dato: %1:s.", {n.NDL_HOSTAAR, LineDate(n.NDL_DATO)});
        });
    report.Total(count, "¤0 Ialt: %0:d NDdeling%1:s slettet", "er");
    return count;
}

int32_t DeleteCropRegistrationsWithoutCrop(TTidyBuffers& b, const TTidyReport& report) {
    const int32_t count = DeleteOrphans<CropRegistration, Crop>(
        b.AfgrReg, b.Afgroede, Every,
        [](const CropRegistration& r, const Crop& c) {
            return c.MAF_ID == r.ARG_MARKAFGR_ID && c.MAF_HOSTAAR == r.ARG_HOSTAAR;
        },
        [&](const CropRegistration& r) {
            report.Line("¤0 Afgrøderegistrering slettet i %0:d. Registreringsdato: %1:s.",
                        {r.ARG_HOSTAAR, LineDate(r.ARG_REGDATO)});
        });
    report.Total(count, "¤0 Ialt: %0:d afgrøderegistrering%1:s slettet", "er");
    return count;
}

int32_t DeleteTreatmentsWithoutCrop(TTidyBuffers& b, const TTidyReport& report) {
    const int32_t count = DeleteOrphans<Treatment, Crop>(
        b.Behandling, b.Afgroede, [](const Treatment& t) { return BelongsToCrop(t.BHD_MARKAFGR_ID); },
        [](const Treatment& t, const Crop& c) {
            return c.MAF_ID == t.BHD_MARKAFGR_ID && c.MAF_HOSTAAR == t.BHD_HOSTAAR;
        },
        [&](const Treatment& t) { ReportTreatment(report, t); });
    ReportTreatmentTotal(report, count);
    return count;
}

int32_t DeletePackagesWithoutTreatment(TTidyBuffers& b, const TTidyReport& report) {
    const int32_t count = DeleteOrphans<Package, Treatment>(
        b.ForbrugPK, b.Behandling, [](const Package& p) { return BelongsToCrop(p.MFP_MARKAFGR_ID); },
        [](const Package& p, const Treatment& t) {
            return t.BHD_ID == p.MFP_BEHANDLING_ID && t.BHD_HOSTAAR == p.MFP_HOSTAAR;
        },
        [&](const Package& p) {
            // The type name is part of the text that is translated.
            report.Line("¤0 Emne slettet i %0:d. Forbrugstype: " + ConsumptionTypeName(p.MFP_FORBRUGSTYPENR) + ".",
                        {p.MFP_HOSTAAR});
        });
    report.Total(count, "¤0 Ialt: %0:d emne%1:s slettet", "r");
    return count;
}

int32_t DeleteProblemsWithoutPackage(TTidyBuffers& b, const TTidyReport& report) {
    const int32_t count = DeleteOrphans<Problem, Package>(
        b.Problem, b.ForbrugPK, [](const Problem& p) { return BelongsToCrop(p.PRB_MARKAFGR_ID); },
        [](const Problem& r, const Package& p) {
            return p.MFP_ID == r.PRB_FORBRUGSPAKKE_ID && p.MFP_HOSTAAR == r.PRB_HOSTAAR;
        },
        [&](const Problem& r) { report.Line("¤0 Problem slettet i %0:d.", {r.PRB_HOSTAAR}); });
    report.Total(count, "¤0 Ialt: %0:d problem%1:s slettet", "er");
    return count;
}

int32_t DeleteConsumptionsWithoutPackage(TTidyBuffers& b, const TTidyReport& report) {
    const int32_t count = DeleteOrphans<Consumption, Package>(
        b.Forbrug, b.ForbrugPK, [](const Consumption& c) { return BelongsToCrop(c.MFB_MARKAFGR_ID); },
        [](const Consumption& c, const Package& p) {
            return p.MFP_ID == c.MFB_FORBRUGSPAKKE_ID && p.MFP_HOSTAAR == c.MFB_HOSTAAR;
        },
        [&](const Consumption& c) {
            report.Line("¤0 Forbrug slettet i %0:d. Kommentar: %1:s.", {c.MFB_HOSTAAR, LineText(c.MFB_KOMMENTAR)});
        });
    report.Total(count, "¤0 Ialt: %0:d forbrug slettet", "");
    return count;
}

int32_t DeleteFieldApplicationsWithoutConsumption(TTidyBuffers& b, const TTidyReport& report) {
    const int32_t count = DeleteOrphans<ManureEvent, Consumption>(
        b.HusdyrGdn, b.Forbrug, [](const ManureEvent& e) { return e.GHN_HAENDTYPE == FieldApplicationType; },
        [](const ManureEvent& e, const Consumption& c) { return c.MFB_ID == e.GHN_REF_ID; },
        [&](const ManureEvent& e) {
            report.Line("¤0 Husdyrgødningshændelse slettet i %0:d. Husdyrgødningshændelse: %1:s. Startdato: %2:s. "
                        "Slutdato: %3:s",
                        {e.GHN_AAR, ManureEventTypeName(FieldApplicationType), LineDate(e.GHN_STARTDATO),
                         LineDate(e.GHN_SLUTDATO)});
        });
    report.Total(count, "¤0 Ialt: %0:d husdyrgødningshændelse%1:s slettet", "r");
    return count;
}

// The total line's ending: "mer" for one, "re" for more.
void ReportRenumbered(const TTidyReport& report, int32_t count, const char* text) {
    if (count != 0)
        report.Line(text, {count, count == 1 ? "mer" : "re"});
}

int32_t RenumberConsumptions(TTidyBuffers& b, const TTidyReport& report) {
    const int32_t count = RenumberSequence<Consumption>(b.Forbrug, &Consumption::MFB_FORBRUGSPAKKE_ID,
                                                        &Consumption::MFB_ID, &Consumption::MFB_LOBENR);
    ReportRenumbered(report, count, "¤0 Ialt: %0:d forbrugsløbenum%1:s justeret");
    return count;
}

int32_t RenumberPackages(TTidyBuffers& b, const TTidyReport& report) {
    const int32_t count =
        RenumberSequence<Package>(b.ForbrugPK, &Package::MFP_BEHANDLING_ID, &Package::MFP_ID, &Package::MFP_LOBENR);
    ReportRenumbered(report, count, "¤0 Ialt: %0:d emneløbenum%1:s justeret");
    return count;
}

} // namespace

int32_t RunTidySteps(TTidyBuffers& b, const TTidyReport& report) {
    int32_t total = DeleteManureEventsOutsideYears(b, report);
    for (auto step : {DeleteManureConsumptionsWithoutEvent, DeletePackagesWithoutConsumptions,
                      DeleteTreatmentsWithoutPackages, DeleteCropsWithoutSubFieldYear, DeleteNDistributionsWithoutCrop,
                      DeleteCropRegistrationsWithoutCrop, DeleteTreatmentsWithoutCrop, DeletePackagesWithoutTreatment,
                      DeleteProblemsWithoutPackage, DeleteConsumptionsWithoutPackage,
                      DeleteFieldApplicationsWithoutConsumption, RenumberConsumptions, RenumberPackages})
        total += step(b, report);
    return total;
}

} // namespace kv
